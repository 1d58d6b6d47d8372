/*
 * Moves a workstation's current evaluation into its history as a new visit, through a dialog that
 * collects the reason, the evaluator and whether the questionnaire starts from the previous
 * answers. startNewVisit and offerNewVisit read the session's current workstation record to decide
 * whether the dialog is shown. accept hands the visit to History::newVisit, then requeries the
 * session, finds the same workstation again and asks the main window to refresh. Evaluator names
 * are kept per file path in a process-wide table, so the next dialog for that file starts with the
 * last name typed.
 */
#include "answers/FormNuevaEvaluacion.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/History.h"
#include "answers/MainWindowAccess.h"
#include "platform/Clock.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ModMsg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace desklab {

namespace {

// The evaluator's name, typed once per file while the program runs.
QHash<QString, QString>& evaluatorNames()
{
    // A function-local static, created on first use and kept until the program ends; it is never
    // saved, and its keys are the values of s.CurrentFile.
    static QHash<QString, QString> names;
    return names;
}

QString currentText(AnswersSession& s, const char* field)
{
    return s.Workstations.text(QLatin1String(field));
}

// Only the "previous answers" button is handed back. Its checked state alone gives the choice, and
// it starts checked.
QGroupBox* startChoice(QWidget* parent, QRadioButton** previous)
{
    auto* box = new QGroupBox(QStringLiteral("El cuestionario empieza"), parent);
    *previous = new QRadioButton(
        QStringLiteral("Con las respuestas &anteriores (a confirmar una a una)"), box);
    (*previous)->setObjectName(QStringLiteral("Anteriores"));
    auto* blank = new QRadioButton(QStringLiteral("En &blanco"), box);
    blank->setObjectName(QStringLiteral("EnBlanco"));
    (*previous)->setChecked(true);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(*previous);
    layout->addWidget(blank);
    return box;
}

} // namespace

FormNuevaEvaluacion::FormNuevaEvaluacion(MainWindowAccess* main)
    : QDialog(main->ownerWidget()), m_main(main)
{
    setObjectName(QStringLiteral("FormNuevaEvaluacion"));
    setWindowTitle(QStringLiteral("Nueva evaluación"));
    AnswersSession& s = main->session();
    const QDate last = s.Workstations.value(QStringLiteral("FEC_EVALUA")).toDate();
    auto* about = new QLabel(
        QStringLiteral("Puesto %1 (%2) del grupo %3.\nLa evaluación del %4 pasará al historial.")
            .arg(currentText(s, "num_p"), currentText(s, "puesto"), currentText(s, "grupo"),
                 last.toString(QStringLiteral("dd/MM/yyyy"))),
        this);
    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("Motivo"));
    // mid(1) skips the first entry: for a list of four reasons, the last three are offered.
    m_reason->addItems(History::reasons().mid(1)); // a new visit is never the first
    m_evaluator = new QLineEdit(evaluatorNames().value(s.CurrentFile), this);
    m_evaluator->setObjectName(QStringLiteral("Evaluador"));
    m_evaluator->setMaxLength(History::EvaluatorLength);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Motivo de la visita:"), m_reason);
    form->addRow(QStringLiteral("&Evaluador:"), m_evaluator);
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(this, &ok, &cancel);
    connect(ok, &QPushButton::clicked, this, &FormNuevaEvaluacion::accept);
    connect(cancel, &QPushButton::clicked, this, &FormNuevaEvaluacion::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addLayout(form);
    layout->addWidget(startChoice(this, &m_previous));
    layout->addLayout(buttons);
    DialogKit::makeDataEntry(this);
    m_reason->setFocus();
}

void FormNuevaEvaluacion::accept()
{
    AnswersSession& s = m_main->session();
    const QString grupo = currentText(s, "grupo");
    const QString numP = currentText(s, "num_p");
    // Undated: the questionnaire dates the answers when they are given.
    const History::Visit visit{m_reason->currentText(), m_evaluator->text().trimmed(), {},
                               m_previous->isChecked()};
    // Only the returned text decides the outcome. An empty string means the visit was stored;
    // error itself is not read here.
    DbError error;
    const QString refusal =
        History::newVisit(&s.store(), grupo, numP, s.restrictedUser(), visit, &error);
    if (!refusal.isEmpty()) {
        ModMsg::ShowError(refusal); // the dialog stays open on what was typed
        return;
    }
    // The name is remembered only after a successful store, so a refused visit does not replace
    // the name typed before.
    evaluatorNames().insert(s.CurrentFile, visit.evaluador);
    s.requery(nullptr);
    // grupo and num_p were read before the requery, so the same workstation is found again by its
    // key and is the one the main window shows.
    s.findBuscar(AnswersFile::buscarKey(grupo, numP));
    m_main->refreshData();
    QDialog::accept();
}

bool startNewVisit(MainWindowAccess* main)
{
    AnswersSession& s = main->session();
    // Both refusals return false, so the questionnaire does not open.
    if (s.Workstations.recordCount() == 0) {
        ModMsg::ShowError(QStringLiteral("No hay ningún registro en el archivo"));
        return false;
    }
    if (s.Workstations.value(QStringLiteral("FEC_EVALUA")).isNull() ||
        currentText(s, "Preguntas").trimmed().isEmpty()) {
        ModMsg::ShowError(QStringLiteral("El puesto no tiene una evaluación guardada con fecha"));
        return false;
    }
    FormNuevaEvaluacion dialog(main);
    return dialog.exec() == QDialog::Accepted;
}

bool offerNewVisit(MainWindowAccess* main)
{
    // Returns true, letting the questionnaire go ahead, whenever there is nothing to move: no
    // records, a missing or invalid date, an evaluation already dated today, or no stored
    // questions. Only a Yes leads to the dialog, and in that case cancelling it returns false.
    AnswersSession& s = main->session();
    if (s.Workstations.recordCount() == 0) {
        return true;
    }
    const QDate last = s.Workstations.value(QStringLiteral("FEC_EVALUA")).toDate();
    // Example: a FEC_EVALUA from yesterday with stored questions leads to the question. A
    // FEC_EVALUA equal to Clock::today() goes straight on, because answers saved today keep the
    // same date.
    if (!last.isValid() || last == Clock::today() ||
        currentText(s, "Preguntas").trimmed().isEmpty()) {
        return true;
    }
    const QString question =
        QStringLiteral("La evaluación guardada de este puesto es del %1 y las respuestas se "
                       "guardarán con fecha de hoy.\n¿Es una nueva visita? (Sí: la evaluación "
                       "anterior pasa al historial; No: se modifica la evaluación guardada)")
            .arg(last.toString(QStringLiteral("dd/MM/yyyy")));
    // Yes is the default answer. No keeps the stored evaluation for editing and still returns
    // true.
    if (!ModMsg::AskYesNo(question, MsgAnswer::Yes)) {
        return true;
    }
    FormNuevaEvaluacion dialog(main);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace desklab

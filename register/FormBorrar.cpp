/*
 * Shows the current workstation's four fields in read-only labels and deletes it on OK. accept
 * asks for confirmation, then asks whether past evaluations go too, and hands the deletion to
 * WorkstationRegister::remove. The main window is refreshed after every attempt, whether it
 * succeeded or not.
 */
#include "register/FormBorrar.h"

#include "answers/AnswersSession.h"
#include "answers/History.h"
#include "answers/MainWindowAccess.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ModMsg.h"
#include "register/WorkstationRegister.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace desklab {

namespace {

// Each logical row takes two grid rows, caption above value: row 1 puts its caption on grid row 2
// and its value on grid row 3.
QLabel* addValue(QGridLayout* grid, const QString& caption, const QString& name,
                 const QString& value, int row, int column, QWidget* parent)
{
    grid->addWidget(new QLabel(caption, parent), row * 2, column);
    auto* label = new QLabel(value, parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Window);
    label->setMinimumHeight(22);
    grid->addWidget(label, row * 2 + 1, column);
    return label;
}

// A workstation with past evaluations: are they deleted too? Kept, they come back with a
// workstation added again under the same group and number.
bool askDeleteHistory(AnswersSession& session)
{
    const WorkstationFields f = WorkstationRegister::currentFields(session);
    const int past = History::pastCount(&session.store(), f.grupo, f.numP);
    // With no history there is nothing to ask, and true then deletes nothing extra.
    if (past == 0) {
        return true;
    }
    const QString text =
        past == 1 ? QStringLiteral("El puesto tiene una evaluación anterior en el historial. "
                                   "¿Desea borrarla también?")
                  : QStringLiteral("El puesto tiene %1 evaluaciones anteriores en el historial. "
                                   "¿Desea borrarlas también?")
                        .arg(past);
    // No is the default answer, so a hasty confirmation keeps the history.
    return ModMsg::AskYesNo(text, MsgAnswer::No);
}

} // namespace

FormBorrar::FormBorrar(MainWindowAccess* main) : QDialog(main->ownerWidget()), m_main(main)
{
    setObjectName(QStringLiteral("FormBorrar"));
    setWindowTitle(QStringLiteral("Borrar un puesto"));
    WorkstationFields f;
    // With no rows, the error is shown and the dialog still opens with empty labels;
    // showFormBorrar checks the same count first and returns without building the dialog.
    if (main->session().Workstations.recordCount() > 0) {
        f = WorkstationRegister::currentFields(main->session());
    } else {
        ModMsg::ShowError(QStringLiteral("No hay ningún registro en el archivo"));
    }
    auto* grid = new QGridLayout;
    addValue(grid, QStringLiteral("Puesto Nº."), QStringLiteral("Label1"), f.numP, 0, 0, this)
        ->setMinimumWidth(110);
    addValue(grid, QStringLiteral("Denominación de puesto"), QStringLiteral("Label2"), f.puesto, 0,
             1, this)
        ->setMinimumWidth(260);
    addValue(grid, QStringLiteral("Grupo Nº."), QStringLiteral("Label3"), f.grupo, 1, 0, this);
    addValue(grid, QStringLiteral("Denominación del grupo"), QStringLiteral("Label4"), f.entidad, 1,
             1, this);
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(this, &ok, &cancel);
    connect(ok, &QPushButton::clicked, this, &FormBorrar::accept);
    connect(cancel, &QPushButton::clicked, this, &FormBorrar::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    DialogKit::makeDataEntry(this);
    ok->setFocus();
}

void FormBorrar::accept()
{
    // Declining closes the dialog as cancelled rather than returning to it.
    if (!ModMsg::AskYesNo(QStringLiteral("¿Está seguro?"), MsgAnswer::No)) {
        QDialog::reject();
        return;
    }
    AnswersSession& session = m_main->session();
    // askDeleteHistory runs before remove moves the recordset, so it reads the row about to be
    // deleted.
    const RegisterResult result = WorkstationRegister::remove(session, askDeleteHistory(session));
    m_main->refreshData();
    if (!result.ok()) {
        ModMsg::ShowError(result.message);
    } else if (session.Workstations.recordCount() == 0) {
        m_main->setGridCaption(session.CurrentFile + QStringLiteral("0/0"));
    }
    // The dialog closes even when the deletion failed; the error has already been shown.
    QDialog::accept();
}

void showFormBorrar(MainWindowAccess* main)
{
    if (main->session().Workstations.recordCount() == 0) {
        ModMsg::ShowError(QStringLiteral("No hay ningún registro en el archivo"));
        return;
    }
    FormBorrar dialog(main);
    dialog.exec();
}

} // namespace desklab

/*
 * Runs the two commands on the current workstation's history. For a past evaluation, History::read
 * supplies the list and the current evaluation is dropped from it. choosePast then picks one
 * evaluation and the report kind, and buildPastReport lends its answers and date to the grid row's
 * edit buffer just long enough to build the report. For the next evaluation, chooseNextDate offers
 * a day or the file's interval and keeps asking until Reevaluation accepts the choice, which
 * History::setNextDate then stores. Both commands do nothing when hasRows fails.
 */
#include "results/HistoryDialogs.h"

#include "answers/AnswersSession.h"
#include "answers/History.h"
#include "answers/MainWindowAccess.h"
#include "answers/Reevaluation.h"
#include "platform/Clock.h"
#include "platform/ui/CommandError.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ModMsg.h"
#include "platform/ui/WaitCursor.h"
#include "results/Evolution.h"
#include "results/ReportCommands.h"
#include "results/WorkDatabase.h"
#include "results/WorkstationReport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <optional>

namespace desklab {

namespace {

// One day format for the combo entries, the date edit and the labels, so the dialogs all show
// dates alike.
const QString DayFormat = QStringLiteral("dd/MM/yyyy");

// Reads a column of the current grid row as text. Callers trim it only where it is shown; History
// receives the raw values.
QString field(AnswersSession& s, const char* name)
{
    return s.Workstations.text(QLatin1String(name));
}

// "Puesto 7 (Recepción) del grupo 1.": which workstation a dialog acts on.
QLabel* workstationLabel(AnswersSession& s, const QString& more, QWidget* parent)
{
    // The caller's text goes on a second line, under the workstation it refers to.
    return new QLabel(QStringLiteral("Puesto %1 (%2) del grupo %3.\n%4")
                          .arg(field(s, "num_p").trimmed(), field(s, "puesto").trimmed(),
                               field(s, "grupo").trimmed(), more),
                      parent);
}

// The dialog's layout: what it acts on above, its choices, then Aceptar and Cancelar.
void finishDialog(QDialog* dialog, QWidget* top, QLayout* middle)
{
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* buttons = DialogKit::okCancelRow(dialog, &ok, &cancel);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(top);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    // Called last, once the dialog's widgets are laid out.
    DialogKit::makeDataEntry(dialog);
}

struct PastChoice
{
    // Complete is true for the complete report and false for the summary.
    Evaluation evaluation;
    bool complete = false;
};

// The past evaluations, newest first, and which report of the one chosen; nothing when the
// user cancelled.
std::optional<PastChoice> choosePast(MainWindowAccess* main, const QList<Evaluation>& past)
{
    AnswersSession& s = main->session();
    QDialog dialog(main->ownerWidget());
    dialog.setObjectName(QStringLiteral("FormEvaluacionAnterior"));
    dialog.setWindowTitle(QStringLiteral("Evaluación anterior"));
    auto* dates = new QComboBox(&dialog);
    dates->setObjectName(QStringLiteral("Fecha"));
    // Walks the list backwards, so the list's last entry comes first in the combo. Each item keeps
    // its index in past, so the choice maps back whatever the display order. With three
    // evaluations the combo holds indexes 2, 1, 0.
    for (int i = int(past.size()) - 1; i >= 0; --i) {
        QString text = past[i].fecha.toString(DayFormat) + QStringLiteral(" · ") + past[i].motivo;
        // The evaluator is appended only when the evaluation records one.
        if (!past[i].evaluador.isEmpty()) {
            text += QStringLiteral(" · ") + past[i].evaluador;
        }
        dates->addItem(text, i);
    }
    auto* summary = new QRadioButton(QStringLiteral("&Resumen"), &dialog);
    summary->setObjectName(QStringLiteral("Resumen"));
    // Summary is the default report kind.
    summary->setChecked(true);
    auto* complete = new QRadioButton(QStringLiteral("Com&pleto"), &dialog);
    complete->setObjectName(QStringLiteral("Completo"));
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(summary);
    kinds->addWidget(complete);
    kinds->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Evaluación del:"), dates);
    form->addRow(QStringLiteral("Informe:"), kinds);
    finishDialog(&dialog, workstationLabel(s, QStringLiteral("Elija la evaluación anterior que "
                                                             "quiere ver."),
                                           &dialog),
                 form);
    dates->setFocus();
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Reads the index stored in the item, not the combo's position.
    return PastChoice{past[dates->currentData().toInt()], complete->isChecked()};
}

// Builds the workstation report over the past answers and date: they stand in the grid row's
// edit buffer while the report reads the row, and are dropped after, so nothing is written.
void buildPastReport(AnswersSession& s, const PastChoice& choice, ReportDefinition* report,
                     ReportData* data)
{
    WaitCursor wait;
    const QVector<CatalogueItem> catalogue = readCatalogue();
    Recordset& row = s.Workstations;
    // Registered before the row is changed, so the buffered values are cancelled on every exit,
    // including the throw below; the past answers never stay in the row.
    auto restore = qScopeGuard([&row] { row.cancelUpdate(); });
    row.setValue(QStringLiteral("Preguntas"), choice.evaluation.preguntas);
    row.setValue(QStringLiteral("FEC_EVALUA"), choice.evaluation.fecha);
    DbError error;
    if (!WorkstationReport::build(choice.complete, catalogue, row, s.CurrentFile, report, data,
                                  &error)) {
        // A failed build becomes a CommandError carrying the database error's number and text.
        throw CommandError{error.number, error.description};
    }
}

} // namespace

void reportEvaluacionAnterior(MainWindowAccess* main)
{
    if (!hasRows(main)) {
        return;
    }
    AnswersSession& s = main->session();
    const QString grupo = field(s, "grupo");
    const QString numP = field(s, "num_p");
    QList<Evaluation> past;
    DbError error;
    if (!History::read(&s.store(), grupo, numP, s.restrictedUser(), &past, &error)) {
        throw CommandError{error.number, error.description};
    }
    // Only evaluations that are not current are offered; when none remain the user gets an alert
    // and no dialog.
    past.removeIf([](const Evaluation& e) { return e.current; });
    if (past.isEmpty()) {
        ModMsg::ShowAlert(QStringLiteral("El puesto no tiene evaluaciones anteriores"));
        return;
    }
    const std::optional<PastChoice> choice = choosePast(main, past);
    if (!choice) {
        return;
    }
    // Only the complete report needs the work database, so the summary skips this check.
    if (choice->complete && !WorkDatabase::EnsureWorkDatabase()) {
        ModMsg::ShowError(QStringLiteral("Error al crear archivos temporales en Listados"));
        return;
    }
    ReportDefinition report;
    ReportData data;
    buildPastReport(s, *choice, &report, &data);
    // Marked after the build, so the mark applies to the finished definition.
    Evolution::markPastEvaluation(&report);
    // For example "Completo grupo 1 puesto 7 del" followed by the evaluation date in yyyy-MM-dd
    // form, so the names sort by date.
    const QString pdfName =
        QStringLiteral("%1 grupo %2 puesto %3 del %4")
            .arg(choice->complete ? QStringLiteral("Completo") : QStringLiteral("Resumen"),
                 grupo.trimmed(), numP.trimmed(),
                 choice->evaluation.fecha.toString(QStringLiteral("yyyy-MM-dd")));
    showReport(report, data, main, pdfName);
}

namespace {

// The dialog's choice: a day (valid) or the file's interval (invalid); nothing when cancelled.
std::optional<QDate> chooseNextDate(MainWindowAccess* main, const QDate& last)
{
    AnswersSession& s = main->session();
    Connection* db = &s.store();
    // A valid date here means one was set by hand earlier, and the day option is preselected.
    const QDate byHand = History::nextDate(db, field(s, "grupo"), field(s, "num_p"));
    const int months = History::intervalMonths(db);
    // Without a valid last evaluation there is no date by interval, and the radio text shows only
    // the months.
    const QDate byInterval = last.isValid() ? Reevaluation::dueDate(last, {}, months) : QDate();
    QDialog dialog(main->ownerWidget());
    dialog.setObjectName(QStringLiteral("FormProximaEvaluacion"));
    dialog.setWindowTitle(QStringLiteral("Próxima evaluación"));
    auto* interval = new QRadioButton(
        byInterval.isValid()
            ? QStringLiteral("Según el &intervalo del archivo (%1 meses): %2")
                  .arg(months)
                  .arg(byInterval.toString(DayFormat))
            : QStringLiteral("Según el &intervalo del archivo (%1 meses)").arg(months),
        &dialog);
    interval->setObjectName(QStringLiteral("SegunIntervalo"));
    auto* onDay = new QRadioButton(QStringLiteral("&El día:"), &dialog);
    onDay->setObjectName(QStringLiteral("ElDia"));
    auto* day = new QDateEdit(&dialog);
    day->setObjectName(QStringLiteral("Fecha"));
    day->setDisplayFormat(DayFormat);
    day->setCalendarPopup(true);
    // The date edit starts on the hand-set day, else the interval's date, else today.
    day->setDate(byHand.isValid() ? byHand : byInterval.isValid() ? byInterval : Clock::today());
    // Keeps the date edit enabled only while the day option is checked.
    QObject::connect(onDay, &QRadioButton::toggled, day, &QWidget::setEnabled);
    (byHand.isValid() ? onDay : interval)->setChecked(true);
    // Needed because checking the interval option emits no toggled signal from onDay, so the
    // connection alone would leave the date edit enabled.
    day->setEnabled(onDay->isChecked());
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(onDay);
    dayRow->addWidget(day);
    dayRow->addStretch();
    auto* choices = new QVBoxLayout;
    choices->addWidget(interval);
    choices->addLayout(dayRow);
    const QString lastText = last.isValid()
                                 ? QStringLiteral("Última evaluación: %1.").arg(last.toString(DayFormat))
                                 : QStringLiteral("El puesto no tiene una evaluación con fecha.");
    finishDialog(&dialog, workstationLabel(s, lastText, &dialog), choices);
    (onDay->isChecked() ? static_cast<QWidget*>(day) : interval)->setFocus();
    // A day before the last evaluation is refused and the dialog stays on what was chosen.
    while (dialog.exec() == QDialog::Accepted) {
        // Choosing the interval yields an invalid date, which stands for the file's interval.
        const QDate chosen = onDay->isChecked() ? day->date() : QDate();
        const QString refusal = Reevaluation::nextDateRefusal(last, chosen);
        if (refusal.isEmpty()) {
            return chosen;
        }
        // An empty refusal means the choice was accepted. Otherwise the error shows and exec runs
        // again with the same selections.
        ModMsg::ShowError(refusal);
    }
    // Reached only when the user cancels.
    return std::nullopt;
}

} // namespace

void showFormProximaEvaluacion(MainWindowAccess* main)
{
    if (!hasRows(main)) {
        return;
    }
    AnswersSession& s = main->session();
    // Invalid when FEC_EVALUA holds no date; chooseNextDate then offers no date by interval.
    const QDate last = s.Workstations.value(QStringLiteral("FEC_EVALUA")).toDate();
    const std::optional<QDate> next = chooseNextDate(main, last);
    if (!next) {
        return;
    }
    DbError error;
    if (!History::setNextDate(&s.store(), field(s, "grupo"), field(s, "num_p"), *next,
                              &error)) {
        // A failed save is reported to the user and not thrown.
        ModMsg::ShowError(error.description);
    }
}

} // namespace desklab

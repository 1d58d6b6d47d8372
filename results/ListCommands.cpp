/*
 * Runs the collective-report and listing commands. Each command stops when the main window has no
 * rows. Where needed it asks for a group or item through a modal chooser, and it makes sure the
 * work database exists when the report needs it. It then hands a builder lambda to buildAndShow.
 * buildAndShow runs the builder under the wait cursor and turns its outcome into a preview, a
 * message, or a CommandError for the dispatcher. The lambdas capture the command's locals by
 * reference, which holds because buildAndShow calls them before returning.
 */
#include "results/ListCommands.h"

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"
#include "platform/ui/CommandError.h"
#include "platform/ui/ModMsg.h"
#include "platform/ui/WaitCursor.h"
#include "questionnaire/Catalogue.h"
#include "results/CollectiveReport.h"
#include "results/FormGrIt.h"
#include "results/FormGrupo.h"
#include "results/GroupChoice.h"
#include "results/ItemLists.h"
#include "results/Listings.h"
#include "results/ReportCommands.h"
#include "results/WorkDatabase.h"

#include <QApplication>

#include <functional>
#include <optional>

namespace desklab {

namespace {

const QString NoData = QStringLiteral("No hay datos a tratar");
const QString NoWorkDatabase = QStringLiteral("Error al crear archivos temporales en Listados");

// The group chooser's answer; nothing when it was cancelled.
std::optional<GroupChoice::Answer> chooseGroup(MainWindowAccess* main)
{
    const std::optional<GroupChoice::Answer> answer = FormGrupo::ask(main);
    if (!answer) {
        return std::nullopt;
    }
    // The closed chooser is drawn away before the work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return answer;
}

// Ready: show the report. The other outcomes end the command with their message; a database
// failure goes to the dispatcher.
bool outcomeReady(ReportOutcome outcome, const DbError& error)
{
    switch (outcome) {
    case ReportOutcome::Ready:
        return true;
    case ReportOutcome::NoData:
        ModMsg::ShowAlert(NoData);
        return false;
    case ReportOutcome::NoWorkDatabase:
        ModMsg::ShowError(NoWorkDatabase);
        return false;
    case ReportOutcome::Failed:
        break;
    }
    // Only Failed, or a value the switch does not name, reaches this throw. It carries the
    // database error's number and description out of the command.
    throw CommandError{error.number, error.description};
}

// What builds one report: fills its definition and rows, or says why it cannot.
using ReportBuilder = std::function<ReportOutcome(ReportDefinition*, ReportData*, DbError*)>;

// Builds the report under the hourglass and shows it; false when it was not shown (its
// message has been given).
bool buildAndShow(MainWindowAccess* main, const ReportBuilder& build)
{
    // All three start empty. A builder that ignores the data pointer, such as the collective
    // summary's, leaves the report with no rows.
    ReportDefinition report;
    ReportData data;
    DbError error;
    ReportOutcome outcome;
    {
        WaitCursor wait;
        outcome = build(&report, &data, &error);
    }
    if (!outcomeReady(outcome, error)) {
        return false;
    }
    showReport(report, data, main);
    return true;
}

} // namespace

void reportResuCole(MainWindowAccess* main)
{
    // With no rows the command ends before any chooser is shown.
    if (!hasRows(main)) {
        return;
    }
    const std::optional<GroupChoice::Answer> choice = chooseGroup(main);
    if (!choice) {
        return;
    }
    buildAndShow(main, [&](ReportDefinition* report, ReportData*, DbError* error) {
        return CollectiveReport::summary(&main->session(), readCatalogue(), *choice, report,
                                         error);
    });
}

void reportComCole(MainWindowAccess* main)
{
    if (!hasRows(main)) {
        return;
    }
    // Here the work database is checked before the group is asked; reportIncuItems checks it
    // after. Either way a failure shows the same error and builds nothing.
    if (!WorkDatabase::EnsureWorkDatabase()) {
        ModMsg::ShowError(NoWorkDatabase);
        return;
    }
    const std::optional<GroupChoice::Answer> choice = chooseGroup(main);
    if (!choice) {
        return;
    }
    buildAndShow(main, [&](ReportDefinition* report, ReportData* data, DbError* error) {
        return CollectiveReport::complete(&main->session(), readCatalogue(), *choice, report, data,
                                          error);
    });
}

void reportIncuUnItem(MainWindowAccess* main)
{
    if (!hasRows(main)) {
        return;
    }
    // FormGrIt answers the item choice, or nothing, which ends the command without a message.
    const std::optional<ItemLists::ItemChoice> chosen = FormGrIt::ask(main);
    if (!chosen) {
        return;
    }
    const ItemLists::ItemChoice& choice = *chosen;
    if (!WorkDatabase::EnsureWorkDatabase()) {
        ModMsg::ShowError(NoWorkDatabase);
        return;
    }
    buildAndShow(main, [&](ReportDefinition* report, ReportData* data, DbError* error) {
        return ItemLists::oneItem(&main->session(), readCatalogue(), choice, report, data, error);
    });
}

void reportIncuItems(MainWindowAccess* main)
{
    if (!hasRows(main)) {
        return;
    }
    const std::optional<GroupChoice::Answer> choice = chooseGroup(main);
    if (!choice) {
        return;
    }
    if (!WorkDatabase::EnsureWorkDatabase()) {
        ModMsg::ShowError(NoWorkDatabase);
        return;
    }
    const bool shown =
        buildAndShow(main, [&](ReportDefinition* report, ReportData* data, DbError* error) {
            return ItemLists::severalItems(&main->session(), readCatalogue(), *choice, report,
                                           data, error);
        });
    // The general listing is offered only after the several-items list was actually shown. NoData,
    // a missing work database or a "No" answer ends the command here.
    if (!shown ||
        !ModMsg::AskYesNo(
            QStringLiteral("¿Desea ver el Listado General de Puestos que incumplen Items?"))) {
        return;
    }
    // general answers only a bool, so any failure becomes Failed and is thrown with whatever it
    // put in the error. The lambda captures nothing.
    buildAndShow(main, [](ReportDefinition* report, ReportData* data, DbError* error) {
        return ItemLists::general(report, data, error) ? ReportOutcome::Ready
                                                       : ReportOutcome::Failed;
    });
}

namespace {

void showListing(MainWindowAccess* main, const QString& title, const QString& grupo)
{
    // An empty grupo lists every workstation of the view; Listings::build trims the group before
    // deciding.
    buildAndShow(main, [&](ReportDefinition* report, ReportData* data, DbError* error) {
        return Listings::build(&main->session(), title, grupo, report, data, error);
    });
}

} // namespace

void listingTodos(MainWindowAccess* main)
{
    if (hasRows(main)) {
        showListing(main, Listings::AllTitle, QString());
    }
}

void listingGrupos(MainWindowAccess* main)
{
    if (!hasRows(main)) {
        return;
    }
    const std::optional<GroupChoice::Answer> answer = chooseGroup(main);
    if (!answer) {
        return;
    }
    // "All groups" gives GroupsTitle with no filter. A chosen group gives a title naming it, and
    // the listing is limited to it.
    if (answer->all) {
        showListing(main, Listings::GroupsTitle, QString());
    } else {
        showListing(main, Listings::groupTitle(answer->grupo), answer->grupo);
    }
}

} // namespace desklab

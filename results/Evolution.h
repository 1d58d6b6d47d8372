#pragma once

// Layer: results/ — core. What changed between two evaluations of a workstation, and how the
// failures of a group or the file evolve from year to year.

#include "answers/History.h"
#include "answers/Medidas.h"
#include "answers/Reevaluation.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportModel.h"
#include "questionnaire/CatalogueItem.h"

#include <QVector>

#include <array>

namespace desklab::Evolution {

// One item that changed between the two evaluations, or still fails in both.
struct ItemChange
{
    QString numero;
    QString timpre;
    QString kind; // "RD" or "ON": in the latest evaluation, or in the earlier one when corrected
    Measure measure; // the action plan's measure (stored == false when none)
};

struct Counts
{
    int rd = 0;
    int on = 0;
};

// The latest evaluation of a workstation against an earlier one.
struct WorkstationEvolution
{
    QString puesto;
    Evaluation earlier;
    Evaluation latest;
    QList<ItemChange> corrected; // failed before, not now
    QList<ItemChange> appeared;  // not failed before, failed now
    QList<ItemChange> still;     // failed in both, with the plan's measure and state
    Counts earlierCounts;
    Counts latestCounts;
};

// Compares the latest of `evaluations` (oldest first, as History::read gives them) with the
// earlier one dated `since` (the one just before the latest when `since` is invalid). Empty on
// success, otherwise the Spanish reason.
QString compare(Connection* db, const QVector<CatalogueItem>& catalogue,
                const QList<Evaluation>& evaluations, const QDate& since,
                WorkstationEvolution* result);

// Marks a workstation report (summary or complete) printed from a past evaluation: its state
// line says "Evaluación anterior", its window title too.
void markPastEvaluation(ReportDefinition* report);

ReportDefinition workstationDefinition(const QString& currentFile,
                                       const WorkstationEvolution& evolution);
ReportData workstationData(const WorkstationEvolution& evolution);

// One year of the collective evolution: the workstations evaluated that year (each counted
// once, by its last evaluation of the year) and, per section 1..5, the percentage of them
// failing at least one item of the section (index 0 unused).
struct YearRow
{
    int year = 0;
    int workstations = 0;
    std::array<double, 6> percent{};
};

// Every evaluation, past and current, of the workstations of the file or of one group
// (`grupo`), only those whose USUARIO is exactly *user when `user` is non-null (a server shows
// the user what its own rules let the user see); years in order.
bool collective(Connection* db, const QVector<CatalogueItem>& catalogue, const QString* grupo,
                const QString* user, QList<YearRow>* years, DbError* error);

ReportDefinition collectiveDefinition(const QString& currentFile, const QString& scope);
ReportData collectiveData(const QList<YearRow>& years);

// The due list as a report: one line a workstation, by due date.
ReportDefinition dueDefinition(const QString& currentFile, const QString& scope, int days);
ReportData dueData(const QList<DueWorkstation>& list);

} // namespace desklab::Evolution

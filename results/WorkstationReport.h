#pragma once

#include "platform/db/DbError.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportModel.h"
#include "results/Evaluation.h"

#include <functional>

namespace desklab {

class Database;
class Recordset;

// The summary and complete reports of one workstation: the current row of the workstation
// recordset, evaluated against the catalogue.
namespace WorkstationReport {

// Printed on both reports of a workstation whose answers were never stored.
extern const QString NotEvaluatedText;
// Printed under the date on both reports of a workstation evaluated in part: the items the
// questionnaire would ask that hold no answer. The counts stay as they are.
QString incompleteText(int unanswered);

// DRResumenP with its captions: file title, group, workstation, date and the twelve RD and ON
// category counts.
ReportDefinition summary(const QVector<CatalogueItem>& catalogue, const Recordset& workstation,
                         const QString& currentFile);

// Where a catalogue row stands when the complete reports write their work tables: its heading,
// the heading's ordinal (from 1), its own position (from 1), and whether it opens the heading.
struct HeadingRow
{
    QString heading;
    int ordinal = 0;
    int position = 0;
    bool opensHeading = false;
};
using HeadingValues =
    std::function<QVariantList(const CatalogueItem& item, const HeadingRow& row)>;
// Empties a work table and writes one row per catalogue row with the values given, all in one
// transaction: a failure leaves the table as it was.
bool refillByHeading(Database* work, const QString& table, const QString& insertSql,
                     const QVector<CatalogueItem>& catalogue, const HeadingValues& values,
                     DbError* error);

// Empties PVDCOMPLETO of the work database and writes one row per catalogue row: heading
// ordinal, heading, printed text and the item's RD/ON failure (with an "X" to print).
bool fillPvdCompleto(Database* work, const QVector<CatalogueItem>& catalogue,
                     const ItemCounters& items, DbError* error);
// A work table as the report engine reads it, rows in the order written.
bool readTable(Database* work, const QString& table, ReportData* data, DbError* error);
// DRComp with the captions of its page header.
ReportDefinition complete(const QVector<CatalogueItem>& catalogue, const Recordset& workstation,
                          const QString& currentFile);

// Builds both reports' data in one go for callers without a window (desklab-cli): the
// definition and rows ready for the renderer.
bool build(bool completeReport, const QVector<CatalogueItem>& catalogue,
           const Recordset& workstation, const QString& currentFile, ReportDefinition* report,
           ReportData* data, DbError* error);

} // namespace WorkstationReport
} // namespace desklab

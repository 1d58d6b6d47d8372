#pragma once

#include "platform/db/DbError.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportModel.h"
#include "questionnaire/CatalogueItem.h"
#include "results/GroupChoice.h"
#include "results/LayoutKit.h"

#include <QStringList>
#include <QVector>

#include <array>

namespace desklab {

class AnswersSession;
class Database;
struct CollectiveCounts;

// How preparing a list or report ended: ready to show, nothing to show ("No hay datos a
// tratar"), the report work database could not be made ("Error al crear archivos temporales
// en Listados"), or a database failure described in the error.
enum class ReportOutcome
{
    Ready,
    NoData,
    NoWorkDatabase,
    Failed
};

class WorkstationSelection;

// How many workstations a selection holds and the first and last dates of evaluation.
struct SelectionSpan
{
    int rows = 0;
    QVariant first;
    QVariant last;
};
// Reads the span: Ready with rows to list, NoData for none, Failed when it could not be read.
ReportOutcome readSpan(const WorkstationSelection& selection, SelectionSpan* span, DbError* error);

// The collective reports of all workstations of the view, or of one group.
namespace CollectiveReport {

// DRResumen: one page, everything in the report header `SectionH`: rlblc1 entity, rlblc2
// group, rlblc3 group name, rlblc4 evaluated count, rlblc5/rlblc5b first and last date,
// rlbl0..rlbl10 and rlbl0t..rlbl10t the workstations failing each category (RD and ON), rlblt
// the workstations failing at least one RD item.
ReportDefinition DRResumen();
// DRCoComp: over COLCOMPLETO grouped by GRUPO and TITULO; page header `SectionP` with
// rlblc1 entity, rlblc2 group, rlblc3 group name, rlblc4/rlblc4b the dates.
ReportDefinition DRCoComp();

// The summary's captions: the identification, the workstations failing each category under the
// Royal Decree and other standards, and those failing some item of the Royal Decree.
struct SummaryCaptions
{
    LayoutKit::Identification identification;
    std::array<QString, 11> rd;
    std::array<QString, 11> on;
    QString rdFailing;
};
// Fill DRResumen's and DRCoComp's labels (DRCoComp takes no counts); each answers the label
// names the layout lacks (none).
QStringList setSummaryCaptions(ReportDefinition& report, const SummaryCaptions& captions);
QStringList setCompleteCaptions(ReportDefinition& report,
                                const LayoutKit::Identification& identification);

// The summary's captions, from the selection chosen in the group chooser.
ReportOutcome summary(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                      const GroupChoice::Answer& choice, ReportDefinition* report, DbError* error);

// Empties COLCOMPLETO and writes one row per catalogue row: heading ordinal and heading,
// printed text, the workstations failing the item (RD, ON) and, on the first row of each
// heading only, the workstations failing at least one item of its section.
bool fillColCompleto(Database* work, const QVector<CatalogueItem>& catalogue,
                     const CollectiveCounts& counts, DbError* error);

// The complete report: the collective pass, COLCOMPLETO filled and read back.
ReportOutcome complete(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                       const GroupChoice::Answer& choice, ReportDefinition* report,
                       ReportData* data, DbError* error);

} // namespace CollectiveReport
} // namespace desklab

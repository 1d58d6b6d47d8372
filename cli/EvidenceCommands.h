#pragma once

#include "cli/Cli.h"

#include <QVector>

namespace desklab {
class AnswersSession;
class ReportDefinition;
class ReportData;
struct CatalogueItem;
} // namespace desklab

namespace desklab::cli {

// Writes the report of the session's current workstation to --pdf: the complete report with
// the observations under its failed items and the annex of photographs, the summary with the
// number of photographs when there are any.
int writeWorkstationReport(Context& c, AnswersSession& s, bool complete,
                           const QVector<CatalogueItem>& catalogue, ReportDefinition definition,
                           const ReportData& data);

} // namespace desklab::cli

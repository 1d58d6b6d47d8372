#pragma once

#include "platform/report/ReportModel.h"

namespace desklab {

// The layouts of the workstation reports, on A4 portrait.
//
// DRResumenP: the one-page summary. Everything lies in the report header `SectionH`; its
// labels rlblc1..rlblc5 and rlblc6 take the entity, group, group name, workstation number,
// workstation name and the date of evaluation, rlblEstado the note of a workstation never
// evaluated, rlbl0..rlbl11 and rlbl0t..rlbl11t the counts
// of failed items by category (Royal Decree and other standards), rlblP the closing line.
ReportDefinition DRResumenP();

// DRComp: the complete report over the rows of PVDCOMPLETO (GRUPO, TITULO, TIMPRE, TOTRD,
// TOTON, TOTAL, RD, ON), one group per heading. The page header `SectionP` holds the labels
// rlblc1..rlblc6 and rlblEstado of the workstation, as in the summary.
ReportDefinition DRComp();

} // namespace desklab

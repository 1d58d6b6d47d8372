#pragma once

#include "platform/report/ReportModel.h"

#include <QStringList>

#include <array>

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

// What both reports print about the workstation above their results.
struct WorkstationCaptions
{
    QString entity;
    QString group;
    QString groupName;
    QString number;
    QString name;
    QString date;
    QString state;      // "PUESTO SIN EVALUAR" or empty
    QString incomplete; // "EVALUACIÓN INCOMPLETA: ..." or empty
};

// The summary's captions: the workstation, the failed items of each category (index 11: all
// aspects) under the Royal Decree and other standards, and the closing line.
struct WorkstationSummaryCaptions
{
    WorkstationCaptions workstation;
    std::array<QString, 12> rd;
    std::array<QString, 12> on;
    QString closing;
};

// Fill DRResumenP's and DRComp's labels; each answers the label names the layout lacks (none).
QStringList setSummaryCaptions(ReportDefinition& report, const WorkstationSummaryCaptions& captions);
QStringList setCompleteCaptions(ReportDefinition& report, const WorkstationCaptions& captions);

} // namespace desklab

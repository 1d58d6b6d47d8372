#pragma once

#include "platform/db/DbError.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportModel.h"
#include "results/CollectiveReport.h"

#include <QStringList>

#include <optional>

namespace desklab {

class AnswersSession;

// The register of workstations, without evaluation: group number and name, workstation
// number and name, one line per workstation, ordered by GRUPO and NUM_P as texts.
namespace Listings {

inline const QString AllTitle = QStringLiteral("LISTADO DE TODOS LOS PUESTOS");
inline const QString GroupsTitle = QStringLiteral("LISTADO DE GRUPOS");
// "LISTADO DEL GRUPO: " and the group.
QString groupTitle(const QString& grupo);

// DRList: page header `SectionP` with rlblc1 the title and rlblC2 "ENTIDAD: " and the file's
// title; detail GRUPO, ENTIDAD, NUM_P, PUESTO.
ReportDefinition DRList();

// DRList's captions: the title and "ENTIDAD: " with the file's title.
struct ListCaptions
{
    QString title;
    QString entity;
};
// Fills DRList's labels; answers the label names the layout lacks (none).
QStringList setCaptions(ReportDefinition& report, const ListCaptions& captions);

// ShowListing's report: the workstations of the view, or of one group (trimmed; empty for
// all), under the given title.
ReportOutcome build(AnswersSession* session, const QString& title, const QString& grupo,
                    ReportDefinition* report, ReportData* data, DbError* error);

} // namespace Listings
} // namespace desklab

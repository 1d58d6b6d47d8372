/*
 * Builds the workstation listing: the DRList layout, its two run-time titles, and the rows read
 * from a WorkstationSelection in group-number order. build reads the rows first, so a failed read
 * or an empty selection returns before any layout is made. The output pointers are written only on
 * Ready, and any caption without a label is logged.
 */
#include "results/Listings.h"

#include "answers/AnswersSession.h"
#include "results/LayoutKit.h"
#include "results/Selection.h"
#include "results/WorkDatabase.h"

namespace desklab::Listings {

using namespace LayoutKit;

namespace {

// These are the names addTitle gives the two run-time titles; setCaptions finds them by these
// names in SectionP.
const QString TitleLabel = QStringLiteral("rlblc1");
const QString EntityLabel = QStringLiteral("rlblc2");

} // namespace

QString groupTitle(const QString& grupo)
{
    return QStringLiteral("LISTADO DEL GRUPO: ") + grupo;
}

ReportDefinition DRList()
{
    ReportDefinition report = newReport(QStringLiteral("DRList"), QStringLiteral("LISTADO DE PUESTOS"));
    ReportSection& h = report.pageHeader;
    h.height = 1590;
    addTitle(h, QStringLiteral("LISTADO DE TODOS LOS PUESTOS"), 520, 18, 0, TitleLabel);
    addTitle(h, QStringLiteral("ENTIDAD: EMPRESA"), 460, 15.75, 520, EntityLabel);
    const int top = 1080;
    // Each column runs to the next one's x: GRUPO Nº 0 to 1200, DENOMINACIÓN GRUPO 1200 to 5200,
    // PUESTO Nº 5200 to 6400, and DENOMINACIÓN PUESTO 6400 to Width.
    addColumnTable(report, top, h.height - top - 30, 315,
                   {{QStringLiteral("GRUPO Nº"), QStringLiteral("GRUPO"), 0, Centre},
                    {QStringLiteral("DENOMINACIÓN GRUPO"), QStringLiteral("ENTIDAD"), 1200, Left},
                    {QStringLiteral("PUESTO Nº"), QStringLiteral("NUM_P"), 5200, Centre},
                    {QStringLiteral("DENOMINACIÓN PUESTO"), QStringLiteral("PUESTO"), 6400, Left}});
    addPageNumberFooter(report.pageFooter);
    return report;
}

QStringList setCaptions(ReportDefinition& report, const ListCaptions& captions)
{
    return Captions(report, QStringLiteral("SectionP"))
        .set(TitleLabel, captions.title)
        .set(EntityLabel, captions.entity)
        .missing();
}

ReportOutcome build(AnswersSession* session, const QString& title, const QString& grupo,
                    ReportDefinition* report, ReportData* data, DbError* error)
{
    // A blank or whitespace-only group becomes nullopt, which selects every workstation of the
    // view.
    const QString trimmed = grupo.trimmed();
    const WorkstationSelection selection(
        session, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    ReportData rows({QStringLiteral("GRUPO"), QStringLiteral("ENTIDAD"), QStringLiteral("NUM_P"),
                     QStringLiteral("PUESTO")});
    const bool ok = selection.forEachName(
        WorkstationSelection::Order::GroupNumber,
        [&rows](const WorkstationRow& row) {
            rows.addRow({row.grupo, row.entidad, row.numP, row.puesto});
        },
        error);
    // On a false answer forEachName has filled the error that outcomeReady throws.
    if (!ok) {
        return ReportOutcome::Failed;
    }
    if (rows.rowCount() == 0) {
        return ReportOutcome::NoData;
    }
    *data = rows;
    *report = DRList();
    warnUnplaced(*report,
                 setCaptions(*report, {title, QStringLiteral("ENTIDAD: ") +
                                                  AnswersFileTitle(session->CurrentFile)}));
    return ReportOutcome::Ready;
}

} // namespace desklab::Listings

#include "results/Listings.h"

#include "answers/AnswersSession.h"
#include "results/LayoutKit.h"
#include "results/Selection.h"
#include "results/WorkDatabase.h"

namespace desklab::Listings {

using namespace LayoutKit;

namespace {

struct Column
{
    const char* head;
    const char* field;
    int x;
    Qt::Alignment alignment;
};

const Column Columns[] = {
    {"GRUPO Nº", "GRUPO", 0, Centre},
    {"DENOMINACIÓN GRUPO", "ENTIDAD", 1200, Left},
    {"PUESTO Nº", "NUM_P", 5200, Centre},
    {"DENOMINACIÓN PUESTO", "PUESTO", 6400, Left},
};

int columnEnd(size_t i)
{
    return i + 1 < std::size(Columns) ? Columns[i + 1].x : Width;
}

} // namespace

QString groupTitle(const QString& grupo)
{
    return QStringLiteral("LISTADO DEL GRUPO: ") + grupo;
}

ReportDefinition DRList()
{
    ReportDefinition report;
    report.name = QStringLiteral("DRList");
    report.caption = QStringLiteral("LISTADO DE PUESTOS");
    nameSections(report);

    ReportSection& h = report.pageHeader;
    h.height = 1590;
    h.addLabel(QStringLiteral("rlblc1"), QStringLiteral("LISTADO DE TODOS LOS PUESTOS"),
               QRect(0, 0, Width, 520), arial(18, true), Centre);
    h.addLabel(QStringLiteral("rlblc2"), QStringLiteral("ENTIDAD: EMPRESA"),
               QRect(0, 520, Width, 460), arial(15.75, true), Centre);
    const int top = 1080;
    const int band = h.height - top - 30;
    h.addBox(QRect(0, top, Width, band), LightGrey);
    ReportSection& d = report.detail;
    d.height = 315;
    for (size_t i = 0; i < std::size(Columns); ++i) {
        const Column& c = Columns[i];
        const int w = columnEnd(i) - c.x;
        if (i > 0) {
            h.addLine(QPoint(c.x, top), QPoint(c.x, top + band));
        }
        h.addLabel({}, QString::fromUtf8(c.head), QRect(c.x, top, w, band), arial(9, true), Centre);
        d.addBox(QRect(c.x, 0, w, d.height));
        const int inset = c.alignment == Left ? 60 : 0;
        d.addField(QLatin1String(c.field), QRect(c.x + inset, 0, w - inset, d.height), arial(9),
                   c.alignment);
    }
    addPageNumberFooter(report.pageFooter);
    return report;
}

ReportOutcome build(AnswersSession* session, const QString& title, const QString& grupo,
                    ReportDefinition* report, ReportData* data, DbError* error)
{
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
    if (!ok) {
        return ReportOutcome::Failed;
    }
    if (rows.rowCount() == 0) {
        return ReportOutcome::NoData;
    }
    *data = rows;
    *report = DRList();
    report->setCaption(QStringLiteral("SectionP"), QStringLiteral("rlblc1"), title);
    report->setCaption(QStringLiteral("SectionP"), QStringLiteral("rlblC2"),
                       QStringLiteral("ENTIDAD: ") + AnswersFileTitle(session->CurrentFile));
    return ReportOutcome::Ready;
}

} // namespace desklab::Listings

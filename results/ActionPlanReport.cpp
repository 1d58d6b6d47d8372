/*
 * Lays out the "PLAN DE ACCIÓN" report on landscape A4. The page header holds the title, the
 * entity, the scope and grey column heads. Each workstation is a group keyed on GRUPO and NUM_P,
 * whose header prints PUESTOTXT, and each plan line is a ruled detail row. A footer prints the
 * page numbers. The Columns table drives both the heads and the detail cells, so their widths and
 * x positions stay aligned, and its field names are those reportData declares.
 */
#include "results/ActionPlan.h"

#include "results/LayoutKit.h"
#include "results/WorkDatabase.h"

namespace desklab::ActionPlan {

namespace {

using LayoutKit::arial;
using LayoutKit::Centre;
using LayoutKit::Left;
using LayoutKit::LightGrey;

// A4 landscape less two margins of 850 twips.
constexpr int Width = 16838 - 2 * 850;
constexpr int RowHeight = 960; // five lines of the detail font: a measure of 250 characters
constexpr Qt::Alignment TopLeft = Qt::AlignLeft | Qt::AlignTop;

// heading is UTF-8 text for the page header, field is the ReportData column the detail cell reads,
// and width is in twips.
struct Column
{
    const char* heading;
    const char* field;
    int width;
    Qt::Alignment alignment;
};

// Item, its printed text, RD/ON, measure, person, deadline and state across the page.
const Column Columns[] = {
    {"Nº", "NUMERO", 650, Centre},
    {"ASPECTO EVALUADO", "TIMPRE", 4300, TopLeft},
    {"RD/ON", "TIPO", 700, Centre},
    {"MEDIDA CORRECTORA", "MEDIDA", 4400, TopLeft},
    {"RESPONSABLE", "RESPONSABLE", 2000, TopLeft},
    {"PLAZO", "PLAZO", 1150, Centre},
    {"ESTADO", "ESTADO", Width - 650 - 4300 - 700 - 4400 - 2000 - 1150, Centre},
};

} // namespace

namespace {

// The title, the entity and scope line, and the column heads on grey.
void addPlanHeader(ReportSection& p, const QString& currentFile, const QString& scope)
{
    // The section is 1500 twips high because the column heads span 1000 to 1500, so they end
    // exactly at its bottom edge.
    p.height = 1500;
    p.addLabel({}, QStringLiteral("PLAN DE ACCIÓN"), QRect(0, 0, Width, 420), arial(14, true),
               Centre);
    p.addLabel({}, QStringLiteral("ENTIDAD:"), QRect(0, 500, 1300, 300), arial(9.75, true));
    p.addLabel(QStringLiteral("rlblc1"), AnswersFileTitle(currentFile), QRect(1300, 500, 6000, 300),
               arial(9.75));
    p.addLabel(QStringLiteral("rlblScope"), scope, QRect(7500, 500, Width - 7500, 300), arial(9.75),
               Qt::AlignRight | Qt::AlignVCenter);
    int x = 0;
    // x advances by each width, so the heads end at Width. ESTADO takes the rest: 15138 − 13200 =
    // 1938 twips.
    for (const Column& c : Columns) {
        p.addBox(QRect(x, 1000, c.width, 500), LightGrey);
        p.addLabel({}, QString::fromUtf8(c.heading), QRect(x, 1000, c.width, 500), arial(8, true),
                   Centre);
        x += c.width;
    }
}

// One ruled line per measure, its fields inside the rules.
void addPlanDetail(ReportSection& d)
{
    d.height = RowHeight;
    int x = 0;
    for (const Column& c : Columns) {
        d.addBox(QRect(x, 0, c.width, RowHeight));
        // An inset of 60 twips left and right and 30 top and bottom keeps the text inside the box
        // rules.
        d.addField(QString::fromLatin1(c.field), QRect(x + 60, 30, c.width - 120, RowHeight - 60),
                   arial(8), c.alignment);
        x += c.width;
    }
}

} // namespace

ReportDefinition reportDefinition(const QString& currentFile, const QString& scope)
{
    ReportDefinition report =
        LayoutKit::newReport(QStringLiteral("DRPlan"), QStringLiteral("PLAN DE ACCIÓN"));
    report.orientation = QPageLayout::Landscape;
    addPlanHeader(report.pageHeader, currentFile, scope);

    // reportData adds each workstation's lines together, so each GRUPO and NUM_P pair forms one
    // group under its caption.
    ReportGroup& g = report.addGroup({QStringLiteral("GRUPO"), QStringLiteral("NUM_P")});
    g.header.name = QStringLiteral("GroupHeader0");
    g.header.height = 420;
    g.header.addField(QStringLiteral("PUESTOTXT"), QRect(0, 60, Width, 360), arial(9.75, true),
                      Left);
    addPlanDetail(report.detail);

    ReportSection& f = report.pageFooter;
    f.height = 400;
    f.addLabel({}, QStringLiteral("Página %p de %P"), QRect(0, 100, Width, 300), arial(8),
               Qt::AlignRight | Qt::AlignVCenter);
    return report;
}

} // namespace desklab::ActionPlan

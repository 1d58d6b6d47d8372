/*
 * Builds the layouts and data rows of three reports: one workstation's latest evaluation against
 * an earlier one, the yearly collective evolution, and the list of workstations due for
 * reevaluation. Each *Definition function lays out a page header, optional group headers and a
 * detail band from a table of Column entries; the matching *Data function fills a ReportData whose
 * column names must equal those entries' field names ("NUMERO", "ANYO", "S1", "ULTIMA"…). A field
 * renamed on one side and not the other leaves its detail box empty.
 */
#include "results/Evolution.h"

#include "questionnaire/Catalogue.h"
#include "results/LayoutKit.h"
#include "results/WorkDatabase.h"

namespace desklab::Evolution {

namespace {

using LayoutKit::arial;
using LayoutKit::Centre;
using LayoutKit::Left;
using LayoutKit::LightGrey;
using LayoutKit::Width;

constexpr Qt::Alignment TopLeft = Qt::AlignLeft | Qt::AlignTop;
// Detail height of the item rows, twice the 360 the collective and due lists use, so the
// top-aligned aspect and measure texts have room for more than one line.
constexpr int RowHeight = 720;

// One table column: its heading goes in a header row, its field names the ReportData column the
// detail box shows, and its width advances the x of the next column.
struct Column
{
    const char* heading;
    const char* field;
    int width;
    Qt::Alignment alignment;
};

// Widths add up to 10206, the same total as DueColumns. Fields must match the names
// workstationData gives its ReportData.
const Column ItemColumns[] = {
    {"Nº", "NUMERO", 600, Centre},
    {"ASPECTO EVALUADO", "TIMPRE", 4200, TopLeft},
    {"RD/ON", "TIPO", 700, Centre},
    {"MEDIDA CORRECTORA", "MEDIDA", 3306, TopLeft},
    {"ESTADO", "ESTADO", 1400, Centre},
};

// Date, reason and evaluator for the comparison header, e.g. "05/03/2024 (motivo, evaluador)", or
// "05/03/2024 (motivo)" without an evaluator. An invalid date prints "sin fecha", and an empty
// reason still leaves its parentheses.
QString dated(const Evaluation& e)
{
    const QString date =
        e.fecha.isValid() ? e.fecha.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("sin fecha");
    return e.evaluador.isEmpty() ? QStringLiteral("%1 (%2)").arg(date, e.motivo)
                                 : QStringLiteral("%1 (%2, %3)").arg(date, e.motivo, e.evaluador);
}

// Lays the headings left to right from x = 0, each a light grey box 420 high with its bold centred
// label. Headings are read as UTF-8 for their accented letters.
void addColumnHeads(ReportSection& s, int top, const Column* columns, int count)
{
    int x = 0;
    for (int i = 0; i < count; ++i) {
        s.addBox(QRect(x, top, columns[i].width, 420), LightGrey);
        s.addLabel({}, QString::fromUtf8(columns[i].heading), QRect(x, top, columns[i].width, 420),
                   arial(8, true), Centre);
        x += columns[i].width;
    }
}

// Every box spans the full band height. Its field is inset 60 on each side and 30 at top and
// bottom, so a 720 band leaves 660 for the text.
void addDetail(ReportSection& d, const Column* columns, int count, int height)
{
    d.height = height;
    int x = 0;
    for (int i = 0; i < count; ++i) {
        d.addBox(QRect(x, 0, columns[i].width, height));
        d.addField(QString::fromLatin1(columns[i].field),
                   QRect(x + 60, 30, columns[i].width - 120, height - 60), arial(8),
                   columns[i].alignment);
        x += columns[i].width;
    }
}

// The two evaluations and their RD/ON counts side by side. The date row has room for three
// lines: the reason and a long evaluator's name wrap under the date.
void addComparisonHeader(ReportSection& h, const WorkstationEvolution& e)
{
    // Title line from the latest evaluation's group and number, with the workstation's name
    // appended only when it is not blank.
    const Evaluation& w = e.latest;
    h.addLabel(QStringLiteral("rlblPuesto"),
               QStringLiteral("Grupo %1 · Puesto %2").arg(w.grupo.trimmed(), w.numP.trimmed()) +
                   (e.puesto.trimmed().isEmpty() ? QString()
                                                 : QStringLiteral(" · ") + e.puesto.trimmed()),
               QRect(0, 0, Width, 360), arial(11, true), Left);
    // Three columns 3400 wide at x 0, 3400 and 6800: row labels, earlier evaluation, latest
    // evaluation.
    const int col[] = {0, 3400, 6800};
    const QStringList heads{QString(), QStringLiteral("EVALUACIÓN ANTERIOR"),
                            QStringLiteral("ÚLTIMA EVALUACIÓN")};
    const QList<QStringList> rows{
        {QStringLiteral("Fecha"), dated(e.earlier), dated(w)},
        {QStringLiteral("Incumplimientos RD"), QString::number(e.earlierCounts.rd),
         QString::number(e.latestCounts.rd)},
        {QStringLiteral("Incumplimientos ON"), QString::number(e.earlierCounts.on),
         QString::number(e.latestCounts.on)}};
    // The date row is 720 high and the two count rows 360, so rows start at 840, 1560 and 1920.
    const int heights[] = {720, 360, 360};
    for (int c = 0; c < 3; ++c) {
        h.addBox(QRect(col[c], 480, 3400, 360), LightGrey);
        h.addLabel({}, heads[c], QRect(col[c], 480, 3400, 360), arial(8, true), Centre);
        int top = 840;
        for (int r = 0; r < rows.size(); ++r) {
            const QRect cell(col[c], top, 3400, heights[r]);
            h.addBox(cell);
            // Each cell is named rlblC<row><column>; rlblC12, for example, is the latest
            // evaluation's RD count. Column 0 is bold and left aligned.
            h.addLabel(QStringLiteral("rlblC%1%2").arg(r).arg(c), rows[r][c],
                       cell.adjusted(60, 0, -60, 0), arial(9, c == 0),
                       c == 0 ? Left : Centre);
            top += heights[r];
        }
        // The same value on each pass: 840 + 720 + 360 + 360 = 2280, plus 360 of space, gives
        // 2640.
        h.height = top + 360;
    }
}

// An empty list still adds one row, with "Ninguno" in the aspect column, so its category keeps its
// heading in the report.
void addItemRows(ReportData* data, const QString& category, const QList<ItemChange>& items)
{
    if (items.isEmpty()) {
        data->addRow({category, QString(), QStringLiteral("Ninguno"), QString(), QString(),
                      QString()});
    }
    for (const ItemChange& c : items) {
        const Measure& m = c.measure;
        // The state is left blank when no measure was stored for the item. The measure text is
        // taken as it is.
        data->addRow({category, c.numero, c.timpre, c.kind, m.medida, m.stored ? m.estado : QString()});
    }
}

} // namespace

// Writes the upper-case text into the rlblEstado caption of the sections named SectionH and
// SectionP, and appends the plain text to the window caption.
void markPastEvaluation(ReportDefinition* report)
{
    const QString text = QStringLiteral("Evaluación anterior");
    for (const char* section : {"SectionH", "SectionP"}) {
        report->setCaption(QLatin1String(section), QStringLiteral("rlblEstado"), text.toUpper());
    }
    report->caption += QStringLiteral(" · ") + text;
}

ReportDefinition workstationDefinition(const QString& currentFile,
                                       const WorkstationEvolution& evolution)
{
    ReportDefinition report;
    report.name = QStringLiteral("DREvolucion");
    report.caption = QStringLiteral("EVOLUCIÓN DEL PUESTO");
    LayoutKit::nameSections(report);
    ReportSection& p = report.pageHeader;
    p.height = 900;
    p.addLabel({}, QStringLiteral("EVOLUCIÓN DEL PUESTO"), QRect(0, 0, Width, 420),
               arial(14, true), Centre);
    p.addLabel({}, QStringLiteral("ENTIDAD:"), QRect(0, 500, 1300, 300), arial(9.75, true));
    p.addLabel(QStringLiteral("rlblc1"), AnswersFileTitle(currentFile),
               QRect(1300, 500, Width - 1300, 300), arial(9.75));
    addComparisonHeader(report.reportHeader, evolution);

    // Rows arrive grouped by CATEGORIA in the order workstationData adds them: corrected, new,
    // still failing. Each group header holds the category at 60 and the column heads at 460, which
    // end at 880 of its 900.
    ReportGroup& g = report.addGroup({QStringLiteral("CATEGORIA")});
    g.header.name = QStringLiteral("GroupHeader0");
    g.header.height = 900;
    g.header.addField(QStringLiteral("CATEGORIA"), QRect(0, 60, Width, 380), arial(10, true), Left);
    addColumnHeads(g.header, 460, ItemColumns, 5);
    addDetail(report.detail, ItemColumns, 5, RowHeight);
    LayoutKit::addPageNumberFooter(report.pageFooter);
    return report;
}

ReportData workstationData(const WorkstationEvolution& evolution)
{
    ReportData data({QStringLiteral("CATEGORIA"), QStringLiteral("NUMERO"),
                     QStringLiteral("TIMPRE"), QStringLiteral("TIPO"), QStringLiteral("MEDIDA"),
                     QStringLiteral("ESTADO")});
    addItemRows(&data, QStringLiteral("ÍTEMS CORREGIDOS"), evolution.corrected);
    addItemRows(&data, QStringLiteral("NUEVOS INCUMPLIMIENTOS"), evolution.appeared);
    addItemRows(&data, QStringLiteral("SIGUEN INCUMPLIENDO"), evolution.still);
    return data;
}

namespace {

// The section headings are built once and kept in a static list because each Column holds only a
// const char* into them. The returned pointers therefore stay valid after the call. The space left
// after the first two columns is split equally among the sections.
QList<Column> yearColumns()
{
    static const QList<QByteArray> names = [] {
        QList<QByteArray> n;
        for (const Section& s : Catalogue::sections()) {
            n << s.name.toUpper().toUtf8() + " (%)";
        }
        return n;
    }();
    QList<Column> columns{{"AÑO", "ANYO", 1100, Centre}, {"PUESTOS", "PUESTOS", 1256, Centre}};
    for (int i = 0; i < names.size(); ++i) {
        columns << Column{names[i].constData(), nullptr, (Width - 2356) / 5, Centre};
    }
    return columns;
}

// Five fields for YearRow's sections 1..5. collectiveDefinition gives them to the section columns
// in order.
const char* const SectionFields[] = {"S1", "S2", "S3", "S4", "S5"};

} // namespace

ReportDefinition collectiveDefinition(const QString& currentFile, const QString& scope)
{
    ReportDefinition report;
    report.name = QStringLiteral("DREvolucionColectiva");
    report.caption = QStringLiteral("EVOLUCIÓN COLECTIVA");
    LayoutKit::nameSections(report);
    QList<Column> columns = yearColumns();
    // The section columns come from yearColumns with a null field. Here they get S1..S5, the names
    // collectiveData uses.
    for (int i = 2; i < columns.size(); ++i) {
        columns[i].field = SectionFields[i - 2];
    }
    ReportSection& p = report.pageHeader;
    p.height = 1500;
    p.addLabel({}, QStringLiteral("EVOLUCIÓN COLECTIVA"), QRect(0, 0, Width, 420), arial(14, true),
               Centre);
    p.addLabel({}, QStringLiteral("ENTIDAD:"), QRect(0, 500, 1300, 300), arial(9.75, true));
    p.addLabel(QStringLiteral("rlblc1"), AnswersFileTitle(currentFile), QRect(1300, 500, 5000, 300),
               arial(9.75));
    p.addLabel(QStringLiteral("rlblScope"), scope, QRect(6300, 500, Width - 6300, 300),
               arial(9.75), Qt::AlignRight | Qt::AlignVCenter);
    p.addLabel({}, QStringLiteral("Porcentaje de puestos que incumplen algún ítem de cada apartado"),
               QRect(0, 800, Width, 300), arial(9), Left);
    addColumnHeads(p, 1080, columns.constData(), int(columns.size()));
    p.height = 1500;
    addDetail(report.detail, columns.constData(), int(columns.size()), 360);
    LayoutKit::addPageNumberFooter(report.pageFooter);
    return report;
}

ReportData collectiveData(const QList<YearRow>& years)
{
    // One row a year. Column 0 of YearRow.percent is unused, so the loop reads 1..5.
    ReportData data({QStringLiteral("ANYO"), QStringLiteral("PUESTOS"), QStringLiteral("S1"),
                     QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S4"),
                     QStringLiteral("S5")});
    for (const YearRow& y : years) {
        QVariantList row{QString::number(y.year), QString::number(y.workstations)};
        for (int s = 1; s <= 5; ++s) {
            // Spanish locale with one decimal: 12.5 becomes "12,5".
            row << QLocale(QLocale::Spanish).toString(y.percent[s], 'f', 1);
        }
        data.addRow(row);
    }
    return data;
}

namespace {

// Fields must match the names dueData gives its ReportData; widths add up to 10206.
const Column DueColumns[] = {
    {"GRUPO", "GRUPO", 900, Centre},
    {"PUESTO", "NUM_P", 1100, Centre},
    {"DENOMINACIÓN DEL PUESTO", "PUESTO", 3206, Left},
    {"ÚLTIMA EVALUACIÓN", "ULTIMA", 1500, Centre},
    {"FECHA PREVISTA", "PREVISTA", 1500, Centre},
    // Wide enough for "Comprobar medidas" on one line.
    {"SITUACIÓN", "ESTADO", 2000, Centre},
};

} // namespace

ReportDefinition dueDefinition(const QString& currentFile, const QString& scope, int days)
{
    ReportDefinition report;
    report.name = QStringLiteral("DRPendientes");
    report.caption = QStringLiteral("PUESTOS PENDIENTES DE REEVALUACIÓN");
    LayoutKit::nameSections(report);
    ReportSection& p = report.pageHeader;
    p.height = 1500;
    p.addLabel({}, report.caption, QRect(0, 0, Width, 420), arial(14, true), Centre);
    p.addLabel({}, QStringLiteral("ENTIDAD:"), QRect(0, 500, 1300, 300), arial(9.75, true));
    p.addLabel(QStringLiteral("rlblc1"), AnswersFileTitle(currentFile), QRect(1300, 500, 5000, 300),
               arial(9.75));
    p.addLabel(QStringLiteral("rlblScope"), scope, QRect(6300, 500, Width - 6300, 300),
               arial(9.75), Qt::AlignRight | Qt::AlignVCenter);
    // The window in days shown in the subtitle, e.g. 30 gives "…en los próximos 30 días".
    p.addLabel(QStringLiteral("rlblDias"),
               QStringLiteral("Vencidas y las que vencen en los próximos %1 días").arg(days),
               QRect(0, 800, Width, 300), arial(9), Left);
    addColumnHeads(p, 1080, DueColumns, 6);
    addDetail(report.detail, DueColumns, 6, 360);
    LayoutKit::addPageNumberFooter(report.pageFooter);
    return report;
}

ReportData dueData(const QList<DueWorkstation>& list)
{
    ReportData data({QStringLiteral("GRUPO"), QStringLiteral("NUM_P"), QStringLiteral("PUESTO"),
                     QStringLiteral("ULTIMA"), QStringLiteral("PREVISTA"),
                     QStringLiteral("ESTADO")});
    for (const DueWorkstation& w : list) {
        // Both dates print as dd/MM/yyyy; an invalid QDate gives an empty string, so the cell
        // stays blank.
        data.addRow({w.grupo, w.numP, w.puesto, w.last.toString(QStringLiteral("dd/MM/yyyy")),
                     w.due.toString(QStringLiteral("dd/MM/yyyy")), w.estado});
    }
    return data;
}

} // namespace desklab::Evolution

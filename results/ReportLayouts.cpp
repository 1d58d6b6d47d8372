#include "results/ReportLayouts.h"

#include "results/LayoutKit.h"

namespace desklab {

namespace {

using namespace LayoutKit;

// The identification of the workstation, four lines of `rowHeight` from `top` and a fifth for
// an incomplete evaluation, indented by `indent` on both sides. The captions are filled in
// when the report is prepared.
void addWorkstationLines(ReportSection& s, int top, int rowHeight, int indent)
{
    const ReportFont head = arial(9.75, true);
    const ReportFont value = arial(9.75);
    const int x = indent;
    const int end = Width - indent;
    // Group and workstation numbers are short; the denominations get the rest of the line.
    const int valueX = x + 1350;  // after "ENTIDAD:", "GRUPO Nº:", "PUESTO Nº"
    const int secondX = x + 2600; // "DENOMINACIÓN DEL ..."
    const int secondValueX = x + 5980;
    const int dateValueX = x + 3700; // after "FECHA DE RECOGIDA DE DATOS:"
    auto row = [&](int i) { return top + i * rowHeight; };

    s.addLabel({}, QStringLiteral("ENTIDAD:"), QRect(x, row(0), valueX - x, rowHeight), head);
    s.addLabel(QStringLiteral("rlblc1"), {}, QRect(valueX, row(0), end - valueX, rowHeight), value);

    s.addLabel({}, QStringLiteral("GRUPO Nº:"), QRect(x, row(1), valueX - x, rowHeight), head);
    s.addLabel(QStringLiteral("rlblc2"), {}, QRect(valueX, row(1), secondX - valueX, rowHeight),
               value);
    s.addLabel({}, QStringLiteral("DENOMINACIÓN DEL GRUPO:"),
               QRect(secondX, row(1), secondValueX - secondX, rowHeight), head);
    s.addLabel(QStringLiteral("rlblc3"), {},
               QRect(secondValueX, row(1), end - secondValueX, rowHeight), value);

    s.addLabel({}, QStringLiteral("PUESTO Nº"), QRect(x, row(2), valueX - x, rowHeight), head);
    s.addLabel(QStringLiteral("rlblc4"), {}, QRect(valueX, row(2), secondX - valueX, rowHeight),
               value);
    s.addLabel({}, QStringLiteral("DENOMINACIÓN DEL PUESTO:"),
               QRect(secondX, row(2), secondValueX - secondX, rowHeight), head);
    s.addLabel(QStringLiteral("rlblc5"), {},
               QRect(secondValueX, row(2), end - secondValueX, rowHeight), value);

    s.addLabel({}, QStringLiteral("FECHA DE RECOGIDA DE DATOS:"),
               QRect(x, row(3), dateValueX - x, rowHeight), head);
    s.addLabel(QStringLiteral("rlblc6"), {}, QRect(dateValueX, row(3), 2000, rowHeight), value);
    // "PUESTO SIN EVALUAR" for a workstation whose answers were never stored, so that its
    // zeros are not read as a perfect result.
    const int stateX = dateValueX + 2000;
    s.addLabel(QStringLiteral("rlblEstado"), {}, QRect(stateX, row(3), end - stateX, rowHeight),
               head, Right);
    // Under the date, "EVALUACIÓN INCOMPLETA: N ítems sin contestar" for a workstation
    // evaluated in part, so that its counts are not read as those of a whole evaluation.
    s.addLabel(QStringLiteral("rlblIncompleta"), {}, QRect(x, row(4), end - x, rowHeight), head);
}

// ---- DRResumenP ------------------------------------------------------------------------

using SummaryRow = SummaryTable::Row;

// Category i prints its counts in rlbl<i> (Royal Decree) and rlbl<i>t (other standards).
const SummaryTable::Line SummaryLines[] = {
    {SummaryRow::Aspect, "A) EQUIPO INFORMÁTICO", -1},
    {SummaryRow::Item, "Pantalla", 0},
    {SummaryRow::Item, "Teclado y ratón", 1},
    {SummaryRow::Total, "TOTAL sobre equipo informático", 2},
    {SummaryRow::Aspect, "B) MOBILIARIO DEL PUESTO INFORMÁTICO", -1},
    {SummaryRow::Item, "Mesa y otros elementos", 3},
    {SummaryRow::Item, "Silla de trabajo", 4},
    {SummaryRow::Total, "TOTAL sobre el mobiliario", 5},
    {SummaryRow::Aspect, "C) ENTORNO DE TRABAJO", -1},
    {SummaryRow::Item, "Iluminación", 6},
    {SummaryRow::Item, " Ruido, calor, espacio", 7},
    {SummaryRow::Total, "TOTAL sobre el entorno físico", 8},
    {SummaryRow::Aspect, "D) PROGRAMAS DE ORDENADOR", -1},
    {SummaryRow::Total, "TOTAL sobre software", 9},
    {SummaryRow::Aspect, "E) ORGANIZACIÓN Y GESTIÓN", -1},
    {SummaryRow::Total, "TOTAL sobre organización y gestión", 10},
    {SummaryRow::GrandTotal, "TOTAL SOBRE TODOS LOS ASPECTOS", 11},
};

// ---- DRComp ------------------------------------------------------------------------------

constexpr int MarkColumn = 1750;
constexpr int MarkRdX = Width - 2 * MarkColumn;
constexpr int MarkOnX = Width - MarkColumn;

void addCompleteGroupHeader(ReportSection& s)
{
    s.height = 1155;
    const int top = 120; // space between one heading's totals and the next heading
    const int split = top + 400;
    const int bottom = s.height;
    const ReportFont head = arial(9, true);
    s.addBox(QRect(0, top, Width, bottom - top), LightGrey);
    s.addLine(QPoint(MarkRdX, top), QPoint(MarkRdX, bottom));
    s.addLine(QPoint(MarkRdX, split), QPoint(Width, split));
    s.addLine(QPoint(MarkOnX, split), QPoint(MarkOnX, bottom));
    s.addField(QStringLiteral("TITULO"), QRect(75, top, MarkRdX - 150, bottom - top),
               arial(12, true));
    s.addLabel({}, QStringLiteral("ITEM INCUMPLIDO"),
               QRect(MarkRdX, top, 2 * MarkColumn, split - top), head, Centre);
    s.addLabel({}, QStringLiteral("SOBRE EL R.D.488/1997"),
               QRect(MarkRdX, split, MarkColumn, bottom - split), head, Centre);
    s.addLabel({}, QStringLiteral("SOBRE  OTRAS NORMAS"),
               QRect(MarkOnX, split, MarkColumn, bottom - split), head, Centre);
}

void addCompleteDetail(ReportSection& s)
{
    // Room for two lines of item text with an inner margin, so that no line touches the
    // cell's rules.
    s.height = 480;
    const int inner = 40;
    s.addBox(QRect(0, 0, MarkRdX, s.height));
    s.addBox(QRect(MarkRdX, 0, MarkColumn, s.height));
    s.addBox(QRect(MarkOnX, 0, MarkColumn, s.height));
    s.addField(QStringLiteral("TIMPRE"), QRect(90, inner, MarkRdX - 180, s.height - 2 * inner),
               arial(9));
    s.addField(QStringLiteral("RD"), QRect(MarkRdX, 0, MarkColumn, s.height), arial(11.25), Centre);
    s.addField(QStringLiteral("ON"), QRect(MarkOnX, 0, MarkColumn, s.height), arial(11.25), Centre);
}

void addCompleteGroupFooter(ReportSection& s)
{
    const int row = 320;
    const int lastRow = 480; // room for a heading that needs a second line
    const int bottom = 2 * row + lastRow;
    s.height = bottom + 60;
    const ReportFont font = arial(9, true);
    s.addBox(QRect(0, 0, Width, bottom), LightGrey);
    s.addLine(QPoint(0, row), QPoint(Width, row));
    s.addLine(QPoint(0, 2 * row), QPoint(Width, 2 * row));
    s.addLine(QPoint(MarkRdX, 0), QPoint(MarkRdX, bottom));
    s.addLine(QPoint(MarkOnX, 0), QPoint(MarkOnX, 2 * row));

    s.addLabel({}, QStringLiteral("ITEMS QUE INCUMPLEN ASPECTOS RELATIVOS AL  R.D. 488/1997"),
               QRect(30, 0, MarkRdX - 30, row), font);
    s.addSum(QStringLiteral("TOTRD"), QRect(MarkRdX, 0, MarkColumn, row), font, Centre);

    s.addLabel({}, QStringLiteral("ITEMS QUE INCUMPLEN OTRAS NORMAS"),
               QRect(30, row, MarkRdX - 30, row), font);
    s.addSum(QStringLiteral("TOTON"), QRect(MarkOnX, row, MarkColumn, row), font, Centre);

    const int titleX = 3780;
    s.addLabel({}, QStringLiteral("TOTAL ITEMS INCUMPLIDOS SOBRE:"),
               QRect(30, 2 * row, titleX - 30, lastRow), font);
    s.addField(QStringLiteral("TITULO"), QRect(titleX - 60, 2 * row, MarkRdX - titleX, lastRow),
               font);
    s.addSum(QStringLiteral("TOTAL"), QRect(MarkRdX, 2 * row, 2 * MarkColumn, lastRow), font,
             Centre);
}

} // namespace

ReportDefinition DRResumenP()
{
    ReportDefinition report;
    report.name = QStringLiteral("DRResumenP");
    report.caption = QStringLiteral("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD  (RESUMEN)");
    nameSections(report);

    ReportSection& s = report.reportHeader;
    s.height = 15075;
    s.addLabel({}, QStringLiteral("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD  (RESUMEN)"),
               QRect(0, 0, Width, 720), arial(14.25, true), Centre);

    s.addBox(QRect(0, 900, Width, 1900));
    addWorkstationLines(s, 1020, 360, 120);

    const ReportFont head = arial(9.75, true);
    s.addLabel({}, QStringLiteral("TIPO DE EVALUACIÓN REALIZADA:"), QRect(0, 2820, Width, 330),
               head);
    s.addLabel({},
               QStringLiteral("a) Comprobación del cumplimiento de aspectos relativos al R.D. "
                              "488/1997"),
               QRect(400, 3150, Width - 400, 330), head);
    s.addLabel({},
               QStringLiteral("b) Comprobación del cumplimiento de otras normas y "
                              "recomendaciones de diseño ergonómico"),
               QRect(400, 3480, Width - 400, 540), head);

    s.addLabel({}, QStringLiteral("RESULTADO  DE  LA EVALUACIÓN"), QRect(0, 4320, Width, 480),
               arial(15.75, true), Centre);

    const int top = SummaryTable::add(
        s, 5040,
        {14.25, QStringLiteral("Nº DE ITEMS INCUMPLIDOS EN EL PUESTO"),
         QStringLiteral("SOBRE  OTRAS NORMAS")},
        SummaryLines);

    s.addLabel(QStringLiteral("rlblP"), {}, QRect(0, top + 180, Width, 400), head);
    return report;
}

ReportDefinition DRComp()
{
    ReportDefinition report;
    report.name = QStringLiteral("DRComp");
    report.caption = QStringLiteral("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD (COMPLETO)");
    nameSections(report);

    ReportSection& header = report.pageHeader;
    header.height = 2145;
    header.addLabel({}, QStringLiteral("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD  (COMPLETO)"),
                    QRect(0, 0, Width, 700), arial(14.25, true), Centre);
    addWorkstationLines(header, 780, 250, 0);
    header.addLine(QPoint(0, 2040), QPoint(Width, 2040), 30);

    ReportGroup& heading = report.addGroup({QStringLiteral("GRUPO"), QStringLiteral("TITULO")});
    heading.header.name = QStringLiteral("SectionGH");
    heading.footer.name = QStringLiteral("SectionGF");
    addCompleteGroupHeader(heading.header);
    addCompleteGroupFooter(heading.footer);

    addCompleteDetail(report.detail);
    addPageNumberFooter(report.pageFooter);
    return report;
}

} // namespace desklab

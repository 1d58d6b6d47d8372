/*
 * Builds the shared pieces of the result reports' layouts, in report units across Width: titles,
 * the identification block of headed values, column tables, the category summary table and the
 * per-item table with its group header, detail and sums. Each helper adds boxes, lines, labels and
 * fields to a section at given tops, and several answer the top below what they added, so callers
 * stack pieces by passing that result on. Named labels start empty or with placeholder text.
 * Captions later fills them by name through setCaption and collects the names it could not place,
 * which warnUnplaced logs.
 */
#include "results/LayoutKit.h"

#include "platform/report/ReportFormat.h"

namespace desklab::LayoutKit {

namespace {

const ReportFont& headFont()
{
    // Built once on first use and shared by every identification row: bold for heads, plain for
    // values.
    static const ReportFont font = arial(9.75, true);
    return font;
}

const ReportFont& valueFont()
{
    static const ReportFont font = arial(9.75);
    return font;
}

} // namespace

// The sections are named before any caller adds to them; callers may rename them afterwards, as
// DRItems does.
ReportDefinition newReport(const QString& name, const QString& caption)
{
    ReportDefinition report;
    report.name = name;
    report.caption = caption;
    nameSections(report);
    return report;
}

// A centred, bold label across the full width from top; an empty name leaves it unnamed fixed
// text.
void addTitle(ReportSection& s, const QString& text, int height, double points, int top,
              const QString& name)
{
    s.addLabel(name, text, QRect(0, top, Width, height), arial(points, true), Centre);
}

// The head spans from f.left to the value's start at origin + valueX. The value label, empty until
// a caption fills it, spans to origin + valueEnd, or to f.right when valueEnd is zero or less.
void addHeadedValue(ReportSection& s, const IdFrame& f, int top, const QString& head,
                    const QString& label, int valueX, int valueEnd)
{
    const int x = f.origin + valueX;
    const int end = valueEnd > 0 ? f.origin + valueEnd : f.right;
    s.addLabel({}, head, QRect(f.left, top, x - f.left, f.height), headFont());
    s.addLabel(label, {}, QRect(x, top, end - x, f.height), valueFont());
}

void addTwoValues(ReportSection& s, const IdFrame& f, int top, const QString& head,
                  const QString& label, const QString& secondHead, const QString& secondLabel)
{
    addHeadedValue(s, f, top, head, label, IdFrame::ValueX, IdFrame::SecondX);
    // The second pair gets a frame whose left edge is the first value's end, origin + SecondX. Its
    // head therefore starts where the first value stops, and its value runs from origin +
    // SecondValueX to the right edge.
    const IdFrame second{f.origin, f.origin + IdFrame::SecondX, f.right, f.height};
    addHeadedValue(s, second, top, secondHead, secondLabel, IdFrame::SecondValueX);
}

void addGroupLine(ReportSection& s, const IdFrame& f, int top, const QString& groupLabel,
                  const QString& nameLabel)
{
    addTwoValues(s, f, top, QStringLiteral("GRUPO Nº:"), groupLabel,
                 QStringLiteral("DENOMINACIÓN DEL GRUPO:"), nameLabel);
}

void addDateLine(ReportSection& s, const IdFrame& f, int top, const QString& firstLabel,
                 const QString& lastLabel)
{
    // Fixed offsets from origin: the head up to DateValueX, "Del" right-aligned in 3700–4300, the
    // first date centred in 4300–5900, "Al" in 5900–6400 and the last date in 6400–8000.
    const int x = f.origin;
    const int h = f.height;
    s.addLabel({}, QStringLiteral("FECHA DE RECOGIDA DE DATOS:"),
               QRect(f.left, top, x + IdFrame::DateValueX - f.left, h), headFont());
    s.addLabel({}, QStringLiteral("Del"), QRect(x + 3700, top, 600, h), headFont(), Right);
    s.addLabel(firstLabel, {}, QRect(x + 4300, top, 1600, h), valueFont(), Centre);
    s.addLabel({}, QStringLiteral("Al"), QRect(x + 5900, top, 500, h), headFont(), Right);
    s.addLabel(lastLabel, {}, QRect(x + 6400, top, 1600, h), valueFont(), Centre);
}

// Adds fixed texts only; the caller chooses the four tops, and the second option is 540 high for
// its two lines.
void addEvaluationKinds(ReportSection& s, const std::array<int, 4>& tops)
{
    s.addLabel({}, QStringLiteral("TIPO DE EVALUACIÓN REALIZADA:"), QRect(0, tops[0], Width, 330),
               headFont());
    s.addLabel({},
               QStringLiteral("a) Comprobación del cumplimiento de aspectos relativos al R.D. "
                              "488/1997"),
               QRect(400, tops[1], Width - 400, 330), headFont());
    s.addLabel({},
               QStringLiteral("b) Comprobación del cumplimiento de otras normas y "
                              "recomendaciones de diseño ergonómico"),
               QRect(400, tops[2], Width - 400, 540), headFont());
    s.addLabel({}, QStringLiteral("RESULTADO  DE  LA EVALUACIÓN"), QRect(0, tops[3], Width, 480),
               arial(15.75, true), Centre);
}

// Also the placeholder text addIdentification writes, with a count of zero.
QString unevaluatedLine(int count)
{
    return QStringLiteral("Puestos sin evaluar: ") + ReportFormat::number(count);
}

Captions::Captions(ReportDefinition& report, const QString& section)
    : m_report(report), m_section(section)
{
}

Captions& Captions::set(const QString& label, const QString& text)
{
    // A label setCaption cannot place in the section is remembered rather than reported; missing
    // hands the list back, and chaining continues.
    if (!m_report.setCaption(m_section, label, text)) {
        m_missing << label;
    }
    return *this;
}

Captions& Captions::set(const IdentificationLabels& labels, const Identification& values)
{
    // The pairs bind references to both structures, so nothing is copied; they match each label
    // with its value field by field.
    const std::pair<const QString&, const QString&> pairs[] = {
        {labels.entity, values.entity},       {labels.group, values.group},
        {labels.groupName, values.groupName}, {labels.firstDate, values.firstDate},
        {labels.lastDate, values.lastDate},   {labels.evaluated, values.evaluated},
        {labels.unevaluated, values.unevaluated}};
    for (const auto& [label, text] : pairs) {
        // An empty label name is skipped, neither set nor reported missing, so a block without
        // that row asks for nothing.
        if (!label.isEmpty()) {
            set(label, text);
        }
    }
    return *this;
}

void warnUnplaced(const ReportDefinition& report, const QStringList& missing)
{
    for (const QString& label : missing) {
        // Logs one warning per label; the report is still produced.
        qWarning("%s: no label %s for its caption", qPrintable(report.name), qPrintable(label));
    }
}

int addIdentification(ReportSection& s, int top, int height, const IdentificationLabels& labels)
{
    // Elements from this index on belong to this block; the loop at the end bolds only those.
    const qsizetype first = s.elements.size();
    const IdFrame f{0, 0, Width, height};
    addHeadedValue(s, f, top, QStringLiteral("ENTIDAD:"), labels.entity, IdFrame::ValueX);
    top += height;
    addGroupLine(s, f, top, labels.group, labels.groupName);
    top += height;
    addDateLine(s, f, top, labels.firstDate, labels.lastDate);
    top += height;
    // Rows are stacked height apart, and the optional rows are added and counted only when their
    // label is named. For example, top 560 and height 300 with all labels give five rows and
    // return 2060.
    if (!labels.evaluated.isEmpty()) {
        addHeadedValue(s, f, top, QStringLiteral("NÚMERO DE PUESTOS EVALUADOS:"),
                       labels.evaluated, IdFrame::DateValueX);
        top += height;
    }
    if (!labels.unevaluated.isEmpty()) {
        // The unevaluated row starts with the zero-count text, so the layout shows a line even
        // before its caption is set.
        s.addLabel(labels.unevaluated, unevaluatedLine(0), QRect(0, top, Width, height),
                   headFont());
        top += height;
    }
    // Every element of the block ends bold, values included, whatever font it was added with.
    for (qsizetype i = first; i < s.elements.size(); ++i) {
        s.elements[i].font.bold = true;
    }
    return top;
}

// Draws the header row in the page header and the matching cells in the detail, whose height
// becomes rowHeight. Column x values are left edges in ascending order; each column ends at the
// next one's x and the last ends at Width.
void addColumnTable(ReportDefinition& report, int top, int height, int rowHeight,
                    const QList<TableColumn>& columns)
{
    ReportSection& h = report.pageHeader;
    ReportSection& d = report.detail;
    d.height = rowHeight;
    h.addBox(QRect(0, top, Width, height), LightGrey);
    for (int i = 0; i < columns.size(); ++i) {
        const TableColumn& c = columns[i];
        const int end = i + 1 < columns.size() ? columns[i + 1].x : Width;
        if (i > 0) {
            // The first column gets no rule because its left edge is the grey box's edge.
            h.addLine(QPoint(c.x, top), QPoint(c.x, top + height));
        }
        h.addLabel({}, c.head, QRect(c.x, top, end - c.x, height), arial(9, true), Centre);
        d.addBox(QRect(c.x, 0, end - c.x, rowHeight));
        // Left-aligned fields are inset 60 from their cell's edge; centred ones use the whole
        // cell.
        const int inset = c.alignment == Left ? 60 : 0;
        d.addField(c.field, QRect(c.x + inset, 0, end - c.x - inset, rowHeight), arial(9),
                   c.alignment);
    }
}

} // namespace desklab::LayoutKit

namespace desklab::LayoutKit::SummaryTable {

namespace {

// A two-level head: ASPECTO across the left part, the counted caption across both count columns
// above split, and the two kinds' captions below it.
void addHead(ReportSection& s, int top, const Head& head)
{
    const int height = HeadHeight;
    const int split = top + 540; // below the caption that spans both count columns
    const ReportFont small = arial(9.75, true);
    s.addBox(QRect(0, top, Width, height), LightGrey);
    s.addLine(QPoint(RdColumnX, top), QPoint(RdColumnX, top + height));
    s.addLine(QPoint(RdColumnX, split), QPoint(Width, split));
    s.addLine(QPoint(OnColumnX, split), QPoint(OnColumnX, top + height));
    s.addLabel({}, QStringLiteral("ASPECTO"), QRect(0, top, RdColumnX, height),
               arial(head.aspectPoints, true), Centre);
    s.addLabel({}, head.counted, QRect(RdColumnX, top, 2 * CountColumn, split - top), small,
               Centre);
    s.addLabel({}, QStringLiteral("SOBRE EL R.D.488/1997"),
               QRect(RdColumnX, split, CountColumn, top + height - split), small, Centre);
    s.addLabel({}, head.otherStandards, QRect(OnColumnX, split, CountColumn, top + height - split),
               small, Centre);
}

// Aspect lines are a single boxed heading with no counts. Other lines get three cells and two
// labels named by category (category 4 gives rlbl4 and rlbl4t), filled later by caption. Item
// lines are indented 600, totals 75.
void addLine(ReportSection& s, const Line& line, int top)
{
    const int h = rowHeight(line.kind);
    const QString text = QString::fromUtf8(line.text);
    if (line.kind == Row::Aspect) {
        s.addBox(QRect(0, top, Width, h));
        s.addLabel({}, text, QRect(75, top, Width - 75, h), arial(14.25, true));
        return;
    }
    // The grand total stands out: bold on grey.
    const bool grand = line.kind == Row::GrandTotal;
    // An invalid QColor leaves the boxes of every line but the grand total unfilled.
    const QColor fill = grand ? LightGrey : QColor();
    s.addBox(QRect(0, top, RdColumnX, h), fill);
    s.addBox(QRect(RdColumnX, top, CountColumn, h), fill);
    s.addBox(QRect(OnColumnX, top, CountColumn, h), fill);
    const int indent = line.kind == Row::Item ? 600 : 75;
    const ReportFont font = arial(12, grand);
    s.addLabel({}, text, QRect(indent, top, RdColumnX - indent, h), font);
    const QString number = QString::number(line.category);
    s.addLabel(QStringLiteral("rlbl") + number, {},
               QRect(RdColumnX, top, CountColumn - CountPadding, h), font, Right);
    s.addLabel(QStringLiteral("rlbl") + number + QLatin1Char('t'), {},
               QRect(OnColumnX, top, CountColumn - CountPadding, h), font, Right);
}

// Category i prints its counts in rlbl<i> (Royal Decree) and rlbl<i>t (other standards).
const Line CategoryLines[] = {
    {Row::Aspect, "A) EQUIPO INFORMÁTICO", -1},
    {Row::Item, "Pantalla", 0},
    {Row::Item, "Teclado y ratón", 1},
    {Row::Total, "TOTAL sobre equipo informático", 2},
    {Row::Aspect, "B) MOBILIARIO DEL PUESTO INFORMÁTICO", -1},
    {Row::Item, "Mesa y otros elementos", 3},
    {Row::Item, "Silla de trabajo", 4},
    {Row::Total, "TOTAL sobre el mobiliario", 5},
    {Row::Aspect, "C) ENTORNO DE TRABAJO", -1},
    {Row::Item, "Iluminación", 6},
    {Row::Item, " Ruido, calor, espacio", 7},
    {Row::Total, "TOTAL sobre el entorno físico", 8},
    {Row::Aspect, "D) PROGRAMAS DE ORDENADOR", -1},
    {Row::Total, "TOTAL sobre software", 9},
    {Row::Aspect, "E) ORGANIZACIÓN Y GESTIÓN", -1},
    {Row::Total, "TOTAL sobre organización y gestión", 10},
    {Row::GrandTotal, "TOTAL SOBRE TODOS LOS ASPECTOS", 11},
};

} // namespace

// Without the grand total, only the last entry, which is that line, is dropped.
std::span<const Line> categoryLines(bool withGrandTotal)
{
    const std::span<const Line> all(CategoryLines);
    return withGrandTotal ? all : all.first(all.size() - 1);
}

// Aspect rows are 480 high, the grand total 540, items and totals 420; add and addLine both size
// rows through this, so they agree.
int rowHeight(Row kind)
{
    switch (kind) {
    case Row::Aspect:
        return 480;
    case Row::GrandTotal:
        return 540;
    case Row::Item:
    case Row::Total:
        break;
    }
    return 420;
}

// Answers the top below the last line: HeadHeight plus each line's rowHeight.
int add(ReportSection& s, int top, const Head& head, std::span<const Line> lines)
{
    addHead(s, top, head);
    top += HeadHeight;
    for (const Line& line : lines) {
        addLine(s, line, top);
        top += rowHeight(line.kind);
    }
    return top;
}

} // namespace desklab::LayoutKit::SummaryTable

namespace desklab::LayoutKit::ItemTable {

namespace {

// Rd and On take one column each; Both spans the two columns from RdX.
QRect countRect(Under under, int top, int height)
{
    switch (under) {
    case Under::Rd:
        return QRect(RdX, top, Column, height);
    case Under::On:
        return QRect(OnX, top, Column, height);
    case Under::Both:
        break;
    }
    return QRect(RdX, top, 2 * Column, height);
}

// The rules of the footer: a line between its lines, the Royal Decree column's rule down the
// whole footer and the other standards' down the lines that count one kind alone.
void addFooterRules(ReportSection& s, std::span<const SumLine> lines, int bottom)
{
    // countedApart ends at the bottom of the last line whose sum is not under Both. For example,
    // heights of 300 for Rd, On and Both give rules at 300 and 600, the Royal Decree column's rule
    // down to 900 and the other one down to 600.
    int top = 0;
    int countedApart = 0;
    for (const SumLine& line : lines) {
        if (top > 0) {
            s.addLine(QPoint(0, top), QPoint(Width, top));
        }
        top += line.height;
        countedApart = line.under == Under::Both ? countedApart : top;
    }
    s.addLine(QPoint(RdX, 0), QPoint(RdX, bottom));
    s.addLine(QPoint(OnX, 0), QPoint(OnX, countedApart));
}

} // namespace

void addGroupHeader(ReportSection& s, const Head& head)
{
    // The height is fixed; the grey head starts at 120 and reaches the bottom, with the counted
    // caption above split and the two kinds' captions below it.
    s.height = 1155;
    const int top = 120; // space between one heading's totals and the next heading
    const int split = top + head.splitOffset;
    const int bottom = s.height;
    const ReportFont font = arial(9, true);
    s.addBox(QRect(0, top, Width, bottom - top), LightGrey);
    s.addLine(QPoint(RdX, top), QPoint(RdX, bottom));
    s.addLine(QPoint(RdX, split), QPoint(Width, split));
    s.addLine(QPoint(OnX, split), QPoint(OnX, bottom));
    // TITULO is a field of the data, one of the two keys add groups on.
    s.addField(QStringLiteral("TITULO"), QRect(75, top, RdX - 150, bottom - top), arial(12, true));
    s.addLabel({}, head.counted, QRect(RdX, top, 2 * Column, split - top), font, Centre);
    s.addLabel({}, head.rd, QRect(RdX, split, Column, bottom - split), font, Centre);
    s.addLabel({}, head.on, QRect(OnX, split, Column, bottom - split), font, Centre);
}

void addDetail(ReportSection& s, const Detail& detail)
{
    // The detail takes its height from the caller; TIMPRE sits inside its cell by textInset and
    // inner, and both counts use the caller's format.
    s.height = detail.height;
    const int h = detail.height;
    s.addBox(QRect(0, 0, RdX, h));
    s.addBox(QRect(RdX, 0, Column, h));
    s.addBox(QRect(OnX, 0, Column, h));
    s.addField(QStringLiteral("TIMPRE"),
               QRect(detail.textInset, detail.inner, RdX - 2 * detail.textInset,
                     h - 2 * detail.inner),
               arial(9));
    s.addField(detail.rdField, QRect(RdX, 0, Column, h), arial(11.25), Centre, detail.format);
    s.addField(detail.onField, QRect(OnX, 0, Column, h), arial(11.25), Centre, detail.format);
}

void addGroupFooter(ReportSection& s, std::span<const SumLine> lines, const QString& format)
{
    // The footer is as tall as its lines plus 60 of space after them.
    int bottom = 0;
    for (const SumLine& line : lines) {
        bottom += line.height;
    }
    s.height = bottom + 60;
    const ReportFont font = arial(9, true);
    s.addBox(QRect(0, 0, Width, bottom), LightGrey);
    addFooterRules(s, lines, bottom);
    int top = 0;
    for (const SumLine& line : lines) {
        // A line with titleX above zero ends its text there and shows the group's TITULO from
        // titleX - 60 to the Royal Decree column.
        const int textEnd = line.titleX > 0 ? line.titleX : RdX;
        s.addLabel({}, line.text, QRect(30, top, textEnd - 30, line.height), font);
        if (line.titleX > 0) {
            s.addField(QStringLiteral("TITULO"),
                       QRect(line.titleX - 60, top, RdX - line.titleX, line.height), font);
        }
        // Each line adds a sum of its field, placed in the cell countRect picks.
        s.addSum(line.field, countRect(line.under, top, line.height), font, Centre, format);
        top += line.height;
    }
}

void add(ReportDefinition& report, const Layout& table)
{
    // Groups break on GRUPO and TITULO; the helpers fill the header, footer and detail sections
    // named here.
    ReportGroup& heading = report.addGroup({QStringLiteral("GRUPO"), QStringLiteral("TITULO")});
    heading.header.name = QStringLiteral("SectionGH");
    heading.footer.name = QStringLiteral("SectionGF");
    addGroupHeader(heading.header, table.head);
    addGroupFooter(heading.footer, table.sums, table.detail.format);
    addDetail(report.detail, table.detail);
}

} // namespace desklab::LayoutKit::ItemTable

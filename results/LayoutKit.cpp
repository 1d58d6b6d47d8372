#include "results/LayoutKit.h"

#include "platform/report/ReportFormat.h"

namespace desklab::LayoutKit {

namespace {

// A bold caption with its value beside it, from valueX to the right edge.
void addHeaderLine(ReportSection& s, int top, int height, const QString& text,
                   const QString& label, int valueX)
{
    s.addLabel({}, text, QRect(0, top, valueX, height), arial(9.75, true));
    s.addLabel(label, {}, QRect(valueX, top, Width - valueX, height), arial(9.75, true));
}

} // namespace

QString unevaluatedLine(int count)
{
    return QStringLiteral("Puestos sin evaluar: ") + ReportFormat::number(count);
}

int addIdentification(ReportSection& s, int top, int height, const IdentificationLabels& labels)
{
    const qsizetype first = s.elements.size();
    addHeaderLine(s, top, height, QStringLiteral("ENTIDAD:"), labels.entity, 1350);
    top += height;
    addGroupLine(s, top, height, labels.group, labels.groupName);
    top += height;
    addDateLine(s, top, height, labels.firstDate, labels.lastDate);
    top += height;
    if (!labels.evaluated.isEmpty()) {
        addHeaderLine(s, top, height, QStringLiteral("NÚMERO DE PUESTOS EVALUADOS:"),
                      labels.evaluated, 3700);
        top += height;
    }
    if (!labels.unevaluated.isEmpty()) {
        s.addLabel(labels.unevaluated, unevaluatedLine(0), QRect(0, top, Width, height),
                   arial(9.75, true));
        top += height;
    }
    for (qsizetype i = first; i < s.elements.size(); ++i) {
        s.elements[i].font.bold = true;
    }
    return top;
}

} // namespace desklab::LayoutKit

namespace desklab::LayoutKit::SummaryTable {

namespace {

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

} // namespace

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

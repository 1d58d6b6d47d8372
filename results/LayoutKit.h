#pragma once

#include "platform/report/ReportModel.h"

#include <span>

namespace desklab::LayoutKit {

// What the layouts of the workstation and collective reports, item lists and listings share:
// positions are twips inside the printable width of an A4 portrait page (A4 less two margins
// of 850).
inline constexpr int Width = 10206;
inline const QColor LightGrey{0xE0, 0xE0, 0xE0};
inline constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
inline constexpr Qt::Alignment Centre = Qt::AlignHCenter | Qt::AlignVCenter;

inline ReportFont arial(double pointSize, bool bold = false)
{
    return {QStringLiteral("Arial"), pointSize, bold};
}

// The section names the report procedures address: `SectionH` for the report header,
// `SectionP` for the page header.
inline void nameSections(ReportDefinition& report)
{
    report.reportHeader.name = QStringLiteral("SectionH");
    report.pageHeader.name = QStringLiteral("SectionP");
    report.detail.name = QStringLiteral("SectionD");
    report.pageFooter.name = QStringLiteral("SectionF");
    report.reportFooter.name = QStringLiteral("SectionR");
}

// "Página" and the page number under a thin rule.
inline void addPageNumberFooter(ReportSection& s)
{
    s.height = 420;
    s.addLine(QPoint(0, 90), QPoint(Width, 90), 10);
    s.addLabel(QStringLiteral("rlblPagina"), QStringLiteral("Página %p"), QRect(0, 120, Width, 300),
               arial(9), Centre);
}

// The group lines of a collective report: "GRUPO Nº:" with its value and "DENOMINACIÓN DEL
// GRUPO:" with its value on one line of `height` from `top`, the first text `indent` from
// the left edge.
inline void addGroupLine(ReportSection& s, int top, int height, const QString& groupLabel,
                         const QString& nameLabel, int indent = 0)
{
    const ReportFont head = arial(9.75, true);
    const ReportFont value = arial(9.75);
    s.addLabel({}, QStringLiteral("GRUPO Nº:"), QRect(indent, top, 1350 - indent, height), head);
    s.addLabel(groupLabel, {}, QRect(1350, top, 1250, height), value);
    s.addLabel({}, QStringLiteral("DENOMINACIÓN DEL GRUPO:"), QRect(2600, top, 3380, height), head);
    s.addLabel(nameLabel, {}, QRect(5980, top, Width - 5980, height), value);
}

// "FECHA DE RECOGIDA DE DATOS:" "Del" first date "Al" last date, on one line.
inline void addDateLine(ReportSection& s, int top, int height, const QString& firstLabel,
                        const QString& lastLabel, int indent = 0)
{
    const ReportFont head = arial(9.75, true);
    const ReportFont value = arial(9.75);
    s.addLabel({}, QStringLiteral("FECHA DE RECOGIDA DE DATOS:"),
               QRect(indent, top, 3700 - indent, height), head);
    s.addLabel({}, QStringLiteral("Del"), QRect(3700, top, 600, height), head, Right);
    s.addLabel(firstLabel, {}, QRect(4300, top, 1600, height), value, Centre);
    s.addLabel({}, QStringLiteral("Al"), QRect(5900, top, 500, height), head, Right);
    s.addLabel(lastLabel, {}, QRect(6400, top, 1600, height), value, Centre);
}

// "Puestos sin evaluar: N": the workstations of a selection that were never evaluated, which
// count in no figure of a collective report or list.
QString unevaluatedLine(int count);

// The labels of the identification block of a collective list.
struct IdentificationLabels
{
    QString entity;
    QString group;
    QString groupName;
    QString firstDate;
    QString lastDate;
    QString evaluated; // empty: no line for the number of workstations evaluated
    QString unevaluated; // empty: no "Puestos sin evaluar" line below it
};

// The identification block of a collective list, one bold line of `height` each from `top`:
// "ENTIDAD:", the group line, the date line, "NÚMERO DE PUESTOS EVALUADOS:" and "Puestos sin
// evaluar: N". Answers the top of the line below it.
int addIdentification(ReportSection& s, int top, int height, const IdentificationLabels& labels);

// The table of the workstation and collective summaries: a wide column for the aspects and
// two count columns, Royal Decree and other standards. Category i prints its counts in
// rlbl<i> and rlbl<i>t.
namespace SummaryTable {

inline constexpr int CountColumn = 1900;
inline constexpr int RdColumnX = Width - 2 * CountColumn;
inline constexpr int OnColumnX = Width - CountColumn;
// Counts are right-aligned this far from their column's right edge, so that units line up
// and one- and two-digit counts sit near the middle of the column.
inline constexpr int CountPadding = 750;
inline constexpr int HeadHeight = 1200;

enum class Row
{
    Aspect,
    Item,
    Total,
    GrandTotal
};

struct Line
{
    Row kind;
    const char* text;
    int category; // -1 for the aspect titles, which have no counts
};

// The captions of the head that differ between the reports.
struct Head
{
    double aspectPoints;         // size of "ASPECTO"
    QString counted;             // spans both count columns
    QString otherStandards;      // over the second count column
};

int rowHeight(Row kind);
// The head at top, then every line below it; answers the bottom of the table.
int add(ReportSection& s, int top, const Head& head, std::span<const Line> lines);

} // namespace SummaryTable

} // namespace desklab::LayoutKit

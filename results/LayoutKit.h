#pragma once

#include "platform/report/ReportModel.h"

#include <QStringList>

#include <array>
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

// A new report of the given name and preview title, its sections named as above.
ReportDefinition newReport(const QString& name, const QString& caption);

// A bold title centred across the page, `height` tall from `top`; `name` names a title that
// is set at run time.
void addTitle(ReportSection& s, const QString& text, int height, double points, int top = 0,
              const QString& name = {});

// "Página" and the page number under a thin rule.
inline void addPageNumberFooter(ReportSection& s)
{
    s.height = 420;
    s.addLine(QPoint(0, 90), QPoint(Width, 90), 10);
    s.addLabel(QStringLiteral("rlblPagina"), QStringLiteral("Página %p"), QRect(0, 120, Width, 300),
               arial(9), Centre);
}

// The lines of an identification block share their columns: a heading, its value from
// `ValueX` on, a second heading from `SecondX` and its value from `SecondValueX`, all measured
// from the block's `origin`. The first heading starts at `left`, the last value ends at `right`.
struct IdFrame
{
    int origin = 0;
    int left = 0;
    int right = Width;
    int height = 300;

    static constexpr int ValueX = 1350;
    static constexpr int SecondX = 2600;
    static constexpr int SecondValueX = 5980;
    static constexpr int DateValueX = 3700;
};

// A bold heading from `f.left` to `f.origin + valueX` and the label `label` from there to
// `valueEnd` (0: to `f.right`), on the line at `top`.
void addHeadedValue(ReportSection& s, const IdFrame& f, int top, const QString& head,
                    const QString& label, int valueX, int valueEnd = 0);
// A heading and its value, then a second heading and its value, on one line.
void addTwoValues(ReportSection& s, const IdFrame& f, int top, const QString& head,
                  const QString& label, const QString& secondHead, const QString& secondLabel);

// "GRUPO Nº:" with its value and "DENOMINACIÓN DEL GRUPO:" with its value.
void addGroupLine(ReportSection& s, const IdFrame& f, int top, const QString& groupLabel,
                  const QString& nameLabel);

// "FECHA DE RECOGIDA DE DATOS:" "Del" first date "Al" last date, on one line.
void addDateLine(ReportSection& s, const IdFrame& f, int top, const QString& firstLabel,
                 const QString& lastLabel);

// Under the identification of a summary: "TIPO DE EVALUACIÓN REALIZADA:" at `tops[0]`, its
// two kinds a) and b) at `tops[1]` and `tops[2]`, and the title "RESULTADO DE LA EVALUACIÓN"
// at `tops[3]`.
void addEvaluationKinds(ReportSection& s, const std::array<int, 4>& tops);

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

// The values of those labels, as the data steps of a list find them.
struct Identification
{
    QString entity;
    QString group;
    QString groupName;
    QString firstDate;
    QString lastDate;
    QString evaluated;
    QString unevaluated;
};

// Sets the captions of one section's labels by name and keeps every name that aims at no
// label of the section, so that a caption the layout has no place for fails the tests that
// walk every report's captions instead of printing nothing.
class Captions
{
public:
    Captions(ReportDefinition& report, const QString& section);

    Captions& set(const QString& label, const QString& text);
    // Fills the labels of an identification block; an empty label name takes no value.
    Captions& set(const IdentificationLabels& labels, const Identification& values);
    const QStringList& missing() const { return m_missing; }

private:
    ReportDefinition& m_report;
    QString m_section;
    QStringList m_missing;
};

// Logs the label names of `report` that a caption aimed at and the layout lacks; the tests
// that walk every report's captions expect none.
void warnUnplaced(const ReportDefinition& report, const QStringList& missing);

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

// The lines of the workstation summary: the five aspects, their categories and totals
// (categories 0 to 10) and the grand total (category 11). The collective summary prints all
// but the grand total.
std::span<const Line> categoryLines(bool withGrandTotal);

int rowHeight(Row kind);
// The head at top, then every line below it; answers the bottom of the table.
int add(ReportSection& s, int top, const Head& head, std::span<const Line> lines);

} // namespace SummaryTable

// A table of columns: the heads on a grey band of the page header from `top`, `height` tall,
// and under them the ruled detail line of `rowHeight` with one field per column. A column
// runs from its x to the next column's (the last to the right edge); text fields stand 60
// twips off their left rule.
struct TableColumn
{
    QString head;
    QString field;
    int x;
    Qt::Alignment alignment;
};
void addColumnTable(ReportDefinition& report, int top, int height, int rowHeight,
                    const QList<TableColumn>& columns);

// The complete reports' table of items, grouped by heading: a wide column for the printed text
// (TIMPRE) and two count columns, Royal Decree and other standards, each `Column` wide.
namespace ItemTable {

inline constexpr int Column = 1750;
inline constexpr int RdX = Width - 2 * Column;
inline constexpr int OnX = Width - Column;

// The group header: the heading (TITULO) on grey, beside the head of both count columns
// (`counted`, down to `splitOffset` below the top) over the heads of each.
struct Head
{
    int splitOffset;
    QString counted;
    QString rd;
    QString on;
};
void addGroupHeader(ReportSection& s, const Head& head);

// The detail line: the printed text `textInset` off both rules of its column (and `inner`
// off the top and bottom), the two count fields centred in theirs.
struct Detail
{
    int height;
    int textInset;
    int inner;
    QString rdField;
    QString onField;
    QString format;
};
void addDetail(ReportSection& s, const Detail& detail);

// One line of the group footer: its text and the sum of `field` under the Royal Decree
// column, the other standards column or across both; with `titleX`, the heading (TITULO)
// printed from there after the text.
enum class Under
{
    Rd,
    On,
    Both
};
struct SumLine
{
    QString text;
    QString field;
    Under under;
    int height;
    int titleX = 0;
};
void addGroupFooter(ReportSection& s, std::span<const SumLine> lines, const QString& format);

// The whole table: one group per heading (GRUPO, TITULO) with its header and footer of sums,
// and the detail line.
struct Layout
{
    Head head;
    Detail detail;
    std::span<const SumLine> sums;
};
void add(ReportDefinition& report, const Layout& table);

} // namespace ItemTable

} // namespace desklab::LayoutKit

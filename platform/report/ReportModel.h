#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <QStringList>

namespace desklab {

// A report is described as data: sections stacked down the page, each holding elements placed
// in twips (1/1440 inch) relative to the section's top-left corner. ReportRenderer lays the
// sections out over the rows of a ReportData and paints the pages.

struct ReportFont
{
    QString family = QStringLiteral("Arial");
    double pointSize = 9.75;
    bool bold = false;
};

enum class ReportElementKind
{
    Label, // fixed text; a caption containing "%p" prints the page number, "%P" the page count
    Field, // the value of a data field of the current row
    Sum,   // the sum of a data field over the detail rows of the current group
    Box,   // a rectangle with an optional border and fill
    Line   // a straight rule from the rect's top-left to its bottom-right corner
};

struct ReportElement
{
    ReportElementKind kind = ReportElementKind::Label;
    QString name; // control name of a label, used to set its caption at run time
    QString text; // the caption of a label; the field name of a field or a sum
    QRect rect;   // twips, relative to the section
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black; // text, border or rule colour
    QColor background;        // an invalid colour leaves the background transparent
    QString format;           // "##,###,##0", "dd/mm/yyyy" or empty for the plain value
    int lineWidth = 15;       // border or rule width in twips; 0 draws no border
};

struct ReportSection
{
    QString name;
    int height = 0; // twips; a section of height 0 prints nothing
    QList<ReportElement> elements;

    // The builders return the new element, valid until the next element is added.
    ReportElement& addLabel(const QString& name, const QString& caption, const QRect& rect,
                            const ReportFont& font,
                            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    ReportElement& addField(const QString& field, const QRect& rect, const ReportFont& font,
                            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
                            const QString& format = {});
    ReportElement& addSum(const QString& field, const QRect& rect, const ReportFont& font,
                          Qt::Alignment alignment = Qt::AlignHCenter | Qt::AlignVCenter,
                          const QString& format = {});
    ReportElement& addBox(const QRect& rect, const QColor& fill = {}, int lineWidth = 15);
    ReportElement& addLine(const QPoint& from, const QPoint& to, int lineWidth = 15);

    ReportElement* label(const QString& name);
    const ReportElement* label(const QString& name) const;
};

// Rows are grouped by the values of one or more fields. Every distinct combination of values
// makes one group, and the groups follow the order in which each combination first appears in
// the rows; a group gathers all rows carrying its combination, in their original order. The
// work tables write their rows in group order, so each group is also one run of rows.
struct ReportGroup
{
    QStringList fields;
    ReportSection header;
    ReportSection footer;
    // The header is a table's head: a group that goes on over a page break starts the next
    // page with its header again.
    bool repeatHeader = true;
};

class ReportDefinition
{
public:
    ReportDefinition();

    QString name;    // the report object's name, e.g. "DRComp"
    QString caption; // the preview window's title
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMargins margins{850, 850, 850, 850}; // twips: left, top, right, bottom

    ReportSection reportHeader; // once, at the start of the first page
    ReportSection pageHeader;   // at the top of every page
    QList<ReportGroup> groups;  // outermost first
    ReportSection detail;       // once per data row
    ReportSection pageFooter;   // at the bottom of every page
    ReportSection reportFooter; // once, after the last row

    ReportGroup& addGroup(const QStringList& fields);

    // Sections and label names are matched without regard to case.
    ReportSection* section(const QString& name);
    const ReportSection* section(const QString& name) const;
    bool setCaption(const QString& section, const QString& label, const QString& text);
    QString labelCaption(const QString& section, const QString& label) const;

    QSize pageSizeTwips() const;
    int bodyWidth() const; // page width between the left and right margins, in twips

private:
    QList<ReportSection*> allSections();
};

} // namespace desklab

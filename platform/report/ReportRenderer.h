#pragma once

#include "platform/report/ReportData.h"
#include "platform/report/ReportModel.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace desklab {

// Lays a report definition out over its rows and paints the pages on any paint device: the
// preview's widget, an image, a PDF writer or a printer.
//
// Every page starts with the page header and ends with the page footer; the report header
// follows the page header on the first page. Groups are printed as header, detail rows,
// footer. A section that does not fit above the page footer goes to the next page; a group
// header never stays alone at the foot of a page (it moves on with the group's first row) and
// a group footer never stands alone at the head of one (the group's last row comes with it).
// A group that goes on over a page break starts the next page with its header again.
class ReportRenderer
{
public:
    ReportRenderer(const ReportDefinition& definition, const ReportData& data);
    ReportRenderer(const ReportRenderer&) = delete;
    ReportRenderer& operator=(const ReportRenderer&) = delete;

    const ReportDefinition& definition() const { return m_definition; }
    // The number of pages; the first call lays out the rest of the report.
    int pageCount() const;
    // Pages are laid out when first asked for, so the first page of a long report shows
    // without waiting for the others. Lays out up to `count` pages (fewer when the report is
    // shorter) and answers how many are laid out.
    int layOutPages(int count) const;
    int pagesLaidOut() const { return int(m_pages.size()); }
    bool laidOut() const { return m_flowIndex >= m_flow.size(); }
    QSize pageSizeTwips() const { return m_pageSize; }
    // The part of every page between the page header and the page footer, in twips from the
    // page's top-left corner.
    QRect bodyRect() const;

    // Pages a caller prints after the report's own (an annex): they count in the total the
    // page footer shows ("%P").
    void setPagesAfter(int pages) { m_pagesAfter = qMax(0, pages); }
    // Paints the page header and page footer alone, numbered as page `page` (0-based), which
    // may lie past the report's own pages: the frame of a page a caller fills itself.
    void paintPageFrame(QPainter* painter, int page) const;

    // Paints page `page` (0-based) with the painter's coordinates taken as twips from the
    // page's top-left corner; the caller sets up the scale.
    void paintPage(QPainter* painter, int page) const;
    // Paints one page on a device, scaled from twips to the device's resolution.
    bool paintPage(QPaintDevice* device, int page) const;

    // Prints pages `fromPage` to `toPage` (0-based, inclusive) on a paged device whose page
    // covers the whole sheet.
    bool render(QPagedPaintDevice* device, int fromPage, int toPage, QString* error) const;

    // Writes all pages to a PDF file. The file is replaced only once the whole document has
    // been written, so a failure never leaves half a file behind.
    bool writePdf(const QString& path, QString* error) const;

private:
    struct PlacedSection
    {
        const ReportSection* section = nullptr;
        int top = 0;    // twips from the page's top edge
        int row = -1;   // the data row fields read; -1 when there is none
        int group = -1; // index into m_groupRows for sums
    };
    struct FlowSection
    {
        const ReportSection* section = nullptr;
        int row = -1;
        int group = -1;
        bool keepWithNext = false;
        qint16 level = -1; // the group level of a group header or footer
        bool header = false;
    };
    using Page = QList<PlacedSection>;

    void collectGroups(int level, const QList<int>& rows, QList<FlowSection>* flow);
    QString groupKey(int level, int row) const;
    int heightWithFollowers(int index) const;
    void startPage(const FlowSection& next) const;
    void trackGroups(const FlowSection& placed) const;
    void restartLayout() const;
    bool renderPages(QPagedPaintDevice* device, int fromPage, int toPage, bool release,
                     QString* error) const;
    void paintSection(QPainter* painter, const PlacedSection& placed, int page) const;
    void paintElement(QPainter* painter, const ReportElement& element, const QPoint& origin,
                      const PlacedSection& placed, int page) const;
    QString elementText(const ReportElement& element, const PlacedSection& placed, int page) const;
    double sum(const QString& field, int group) const;
    int firstRowOn(int page) const;

    ReportDefinition m_definition;
    ReportData m_data;
    QSize m_pageSize;
    int m_bodyTop = 0;
    int m_bodyBottom = 0;
    int m_pagesAfter = 0;
    QList<QList<int>> m_groupRows;
    QList<FlowSection> m_flow;
    // The pagination so far: the pages laid out, the next flow section to place, the page
    // being filled and its next free position.
    mutable QList<Page> m_pages;
    mutable qsizetype m_flowIndex = 0;
    mutable Page m_open;
    mutable int m_y = 0;
    // The headers of the groups open at the current position, outermost first.
    mutable QList<FlowSection> m_openHeaders;
};

// Qt's PDF writer takes two 16 MB buffers to compress each page and frees it again; left to its
// defaults, the C library gives that memory back to the system after every page and has it
// faulted in anew for the next. Called before a PDF is written, this keeps such blocks in the
// heap for reuse (once per process; the memory in use does not grow by it).
void keepPdfBuffersInHeap();

} // namespace desklab

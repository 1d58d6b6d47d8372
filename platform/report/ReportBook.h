#pragma once

#include "platform/report/PagedDocument.h"
#include "platform/report/ReportRenderer.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;

namespace desklab {

// Several reports printed one after the other as one document: each part starts on a new page
// and numbers its pages from 1. The parts are built on demand by the caller's builder, so a
// book of a thousand workstations holds one laid-out part at a time, whatever its length. A
// part is one report, or any document of its own (a report and the annex after it).
class ReportBook : public PagedDocument
{
public:
    // Builds part `part` (0-based): its definition and rows; false with a message when the
    // part cannot be built.
    using PartBuilder = std::function<bool(int part, ReportDefinition* definition, ReportData* data,
                                           QString* error)>;
    // Builds part `part` (0-based) as a whole document, for parts that print more than one
    // report's pages (a report followed by its annex); null with a message when it cannot.
    using DocumentBuilder =
        std::function<std::unique_ptr<PagedDocument>(int part, QString* error)>;
    // Told the number of parts done so far; answering false cancels the work.
    using Progress = std::function<bool(int done)>;

    ReportBook(int partCount, PartBuilder builder);
    ReportBook(int partCount, DocumentBuilder builder);
    ReportBook(const ReportBook&) = delete;
    ReportBook& operator=(const ReportBook&) = delete;

    int partCount() const { return m_partCount; }
    // The title of each part, shown in the preview's list of parts.
    void setPartTitles(const QStringList& titles) { m_titles = titles; }
    void setTitle(const QString& title) { m_title = title; }

    // Lays every part out once to learn where each starts. False when a part fails (with its
    // message) or the progress callback cancels; the book then has no pages.
    bool paginate(const Progress& progress, QString* error);
    bool isPaginated() const { return m_paginated; }
    int pageCount() override { return m_firstPage.isEmpty() ? 0 : m_firstPage.last(); }
    int partOfPage(int page) const;
    // The page size of the part that holds `page` (after paginate()).
    QSize pageSizeTwips(int page) override;
    QPageLayout pageLayout(int page) override;

    // Paints one page of the paginated book, in twips from the page's top-left corner.
    void paintPage(QPainter* painter, int page) override;
    // Prints pages `fromPage` to `toPage` (0-based, inclusive) of the paginated book.
    bool render(QPagedPaintDevice* device, int fromPage, int toPage, QString* error) override;

    // A paginated book is laid out whole: the preview has nothing more to lay out.
    int layOutPages(int) override { return pageCount(); }
    int pagesLaidOut() const override { return m_firstPage.isEmpty() ? 0 : m_firstPage.last(); }
    bool laidOut() const override { return m_paginated; }
    QList<Part> parts() const override;
    // Writes the book with its title and no progress callback.
    bool writePdf(const QString& path, QString* error) override
    {
        return writePdf(path, m_title, {}, error);
    }

    // Writes every part to one PDF, part after part, without paginating first. The file is
    // written beside its destination and put in place only once complete, so a failure or a
    // cancel never leaves half a document behind. An empty book writes nothing and fails.
    bool writePdf(const QString& path, const QString& title, const Progress& progress,
                  QString* error);

private:
    PagedDocument* documentFor(int part, QString* error);
    // `page` of the book counted within its part `part`.
    int pageInPart(int part, int page) const;
    // Paints every part on the writer; false with a message (none when cancelled).
    bool paintPdf(QPdfWriter* writer, const QString& shownPath, const Progress& progress,
                  QString* error);

    int m_partCount = 0;
    DocumentBuilder m_builder;
    QStringList m_titles;
    QString m_title;
    QList<int> m_firstPage; // first page of each part, then the total
    bool m_paginated = false;
    int m_cachedPart = -1;
    std::unique_ptr<PagedDocument> m_cached;
};

} // namespace desklab

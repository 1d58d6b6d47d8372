/*
 * Prints a sequence of parts as one document, building each part through the caller's builder only
 * when it is needed and keeping at most one built part in m_cached. paginate() walks every part
 * once to record in m_firstPage where each one starts; page queries, painting and render() then
 * map a book page to its part and to its page within that part. writePdf() needs no pagination: it
 * builds the parts in order and paints their pages straight into a PDF written through a
 * QSaveFile.
 */
#include "platform/report/ReportBook.h"
#include "platform/ErrorText.h"

#include <QDir>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace desklab {

namespace {

constexpr double TwipsPerInch = 1440.0;

void setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

void beginTwips(QPainter* painter, QPaintDevice* device)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // One painter unit becomes one twip: at 96 dpi the scale is 96 / 1440 ≈ 0.067.
    painter->scale(device->logicalDpiX() / TwipsPerInch, device->logicalDpiY() / TwipsPerInch);
}

} // namespace

// Wraps a PartBuilder as a DocumentBuilder: each call fills a fresh definition and data, and on
// success hands a new renderer made from them to a RendererDocument that owns it.
ReportBook::ReportBook(int partCount, PartBuilder builder)
    : ReportBook(partCount,
                 DocumentBuilder([builder = std::move(builder)](
                                     int part, QString* error) -> std::unique_ptr<PagedDocument> {
                     ReportDefinition definition;
                     ReportData data;
                     QString message;
                     if (!builder(part, &definition, &data, &message)) {
                         setError(error, message);
                         return nullptr;
                     }
                     return std::make_unique<RendererDocument>(
                         std::make_unique<ReportRenderer>(definition, data));
                 }))
{
}

// A negative part count is taken as 0.
ReportBook::ReportBook(int partCount, DocumentBuilder builder)
    : m_partCount(std::max(0, partCount)), m_builder(std::move(builder))
{
}

PagedDocument* ReportBook::documentFor(int part, QString* error)
{
    // Only the last part built is cached, so asking for parts in order builds each one once, while
    // going back and forth between two parts rebuilds them every time.
    if (part == m_cachedPart && m_cached) {
        return m_cached.get();
    }
    // The part held before is let go first: one part's pages in memory at a time.
    m_cached.reset();
    m_cachedPart = -1;
    QString message;
    std::unique_ptr<PagedDocument> document = m_builder(part, &message);
    // On failure nothing stays cached, and the next request for any part builds it anew.
    if (!document) {
        setError(error, message);
        return nullptr;
    }
    m_cached = std::move(document);
    m_cachedPart = part;
    return m_cached.get();
}

bool ReportBook::paginate(const Progress& progress, QString* error)
{
    m_paginated = false;
    m_firstPage.clear();
    QList<int> first;
    int pages = 0;
    for (int part = 0; part < m_partCount; ++part) {
        // Progress is asked before each part is built; a cancel leaves an empty message and
        // m_firstPage empty, so the book reports no pages.
        if (progress && !progress(part)) {
            setError(error, QString());
            return false;
        }
        PagedDocument* document = documentFor(part, error);
        if (!document) {
            return false;
        }
        first << pages;
        // Each part counts at least one page, so an empty part still takes a page. For parts of 3,
        // 0 and 2 pages, m_firstPage becomes {0, 3, 4, 6} and pageCount() is 6.
        pages += std::max(1, document->pageCount());
    }
    if (progress) {
        // The final report of all parts done ignores its answer: pagination is already complete.
        progress(m_partCount);
    }
    first << pages;
    m_firstPage = first;
    m_paginated = true;
    return true;
}

int ReportBook::partOfPage(int page) const
{
    if (m_firstPage.size() < 2 || page < 0 || page >= pagesLaidOut()) {
        return -1;
    }
    // The search leaves out the last entry, which is the total. With {0, 3, 4, 6}, page 3 finds 4
    // at index 2 and gives part 1; page 5 finds the end at index 3 and gives part 2.
    const auto end = m_firstPage.cend() - 1;
    const auto it = std::upper_bound(m_firstPage.cbegin(), end, page);
    return int(it - m_firstPage.cbegin()) - 1;
}

QSize ReportBook::pageSizeTwips(int page)
{
    // Before pagination partOfPage is -1, which is taken as part 0, and pageInPart answers 0.
    const int part = std::max(0, partOfPage(page));
    PagedDocument* document = documentFor(part, nullptr);
    return document ? document->pageSizeTwips(pageInPart(part, page)) : QSize();
}

QPageLayout ReportBook::pageLayout(int page)
{
    const int part = std::max(0, partOfPage(page));
    PagedDocument* document = documentFor(part, nullptr);
    if (!document) {
        // When the part cannot be built, an A4 portrait layout stands in.
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    }
    return document->pageLayout(pageInPart(part, page));
}

int ReportBook::pageInPart(int part, int page) const
{
    return part + 1 < m_firstPage.size() ? std::max(0, page - m_firstPage[part]) : 0;
}

QList<PagedDocument::Part> ReportBook::parts() const
{
    QList<Part> list;
    for (int part = 0; part + 1 < m_firstPage.size(); ++part) {
        // A part without a title in m_titles gets an empty one.
        list << Part{m_firstPage[part], m_titles.value(part)};
    }
    return list;
}

void ReportBook::paintPage(QPainter* painter, int page)
{
    const int part = partOfPage(page);
    PagedDocument* document = part >= 0 ? documentFor(part, nullptr) : nullptr;
    // The page that an empty part takes in the count is left blank, since its offset is not below
    // the part's page count of 0.
    if (document && page - m_firstPage[part] < document->pageCount()) {
        document->paintPage(painter, page - m_firstPage[part]);
    }
}

bool ReportBook::render(QPagedPaintDevice* device, int fromPage, int toPage, QString* error)
{
    if (pageCount() == 0) {
        setError(error, QStringLiteral("El informe no tiene páginas."));
        return false;
    }
    // Clamps the range to existing pages; a toPage below fromPage prints just fromPage.
    fromPage = qBound(0, fromPage, pageCount() - 1);
    toPage = qBound(fromPage, toPage, pageCount() - 1);
    QPainter painter;
    if (!painter.begin(device)) {
        setError(error, QStringLiteral("No se puede iniciar la impresión del informe."));
        return false;
    }
    beginTwips(&painter, device);
    for (int page = fromPage; page <= toPage; ++page) {
        // The device starts on its first page, so a new page is asked only before every later one.
        if (page > fromPage && !device->newPage()) {
            painter.end();
            setError(error, QStringLiteral("No se puede pasar a la página siguiente."));
            return false;
        }
        paintPage(&painter, page);
    }
    if (!painter.end()) {
        setError(error, QStringLiteral("No se puede terminar la impresión del informe."));
        return false;
    }
    return true;
}

namespace {

// Paints every page of one part, each on the part's own page layout. The painter is started on
// the writer's first page; every later page is a new page of the writer.
bool paintPartPages(PagedDocument& document, QPdfWriter* writer, QPainter* painter,
                    bool* started)
{
    for (int page = 0; page < document.pageCount(); ++page) {
        // The layout is set before the painter begins or the new page starts, so that this page
        // takes the part's own size and orientation.
        writer->setPageLayout(document.pageLayout(page));
        bool ok = false;
        if (!*started) {
            ok = painter->begin(writer);
            if (ok) {
                beginTwips(painter, writer);
            }
            *started = true;
        } else {
            ok = writer->newPage();
        }
        if (!ok) {
            return false;
        }
        document.paintPage(painter, page);
    }
    return true;
}

} // namespace

bool ReportBook::paintPdf(QPdfWriter* writer, const QString& shownPath, const Progress& progress,
                          QString* error)
{
    const QString cannotWrite =
        QStringLiteral("No se puede escribir el archivo %1.").arg(shownPath);
    QPainter painter;
    bool started = false;
    bool ok = true;
    // Stops at the first failure or cancel; a part with no pages adds no page to the PDF.
    for (int part = 0; ok && part < m_partCount; ++part) {
        if (progress && !progress(part)) {
            setError(error, QString());
            ok = false;
            break;
        }
        PagedDocument* document = documentFor(part, error);
        if (!document) {
            ok = false;
            break;
        }
        if (!paintPartPages(*document, writer, &painter, &started)) {
            setError(error, cannotWrite);
            ok = false;
        }
    }
    // The painter is ended only if it was ever started; a failure there gives its own message only
    // when nothing failed before, so an earlier message is kept.
    if (started && !painter.end() && ok) {
        ok = false;
        setError(error, cannotWrite);
    }
    return ok;
}

bool ReportBook::writePdf(const QString& path, const QString& title, const Progress& progress,
                          QString* error)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    // An empty book fails before any file is created.
    if (m_partCount == 0) {
        setError(error, QStringLiteral("No hay datos a tratar"));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("No se puede crear el archivo %1: %2")
                            .arg(shownPath, ErrorText::systemMessage(file.errorString())));
        return false;
    }
    bool ok = true;
    keepPdfBuffersInHeap();
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("DESKLAB"));
        ok = paintPdf(&writer, shownPath, progress, error);
    }
    if (!ok) {
        // cancelWriting discards what was written; the destination keeps whatever it held before.
        file.cancelWriting();
        return false;
    }
    if (progress) {
        // Reported before the commit, and its answer is ignored: by now every part is painted and
        // the file is put in place regardless.
        progress(m_partCount);
    }
    if (!file.commit()) {
        setError(error, QStringLiteral("No se puede escribir el archivo %1: %2")
                            .arg(shownPath, ErrorText::systemMessage(file.errorString())));
        return false;
    }
    return true;
}

} // namespace desklab

/*
 * Adapts one ReportRenderer to the PagedDocument interface by forwarding every call to it, over a
 * renderer that is either borrowed or owned through m_owned.
 */
#include "platform/report/PagedDocument.h"

#include "platform/report/ReportRenderer.h"

namespace desklab {

RendererDocument::RendererDocument(const ReportRenderer& renderer) : m_renderer(renderer) {}

// m_owned is declared before m_renderer, so it is already set when the reference is bound to
// *m_owned; swapping the two members would bind the reference through a null pointer.
RendererDocument::RendererDocument(std::unique_ptr<ReportRenderer> renderer)
    : m_owned(std::move(renderer)), m_renderer(*m_owned)
{
}

RendererDocument::~RendererDocument() = default;

int RendererDocument::layOutPages(int count)
{
    return m_renderer.layOutPages(count);
}

int RendererDocument::pagesLaidOut() const
{
    return m_renderer.pagesLaidOut();
}

bool RendererDocument::laidOut() const
{
    return m_renderer.laidOut();
}

int RendererDocument::pageCount()
{
    return m_renderer.pageCount();
}

// The page index is ignored: every page of one report has the renderer's single page size.
QSize RendererDocument::pageSizeTwips(int)
{
    return m_renderer.pageSizeTwips();
}

QPageLayout RendererDocument::pageLayout(int)
{
    // Built from the definition's paper size and orientation, with zero margins.
    const ReportDefinition& d = m_renderer.definition();
    return QPageLayout(d.pageSize, d.orientation, QMarginsF());
}

void RendererDocument::paintPage(QPainter* painter, int page)
{
    m_renderer.paintPage(painter, page);
}

bool RendererDocument::render(QPagedPaintDevice* device, int fromPage, int toPage, QString* error)
{
    return m_renderer.render(device, fromPage, toPage, error);
}

bool RendererDocument::writePdf(const QString& path, QString* error)
{
    return m_renderer.writePdf(path, error);
}

} // namespace desklab

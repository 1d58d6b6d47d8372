#pragma once

#include <QList>
#include <QPageLayout>
#include <QSize>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace desklab {

class ReportRenderer;

// What the preview window needs of a document: pages laid out as they are asked for, painted
// in twips, printed and written to PDF. One report and a book of many reports both offer it.
class PagedDocument
{
public:
    // Where one part of a document of several parts begins.
    struct Part
    {
        int firstPage = 0; // 0-based
        QString title;
    };

    virtual ~PagedDocument() = default;

    // Lays out up to `count` pages and answers how many are laid out.
    virtual int layOutPages(int count) = 0;
    virtual int pagesLaidOut() const = 0;
    virtual bool laidOut() const = 0;
    // The number of pages; lays out the rest of the document first.
    virtual int pageCount() = 0;
    virtual QSize pageSizeTwips(int page) = 0;
    virtual QPageLayout pageLayout(int page) = 0;
    virtual void paintPage(QPainter* painter, int page) = 0;
    virtual bool render(QPagedPaintDevice* device, int fromPage, int toPage, QString* error) = 0;
    virtual bool writePdf(const QString& path, QString* error) = 0;
    // The parts of a document made of several reports; empty for a single report.
    virtual QList<Part> parts() const { return {}; }
};

// The document of one report, over a renderer that outlives it or that it owns.
class RendererDocument : public PagedDocument
{
public:
    explicit RendererDocument(const ReportRenderer& renderer);
    explicit RendererDocument(std::unique_ptr<ReportRenderer> renderer);
    ~RendererDocument() override;

    int layOutPages(int count) override;
    int pagesLaidOut() const override;
    bool laidOut() const override;
    int pageCount() override;
    QSize pageSizeTwips(int page) override;
    QPageLayout pageLayout(int page) override;
    void paintPage(QPainter* painter, int page) override;
    bool render(QPagedPaintDevice* device, int fromPage, int toPage, QString* error) override;
    bool writePdf(const QString& path, QString* error) override;

private:
    std::unique_ptr<ReportRenderer> m_owned;
    const ReportRenderer& m_renderer;
};

} // namespace desklab

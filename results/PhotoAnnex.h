#pragma once

// Layer: results/ — core. The photographic annex printed after a workstation's complete
// report, and the observations printed under its failed items.

#include "answers/Photos.h"
#include "platform/report/PagedDocument.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportModel.h"
#include "questionnaire/CatalogueItem.h"

#include <QMap>
#include <memory>

namespace desklab {

class Connection;
class ReportRenderer;

namespace PhotoAnnex {

extern const QString Title; // "ANEXO FOTOGRÁFICO"
constexpr int PhotosPerPage = 2;

// The text printed under a failed item's line.
QString observationLine(const QString& text);

// Adds, under each failed item of the complete report's rows (one row per catalogue item, in
// catalogue order), rows carrying the item's observation; they count no failure.
ReportData withObservations(const ReportData& rows, const QVector<CatalogueItem>& catalogue,
                            const QMap<QString, QString>& observations);
// The summary report's line under its table saying how many photographs the workstation has.
void setPhotoCount(ReportDefinition& summary, int count);

// The report's pages followed by the annex pages of the workstation's photographs, two to a
// page with their item and caption. An image is read from the file only while its page is
// painted, so the memory holds a few photographs at a time whatever their number.
class Document : public PagedDocument
{
public:
    Document(const ReportDefinition& definition, const ReportData& data, Connection* answers,
             const QList<PhotoInfo>& photos);
    ~Document() override;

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
    int annexPages() const;
    int reportPages();
    void paintAnnexPage(QPainter* painter, int annexPage);
    void paintPhoto(QPainter* painter, const PhotoInfo& photo, const QRect& area);

    ReportDefinition m_definition;
    ReportData m_data;
    std::unique_ptr<ReportRenderer> m_renderer;
    Connection* m_answers;
    QList<PhotoInfo> m_photos;
};

// The complete report of a workstation as printed: its rows with the observations added and
// the annex of its photographs after them. Null, with the engine's error, when the
// observations or the list of photographs cannot be read.
std::unique_ptr<Document> completeReport(Connection* answers, const QString& grupo,
                                         const QString& numP,
                                         const QVector<CatalogueItem>& catalogue,
                                         const ReportDefinition& definition,
                                         const ReportData& data, DbError* error);

} // namespace PhotoAnnex
} // namespace desklab

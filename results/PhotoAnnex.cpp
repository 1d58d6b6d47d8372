/*
 * Builds the complete report of a workstation as it is printed. The report rows gain observation
 * rows under their failed items, and a paged document appends annex pages of photographs after the
 * report's own pages. Document hands layout and the report's pages to a ReportRenderer, which it
 * tells at construction how many annex pages follow, and maps every later page number to an annex
 * page. Each photograph is fetched from the answers connection each time its page is painted.
 * render paints the pages in twips scaled to the device, and writePdf renders into a QSaveFile
 * that is committed only if rendering succeeded.
 */
#include "results/PhotoAnnex.h"

#include "answers/Observations.h"

#include "platform/ErrorText.h"
#include "platform/report/ReportRenderer.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <limits>

namespace desklab::PhotoAnnex {

const QString Title = QStringLiteral("ANEXO FOTOGRÁFICO");

namespace {

constexpr double TwipsPerInch = 1440.0;
// Heights in twips on an annex page: the title's band, the caption band under each photograph, and
// the space left between the two slots and again under the last one.
constexpr int TitleHeight = 700;
constexpr int CaptionHeight = 500;
constexpr int Gap = 300;

// Lets render and writePdf report a failure's text only when the caller passed somewhere to put
// it.
void setError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}

// Arial of the given size in points, measured in the twips the pages are painted in: the same
// size on the preview's screen as on paper or in a PDF, whatever the device's resolution.
QFont twipsFont(double points)
{
    QFont font(QStringLiteral("Arial"));
    // A point is 20 twips, so 9.75 points become a pixel size of 195 in the painter's twip
    // coordinates.
    font.setPixelSize(qRound(points * 20));
    return font;
}

// k is the photograph's 1-based place in the whole annex; photo 3 of question 12 with the caption
// "Silla" gives "Fotografía 3 - Pregunta 12: Silla", and an empty number or caption drops its
// part.
QString captionOf(const PhotoInfo& p, int k)
{
    QString text = QStringLiteral("Fotografía %1").arg(k);
    if (!p.numero.isEmpty()) {
        text += QStringLiteral(" - Pregunta %1").arg(p.numero);
    }
    if (!p.pie.isEmpty()) {
        text += QStringLiteral(": ") + p.pie;
    }
    return text;
}

} // namespace

QString observationLine(const QString& text)
{
    return QStringLiteral("Observación: ") + text;
}

namespace {

// Splits a long text at blanks into pieces that fit the two lines of a report row. The pieces
// come out of about the same length, so that a text just too long for one row does not leave
// a row holding its last word or two.
QStringList pieces(const QString& text, int most)
{
    QStringList out;
    QString rest = text;
    while (rest.size() > most) {
        // With most = 140 and 150 characters left: left = (150 + 139) / 140 = 2 rows, even =
        // min(140, 151 / 2) = 75, and the cut is the last blank at or before position 75.
        const qsizetype left = (rest.size() + most - 1) / most; // the rows still needed
        const qsizetype even = qMin<qsizetype>(most, (rest.size() + left - 1) / left);
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), even);
        // With no blank before the even length, or only one at the very start, the word itself is
        // cut there, so every pass still shortens the rest.
        if (cut <= 0) {
            cut = even;
        }
        out << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    out << rest;
    return out;
}

} // namespace

ReportData withObservations(const ReportData& rows, const QVector<CatalogueItem>& catalogue,
                            const QMap<QString, QString>& observations)
{
    // The copy keeps the source's columns, so the rows added below can set the same fields by
    // name.
    ReportData out(rows.columns());
    QVariantList values;
    for (int row = 0; row < rows.rowCount(); ++row) {
        values.clear();
        for (int c = 0; c < rows.columns().size(); ++c) {
            values << rows.value(row, c);
        }
        out.addRow(values);
        // An item counts as failed when its TOTAL is above zero; only those rows get an
        // observation.
        const bool failed = rows.value(row, QStringLiteral("TOTAL")).toInt() > 0;
        // The row's index is taken as its catalogue index, and observations are looked up by the
        // item's lower-cased number; rows past the catalogue get none.
        const QString text = row < catalogue.size()
                                 ? observations.value(catalogue[row].numero.toLower())
                                 : QString();
        if (!failed || text.isEmpty()) {
            continue;
        }
        // Each piece becomes its own row. Copying GRUPO and TITULO from the failed row keeps the
        // rows under its heading, and the zero totals leave the sums unchanged.
        for (const QString& piece : pieces(observationLine(text), 140)) {
            const int added = out.addRow();
            for (const char* field : {"GRUPO", "TITULO"}) {
                out.setValue(added, QLatin1String(field), rows.value(row, QLatin1String(field)));
            }
            out.setValue(added, QStringLiteral("TIMPRE"), piece);
            for (const char* field : {"TOTRD", "TOTON", "TOTAL"}) {
                out.setValue(added, QLatin1String(field), 0);
            }
        }
    }
    return out;
}

void setPhotoCount(ReportDefinition& summary, int count)
{
    summary.setCaption(QStringLiteral("SectionH"), QStringLiteral("rlblP"),
                       QStringLiteral("Fotografías del puesto: %1").arg(count));
}

std::unique_ptr<Document> completeReport(Connection* answers, const QString& grupo,
                                         const QString& numP,
                                         const QVector<CatalogueItem>& catalogue,
                                         const ReportDefinition& definition,
                                         const ReportData& data, DbError* error)
{
    QMap<QString, QString> observations;
    QList<PhotoInfo> photos;
    // The photo list is read only if the observations were read; either failure leaves its engine
    // error in *error.
    if (!Observations::readWorkstation(answers, grupo, numP, &observations, error) ||
        !Photos::list(answers, grupo, numP, &photos, error)) {
        return nullptr;
    }
    return std::make_unique<Document>(definition, withObservations(data, catalogue, observations),
                                      answers, photos);
}

// The renderer is built from the document's own copies of the definition and the data, which are
// declared before it and so are initialized first.
Document::Document(const ReportDefinition& definition, const ReportData& data, Connection* answers,
                   const QList<PhotoInfo>& photos)
    : m_definition(definition), m_data(data),
      m_renderer(std::make_unique<ReportRenderer>(m_definition, m_data)), m_answers(answers),
      m_photos(photos)
{
    // The annex's length follows from the photo list alone, so the renderer learns it before any
    // layout.
    m_renderer->setPagesAfter(annexPages());
}

Document::~Document() = default;

int Document::annexPages() const
{
    // A ceiling division: three photographs take (3 + 1) / 2 = 2 pages, and none takes 0.
    return int((m_photos.size() + PhotosPerPage - 1) / PhotosPerPage);
}

int Document::reportPages()
{
    return m_renderer->pageCount();
}

int Document::layOutPages(int count)
{
    const int laid = m_renderer->layOutPages(count);
    // The annex pages need no layout, so they count as laid out as soon as the report is. For
    // example, with count 10, a report finished at 7 pages and 2 annex pages, the result is
    // min(10, 9) = 9.
    return m_renderer->laidOut() ? qMin(count, laid + annexPages()) : laid;
}

int Document::pagesLaidOut() const
{
    return m_renderer->pagesLaidOut() + (m_renderer->laidOut() ? annexPages() : 0);
}

bool Document::laidOut() const
{
    return m_renderer->laidOut();
}

int Document::pageCount()
{
    return reportPages() + annexPages();
}

QSize Document::pageSizeTwips(int)
{
    return m_renderer->pageSizeTwips();
}

QPageLayout Document::pageLayout(int)
{
    return QPageLayout(m_definition.pageSize, m_definition.orientation, QMarginsF());
}

// With a 5-page report, page 6 is annex page 1, which shows the photographs at indexes 2 and 3.
void Document::paintPage(QPainter* painter, int page)
{
    const int pages = reportPages();
    if (page < pages) {
        m_renderer->paintPage(painter, page);
    } else {
        paintAnnexPage(painter, page - pages);
    }
}

// The report's page header and footer, numbered on from its own pages; between them the title
// and two slots one above the other, each a photograph fitted into it and its caption under it.
void Document::paintAnnexPage(QPainter* painter, int annexPage)
{
    // The frame gets the page's number in the whole document, so the annex pages continue the
    // report's numbering.
    m_renderer->paintPageFrame(painter, reportPages() + annexPage);
    const QRect body = m_renderer->bodyRect();
    // The painter's state is saved so that the fonts, pen and hint set here do not carry over to
    // the next page painted.
    painter->save();
    // Photographs scaled down to their slot are drawn smooth in the preview too.
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QFont title = twipsFont(14.25);
    title.setBold(true);
    painter->setFont(title);
    painter->setPen(Qt::black);
    painter->drawText(QRect(body.left(), body.top(), body.width(), TitleHeight), Qt::AlignCenter,
                      Title);
    // For a body 14000 twips high: slotHeight = (14000 - 700 - 300) / 2 = 6500. Slot 0 spans 700
    // to 7050 and slot 1 spans 7350 to 13700, leaving 300 twips between them and 300 under the
    // second.
    const int slotHeight = (body.height() - TitleHeight - Gap) / PhotosPerPage;
    for (int i = 0; i < PhotosPerPage; ++i) {
        const int index = annexPage * PhotosPerPage + i;
        // An odd number of photographs leaves the second slot of the last page empty.
        if (index >= m_photos.size()) {
            break;
        }
        const QRect slot(body.left(), body.top() + TitleHeight + i * (slotHeight + Gap / 2),
                         body.width(), slotHeight - Gap / 2);
        paintPhoto(painter, m_photos[index], slot.adjusted(0, 0, 0, -CaptionHeight));
        painter->setFont(twipsFont(9.75));
        painter->drawText(QRect(slot.left(), slot.bottom() - CaptionHeight, slot.width(),
                                CaptionHeight),
                          Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap,
                          captionOf(m_photos[index], index + 1));
    }
    painter->restore();
}

void Document::paintPhoto(QPainter* painter, const PhotoInfo& photo, const QRect& area)
{
    QByteArray jpeg;
    // A photograph that cannot be read shows a note in its place; the error is not kept, and the
    // rest of the page still paints.
    if (!Photos::readImage(m_answers, photo.id, &jpeg, nullptr)) {
        painter->setFont(twipsFont(9.75));
        painter->drawText(area, Qt::AlignCenter, QStringLiteral("(imagen no disponible)"));
        return;
    }
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    const QImage image = reader.read();
    QSize size = image.size();
    // Fitting keeps the proportions. A 4000 × 3000 image in a 9000 × 5850 area becomes 7800 ×
    // 5850, since the height ratio 1.95 is the smaller one. A small image is enlarged in the same
    // way.
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    target.moveCenter(area.center());
    painter->drawImage(target, image);
    // 15 twips make a frame three quarters of a point wide around the fitted image.
    painter->setPen(QPen(Qt::black, 15));
    painter->drawRect(target);
}

bool Document::render(QPagedPaintDevice* device, int fromPage, int toPage, QString* error)
{
    // toPage is clipped to the last page, so writePdf's maximum int means every page.
    const int last = qMin(toPage, pageCount() - 1);
    QPainter painter;
    if (!painter.begin(device)) {
        setError(error, QStringLiteral("No se puede iniciar la impresión del informe."));
        return false;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // One twip becomes dpi / 1440 device units; at 1200 dpi that is about 0.83.
    painter.scale(device->logicalDpiX() / TwipsPerInch, device->logicalDpiY() / TwipsPerInch);
    for (int page = qMax(0, fromPage); page <= last; ++page) {
        // The device starts on a page of its own, so a new page is asked for before every page but
        // the first.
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

// Written beside the destination and put in place whole, as every report is.
bool Document::writePdf(const QString& path, QString* error)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("No se puede crear el archivo %1: %2")
                            .arg(shownPath, ErrorText::systemMessage(file.errorString())));
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(pageLayout(0));
        writer.setTitle(m_definition.caption);
        writer.setCreator(QStringLiteral("DESKLAB"));
        if (!render(&writer, 0, std::numeric_limits<int>::max(), error)) {
            // Cancelling discards the written data, so the destination keeps its former content.
            file.cancelWriting();
            return false;
        }
    }
    // A write error already on the device skips the commit, and the destination stays as it was.
    if (file.error() != QFileDevice::NoError || !file.commit()) {
        setError(error, QStringLiteral("No se puede escribir el archivo %1: %2")
                            .arg(shownPath, ErrorText::systemMessage(file.errorString())));
        return false;
    }
    return true;
}

} // namespace desklab::PhotoAnnex

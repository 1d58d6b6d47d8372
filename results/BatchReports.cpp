#include "results/BatchReports.h"

#include "answers/AnswersSession.h"
#include "answers/Photos.h"
#include "results/PhotoAnnex.h"
#include "results/WorkstationReport.h"

namespace desklab::BatchReports {

Recordset selection(AnswersSession& session, const QString* grupo)
{
    Recordset rows = session.Workstations.clone();
    if (grupo) {
        rows.setFilter(QStringLiteral("GRUPO"), *grupo);
    }
    rows.moveFirst();
    return rows;
}

namespace {

void setError(QString* error, const QString& text)
{
    // A null error pointer means the caller does not want the text.
    if (error) {
        *error = text;
    }
}

// The report of the selection's current row, its photographs read from the store it lives in
// (a server keeps none yet: the report then has no annex).
std::unique_ptr<PagedDocument> currentDocument(bool complete,
                                               const QVector<CatalogueItem>& catalogue,
                                               const Recordset& rs, const QString& currentFile,
                                               DbError* error)
{
    ReportDefinition definition;
    ReportData data;
    if (!WorkstationReport::build(complete, catalogue, rs, currentFile, &definition, &data,
                                  error)) {
        return nullptr;
    }
    Connection* answers = rs.database();
    const QString grupo = rs.text(QStringLiteral("GRUPO"));
    const QString numP = rs.text(QStringLiteral("NUM_P"));
    // The complete report goes through PhotoAnnex::completeReport with the photographs. The
    // summary only records the photograph count, and only when there is at least one.
    if (complete) {
        return PhotoAnnex::completeReport(answers, grupo, numP, catalogue, definition, data,
                                          error);
    }
    if (const int photos = Photos::count(answers, grupo, numP); photos > 0) {
        PhotoAnnex::setPhotoCount(definition, photos);
    }
    return std::make_unique<RendererDocument>(std::make_unique<ReportRenderer>(definition, data));
}

} // namespace

std::unique_ptr<PagedDocument> document(bool complete, const QVector<CatalogueItem>& catalogue,
                                        Recordset* selection, int row, const QString& currentFile,
                                        QString* error)
{
    // row is 0-based and positions are 1-based, so part 0 is position 1. A row past the end is
    // reported by its 1-based number.
    if (!selection->setAbsolutePosition(row + 1)) {
        setError(error, QStringLiteral("El puesto %1 ya no está en el archivo.").arg(row + 1));
        return nullptr;
    }
    DbError dbError;
    std::unique_ptr<PagedDocument> built =
        currentDocument(complete, catalogue, *selection, currentFile, &dbError);
    // On failure the database error's description becomes the message.
    if (!built) {
        setError(error, dbError.description);
    }
    return built;
}

std::unique_ptr<ReportBook> book(bool complete, const QVector<CatalogueItem>& catalogue,
                                 Recordset selection, const QString& currentFile)
{
    // The selection moves into a shared pointer held by the builder, so every part uses the same
    // recordset, repositioned on each call. The part count is fixed when the book is made.
    auto rows = std::make_shared<Recordset>(std::move(selection));
    const int count = rows->recordCount();
    return std::make_unique<ReportBook>(
        count, ReportBook::DocumentBuilder(
                   [complete, catalogue, rows, currentFile](int part, QString* error) {
                       return document(complete, catalogue, rows.get(), part, currentFile,
                                       error);
                   }));
}

QString fileName(bool complete, const QString& grupo, const QString& numP)
{
    QString name = QStringLiteral("%1 grupo %2 puesto %3")
                       .arg(complete ? QStringLiteral("Completo") : QStringLiteral("Resumen"),
                            grupo.trimmed(), numP.trimmed());
    for (QChar& ch : name) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f ||
            QStringLiteral("\\/:*?\"<>|").contains(ch)) {
            ch = QLatin1Char('_');
        }
    }
    return name + QStringLiteral(".pdf");
}

} // namespace desklab::BatchReports

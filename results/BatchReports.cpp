#include "results/BatchReports.h"

#include "answers/AnswersSession.h"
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

bool buildOne(bool complete, const QVector<CatalogueItem>& catalogue, Recordset* selection, int row,
              const QString& currentFile, ReportDefinition* definition, ReportData* data,
              QString* error)
{
    if (!selection->setAbsolutePosition(row + 1)) {
        if (error) {
            *error = QStringLiteral("El puesto %1 ya no está en el archivo.").arg(row + 1);
        }
        return false;
    }
    DbError dbError;
    if (!WorkstationReport::build(complete, catalogue, *selection, currentFile, definition, data,
                                  &dbError)) {
        if (error) {
            *error = dbError.description;
        }
        return false;
    }
    return true;
}

std::unique_ptr<ReportBook> book(bool complete, const QVector<CatalogueItem>& catalogue,
                                 Recordset selection, const QString& currentFile)
{
    auto rows = std::make_shared<Recordset>(std::move(selection));
    const int count = rows->recordCount();
    return std::make_unique<ReportBook>(
        count, [complete, catalogue, rows, currentFile](int part, ReportDefinition* definition,
                                                        ReportData* data, QString* error) {
            return buildOne(complete, catalogue, rows.get(), part, currentFile, definition, data,
                            error);
        });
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

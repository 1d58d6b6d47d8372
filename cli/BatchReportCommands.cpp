#include "cli/BatchReportCommands.h"

#include "answers/AnswersSession.h"
#include "cli/CliSession.h"
#include "questionnaire/Catalogue.h"
#include "results/BatchReports.h"
#include "results/WorkDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace desklab::cli {

namespace {

// Removes the report work database when the command ends, whichever way it ends.
struct WorkDatabaseGuard
{
    ~WorkDatabaseGuard()
    {
        QString ignored;
        WorkDatabase::DeleteWorkDatabase(&ignored);
    }
};

// The names of every workstation's file, checked before anything is written: an existing file
// is only replaced with --replace, and only when it is a PDF (never through a symbolic link
// out of the folder); two workstations whose names would give the same file name are refused
// rather than one overwriting the other.
bool plannedFiles(Context& c, bool complete, Recordset& rows, const QDir& dir, QStringList* paths)
{
    const bool replace = c.hasOption("--replace");
    QSet<QString> seen;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const QString name = BatchReports::fileName(complete, rows.text(QStringLiteral("GRUPO")),
                                                    rows.text(QStringLiteral("NUM_P")));
        const QString path = dir.filePath(name);
        if (seen.contains(name.toLower())) {
            c.refuse(QStringLiteral("Dos puestos darían el mismo archivo: %1").arg(name));
            return false;
        }
        seen.insert(name.toLower());
        // Nothing is written through a link to a file outside the folder named.
        if (linksOutOfFolder(path)) {
            c.refuse(QStringLiteral("No se reemplaza %1: es un enlace simbólico a un archivo de "
                                    "otra carpeta.")
                         .arg(path));
            return false;
        }
        if (QFileInfo::exists(path) && !(replace && isFileOfKind(path, OutputKind::Pdf))) {
            c.refuse(
                replace
                    ? QStringLiteral("No se reemplaza %1: no es un archivo PDF.").arg(path)
                    : QStringLiteral("Ya existe %1 (use --replace para reemplazarlo).").arg(path));
            return false;
        }
        *paths << path;
    }
    return true;
}

int writeEach(Context& c, bool complete, const QVector<CatalogueItem>& catalogue, Recordset rows,
              const QString& currentFile)
{
    const QString dirPath = c.option("--pdf-dir");
    if (!QDir().mkpath(dirPath) || !QFileInfo(dirPath).isDir()) {
        return c.refuse(QStringLiteral("No se puede crear la carpeta %1").arg(dirPath));
    }
    QStringList paths;
    if (!plannedFiles(c, complete, rows, QDir(dirPath), &paths)) {
        return Refused;
    }
    for (int i = 0; i < paths.size(); ++i) {
        QString error;
        const std::unique_ptr<PagedDocument> document =
            BatchReports::document(complete, catalogue, &rows, i, currentFile, &error);
        if (!document || !document->writePdf(paths[i], &error)) {
            return c.refuse(error);
        }
    }
    return Ok;
}

} // namespace

int reportAll(Context& c, bool complete)
{
    if (c.hasOption("--pdf") == c.hasOption("--pdf-dir") || c.hasOption("--num")) {
        c.err << "uso: desklab-cli report puesto-resumen|puesto-completo FILE.pue --all "
                 "[--grupo G] --pdf OUT.pdf | --pdf-dir DIR [--replace]"
              << Qt::endl;
        return BadUsage;
    }
    QVector<CatalogueItem> catalogue;
    if (!readCatalogue(c, &catalogue)) {
        return Refused;
    }
    AnswersSession s;
    if (!openSession(c, &s)) {
        return Refused;
    }
    WorkDatabaseGuard guard;
    const QString grupo = c.option("--grupo");
    Recordset rows = BatchReports::selection(s, c.hasOption("--grupo") ? &grupo : nullptr);
    if (rows.recordCount() == 0) {
        return c.refuse(QStringLiteral("No hay datos a tratar"));
    }
    if (c.hasOption("--pdf-dir")) {
        return writeEach(c, complete, catalogue, std::move(rows), s.CurrentFile);
    }
    const QString title = complete ? QStringLiteral("Informe completo de los puestos")
                                   : QStringLiteral("Resumen de los puestos");
    auto book = BatchReports::book(complete, catalogue, std::move(rows), s.CurrentFile);
    QString error;
    if (!book->writePdf(c.option("--pdf"), title, {}, &error)) {
        return c.refuse(error);
    }
    return Ok;
}

} // namespace desklab::cli

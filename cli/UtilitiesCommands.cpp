/*
 * Exports an answers file to another format and imports a version-1 file into a new answers file.
 * export checks the target's suffix and whether it exists, opens the session, reads the catalogue
 * unless it is writing text, and dispatches on the format taken from the target name. import
 * validates --codepage and hands it to the version-1 importer. Both refuse an existing target
 * unless --replace is given, and both print their count on standard output.
 */
#include "answers/AnswersSession.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "questionnaire/Catalogue.h"
#include "utilities/Export.h"
#include "utilities/Import.h"
#include "utilities/ImportCodePage.h"

#include <QFileInfo>

namespace desklab::cli {

namespace {

// A catalogue failure is reported under the same heading as any other export failure.
bool readExportCatalogue(Context& c, QVector<CatalogueItem>* catalogue)
{
    DbError error;
    if (!Catalogue::readAll(catalogue, &error)) {
        c.refuse(QStringLiteral("No se ha podido exportar el archivo:\r\n"
                                "No se puede leer el catálogo de preguntas: ") +
                 error.description);
        return false;
    }
    return true;
}

int exportFile(Context& c)
{
    const QString out = QFileInfo(c.positional().at(1)).absoluteFilePath();
    // The suffix is lowercased, so OUT.XLSX is accepted as a workbook.
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != QLatin1String("db") && suffix != QLatin1String("xlsx") &&
        suffix != QLatin1String("txt")) {
        return c.refuse(QStringLiteral("El archivo de destino debe terminar en .db, .xlsx o .txt"));
    }
    // Checked before the session is opened, so an existing target is refused before any password
    // is read.
    if (QFileInfo::exists(out) && !c.hasOption(QStringLiteral("--replace"))) {
        return c.refuse(out + QStringLiteral(" ya existe (use --replace para reemplazarlo)"));
    }
    AnswersSession session;
    if (!openSession(c, &session)) {
        return Refused;
    }
    // The suffix check above means only .db, .xlsx and .txt reach this point.
    const Export::Format format = Export::formatOf(out);
    QVector<CatalogueItem> catalogue;
    // A text export uses no catalogue, so the catalogue is read only for the database and workbook
    // formats.
    if (format != Export::Format::Text && !readExportCatalogue(c, &catalogue)) {
        return Refused;
    }
    Outcome outcome;
    int replaced = 0;
    switch (format) {
    case Export::Format::Database:
        outcome = Export::ExportToAccess(session.Workstations, catalogue, out,
                                         QFileInfo(out).fileName(), c.readSecret().trimmed(), {},
                                         &session.store(), session.restrictedUser());
        break;
    case Export::Format::Workbook:
        outcome = Export::ExportToWorkbook(session.Workstations, catalogue, out, {},
                                           &session.store(), session.restrictedUser());
        break;
    case Export::Format::Text:
        // replaced counts the characters that have no Windows-1252 equivalent and were written as
        // "?".
        outcome = Export::ExportToText(session.Workstations, out, {}, &replaced);
        break;
    }
    if (!outcome.ok()) {
        return c.refuse(QStringLiteral("No se ha podido exportar el archivo:\r\n") + outcome.error);
    }
    // The count printed is the whole recordset of the session.
    c.out << session.Workstations.recordCount() << " puestos exportados a " << out << Qt::endl;
    if (replaced > 0) {
        c.out << replaced << " caracteres sin equivalente en Windows-1252 escritos como \"?\""
              << Qt::endl;
    }
    return Ok;
}

int importFile(Context& c)
{
    const QString old = QFileInfo(c.positional().at(0)).absoluteFilePath();
    const QString out = QFileInfo(c.positional().at(1)).absoluteFilePath();
    const bool replace = c.hasOption(QStringLiteral("--replace"));
    if (QFileInfo::exists(out) && !replace) {
        return c.refuse(out + QStringLiteral(" ya existe (use --replace para reemplazarlo)"));
    }
    // "auto" (the default) reads the code page the table names, else the one that gives
    // Spanish text; a table where that cannot be decided is refused, asking for 850 or 1252.
    const QString page = c.option(QStringLiteral("--codepage"), QStringLiteral("auto"));
    int codePage = ImportCodePage::Automatic;
    if (page != QLatin1String("auto")) {
        // The value is converted before it is validated. A non-numeric value such as "utf8" is
        // then rejected below with BadUsage, before codePage is used, while "1252" gives 1252.
        codePage = page.toInt();
        if (!QStringList({"850", "437", "1252"}).contains(page)) {
            c.err << "--codepage admite auto, 850, 437 o 1252" << Qt::endl;
            return BadUsage;
        }
    }
    int imported = 0;
    QString note;
    const Outcome outcome =
        Import::ImportVersion1(old, out, c.readSecret(), replace, {}, &imported, &note, codePage);
    if (!outcome.ok()) {
        // The --codepage hint is added only when the importer's error is exactly the ambiguous
        // code-page message.
        const QString hint = outcome.error == ImportCodePage::ambiguousMessage()
                                 ? QStringLiteral(" Use --codepage 850 o --codepage 1252.")
                                 : QString();
        return c.refuse(QStringLiteral("No se ha podido Importar Archivo:\r\n") + outcome.error +
                        hint);
    }
    c.out << imported << " puestos importados a " << out << Qt::endl;
    // The importer's note goes to standard error, after the count is printed on standard output.
    if (!note.isEmpty()) {
        c.err << note << Qt::endl;
    }
    return Ok;
}

} // namespace

QList<Command> utilitiesCommands()
{
    return {
        {{"export"},
         2,
         "export FILE.pue OUT.db|OUT.xlsx|OUT.txt [--replace]   (por la entrada: contraseña o "
         "clave de usuario; para .db, en la segunda línea, la contraseña de la exportación)",
         exportFile,
         {},
         {"--replace"}},
        {{"import"},
         2,
         "import OLD.PTO NEW.pue [--codepage auto|850|437|1252] [--replace]   (contraseña del "
         "nuevo archivo por la entrada)",
         importFile,
         {"--codepage"},
         {"--replace"}},
    };
}

} // namespace desklab::cli

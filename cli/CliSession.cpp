/*
 * Shared helpers for the command implementations. They open an answers session from a server
 * address or from a file and its key file, check the names of new answers files, locate a
 * workstation row, and read the catalogue. Other helpers vet the files a command writes by their
 * real content and print workstation rows as tab-separated lines. Every helper that can fail
 * reports through c.refuse and returns false, so the caller only has to stop. openSession must
 * succeed before findWorkstation or printWorkstation touch the session's recordset.
 */
#include "cli/CliSession.h"

#include "answers/AnswersSession.h"
#include "answers/KeyFile.h"
#include "platform/db/SafeFile.h"
#include "platform/db/ServerConnection.h"
#include "questionnaire/Catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>

namespace desklab::cli {

namespace {

// The server's address in place of a file: the role's password is the line read.
bool openServerSession(Context& c, AnswersSession* session, bool readView)
{
    // Requires at least one positional argument. Here the address stands where a file path would.
    const QString address = c.positional().at(0);
    // Without a server store on the context, an address is refused with a hint to download the
    // database to a file first.
    if (!c.serverStore) {
        c.refuse(QStringLiteral("Esta orden aún no trabaja con una base de datos del servidor: "
                                "descárguela a un archivo (desklab-cli server download) y use "
                                "el archivo."));
        return false;
    }
    DbError error;
    if (!session->openServer(address,
                             c.readSecret(QStringLiteral("Contraseña del usuario del servidor: ")),
                             &error, readView)) {
        c.refuse(QStringLiteral("Error al abrir la base de datos del servidor\r\n") +
                 error.description);
        return false;
    }
    // The store's description and the connection's security note go to stderr, which keeps stdout
    // for the command's own output.
    c.err << QStringLiteral("Abierto: %1 (%2)")
                 .arg(session->store().describe(), session->server()->securityNote())
          << Qt::endl;
    return true;
}

} // namespace

bool openSession(Context& c, AnswersSession* session, bool readView)
{
    // The address test comes first, so an address is never resolved as a relative file path.
    if (ServerConnection::isAddress(c.positional().at(0))) {
        return openServerSession(c, session, readView);
    }
    const QString path = QFileInfo(c.positional().at(0)).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        c.refuse(QStringLiteral("No se encuentra el archivo %1").arg(path));
        return false;
    }
    // When the key cannot be read, SafeFile::kind of the derived key path chooses the message: a
    // missing key file, a key path that is not a regular file, or a regular file that could not be
    // read.
    if (!session->readKey(path, c.readSecret())) {
        const QString key = MODKEY::keyFilePath(path);
        switch (SafeFile::kind(key)) {
        case SafeFile::Kind::Missing:
            c.refuse(QStringLiteral("Falta el archivo de claves %1").arg(key));
            break;
        case SafeFile::Kind::Other:
            c.refuse(QStringLiteral("El archivo de claves %1 no es un archivo normal").arg(key));
            break;
        case SafeFile::Kind::Regular:
            c.refuse(QStringLiteral("Archivo corrupto: no se puede leer el archivo de claves %1")
                         .arg(key));
            break;
        }
        return false;
    }
    DbError error;
    // readView chooses open(), the full session view, over openFile(), which opens the file only.
    // Both fill error when they fail.
    if (!(readView ? session->open(&error) : session->openFile(&error))) {
        c.refuse(QStringLiteral("Error al abrir el archivo\r\n") + error.description);
        return false;
    }
    // A recovery note is reported on stderr but does not fail the open.
    if (!session->recoveryNote().isEmpty()) {
        c.err << session->recoveryNote() << Qt::endl;
    }
    return true;
}

bool newAnswersPath(Context& c, const QString& given, QString* path)
{
    *path = QFileInfo(given).absoluteFilePath();
    // Examples: "a.pue" passes, and "A.PUE" passes because the suffix test ignores case. ".pue"
    // alone is refused, since its file name is only 4 characters long.
    if (!path->endsWith(QLatin1String(".pue"), Qt::CaseInsensitive) ||
        QFileInfo(*path).fileName().size() <= 4) {
        c.refuse(QStringLiteral("El nombre del archivo de respuestas debe terminar en .pue: %1")
                     .arg(given));
        return false;
    }
    return true;
}

bool findWorkstation(Context& c, AnswersSession& session, const QString& grupo,
                     const QString& numP)
{
    Recordset& rs = session.Workstations;
    // A linear scan from the first row. On a match the recordset stays on that row, which is what
    // makes it current. On failure it is left at eof. The comparison is exact, so " 1" does not
    // match "1".
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.text(QStringLiteral("grupo")) == grupo && rs.text(QStringLiteral("num_p")) == numP) {
            return true;
        }
    }
    c.refuse(QStringLiteral("No existe el puesto %1 del grupo %2").arg(numP, grupo));
    return false;
}

bool readCatalogue(Context& c, QVector<CatalogueItem>* catalogue)
{
    DbError error;
    if (!Catalogue::readAll(catalogue, &error)) {
        c.refuse(QStringLiteral("No se puede leer el catálogo de preguntas: ") + error.description);
        return false;
    }
    return true;
}

QStringList printedFields()
{
    // This order is the column order of every printed workstation line.
    return {QStringLiteral("num_p"),   QStringLiteral("puesto"),    QStringLiteral("grupo"),
            QStringLiteral("entidad"), QStringLiteral("Preguntas"), QStringLiteral("FEC_EVALUA"),
            QStringLiteral("USUARIO")};
}

namespace {

// A PDF file: the header, and a trailer that ends with a cross-reference pointer and the
// end-of-file marker.
bool isPdf(QFile& file)
{
    if (!file.read(5).startsWith("%PDF-")) {
        return false;
    }
    // Only the last 2048 bytes are searched, or the whole file when it is shorter. For example, a
    // 1000-byte file seeks to 0 and reads everything. "startxref" must appear in that tail, and
    // only whitespace may follow the last "%%EOF".
    file.seek(std::max<qint64>(0, file.size() - 2048));
    const QByteArray tail = file.read(2048);
    const qsizetype eof = tail.lastIndexOf("%%EOF");
    return eof >= 0 && tail.lastIndexOf("startxref") >= 0 &&
           tail.mid(eof + 5).trimmed().isEmpty();
}

// A PNG file: the signature, the header chunk first and the end chunk last.
bool isPng(QFile& file)
{
    static const QByteArray head("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    static const QByteArray end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    // Files shorter than 28 bytes are refused, so the fixed head and end blocks can never overlap.
    if (file.read(16) != head || file.size() < 16 + 12) {
        return false;
    }
    file.seek(file.size() - 12);
    return file.read(12) == end;
}

// An SVG file: an XML document whose root element is <svg>; declarations, comments and a
// doctype may come first. An HTML page with a picture inside is not one.
bool isSvg(QFile& file)
{
    // The loop stops at the first start element. If XML that does not parse comes before any
    // element, the reader reaches its end and the answer is false.
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            return xml.name() == QLatin1String("svg") &&
                   (xml.namespaceUri().isEmpty() ||
                    xml.namespaceUri() == QLatin1String("http://www.w3.org/2000/svg"));
        }
    }
    return false;
}

QString extensionOf(OutputKind kind)
{
    switch (kind) {
    case OutputKind::Pdf:
        return QStringLiteral("pdf");
    case OutputKind::Png:
        return QStringLiteral("png");
    case OutputKind::Svg:
        return QStringLiteral("svg");
    }
    return {};
}

QString kindName(OutputKind kind)
{
    switch (kind) {
    case OutputKind::Pdf:
        return QStringLiteral("PDF");
    case OutputKind::Png:
        return QStringLiteral("PNG");
    case OutputKind::Svg:
        return QStringLiteral("SVG");
    }
    return {};
}

} // namespace

bool isFileOfKind(const QString& path, OutputKind kind)
{
    // The extension is checked first, ignoring case, so "OUT.PDF" counts as a PDF. Anything that
    // SafeFile does not class as Regular is refused before it is opened.
    if (SafeFile::kind(path) != SafeFile::Kind::Regular ||
        QFileInfo(path).suffix().compare(extensionOf(kind), Qt::CaseInsensitive) != 0) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    switch (kind) {
    case OutputKind::Pdf:
        return isPdf(file);
    case OutputKind::Png:
        return isPng(file);
    case OutputKind::Svg:
        return isSvg(file);
    }
    return false;
}

bool linksOutOfFolder(const QString& path)
{
    const QFileInfo info(path);
    // A path that is not a symbolic link always answers false, whether or not it exists.
    if (!info.isSymLink()) {
        return false;
    }
    // A link that leads nowhere would make a file wherever it points.
    const QString target = info.canonicalFilePath();
    // A dangling link has an empty canonical path and counts as leading out. Otherwise the
    // target's folder is compared with the link's canonical folder. For example, a link to a file
    // in the same folder passes, and a link to a file in a sibling folder is refused.
    return target.isEmpty() || QFileInfo(target).absolutePath() != info.absoluteDir().canonicalPath();
}

bool outputAllowed(Context& c, const QString& output, const QString& answersPath, OutputKind kind,
                   const QString& what)
{
    const QString shown = QFileInfo(output).absoluteFilePath();
    // The link test runs before the existence test, so a link out of the folder is refused whether
    // or not its target exists.
    if (linksOutOfFolder(output)) {
        c.refuse(QStringLiteral("No se escribe %1 en %2: es un enlace simbólico a un archivo de "
                                "otra carpeta")
                     .arg(what, shown));
        return false;
    }
    const SafeFile::Kind found = SafeFile::kind(output);
    // A name that does not exist yet is always accepted.
    if (found == SafeFile::Kind::Missing) {
        return true;
    }
    // Both the answers file and its derived key file are protected, even when they are reached
    // under another name.
    if (SafeFile::sameFile(output, answersPath) ||
        SafeFile::sameFile(output, MODKEY::keyFilePath(answersPath))) {
        c.refuse(QStringLiteral("No se escribe %1 en %2: es el archivo de respuestas o su "
                                "archivo de claves")
                     .arg(what, shown));
        return false;
    }
    // An existing file is overwritten only when it is already a whole file of the same kind.
    if (!isFileOfKind(output, kind)) {
        c.refuse(QStringLiteral("No se escribe %1 en %2: ya existe y no es un archivo %3")
                     .arg(what, shown, kindName(kind)));
        return false;
    }
    return true;
}

void printWorkstation(Context& c, const Recordset& rs)
{
    QVariantList values;
    // The values are read in printedFields() order and formatted by the other overload, so both
    // overloads print identical lines.
    for (const QString& name : printedFields()) {
        values << rs.value(name);
    }
    printWorkstation(c, values);
}

void printWorkstation(Context& c, const QVariantList& values)
{
    QStringList fields;
    for (const QVariant& v : values) {
        fields << v.toString(); // Null reads as empty text
    }
    // Each row ends with '\n' rather than Qt::endl, so printing does not flush the stream after
    // every row.
    c.out << fields.join(QLatin1Char('\t')) << '\n';
}

} // namespace desklab::cli

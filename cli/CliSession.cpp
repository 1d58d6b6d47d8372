#include "cli/CliSession.h"

#include "answers/AnswersSession.h"
#include "answers/KeyFile.h"
#include "platform/SafeFile.h"
#include "questionnaire/Catalogue.h"

#include <QFile>

#include <QFileInfo>

namespace desklab::cli {

bool openSession(Context& c, AnswersSession* session, bool readView)
{
    const QString path = QFileInfo(c.positional().at(0)).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        c.refuse(QStringLiteral("No se encuentra el archivo %1").arg(path));
        return false;
    }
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
    if (!(readView ? session->open(&error) : session->openFile(&error))) {
        c.refuse(QStringLiteral("Error al abrir el archivo\r\n") + error.description);
        return false;
    }
    if (!session->recoveryNote().isEmpty()) {
        c.err << session->recoveryNote() << Qt::endl;
    }
    return true;
}

bool findWorkstation(Context& c, AnswersSession& session, const QString& grupo,
                     const QString& numP)
{
    Recordset& rs = session.Workstations;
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
    return {QStringLiteral("num_p"),   QStringLiteral("puesto"),    QStringLiteral("grupo"),
            QStringLiteral("entidad"), QStringLiteral("Preguntas"), QStringLiteral("FEC_EVALUA"),
            QStringLiteral("USUARIO")};
}

namespace {

// Whether the first bytes read like a file of the given kind.
bool looksLike(const QByteArray& head, OutputKind kind)
{
    switch (kind) {
    case OutputKind::Pdf:
        return head.startsWith("%PDF-");
    case OutputKind::Png:
        return head.startsWith("\x89PNG\r\n\x1a\n");
    case OutputKind::Svg:
        // An XML declaration, a comment or a doctype may come before the root element.
        return head.toLower().contains("<svg");
    }
    return false;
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
    QFile file(path);
    return SafeFile::kind(path) == SafeFile::Kind::Regular && file.open(QIODevice::ReadOnly) &&
           looksLike(file.read(1024), kind);
}

bool outputAllowed(Context& c, const QString& output, const QString& answersPath, OutputKind kind,
                   const QString& what)
{
    const QString shown = QFileInfo(output).absoluteFilePath();
    const SafeFile::Kind found = SafeFile::kind(output);
    if (found == SafeFile::Kind::Missing) {
        return true;
    }
    if (SafeFile::sameFile(output, answersPath) ||
        SafeFile::sameFile(output, MODKEY::keyFilePath(answersPath))) {
        c.refuse(QStringLiteral("No se escribe %1 en %2: es el archivo de respuestas o su "
                                "archivo de claves")
                     .arg(what, shown));
        return false;
    }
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
    c.out << fields.join(QLatin1Char('\t')) << '\n';
}

} // namespace desklab::cli

#include "cli/CliSession.h"

#include "answers/AnswersSession.h"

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
        c.refuse(QStringLiteral("Archivo corrupto: no se puede leer el archivo de claves"));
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

QStringList printedFields()
{
    return {QStringLiteral("num_p"),   QStringLiteral("puesto"),    QStringLiteral("grupo"),
            QStringLiteral("entidad"), QStringLiteral("Preguntas"), QStringLiteral("FEC_EVALUA"),
            QStringLiteral("USUARIO")};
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

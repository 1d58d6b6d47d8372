#include "cli/CliSession.h"

#include "answers/AnswersSession.h"

#include <QFileInfo>

namespace desklab::cli {

bool openSession(Context& c, AnswersSession* session)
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
    if (!session->open(&error)) {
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

void printWorkstation(Context& c, const Recordset& rs)
{
    QStringList fields;
    for (const char* name :
         {"num_p", "puesto", "grupo", "entidad", "Preguntas", "FEC_EVALUA", "USUARIO"}) {
        fields << rs.text(QLatin1String(name));
    }
    c.out << fields.join(QLatin1Char('\t')) << '\n';
}

} // namespace desklab::cli

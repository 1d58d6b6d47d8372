/*
 * Defines the command-line commands that manage key files, create an answers file and list its
 * workstations, and registers them for the dispatcher. Each handler reads its path from the first
 * positional argument and takes any password from standard input through readSecret. A failure
 * goes through refuse, so a message reaches standard error and the exit code is Refused.
 */
#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
#include "answers/KeyFile.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"

#include <QFileInfo>

namespace desklab::cli {

namespace {

int keyWrite(Context& c)
{
    // The table's positional count of 1 means run only calls this with exactly one positional
    // argument, so at(0) is always present.
    if (!MODKEY::WriteKeyFile(c.positional().at(0),
                              c.readSecret(QStringLiteral("Contraseña: ")))) {
        return c.refuse(QStringLiteral("No se puede registrar la clave"));
    }
    return Ok;
}

int keyRead(Context& c)
{
    // An empty result is reported as a corrupt file; otherwise the recovered password is printed
    // on standard output.
    const auto password = MODKEY::ReadKeyFile(c.positional().at(0));
    if (!password) {
        return c.refuse(QStringLiteral("Archivo corrupto"));
    }
    c.out << *password << Qt::endl;
    return Ok;
}

int create(Context& c)
{
    QString path;
    // On failure newAnswersPath is left to report why; this handler only returns Refused.
    if (!newAnswersPath(c, c.positional().at(0), &path)) {
        return Refused;
    }
    // Exactly as typed: a password with blanks around it is refused, never trimmed.
    const QString password = c.readSecret(QStringLiteral("Contraseña: "));
    if (MODKEY::hasEdgeBlank(password)) {
        return c.refuse(MODKEY::edgeBlankMessage());
    }
    QString tag;
    DbError error;
    // Each failure kind of CrearX maps to its own refusal, and only Created falls through to Ok.
    switch (CrearX(password, path, QFileInfo(path).fileName(), &tag, &error)) {
    case CreateResult::KeyNotWritten:
        return c.refuse(QStringLiteral("No se puede registrar la clave"));
    case CreateResult::DatabaseFailed:
        return c.refuse(error.description);
    case CreateResult::Created:
        break;
    }
    return Ok;
}

int list(Context& c)
{
    // The rows go out as they are read from the file, so the memory does not grow with them.
    AnswersSession session;
    if (!openSession(c, &session, false)) {
        return Refused;
    }
    DbError error;
    if (!session.forEachWorkstation(
            printedFields(), [&c](const DbRow& row) { printWorkstation(c, row); }, &error)) {
        return c.refuse(QStringLiteral("Error al leer el archivo\r\n") + error.description);
    }
    return Ok;
}

} // namespace

QList<Command> answersCommands()
{
    // Each entry gives the command words, the exact number of positional arguments, the usage text
    // and the handler.
    return {
        {{"key", "write"}, 1, QStringLiteral("key write KEYFILE   (contraseña por la entrada)"),
         keyWrite},
        {{"key", "read"}, 1, QStringLiteral("key read KEYFILE"), keyRead},
        {{"create"}, 1, QStringLiteral("create FILE.pue   (contraseña por la entrada)"), create},
        {{"list"}, 1, QStringLiteral("list FILE.pue   (contraseña o clave de usuario por la entrada)"),
         list},
    };
}

} // namespace desklab::cli

/*
 * Prepares a database server and moves workstations between it and an answers file. Every command
 * connects through connectTo, which reads the server user's password from standard input and
 * reports the connection on standard error. init creates or updates the tables, add-user creates
 * an evaluator or a manager, upload sends a file's workstations, and download writes them into a
 * new answers file. Where a command reads two secrets, their order on standard input is set by the
 * order of its readSecret calls.
 */
#include "answers/KeyFile.h"
#include "answers/ServerSchema.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "platform/db/ServerConnection.h"
#include "utilities/ServerTransfer.h"

#include <QFileInfo>

namespace desklab::cli {

namespace {

const QString RolePrompt = QStringLiteral("Contraseña del usuario del servidor: ");

// Connects to the server the address names with the role's password read from standard
// input; reports a failure and answers false.
bool connectTo(Context& c, ServerConnection* server, const QString& address)
{
    DbError error;
    // The role password is read inside this call, so it is taken from standard input only when a
    // connection is attempted.
    if (!server->open(address, c.readSecret(RolePrompt), &error)) {
        c.refuse(QStringLiteral("No se puede abrir la base de datos del servidor\r\n") +
                 error.description);
        return false;
    }
    // Written to standard error, so standard output holds only the command's result.
    c.err << QStringLiteral("Conectado: %1 (%2)").arg(server->describe(), server->securityNote())
          << Qt::endl;
    return true;
}

int init(Context& c)
{
    ServerConnection server;
    if (!connectTo(c, &server, c.positional().at(0))) {
        return Refused;
    }
    DbError error;
    int from = 0;
    // A from greater than zero means an existing database was brought up to date; zero means the
    // database was prepared new. The two cases print different messages.
    if (!ServerSchema::initialise(server, &error, &from)) {
        return c.refuse(QStringLiteral("No se han creado las tablas\r\n") + error.description);
    }
    if (from > 0) {
        c.out << QStringLiteral("Puesta al día la base de datos %1 del servidor: conserva sus "
                                "puestos y tiene ya las tablas del historial, las observaciones "
                                "y las medidas.")
                     .arg(server.databaseName())
              << Qt::endl;
        return Ok;
    }
    c.out << QStringLiteral("Preparada la base de datos %1 del servidor, con los grupos %2 y %3.")
                 .arg(server.databaseName(), QLatin1String(ServerSchema::EvaluatorRole),
                      QLatin1String(ServerSchema::ManagerRole))
          << Qt::endl;
    return Ok;
}

int addUser(Context& c)
{
    // The user name is the second positional argument, after the URI. It is validated before
    // connecting, so an invalid name is refused before any password is read.
    const QString name = c.positional().at(1);
    QString why;
    if (!ServerSchema::validUserName(name, &why)) {
        return c.refuse(why);
    }
    ServerConnection server;
    if (!connectTo(c, &server, c.positional().at(0))) {
        return Refused;
    }
    // This is the second line of input, after the server user's password that connectTo read.
    const QString password = c.readSecret(QStringLiteral("Contraseña del nuevo usuario: "));
    DbError error;
    const bool manager = c.hasOption("--manager");
    if (!ServerSchema::addUser(server, name, password, manager, &error)) {
        return c.refuse(QStringLiteral("No se ha creado el usuario\r\n") + error.description);
    }
    c.out << QStringLiteral("Creado el usuario %1 (%2).")
                 .arg(name, manager ? QStringLiteral("responsable: ve y cambia todos los puestos")
                                    : QStringLiteral("evaluador: ve y cambia solo sus puestos"))
          << Qt::endl;
    return Ok;
}

int upload(Context& c)
{
    // The answers file is the first argument and the URI the second, the reverse of download. Its
    // existence is checked before any secret is read.
    const QString path = QFileInfo(c.positional().at(0)).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        return c.refuse(QStringLiteral("No se encuentra el archivo %1").arg(path));
    }
    // The file's password is read before connectTo reads the server password, which is the order
    // the usage text gives.
    const QString typed = c.readSecret();
    ServerConnection server;
    if (!connectTo(c, &server, c.positional().at(1))) {
        return Refused;
    }
    ServerTransfer::UploadResult result;
    DbError error;
    if (!ServerTransfer::upload(path, typed, server, &result, &error)) {
        return c.refuse(QStringLiteral("No se ha subido nada\r\n") + error.description);
    }
    c.out << QStringLiteral("Subidos %1 puestos a %2.").arg(result.workstations).arg(server.describe())
          << Qt::endl;
    // The workstations listed here stayed only in the file. This prints a warning, but the command
    // still returns Ok.
    if (!result.leftInFile.isEmpty()) {
        c.err << QStringLiteral("Aviso: quedan solo en el archivo %1.")
                     .arg(result.leftInFile.join(QStringLiteral(", ")))
              << Qt::endl;
    }
    return Ok;
}

int download(Context& c)
{
    QString path;
    // The target path, the second argument, is checked before connecting, so a bad target is
    // refused before any password is read.
    if (!newAnswersPath(c, c.positional().at(1), &path)) {
        return Refused;
    }
    ServerConnection server;
    if (!connectTo(c, &server, c.positional().at(0))) {
        return Refused;
    }
    const QString password = c.readSecret(QStringLiteral("Contraseña del nuevo archivo: "));
    // A password that hasEdgeBlank flags is refused before anything is downloaded.
    if (MODKEY::hasEdgeBlank(password)) {
        return c.refuse(MODKEY::edgeBlankMessage());
    }
    int count = 0;
    DbError error;
    if (!ServerTransfer::download(server, path, password, &count, &error)) {
        return c.refuse(QStringLiteral("No se ha descargado nada\r\n") + error.description);
    }
    c.out << QStringLiteral("Descargados %1 puestos en %2.").arg(count).arg(path) << Qt::endl;
    return Ok;
}

} // namespace

QList<Command> serverCommands()
{
    return {
        {{"server", "init"}, 1,
         QStringLiteral("server init URI   (contraseña del usuario por la entrada)"), init},
        {{"server", "add-user"}, 2,
         QStringLiteral("server add-user URI NOMBRE [--manager]   (contraseña del usuario que "
                        "conecta y la del nuevo, por la entrada)"),
         addUser, {}, {"--manager"}},
        {{"server", "upload"}, 2,
         QStringLiteral("server upload FILE.pue URI   (contraseña del archivo y la del usuario, "
                        "por la entrada)"),
         upload},
        {{"server", "download"}, 2,
         QStringLiteral("server download URI FILE.pue   (contraseña del usuario y la del nuevo "
                        "archivo, por la entrada)"),
         download},
    };
}

} // namespace desklab::cli

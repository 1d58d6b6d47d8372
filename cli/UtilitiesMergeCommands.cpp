#include "answers/AnswersSession.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "utilities/Merge.h"
#include "utilities/PasswordChange.h"

#include <QFileInfo>

namespace desklab::cli {

namespace {

// merge DEST SRC: line 1 of standard input is DEST's password (the utilities need full
// access), line 2 the source's password as the dialog takes it.
int merge(Context& c)
{
    // Nothing shows the destination's rows here: the file is opened without reading them.
    AnswersSession session;
    if (!openSession(c, &session, false)) {
        return Refused;
    }
    if (!session.fullAccess()) {
        return c.refuse(QStringLiteral("Combinar necesita acceso completo: la contraseña no es "
                                       "la del archivo destino"));
    }
    const QString source = QFileInfo(c.positional().at(1)).absoluteFilePath();
    const Merge::Result result = Merge::run(session, source, c.readSecret());
    if (!result.ok) {
        return c.refuse(result.message);
    }
    c.out << result.added << Qt::endl;
    return Ok;
}

// passwd FILE: current password, new password and confirmation, one a line.
int passwd(Context& c)
{
    PasswordChange::Request request;
    request.path = QFileInfo(c.positional().at(0)).absoluteFilePath();
    request.current = c.readSecret();
    request.newPassword = c.readSecret();
    request.confirmation = c.readSecret();
    if (!QFileInfo::exists(request.path)) {
        return c.refuse(QStringLiteral("No se encuentra el archivo %1").arg(request.path));
    }
    const PasswordChange::Result result = PasswordChange::run(request);
    for (const QString& message : result.messages) {
        c.err << message << Qt::endl;
    }
    return result.changed ? Ok : Refused;
}

} // namespace

QList<Command> utilitiesMergeCommands()
{
    return {
        {{"merge"},
         2,
         QStringLiteral("merge DESTINO.pue ORIGEN.pue   (contraseña del destino y del origen por "
                        "la entrada)"),
         merge},
        {{"passwd"},
         1,
         QStringLiteral("passwd FILE.pue   (actual, nueva y confirmación por la entrada)"),
         passwd},
    };
}

} // namespace desklab::cli

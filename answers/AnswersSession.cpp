#include "answers/AnswersSession.h"

#include "answers/AnswersFile.h"
#include "answers/KeyFile.h"

namespace desklab {

bool AnswersSession::readKey(const QString& path, const QString& typed)
{
    CurrentFile = path;
    const auto password = MODKEY::ReadKeyFile(MODKEY::keyFilePath(path));
    DatabasePassword = password.value_or(QString());
    UserKey = typed;
    return password.has_value();
}

bool AnswersSession::open(DbError* error)
{
    CaptionUpdates = QStringLiteral("s");
    Workstations.close();
    if (!AnswersFile::open(&FileConnection, CurrentFile, DatabasePassword, error)) {
        return false;
    }
    if (!requery(error)) {
        FileConnection.close();
        return false;
    }
    return true;
}

bool AnswersSession::requery(DbError* error)
{
    const QString order = QStringLiteral("grupo, num_p");
    if (fullAccess()) {
        return Workstations.open(&FileConnection, QStringLiteral("RESPUESTAS"), {}, {}, order,
                                 error);
    }
    // The user key is a value, never part of the statement: any text works as a key. It must
    // match exactly, so the password typed in another case does not show the rows added
    // under the password.
    return Workstations.open(&FileConnection, QStringLiteral("RESPUESTAS"),
                             QStringLiteral("USUARIO = ? COLLATE BINARY"), {UserKey}, order,
                             error);
}

void AnswersSession::close()
{
    Workstations.close();
    FileConnection.close();
    CurrentFile.clear();
    CaptionUpdates = QStringLiteral("s");
}

bool AnswersSession::findBuscar(const QString& key)
{
    Workstations.moveFirst();
    return Workstations.find(QStringLiteral("Buscar"), key);
}

} // namespace desklab

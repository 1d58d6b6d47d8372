#include "answers/InterruptedChange.h"

#include "answers/AnswersFile.h"
#include "answers/KeyFile.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace desklab::InterruptedChange {

QString temporaryDatabaseName()
{
    return QStringLiteral("T_M_P_X_68YT.TMP");
}

QString temporaryDatabasePath(const QString& folder)
{
    return QDir(folder).filePath(temporaryDatabaseName());
}

QString temporaryKeyPath(const QString& folder)
{
    return MODKEY::keyFilePath(temporaryDatabasePath(folder));
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

bool keyOpens(const QString& path, const QString& keyPath)
{
    const auto password = MODKEY::ReadKeyFile(keyPath);
    if (!password || Database::isPlainSqliteFile(path) != password->trimmed().isEmpty()) {
        return false;
    }
    Database db;
    return AnswersFile::open(&db, path, *password, nullptr);
}

Outcome finish(const QString& path, QString* note)
{
    const QString folder = folderOf(path);
    const QString newKey = temporaryKeyPath(folder);
    if (!QFile::exists(newKey) || QFile::exists(temporaryDatabasePath(folder))) {
        // With the temporary database still there the switch never began: the old pair is
        // whole and the leftovers are removed by the next change.
        return Outcome::NothingPending;
    }
    const QString key = MODKEY::keyFilePath(path);
    if (keyOpens(path, key) || !keyOpens(path, newKey)) {
        return Outcome::NothingPending;
    }
    if (!SafeFile::sync(newKey) || std::rename(QFile::encodeName(newKey).constData(),
                                         QFile::encodeName(key).constData()) != 0) {
        return Outcome::Failed;
    }
    SafeFile::sync(folder);
    if (note) {
        *note = QStringLiteral("Se ha completado el cambio de contraseña que quedó interrumpido "
                               "en el archivo %1. No se ha perdido ningún dato.")
                    .arg(path);
    }
    return Outcome::Finished;
}

} // namespace desklab::InterruptedChange

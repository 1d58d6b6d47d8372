#include "answers/InterruptedChange.h"

#include "answers/AnswersFile.h"
#include "answers/KeyFile.h"
#include "platform/db/FileLock.h"
#include "platform/db/SafeFile.h"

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

namespace {

// Whether the new database has taken the answers file's place. A placement under a new name
// links the database there before it removes the temporary name: stopped between the two, both
// names are the same file, and the temporary one goes now.
bool switchBegan(const QString& path, const QString& folder)
{
    const QString database = temporaryDatabasePath(folder);
    if (!QFile::exists(database)) {
        return true;
    }
    return SafeFile::sameFile(database, path) && QFile::remove(database);
}

} // namespace

Outcome finish(const QString& path, QString* note)
{
    const QString folder = folderOf(path);
    const QString newKey = temporaryKeyPath(folder);
    if (!QFile::exists(newKey) || !switchBegan(path, folder)) {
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

namespace {

// True when the temporary key file may be the only key of the answers file at path, which
// another program holds open: its switch may have begun, and its own key does not open it.
bool mayNeedTemporaryKey(const QString& path, const QString& folder)
{
    const QString database = temporaryDatabasePath(folder);
    if (QFile::exists(database) && !SafeFile::sameFile(database, path)) {
        return false;
    }
    return !keyOpens(path, MODKEY::keyFilePath(path));
}

} // namespace

bool settleFolder(const QString& folder, QString* blocked, QStringList* finished)
{
    if (QFile::exists(temporaryKeyPath(folder))) {
        // Name filters ignore case: ".PUE" files are answers files too.
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.pue")}, QDir::Files);
        for (const QFileInfo& file : files) {
            if (!QFile::exists(temporaryKeyPath(folder))) {
                break; // put in place for the file it belonged to
            }
            const QString path = file.absoluteFilePath();
            FileLock lock;
            if (lock.lock(path, FileLock::Mode::Exclusive)) {
                if (finish(path, nullptr) == Outcome::Finished && finished) {
                    *finished << path;
                }
            } else if (mayNeedTemporaryKey(path, folder)) {
                if (blocked) {
                    *blocked = path;
                }
                return false; // its new key stays where the next open of it looks
            }
        }
    }
    removeTemporaryFiles(folder);
    return !QFile::exists(temporaryDatabasePath(folder)) &&
           !QFile::exists(temporaryKeyPath(folder));
}

void removeTemporaryFiles(const QString& folder)
{
    // The temporary database, its journal, the half-built files of an interrupted create and
    // the temporary key file.
    const QFileInfoList files =
        QDir(folder).entryInfoList({temporaryDatabaseName() + QLatin1Char('*')},
                                   QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    for (const QFileInfo& file : files) {
        QFile::remove(file.absoluteFilePath());
    }
    const QString key = temporaryKeyPath(folder);
    if (QFile::exists(key) && !QFile::remove(key)) {
        return;
    }
    SafeFile::sync(folder);
}

QString blockedMessage(const QString& blockedFile)
{
    return QStringLiteral("El archivo %1 tiene un cambio de contraseña sin terminar y otro "
                          "programa lo tiene abierto; la clave nueva se conserva para él. "
                          "Ciérrelo en ese programa, ábralo de nuevo para terminar el cambio e "
                          "inténtelo otra vez.")
        .arg(blockedFile);
}

} // namespace desklab::InterruptedChange

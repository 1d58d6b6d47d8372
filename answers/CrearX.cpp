#include "answers/CrearX.h"

#include "answers/AnswersFile.h"
#include "answers/KeyFile.h"
#include "platform/db/SafeFile.h"

#include <QFile>
#include <QFileInfo>

namespace desklab {

namespace {

// What the temporary names add to a name: ".", eight hex digits, ".tmp" and "-journal".
constexpr int TemporarySuffixBytes = 21;

CreateResult refuse(DbError* error, QString* tag, const QString& message)
{
    *tag = QStringLiteral("False");
    if (error) {
        error->set(DbError::General, message);
    }
    return CreateResult::DatabaseFailed;
}

// Why the name cannot be created, or nothing when it can.
std::optional<QString> nameProblem(const QString& nombre)
{
    const QFileInfo info(nombre);
    const QString name = info.fileName();
    // The key file's name replaces the last four characters: they must be a dot and a
    // three-letter extension other than the key file's own.
    if (name.size() <= 4 || name.at(name.size() - 4) != QLatin1Char('.') ||
        name.endsWith(QLatin1String(".key"), Qt::CaseInsensitive)) {
        return QStringLiteral("El nombre del archivo de respuestas debe terminar en .pue: %1")
            .arg(nombre);
    }
    const int nameBytes = int(QFile::encodeName(name).size());
    const int pathBytes = int(QFile::encodeName(info.absoluteFilePath()).size());
    if (nameBytes + TemporarySuffixBytes > SafeFile::maxNameBytes(info.absolutePath()) ||
        pathBytes + TemporarySuffixBytes >= SafeFile::maxPathBytes()) {
        return QStringLiteral("El nombre del archivo es demasiado largo: %1").arg(nombre);
    }
    return std::nullopt;
}

std::optional<QString> existing(const QString& nombre, const QString& keyPath)
{
    if (SafeFile::kind(nombre) != SafeFile::Kind::Missing) {
        return QStringLiteral("Ya existe un archivo con el nombre %1.").arg(nombre);
    }
    if (SafeFile::kind(keyPath) != SafeFile::Kind::Missing) {
        return QStringLiteral("Ya existe el archivo de claves %1; no se sobrescribe.").arg(keyPath);
    }
    return std::nullopt;
}

// The create proper, once the folder's lock is held (folderLocked) or could not be taken.
// Gives the complete temporaries their names, the key file first; a name taken meanwhile
// undoes what was placed, so nothing half made is left.
CreateResult placeBoth(const QString& keyTemporary, const QString& keyPath,
                       const QString& temporary, const QString& path, QString* tag,
                       DbError* error)
{
    QString reason;
    const SafeFile::Placed key = SafeFile::placeNew(keyTemporary, keyPath, &reason);
    if (key != SafeFile::Placed::Done) {
        QFile::remove(keyTemporary);
        QFile::remove(temporary);
        if (key == SafeFile::Placed::Exists) {
            return refuse(error, tag, *existing(path, keyPath));
        }
        *tag = QStringLiteral("False");
        return CreateResult::KeyNotWritten;
    }
    const SafeFile::Placed database = SafeFile::placeNew(temporary, path, &reason);
    if (database != SafeFile::Placed::Done) {
        // The key file just put in place is ours: no other create runs in this folder.
        QFile::remove(keyPath);
        QFile::remove(temporary);
        if (error) {
            error->set(
                DbError::General,
                database == SafeFile::Placed::Exists
                    ? QStringLiteral("Ya existe un archivo con el nombre %1.").arg(path)
                    : QStringLiteral("No se puede crear el archivo %1: %2").arg(path, reason));
        }
        return CreateResult::DatabaseFailed;
    }
    return CreateResult::Created;
}

CreateResult createInFolder(const QString& clave, const QString& nombre, const QString& titulo,
                            QString* tag, DbError* error, bool folderLocked,
                            const FillNewFile& fill = {})
{
    *tag = QStringLiteral("True");
    if (const auto problem = nameProblem(nombre)) {
        return refuse(error, tag, *problem);
    }
    const QString path = QFileInfo(nombre).absoluteFilePath();
    const QString keyPath = MODKEY::keyFilePath(path);

    // Checked under the lock, after what a killed create of this name left is gone; a refusal
    // writes nothing.
    if (folderLocked) {
        AnswersFile::removeLeftovers(path);
    }
    if (const auto there = existing(path, keyPath)) {
        return refuse(error, tag, *there);
    }

    // Both files complete under temporary names first; the key file is written first.
    const QString keyTemporary = AnswersFile::temporaryName(keyPath);
    if (!MODKEY::WriteKeyFile(keyTemporary, clave)) {
        QFile::remove(keyTemporary);
        *tag = QStringLiteral("False");
        return CreateResult::KeyNotWritten;
    }
    const QString temporary = AnswersFile::temporaryName(path);
    if (!AnswersFile::build(temporary, clave, titulo, error) ||
        (fill && !fill(temporary, error))) {
        QFile::remove(keyTemporary);
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-journal"));
        return CreateResult::DatabaseFailed;
    }
    return placeBoth(keyTemporary, keyPath, temporary, path, tag, error);
}

} // namespace

CreateResult CrearX(const QString& clave, const QString& nombre, const QString& titulo,
                    QString* tag, DbError* error)
{
    // The lock is taken before the name is checked, so it is a lock on the folder the name
    // is in; a name that is refused never needs it.
    if (nameProblem(nombre)) {
        return createInFolder(clave, nombre, titulo, tag, error, false);
    }
    SafeFile::FolderLock lock(QFileInfo(QFileInfo(nombre).absoluteFilePath()).absolutePath());
    return createInFolder(clave, nombre, titulo, tag, error, lock.held());
}

CreateResult CrearXFilled(const QString& clave, const QString& nombre, const QString& titulo,
                          const FillNewFile& fill, QString* tag, DbError* error)
{
    if (nameProblem(nombre)) {
        return createInFolder(clave, nombre, titulo, tag, error, false);
    }
    SafeFile::FolderLock lock(QFileInfo(QFileInfo(nombre).absoluteFilePath()).absolutePath());
    return createInFolder(clave, nombre, titulo, tag, error, lock.held(), fill);
}

CreateResult CrearXInLockedFolder(const QString& clave, const QString& nombre,
                                  const QString& titulo, QString* tag, DbError* error)
{
    return createInFolder(clave, nombre, titulo, tag, error, true);
}

} // namespace desklab

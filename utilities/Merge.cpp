#include "utilities/Merge.h"

#include "answers/Evidence.h"
#include "answers/Medidas.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/KeyFile.h"
#include "platform/ErrorText.h"
#include "platform/db/FileLock.h"
#include "platform/db/TextIdentity.h"

#include <sqlite3.h>

namespace desklab::Merge {

namespace {

constexpr int ProgressStep = 200;

const char* const SelectSource = "SELECT num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, "
                                 "USUARIO FROM RESPUESTAS ORDER BY rowid";
const char* const InsertRow =
    "INSERT INTO RESPUESTAS (num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, Buscar, "
    "USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

Result failed(Stage stage, const QString& path, const QString& detail = {})
{
    Result r;
    r.stage = stage;
    switch (stage) {
    case Stage::Opening:
        r.message =
            QStringLiteral("Error al abrir Archivo ") + path + QStringLiteral("\r\n") + detail;
        break;
    case Stage::Copying:
        r.message = QStringLiteral("Error Combinando el Archivo ") + path +
                    QStringLiteral("\r\nCompruebe que no existe ningún GRUPO-PUESTO coincidente "
                                   "con el Archivo destino");
        // Any other cause (a full disk, a locked file) is named as well, so the evaluator
        // does not look for a repeated workstation that is not there.
        if (!detail.isEmpty()) {
            r.message += QStringLiteral("\r\n") + detail;
        }
        break;
    case Stage::Done:
        r.message = QStringLiteral("Error combinando el Archivo ") + path;
        break;
    }
    return r;
}

const QString NotSourcePassword =
    QStringLiteral("Lo tecleado no es la contraseña del archivo origen: para combinar sus puestos "
                   "hace falta su contraseña, una clave de usuario no basta.");

// Whether the text typed is the source's own password, compared exactly: a user key may open
// an unencrypted source but gives no right to copy every evaluator's rows. Without a key file
// only a blank text fits an unencrypted source (an encrypted one has just opened with it).
bool fullAccessToSource(const QString& path, const QString& password)
{
    const std::optional<QString> stored = MODKEY::ReadKeyFile(MODKEY::keyFilePath(path));
    if (stored) {
        return *stored == password;
    }
    return !Database::isPlainSqliteFile(path) || password.isEmpty();
}

bool openSource(Database* source, FileLock* lock, const QString& path, const QString& password,
                QString* detail)
{
    // A shared lock keeps a password change of the source from replacing it while it is read.
    if (!lock->lock(path, FileLock::Mode::Shared, AnswersSession::LockWaitMs)) {
        *detail = QStringLiteral("No se puede leer el archivo o lo está usando otro programa.");
        return false;
    }
    DbError error;
    if (!AnswersFile::open(source, path, password, &error)) {
        *detail = error.description;
        return false;
    }
    if (!fullAccessToSource(path, password)) {
        source->close();
        *detail = NotSourcePassword;
        return false;
    }
    return true;
}

// The user of a copied row: rows written with full access to the source carry its password,
// which must not be readable in the destination; they pass to the destination's password, as
// a password change hands them over (a blank source password too: such rows were written with
// full access, not under a user key). User keys stay as they are.
QByteArray copiedUser(sqlite3_stmt* row, const QString& sourcePassword,
                      const QString& destinationPassword)
{
    const QString user = columnValue(row, 6).toString();
    return (user == sourcePassword ? destinationPassword : user).toUtf8();
}

// The two passwords of a merge, for handing rows over from one to the other.
struct Passwords
{
    QString source;
    QString destination;
};

// The workstations the destination holds, by identity.
WorkstationIdentities destinationIdentities(Database& destination)
{
    WorkstationIdentities seen;
    destination.forEach(QStringLiteral("SELECT grupo, num_p FROM RESPUESTAS"), {},
                        [&seen](const DbRow& row) {
                            seen.add(row.value(0).toString(), row.value(1).toString());
                        },
                        nullptr);
    return seen;
}

// Inserts every source row through one prepared statement; false at the first failure or
// when `cancelled` answers true. A row whose group and number the destination already holds,
// compared with full case folding ("Ñu 2"/"ñu 2"), is refused as the file's index refuses an
// equal pair.
bool copyRows(Database& source, Database& destination, const Passwords& passwords, int total,
              const Progress& progress, const Cancelled& cancelled, int* added, DbError* error)
{
    WorkstationIdentities seen = destinationIdentities(destination);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(destination.handle(), InsertRow, -1, &insert, nullptr) != SQLITE_OK) {
        *error = destination.lastError(sqlite3_extended_errcode(destination.handle()));
        return false;
    }
    bool ok = true;
    DbError readError;
    const bool read = source.forEachRow(
        QString::fromLatin1(SelectSource), {},
        [&](sqlite3_stmt* row) {
            if (!ok) {
                return;
            }
            if (!seen.add(columnValue(row, 2).toString(), columnValue(row, 0).toString())) {
                ok = false;
                error->set(DbError::DuplicateKey, QStringLiteral("Puesto repetido"));
                return;
            }
            for (int c = 0; c < 6; ++c) {
                sqlite3_bind_value(insert, c + 1, sqlite3_column_value(row, c));
            }
            // The search key joins group and number as read, without trimming.
            const QString buscar = columnValue(row, 2).toString() + columnValue(row, 0).toString();
            const QByteArray key = buscar.toUtf8();
            sqlite3_bind_text(insert, 7, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            const QByteArray user = copiedUser(row, passwords.source, passwords.destination);
            if (sqlite3_column_type(row, 6) == SQLITE_NULL) {
                sqlite3_bind_null(insert, 8);
            } else {
                sqlite3_bind_text(insert, 8, user.constData(), int(user.size()), SQLITE_TRANSIENT);
            }
            ok = sqlite3_step(insert) == SQLITE_DONE;
            if (!ok) {
                *error = destination.lastError(sqlite3_extended_errcode(destination.handle()));
            }
            sqlite3_reset(insert);
            if (ok && ++*added % ProgressStep == 0 && progress) {
                progress(*added, total);
            }
            if (ok && *added % ProgressStep == 0 && cancelled && cancelled()) {
                ok = false;
                error->set(DbError::General, QString());
            }
        },
        &readError);
    sqlite3_finalize(insert);
    if (ok && !read) {
        *error = readError;
    }
    return ok && read;
}

// After the rollback: a cancel, a repeated workstation (named) or another failure.
Result copyFailed(Database& source, Database& destination, const QString& sourcePath,
                  const DbError& error, const Cancelled& cancelled)
{
    if (cancelled && error.number == DbError::General && error.description.isEmpty() &&
        cancelled()) {
        Result r;
        r.stage = Stage::Copying;
        r.cancelled = true;
        return r;
    }
    if (error.number != DbError::DuplicateKey) {
        return failed(Stage::Copying, sourcePath, error.description);
    }
    Result r = failed(Stage::Copying, sourcePath);
    const QString names = collidingWorkstations(source, destination);
    if (!names.isEmpty()) {
        r.message += QStringLiteral("\r\nYa existen en el archivo destino: ") + names + '.';
    }
    return r;
}

} // namespace

QString collidingWorkstations(Database& source, Database& destination, int limit)
{
    // The same identity as the copy decides: full case folding, trimmed texts.
    WorkstationIdentities held = destinationIdentities(destination);
    QStringList named;
    int more = 0;
    source.forEachRow(
        QStringLiteral("SELECT grupo, num_p FROM RESPUESTAS ORDER BY rowid"), {},
        [&](sqlite3_stmt* row) {
            const QString grupo = columnValue(row, 0).toString();
            const QString numP = columnValue(row, 1).toString();
            if (held.add(grupo, numP)) {
                return;
            }
            if (named.size() < limit) {
                named << QStringLiteral("grupo %1, puesto %2").arg(grupo.trimmed(), numP.trimmed());
            } else {
                ++more;
            }
        },
        nullptr);
    QString text = named.join(QStringLiteral("; "));
    if (more > 0) {
        text += QStringLiteral(" y %1 más").arg(ErrorText::count(more));
    }
    return text;
}

Result run(AnswersSession& session, const QString& sourcePath, const QString& password,
           const Progress& progress, const Cancelled& cancelled)
{
    Database source;
    FileLock sourceLock;
    QString detail;
    if (!openSource(&source, &sourceLock, sourcePath, password, &detail)) {
        return failed(Stage::Opening, sourcePath, detail);
    }
    Database& destination = session.FileConnection;
    const int total = source.scalar(QStringLiteral("SELECT count(*) FROM RESPUESTAS")).toInt();
    Result result;
    DbError error;
    if (!destination.begin(&error) ||
        !copyRows(source, destination, {password, session.DatabasePassword}, total, progress,
                  cancelled, &result.added, &error) ||
        !Medidas::copyMeasuresWithin(&source, &destination, &error) ||
        !Evidence::copyWithin(&source, &destination, &error)) {
        destination.rollback();
        result = copyFailed(source, destination, sourcePath, error, cancelled);
    } else if (!destination.commit()) {
        destination.rollback();
        result = failed(Stage::Done, sourcePath);
    } else {
        result.ok = true;
        result.stage = Stage::Done;
    }
    if (progress) {
        progress(total, total);
    }
    // The source is let go before its lock, then the grid reads the file again.
    source.close();
    sourceLock.unlock();
    session.Workstations.requery();
    return result;
}

} // namespace desklab::Merge

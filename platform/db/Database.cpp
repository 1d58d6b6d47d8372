/*
 * Implements the file store of answers over an SQLite engine, with an optional key for encrypted
 * files. open refuses unusable paths, decides whether the file is plain or keyed, configures the
 * engine and probes the schema so that a wrong password or a damaged file is reported before any
 * use. Every statement runs through one chain: prepare binds the parameters, forEachRow steps,
 * forEach converts each row, and query, exec and scalar collect or discard the rows. Engine result
 * codes become DbError values with Spanish messages through lastError, constraintError and
 * writeError.
 */
#include "platform/db/Database.h"

#include "platform/ErrorText.h"
#include "platform/db/NaturalOrder.h"
#include "platform/db/SafeFile.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace desklab {

namespace {

// The engine retries a locked file for up to five seconds before returning SQLITE_BUSY, which
// lastError turns into DbError::Busy.
constexpr int BusyTimeoutMs = 5000;

QString engineMessage(sqlite3* db)
{
    // A null handle still yields a text, so an error can be worded even when no connection exists.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sin conexión");
}

// Constraint names of our schemas carry what failed: "<field>_largo" is a length limit and
// "<field>_vacio" a required text left empty.
DbError constraintError(int extended, const QString& message)
{
    DbError e;
    // Unique and primary-key failures map to DuplicateKey whatever the constraint is named.
    if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY) {
        e.set(DbError::DuplicateKey,
              QStringLiteral("Los cambios no se realizaron porque crearían valores duplicados "
                             "en la clave principal (%1).")
                  .arg(ErrorText::engine(extended, message)));
        return e;
    }
    // The name is the text after the last colon. For "NOT NULL constraint failed: alumnos.nombre"
    // it is "alumnos.nombre", and the section after the last dot, "nombre", is shown.
    const QString name = message.section(QLatin1Char(':'), -1).trimmed();
    if (extended == SQLITE_CONSTRAINT_NOTNULL) {
        e.set(DbError::EmptyRequired, QStringLiteral("El campo %1 no puede estar vacío.")
                                          .arg(name.section(QLatin1Char('.'), -1)));
        return e;
    }
    // For "nombre_vacio", section('_', 0, -2) drops only the last part and gives "nombre". A field
    // "fecha_alta_vacio" keeps "fecha_alta".
    if (name.endsWith(QLatin1String("_vacio"))) {
        e.set(DbError::EmptyRequired, QStringLiteral("El campo %1 no puede estar vacío.")
                                          .arg(name.section(QLatin1Char('_'), 0, -2)));
        return e;
    }
    if (name.endsWith(QLatin1String("_largo"))) {
        e.set(DbError::ValueTooLong, QStringLiteral("El valor es demasiado largo para el campo %1.")
                                         .arg(name.section(QLatin1Char('_'), 0, -2)));
        return e;
    }
    e.set(DbError::General, ErrorText::engine(extended, message));
    return e;
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    // An invalid or null QVariant binds SQL NULL. Integer types and bool bind as 64-bit integers
    // (true gives 1), and floating types bind as double. SQLITE_TRANSIENT makes the engine copy
    // the bytes, because each QByteArray here is gone once the bind returns.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate:
        // A valid date binds as ISO text (YYYY-MM-DD). An invalid date binds NULL, not empty text.
        value.toDate().isValid()
            ? (void)sqlite3_bind_text(stmt, index,
                                      value.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                                      SQLITE_TRANSIENT)
            : (void)sqlite3_bind_null(stmt, index);
        return;
    // Every other type, strings included, binds as UTF-8 text from toString.
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// A database file is a whole number of pages of at least 512 bytes; anything else was cut
// short or grown by something that is not the engine.
bool damagedBySize(const QString& path)
{
    const qint64 size = QFileInfo(path).size();
    // Size 0, which is also what a missing file gives, is not counted as damage. For example, 4096
    // bytes passes and 4000 bytes fails.
    return size > 0 && size % 512 != 0;
}

// The engine keeps its journal beside the file under the name plus "-journal": when that name
// does not fit, every write fails.
bool journalNameTooLong(const QString& path)
{
    const QFileInfo info(path);
    // The 8 is the length of "-journal". The name may equal the limit, but the path must stay
    // below PATH_MAX, which counts the terminating NUL.
    return QFile::encodeName(info.fileName()).size() + 8 >
               SafeFile::maxNameBytes(info.absolutePath()) ||
           QFile::encodeName(info.absoluteFilePath()).size() + 8 >= SafeFile::maxPathBytes();
}

// Finalizes the statement when the guard leaves scope, on early returns too. Finalizing a null
// statement does nothing.
struct StatementGuard
{
    sqlite3_stmt* stmt = nullptr;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

// Why the first read of a file failed, told the way the callers react to it.
DbError openFailure(const DbError& probe, const QString& path, bool plain, const QString& password)
{
    DbError e;
    // The order matters. A locked file is not damage; a wrong size outranks what the engine said;
    // a password is blamed only for a keyed file opened with one. An encrypted file opened without
    // a password ends as NotADatabase.
    if (probe.number == DbError::Busy) {
        e = probe;
    } else if (damagedBySize(path)) {
        e.set(DbError::NotADatabase,
              QStringLiteral("El archivo %1 está dañado: su tamaño no corresponde a una base "
                             "de datos completa.")
                  .arg(path));
    } else if (probe.number == DbError::Damaged) {
        e = probe;
    } else if (!plain && !password.trimmed().isEmpty()) {
        e.set(DbError::WrongPassword,
              QStringLiteral("La contraseña no es válida o el archivo no es una base de "
                             "datos de DESKLAB."));
    } else {
        e.set(DbError::NotADatabase,
              QStringLiteral("El archivo no tiene un formato de base de datos reconocible."));
    }
    return e;
}

} // namespace

QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    // The value follows the storage class of this cell, not a declared column type. Integers
    // always come back as qint64, and NULL comes back as an invalid QVariant.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                              sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    default:
        return QVariant();
    }
}

Database::~Database()
{
    close();
}

bool Database::isPlainSqliteFile(const QString& path)
{
    // A pipe or a device would block the read: only a regular file can be a database.
    if (SafeFile::kind(path) != SafeFile::Kind::Regular) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The header includes its NUL byte, so all 16 bytes are compared. An encrypted file's header
    // differs, and open then treats the file as keyed.
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

QString Database::cipherVersion()
{
    Database db;
    DbError error;
    if (!db.open(QStringLiteral(":memory:"), QString(), Access::Create, &error)) {
        return {};
    }
    return db.scalar(QStringLiteral("PRAGMA cipher_version")).toString();
}

namespace {

// A missing file (unless it is to be created) and a pipe or a device are refused before the
// engine sees them: a pipe or a device would block its first read for ever.
bool openable(const QString& path, bool memory, Database::Access access, DbError* e)
{
    // Create skips the existence check because the engine makes the file.
    if (!memory && access != Database::Access::Create && !QFile::exists(path)) {
        e->set(DbError::FileNotFound, QStringLiteral("No se encuentra el archivo %1.").arg(path));
        return false;
    }
    if (!memory && SafeFile::kind(path) == SafeFile::Kind::Other) {
        e->set(DbError::NotADatabase,
               QStringLiteral("%1 no es un archivo normal y no se puede abrir.").arg(path));
        return false;
    }
    return true;
}

// The engine's connection to the file, or nothing (and why) when it cannot be made.
sqlite3* openEngine(const QString& path, Database::Access access, DbError* e)
{
    // Create adds SQLITE_OPEN_CREATE to read-write. FULLMUTEX serializes the connection so several
    // threads may use it.
    int flags =
        access == Database::Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (access == Database::Access::Create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    // A failed open may still return a handle, whose extended code and message are read before it
    // is closed. With no handle, rc itself is reported.
    if (rc != SQLITE_OK) {
        e->set(DbError::General,
               QStringLiteral("No se puede abrir el archivo %1: %2")
                   .arg(path, ErrorText::engine(db ? sqlite3_extended_errcode(db) : rc,
                                                engineMessage(db))));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

} // namespace

bool Database::open(const QString& path, const QString& password, Access access, DbError* error)
{
    // Closing first means a reused object never keeps its previous file. e points at the caller's
    // error or at a local one.
    close();
    DbError local;
    DbError& e = error ? *error : local;
    e.clear();
    const bool memory = path == QLatin1String(":memory:");
    if (!openable(path, memory, access, &e)) {
        return false;
    }
    // For memory or a new file, plain means no password was given. For an existing file, the
    // header decides, so a password given for a plain file is ignored.
    const bool plain =
        memory || access == Access::Create ? password.trimmed().isEmpty() : isPlainSqliteFile(path);
    m_db = openEngine(path, access, &e);
    if (!m_db) {
        return false;
    }
    m_path = path;
    // Extended codes let lastError see SQLITE_CONSTRAINT_UNIQUE and similar codes. Their low byte
    // still gives the primary code.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    NaturalOrder::registerCollation(m_db);
    // The key must be set before the first read of the file.
    if (!plain && !password.isEmpty()) {
        const QByteArray key = password.toUtf8();
        sqlite3_key(m_db, key.constData(), int(key.size()));
    }
    // Reading the schema is the first access that needs the key: it fails on a wrong
    // password as on a foreign file.
    DbError probe;
    // A file cut short may still read its first page: its size tells before any row does.
    const bool cutShort = !memory && access != Access::Create && damagedBySize(path);
    if (cutShort) {
        probe.set(DbError::Damaged, QString());
    }
    // For a cut-short file the probe query is never run; openFailure then reports the size.
    if (cutShort || !exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, &probe)) {
        // The connection is closed before the failure is returned, so isOpen is false after a
        // failed open.
        close();
        e = openFailure(probe, path, plain, password);
        return false;
    }
    // Makes the engine check page cells as they are read, so damage surfaces as SQLITE_CORRUPT.
    // Its result is not checked.
    exec(QStringLiteral("PRAGMA cell_size_check = ON"));
    return true;
}

void Database::close()
{
    if (m_db) {
        // sqlite3_close_v2 defers the real close while statements remain unfinalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_path.clear();
}

namespace {

// A file that cannot be written: a name too long for the journal beside it, a read-only (or
// damaged) file, or the engine's own words.
DbError writeError(int code, const QString& message, const QString& path)
{
    DbError e;
    // The name length is checked first, whatever the code, because the path alone shows it.
    if (!path.isEmpty() && path != QLatin1String(":memory:") && journalNameTooLong(path)) {
        e.set(DbError::General,
              QStringLiteral("No se pueden guardar cambios: el nombre del archivo es "
                             "demasiado largo para el diario que se crea junto a él (%1).")
                  .arg(message));
    } else if ((code & 0xff) == SQLITE_READONLY) {
        e.set(DbError::General,
              QStringLiteral("No se puede escribir en el archivo: es de solo lectura o su "
                             "cabecera está dañada (%1).")
                  .arg(message));
    } else {
        e.set(DbError::General, message);
    }
    return e;
}

} // namespace

// code is an extended code, and its low byte selects the case. constraintError gets the engine's
// English text because it parses the constraint name out of it.
DbError Database::lastError(int code) const
{
    DbError e;
    // The engine's English words only say which constraint failed; the user reads the
    // Spanish text of the code.
    const QString english = engineMessage(m_db);
    const QString message = ErrorText::engine(code, english);
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        return constraintError(code, english);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        e.set(DbError::Busy,
              QStringLiteral("El archivo está bloqueado por otro usuario o programa (%1).")
                  .arg(message));
        return e;
    case SQLITE_NOTADB:
        e.set(DbError::NotADatabase, message);
        return e;
    case SQLITE_CORRUPT:
        e.set(DbError::Damaged,
              QStringLiteral("El archivo está dañado y no se puede leer por completo (%1).")
                  .arg(message));
        return e;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        return writeError(code, message, m_path);
    case SQLITE_TOOBIG:
        e.set(DbError::ValueTooLong, message);
        return e;
    default:
        e.set(DbError::General, message);
        return e;
    }
}

bool Database::prepare(const QString& sql, const QVariantList& params, sqlite3_stmt** stmt,
                       DbError* error)
{
    if (!m_db) {
        if (error) {
            error->set(DbError::General, QStringLiteral("La base de datos no está abierta."));
        }
        return false;
    }
    const QByteArray text = sql.toUtf8();
    // Only the first statement in sql is compiled; any text after it is not run.
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), stmt, nullptr);
    if (rc != SQLITE_OK) {
        if (error) {
            *error = lastError(sqlite3_extended_errcode(m_db));
        }
        return false;
    }
    // Parameters bind in order to 1-based positions, so params[0] fills the first "?".
    // Placeholders left unbound read as NULL.
    for (int i = 0; i < params.size(); ++i) {
        bindValue(*stmt, i + 1, params.at(i));
    }
    return true;
}

bool Database::forEachRow(const QString& sql, const QVariantList& params,
                          const std::function<void(sqlite3_stmt*)>& row, DbError* error)
{
    StatementGuard guard;
    if (!prepare(sql, params, &guard.stmt, error)) {
        return false;
    }
    int rc;
    // Rows are handed over as they are stepped, so rows delivered before a failing step have
    // already reached the callback.
    while ((rc = sqlite3_step(guard.stmt)) == SQLITE_ROW) {
        row(guard.stmt);
    }
    if (rc != SQLITE_DONE) {
        if (error) {
            *error = lastError(sqlite3_extended_errcode(m_db));
        }
        return false;
    }
    if (error) {
        error->clear();
    }
    return true;
}

bool Database::forEach(const QString& sql, const QVariantList& params,
                       const std::function<void(const DbRow&)>& row, DbError* error)
{
    // One DbRow is cleared and refilled for each row; a callback that keeps a row must copy it.
    DbRow values;
    return forEachRow(
        sql, params,
        [&](sqlite3_stmt* stmt) {
            const int count = sqlite3_column_count(stmt);
            values.clear();
            for (int c = 0; c < count; ++c) {
                values << columnValue(stmt, c);
            }
            row(values);
        },
        error);
}

bool Database::query(const QString& sql, const QVariantList& params, QList<DbRow>* rows,
                     QStringList* columns, DbError* error)
{
    // Column names come from a separate prepare, so the statement is compiled twice when they are
    // asked for. Names are available without stepping, even for an empty result.
    if (columns) {
        StatementGuard guard;
        if (!prepare(sql, params, &guard.stmt, error)) {
            return false;
        }
        columns->clear();
        for (int c = 0; c < sqlite3_column_count(guard.stmt); ++c) {
            *columns << QString::fromUtf8(sqlite3_column_name(guard.stmt, c));
        }
    }
    return forEach(
        sql, params,
        [rows](const DbRow& row) {
            // A null rows pointer discards the results, which exec relies on.
            if (rows) {
                rows->append(row);
            }
        },
        error);
}

bool Database::exec(const QString& sql, const QVariantList& params, DbError* error)
{
    return query(sql, params, nullptr, nullptr, error);
}

QVariant Database::scalar(const QString& sql, const QVariantList& params, DbError* error)
{
    QList<DbRow> rows;
    // No row, or a row without columns, gives an invalid QVariant, as a failed query does; only
    // error tells them apart.
    if (!query(sql, params, &rows, nullptr, error) || rows.isEmpty() || rows.first().isEmpty()) {
        return {};
    }
    return rows.first().first();
}

bool Database::begin(DbError* error)
{
    // IMMEDIATE takes the write lock at once. A second writer waits out the busy timeout and then
    // fails as Busy, instead of failing later at its first write.
    return exec(QStringLiteral("BEGIN IMMEDIATE"), {}, error);
}
bool Database::commit(DbError* error)
{
    return exec(QStringLiteral("COMMIT"), {}, error);
}

void Database::rollback()
{
    // ROLLBACK is issued only while a transaction is open, so calling it after a failed begin or
    // commit does nothing.
    if (m_db && !sqlite3_get_autocommit(m_db)) {
        exec(QStringLiteral("ROLLBACK"));
    }
}

QString Database::naturalOrder(const QString& column) const
{
    return NaturalOrder::collated(column);
}

bool Database::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

bool Database::insertRow(const QString& sql, const QVariantList& params, qint64* rowid,
                         DbError* error)
{
    // The id is the connection's last inserted rowid. If the statement inserted no row, it is
    // whatever an earlier insert left.
    if (!exec(sql, params, error)) {
        return false;
    }
    *rowid = lastInsertRowId();
    return true;
}

QString Database::sameValue(const QString& column) const
{
    // IS makes NULL equal NULL; BINARY compares bytes, so "Ana" and "ana" differ.
    return column + QStringLiteral(" IS ? COLLATE BINARY");
}

bool Database::hasTable(const QString& name)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                 "name = ?"),
                  {name})
               .toInt() > 0;
}

QString Database::foldedEqual(const QString& column) const
{
    // The term relies on a collation named FOLDCASE being known to this connection.
    return column + QStringLiteral(" = ? COLLATE FOLDCASE");
}

QString Database::identifier(const QString& name) const
{
    // Embedded double quotes are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

int Database::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}
qint64 Database::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

QString Database::insertIgnoring(const QString& rest) const
{
    return QStringLiteral("INSERT OR IGNORE INTO ") + rest;
}

// key and columns are not used. REPLACE deletes any row conflicting on a unique constraint and
// inserts the new row, so columns absent from rest take their defaults.
QString Database::insertReplacing(const QString& rest, const QStringList&, const QStringList&) const
{
    return QStringLiteral("INSERT OR REPLACE INTO ") + rest;
}

} // namespace desklab

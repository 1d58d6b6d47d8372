#include "utilities/Merge.h"

#include "answers/Evidence.h"
#include "answers/History.h"
#include "answers/Medidas.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/KeyFile.h"
#include "platform/ErrorText.h"
#include "platform/db/FileLock.h"
#include "platform/db/TextIdentity.h"
#include "platform/db/Transaction.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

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

// A text column's bytes as SQLite holds them (UTF-8), without a copy.
QByteArrayView textBytes(sqlite3_stmt* row, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return QByteArrayView(text, sqlite3_column_bytes(row, column));
}

using KeyBytes = QVarLengthArray<char, 64>;

// Appends a text's identity: an ASCII text, as nearly every one in a large file is, lowered
// byte by byte; any other folded as TextIdentity folds it. Two texts are the same workstation
// text exactly when their identities are equal bytes.
void appendIdentity(KeyBytes* key, QByteArrayView text)
{
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
        const QByteArray folded = TextIdentity::folded(QString::fromUtf8(text)).toUtf8();
        key->append(folded.constData(), folded.size());
        return;
    }
    for (const char c : text) {
        key->append(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
}

// The identity key of a row's group and number, as WorkstationIdentities compares them, as
// UTF-8 bytes built on the stack: a merge of a large file builds one for every row of both
// files.
KeyBytes rowKey(sqlite3_stmt* row, int grupo, int numP)
{
    KeyBytes key;
    appendIdentity(&key, textBytes(row, grupo));
    key.append('\0');
    appendIdentity(&key, textBytes(row, numP));
    return key;
}

// A key of up to 15 bytes held in place, zero-filled, its length in the last byte: the key of
// nearly every workstation fits, and a set of them takes no allocation of its own per key.
struct ShortKey
{
    std::array<char, 16> bytes{};
    friend bool operator==(const ShortKey& a, const ShortKey& b) { return a.bytes == b.bytes; }
};

size_t qHash(const ShortKey& key, size_t seed)
{
    return qHashBits(key.bytes.data(), key.bytes.size(), seed);
}

// The workstations met so far, by identity key; a key always goes to the same one of the two
// sets, by its length.
class Identities
{
public:
    void reserve(qsizetype count) { m_short.reserve(count); }
    // True when the key had not been met.
    bool add(const KeyBytes& key)
    {
        if (key.size() >= qsizetype(sizeof(ShortKey::bytes))) {
            const qsizetype before = m_long.size();
            m_long.insert(QByteArray(key.constData(), key.size()));
            return m_long.size() != before;
        }
        ShortKey k;
        std::copy(key.cbegin(), key.cend(), k.bytes.begin());
        k.bytes.back() = char(key.size());
        const qsizetype before = m_short.size();
        m_short.insert(k);
        return m_short.size() != before;
    }

private:
    QSet<ShortKey> m_short;
    QSet<QByteArray> m_long;
};

// The two passwords of a merge, for handing rows over from one to the other: rows written
// with full access to the source carry its password, which must not be readable in the
// destination; they pass to the destination's password, as a password change hands them over
// (a blank source password too: such rows were written with full access, not under a user
// key). User keys stay as they are.
struct Passwords
{
    Passwords(const QString& source, const QString& destination)
        : source(source.toUtf8()), destination(destination.toUtf8())
    {
    }
    QByteArray source;
    QByteArray destination;
};

// The workstations the destination holds, by identity (full case folding, as
// WorkstationIdentities compares them); only the keys are kept.
Identities destinationIdentities(Database& destination, int sourceRows)
{
    Identities seen;
    const int rows =
        destination.scalar(QStringLiteral("SELECT count(*) FROM RESPUESTAS")).toInt();
    seen.reserve(rows + sourceRows); // the source's rows join them without a rehash
    destination.forEachRow(QStringLiteral("SELECT grupo, num_p FROM RESPUESTAS"), {},
                           [&seen](sqlite3_stmt* row) { seen.add(rowKey(row, 0, 1)); },
                           nullptr);
    return seen;
}

// Binds one source row (num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, USUARIO) to the
// insert: the fields as they are, Buscar joined from group and number as read, without
// trimming, and the user handed over.
void bindRow(sqlite3_stmt* insert, sqlite3_stmt* row, const Passwords& passwords)
{
    for (int c = 0; c < 6; ++c) {
        sqlite3_bind_value(insert, c + 1, sqlite3_column_value(row, c));
    }
    const QByteArray key = textBytes(row, 2).toByteArray().append(textBytes(row, 0));
    sqlite3_bind_text(insert, 7, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_column_type(row, 6) == SQLITE_NULL) {
        sqlite3_bind_null(insert, 8);
        return;
    }
    const QByteArrayView user = textBytes(row, 6);
    const QByteArrayView copied =
        user == QByteArrayView(passwords.source) ? QByteArrayView(passwords.destination) : user;
    sqlite3_bind_text(insert, 8, copied.data(), int(copied.size()), SQLITE_TRANSIENT);
}

// One source row into the destination, its user key written again for the destination's
// password.
bool insertRow(Database& destination, sqlite3_stmt* insert, sqlite3_stmt* row,
               const Passwords& passwords, DbError* error)
{
    bindRow(insert, row, passwords);
    const bool ok = sqlite3_step(insert) == SQLITE_DONE;
    if (!ok) {
        *error = destination.lastError(sqlite3_extended_errcode(destination.handle()));
    }
    sqlite3_reset(insert);
    return ok;
}

// Inserts every source row through one prepared statement; false at the first failure or
// when `cancelled` answers true. A row whose group and number the destination already holds,
// compared with full case folding ("Ñu 2"/"ñu 2"), is refused as the file's index refuses an
// equal pair.
bool copyRows(Database& source, Database& destination, const Passwords& passwords, int total,
              const Progress& progress, const Cancelled& cancelled, int* added, DbError* error)
{
    Identities seen = destinationIdentities(destination, total);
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
            if (!seen.add(rowKey(row, 2, 0))) {
                ok = false;
                error->set(DbError::DuplicateKey, QStringLiteral("Puesto repetido"));
                return;
            }
            ok = insertRow(destination, insert, row, passwords, error);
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

// How a copy into the destination ended; a copy that did not commit was rolled back, so the
// destination holds what it held before.
enum class Copied { Refused, NotCommitted, Done };

Copied copyAll(Database& source, Database& destination, const Passwords& passwords, int total,
               const Progress& progress, const Cancelled& cancelled, int* added, DbError* error)
{
    Transaction work(&destination);
    if (!work.begin(error) ||
        !copyRows(source, destination, passwords, total, progress, cancelled, added, error) ||
        !Medidas::copyMeasuresWithin(&source, &destination, error) ||
        !History::copyWithin(&source, &destination, true, error) ||
        !Evidence::copyWithin(&source, &destination, error)) {
        return Copied::Refused;
    }
    return work.commit() ? Copied::Done : Copied::NotCommitted;
}

} // namespace

QString collidingWorkstations(Database& source, Database& destination, int limit)
{
    // The same identity as the copy decides: full case folding, trimmed texts.
    WorkstationIdentities held;
    destination.forEachRow(QStringLiteral("SELECT grupo, num_p FROM RESPUESTAS"), {},
                           [&held](sqlite3_stmt* row) {
                               held.add(columnValue(row, 0).toString(),
                                        columnValue(row, 1).toString());
                           },
                           nullptr);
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
    const Copied copied = copyAll(source, destination, {password, session.DatabasePassword},
                                  total, progress, cancelled, &result.added, &error);
    if (copied == Copied::Refused) {
        result = copyFailed(source, destination, sourcePath, error, cancelled);
    } else if (copied == Copied::NotCommitted) {
        result = failed(Stage::Done, sourcePath);
    } else {
        result.ok = true;
        result.stage = Stage::Done;
    }
    if (progress) {
        progress(total, total);
    }
    // The source is let go before its lock, then the grid, when one shows the file, reads it
    // again.
    source.close();
    sourceLock.unlock();
    if (session.Workstations.isOpen()) {
        session.Workstations.requery();
    }
    return result;
}

} // namespace desklab::Merge

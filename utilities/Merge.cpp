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

#include <algorithm>
#include <vector>

#include <sqlite3.h>

namespace desklab::Merge {

namespace {

constexpr int ProgressStep = 200;

const char* const SelectSource = "SELECT num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, "
                                 "USUARIO FROM RESPUESTAS ORDER BY rowid";
const char* const InsertRow =
    "INSERT INTO RESPUESTAS (num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, Buscar, "
    "USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
// Many rows in one statement. A refused row ends the whole transaction at once: nothing of
// the merge is kept anyway, and the engine then needs no journal of the statement's own.
const char* const InsertBatch =
    "INSERT OR ROLLBACK INTO RESPUESTAS (num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, "
    "Buscar, USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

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

bool isAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// A text's identity as TextIdentity folds it, as UTF-8.
QByteArray foldedBytes(QByteArrayView text)
{
    return TextIdentity::folded(QString::fromUtf8(text)).toUtf8();
}

// An ASCII text lowered byte by byte, which is what folding does to it.
QByteArray loweredBytes(QByteArrayView text)
{
    QByteArray lowered(text.data(), text.size());
    for (char& c : lowered) {
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    return lowered;
}

QByteArray joinedKey(const QByteArray& grupo, const QByteArray& numP)
{
    return grupo + '\0' + numP;
}

// The repeats of a workstation that the destination's unique index cannot see. The index
// compares A-Z without regard to case and every other byte as it is, so between two pairs
// written only in ASCII, as nearly every pair of a large file is, it refuses a repeat by
// itself, and those pairs are never folded or kept here. What is left:
// - pairs with other characters ("Ñu" and "ñu"): their folded keys are kept here;
// - such a pair whose folded key is plain ASCII (the Kelvin sign folds to "k", "ß" to "ss"),
//   which repeats an ASCII pair the index takes as new: these keys are kept apart, and an ASCII
//   pair is compared with them only while there are some.
class Identities
{
public:
    // A row the destination holds before the merge; repeats among them are left as they are.
    void hold(QByteArrayView grupo, QByteArrayView numP)
    {
        if (isAscii(grupo) && isAscii(numP)) {
            return;
        }
        const QByteArray key = joinedKey(foldedBytes(grupo), foldedBytes(numP));
        m_folded.insert(key);
        if (isAscii(key)) {
            m_asciiFolds.insert(key);
        }
    }

    // A source row; false when its pair is already held under another spelling. A pair whose
    // folded key is plain ASCII is also looked for among the ASCII pairs written so far, through
    // the index (`heldAsAscii`).
    template <typename Lookup>
    bool add(QByteArrayView grupo, QByteArrayView numP, Lookup& heldAsAscii)
    {
        if (isAscii(grupo) && isAscii(numP)) {
            return m_asciiFolds.isEmpty() ||
                   !m_asciiFolds.contains(joinedKey(loweredBytes(grupo), loweredBytes(numP)));
        }
        const QByteArray foldedGrupo = foldedBytes(grupo);
        const QByteArray foldedNumP = foldedBytes(numP);
        const QByteArray key = joinedKey(foldedGrupo, foldedNumP);
        const qsizetype before = m_folded.size();
        m_folded.insert(key);
        if (m_folded.size() == before) {
            return false;
        }
        if (isAscii(key)) {
            if (heldAsAscii(foldedGrupo, foldedNumP)) {
                return false;
            }
            m_asciiFolds.insert(key);
        }
        return true;
    }

private:
    QSet<QByteArray> m_folded;
    QSet<QByteArray> m_asciiFolds;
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

// The destination's pairs that its index does not compare as folding does: a scan of the
// index alone, which keeps the few pairs with characters beyond ASCII.
Identities destinationIdentities(Database& destination)
{
    Identities held;
    destination.forEachRow(
        QStringLiteral("SELECT grupo, num_p FROM RESPUESTAS"), {},
        [&held](sqlite3_stmt* row) { held.hold(textBytes(row, 0), textBytes(row, 1)); }, nullptr);
    return held;
}

// Whether the destination holds a pair equal, without regard to case, to two plain-ASCII
// texts: one search of its unique index, which sees the rows this merge wrote too. A failed
// search counts as found, with its error kept, so the merge stops rather than let a repeat in.
class AsciiLookup
{
public:
    explicit AsciiLookup(Database& destination) : m_db(destination) {}
    ~AsciiLookup() { sqlite3_finalize(m_stmt); }
    AsciiLookup(const AsciiLookup&) = delete;
    AsciiLookup& operator=(const AsciiLookup&) = delete;

    bool operator()(const QByteArray& grupo, const QByteArray& numP)
    {
        if (!m_stmt &&
            sqlite3_prepare_v2(m_db.handle(), HeldPair, -1, &m_stmt, nullptr) != SQLITE_OK) {
            return failed();
        }
        sqlite3_bind_text(m_stmt, 1, grupo.constData(), int(grupo.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_stmt, 2, numP.constData(), int(numP.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(m_stmt);
        const bool found = rc == SQLITE_ROW || (rc != SQLITE_DONE && failed());
        sqlite3_reset(m_stmt);
        return found;
    }
    const DbError& error() const { return m_error; }

private:
    static constexpr const char* HeldPair =
        "SELECT 1 FROM RESPUESTAS WHERE grupo = ? AND num_p = ?";

    bool failed()
    {
        m_error = m_db.lastError(sqlite3_extended_errcode(m_db.handle()));
        return true;
    }

    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    DbError m_error;
};

// Source rows waiting to be written, inserted many at a time: one statement for a batch keeps
// the engine's cursors open from row to row, where a statement a row opens them and seeks the
// end of the table again for each one. The values are copied into one buffer that is reused,
// so a row costs no allocation.
class PendingRows
{
public:
    PendingRows(Database& destination, const Passwords& passwords)
        : m_db(destination), m_passwords(passwords)
    {
        m_values.reserve(BatchRows * Columns);
    }
    ~PendingRows()
    {
        sqlite3_finalize(m_batch);
        sqlite3_finalize(m_single);
    }
    PendingRows(const PendingRows&) = delete;
    PendingRows& operator=(const PendingRows&) = delete;

    bool prepare(DbError* error)
    {
        QByteArray batch = InsertBatch;
        for (int r = 1; r < BatchRows; ++r) {
            batch += ", (?, ?, ?, ?, ?, ?, ?, ?)";
        }
        if (sqlite3_prepare_v2(m_db.handle(), batch.constData(), -1, &m_batch, nullptr) !=
                SQLITE_OK ||
            sqlite3_prepare_v2(m_db.handle(), InsertRow, -1, &m_single, nullptr) != SQLITE_OK) {
            *error = m_db.lastError(sqlite3_extended_errcode(m_db.handle()));
            return false;
        }
        return true;
    }

    // Copies one source row (num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, USUARIO) in:
    // the fields as they are, Buscar joined from group and number as read, without trimming,
    // and the user handed over. True when a batch is full.
    bool add(sqlite3_stmt* row)
    {
        for (int c = 0; c < 6; ++c) {
            addColumn(row, c);
        }
        const QByteArrayView grupo = textBytes(row, 2);
        const QByteArrayView numP = textBytes(row, 0);
        m_values.push_back({SQLITE_TEXT, m_bytes.size(), int(grupo.size() + numP.size()), 0, 0});
        m_bytes.append(grupo.data(), grupo.size());
        m_bytes.append(numP.data(), numP.size());
        if (sqlite3_column_type(row, 6) == SQLITE_NULL) {
            m_values.push_back({SQLITE_NULL, 0, 0, 0, 0});
        } else {
            const QByteArrayView user = textBytes(row, 6);
            addText(user == QByteArrayView(m_passwords.source) ? m_passwords.destination : user);
        }
        return m_values.size() == size_t(BatchRows * Columns);
    }

    // Writes the rows waiting; a failure is the destination's error (a repeated pair among them).
    bool flush(DbError* error)
    {
        const int rows = int(m_values.size() / Columns);
        bool ok = true;
        if (rows == BatchRows) {
            ok = run(m_batch, 0, rows, error);
        } else {
            for (int r = 0; r < rows && ok; ++r) {
                ok = run(m_single, r, 1, error);
            }
        }
        m_values.clear();
        m_bytes.resize(0); // keeps its capacity for the next batch
        return ok;
    }

private:
    static constexpr int Columns = 8;
    // 8 values a row: 800 parameters, under the engine's limit of 999.
    static constexpr int BatchRows = 100;

    struct Value
    {
        int type;
        qsizetype offset; // into m_bytes, for a text or a blob
        int size;
        sqlite3_int64 integer;
        double real;
    };

    void addText(QByteArrayView text)
    {
        m_values.push_back({SQLITE_TEXT, m_bytes.size(), int(text.size()), 0, 0});
        m_bytes.append(text.data(), text.size());
    }

    void addColumn(sqlite3_stmt* row, int column)
    {
        const int type = sqlite3_column_type(row, column);
        if (type == SQLITE_BLOB) {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
            const int size = sqlite3_column_bytes(row, column);
            m_values.push_back({SQLITE_BLOB, m_bytes.size(), size, 0, 0});
            m_bytes.append(bytes, size);
        } else if (type == SQLITE_TEXT) {
            addText(textBytes(row, column));
        } else {
            m_values.push_back({type, 0, 0, sqlite3_column_int64(row, column),
                                sqlite3_column_double(row, column)});
        }
    }

    // Binds `rows` rows from row `first` on and runs the statement.
    bool run(sqlite3_stmt* insert, int first, int rows, DbError* error)
    {
        for (int i = 0; i < rows * Columns; ++i) {
            bind(insert, i + 1, m_values[size_t(first * Columns + i)]);
        }
        const bool ok = sqlite3_step(insert) == SQLITE_DONE;
        if (!ok) {
            *error = m_db.lastError(sqlite3_extended_errcode(m_db.handle()));
        }
        sqlite3_reset(insert);
        return ok;
    }

    void bind(sqlite3_stmt* insert, int parameter, const Value& v) const
    {
        const char* bytes = m_bytes.constData() + v.offset;
        switch (v.type) {
        case SQLITE_NULL:
            sqlite3_bind_null(insert, parameter);
            break;
        case SQLITE_INTEGER:
            sqlite3_bind_int64(insert, parameter, v.integer);
            break;
        case SQLITE_FLOAT:
            sqlite3_bind_double(insert, parameter, v.real);
            break;
        case SQLITE_BLOB:
            sqlite3_bind_blob(insert, parameter, v.size ? bytes : "", v.size, SQLITE_STATIC);
            break;
        default:
            sqlite3_bind_text(insert, parameter, bytes, v.size, SQLITE_STATIC);
        }
    }

    Database& m_db;
    const Passwords& m_passwords;
    std::vector<Value> m_values;
    QByteArray m_bytes;
    sqlite3_stmt* m_batch = nullptr;
    sqlite3_stmt* m_single = nullptr;
};

// Inserts every source row, many at a time; false at the first failure or when `cancelled`
// answers true. A row whose group and number the destination already holds, compared with full
// case folding ("Ñu 2"/"ñu 2"), is refused: by the file's unique index when both pairs are
// plain ASCII, here otherwise. The rows waiting are written before the index is searched, so
// that the search sees every row copied before.
bool copyRows(Database& source, Database& destination, const Passwords& passwords, int total,
              const Progress& progress, const Cancelled& cancelled, int* added, DbError* error)
{
    Identities seen = destinationIdentities(destination);
    AsciiLookup lookup(destination);
    PendingRows pending(destination, passwords);
    if (!pending.prepare(error)) {
        return false;
    }
    bool ok = true;
    bool flushFailed = false;
    const auto heldAsAscii = [&](const QByteArray& grupo, const QByteArray& numP) {
        flushFailed = !pending.flush(error);
        return flushFailed || lookup(grupo, numP);
    };
    DbError readError;
    const bool read = source.forEachRow(
        QString::fromLatin1(SelectSource), {},
        [&](sqlite3_stmt* row) {
            if (!ok) {
                return;
            }
            if (!seen.add(textBytes(row, 2), textBytes(row, 0), heldAsAscii)) {
                ok = false;
                if (!flushFailed) {
                    *error = lookup.error();
                }
                if (!error->isError()) {
                    error->set(DbError::DuplicateKey, QStringLiteral("Puesto repetido"));
                }
                return;
            }
            ok = !pending.add(row) || pending.flush(error);
            if (ok && ++*added % ProgressStep == 0 && progress) {
                progress(*added, total);
            }
            if (ok && *added % ProgressStep == 0 && cancelled && cancelled()) {
                ok = false;
                error->set(DbError::General, QString());
            }
        },
        &readError);
    if (ok && !read) {
        *error = readError;
    }
    return ok && read && pending.flush(error);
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

/*
 * Implements the database connection over libpq. Every statement goes through send, which rewrites
 * ? placeholders into numbered ones, packs the parameters and first brings back a link that
 * dropped outside a transaction. finishResults then drains every result, handing rows to query,
 * forEach or scalar and turning the first server error into a DbError according to its SQLSTATE.
 * m_transactionOpen is set by begin and cleared by a successful commit, by rollback and by close,
 * and while it is set comeBack refuses to reset the connection. The remaining members build SQL
 * fragments in the server's dialect for quoting, ordering, comparison and inserts.
 */
#include "platform/db/ServerConnection.h"

#include <QDate>

#include <libpq-fe.h>

#include <vector>

namespace desklab {

namespace {

// Type numbers of the server's built-in types that are read as something other than text.
constexpr Oid BoolOid = 16;
constexpr Oid ByteaOid = 17;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;
constexpr Oid OidOid = 26;
constexpr Oid Float4Oid = 700;
constexpr Oid Float8Oid = 701;
constexpr Oid NumericOid = 1700;

// What every connection sets first, and again when it comes back: dates and texts as the
// program writes them, whatever the server's defaults.
const char* const SessionSettings = "SET datestyle = 'ISO, YMD'";

// How long a connection may take before the server is given up, unless the address says.
constexpr char ConnectTimeoutSeconds[] = "10";

// The server's notices ("skipping", "does not exist") are not for the user.
void ignoreNotice(void*, const char*) {}

// Clears each PGresult when the loop iteration ends, whichever branch of the switch was taken.
struct ResultGuard
{
    PGresult* result = nullptr;
    ~ResultGuard() { PQclear(result); }
};

// Frees the parsed options on each return path of checkAddress.
struct OptionsGuard
{
    PQconninfoOption* options = nullptr;
    ~OptionsGuard() { PQconninfoFree(options); }
};

QString fromServer(const char* text)
{
    // A null text becomes empty, and trimming removes the line breaks that surround libpq's
    // messages.
    return QString::fromUtf8(text ? text : "").trimmed();
}

QVariant valueOf(PGresult* result, int row, int column)
{
    // SQL NULL becomes an invalid QVariant, which scalar's callers, such as insertRow, treat as no
    // value.
    if (PQgetisnull(result, row, column)) {
        return {};
    }
    const char* text = PQgetvalue(result, row, column);
    // Results are requested in text format, so each value is parsed from its text according to the
    // column's type number.
    switch (PQftype(result, column)) {
    case BoolOid:
        // A boolean is read as 1 or 0, for example "t" gives 1 and "f" gives 0.
        return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
    case Int8Oid:
    case Int2Oid:
    case Int4Oid:
    case OidOid:
        return QVariant(QByteArray(text).toLongLong());
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        // Numeric values are read as double, so digits beyond a double's precision are lost.
        return QVariant(QByteArray(text).toDouble());
    case ByteaOid: {
        size_t length = 0;
        // Bytea arrives escaped in the text format; the decoded copy that libpq allocates is
        // copied into the QByteArray and then freed.
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    default:
        // The length comes from libpq, so an embedded NUL byte does not cut the text short.
        return QString::fromUtf8(text, PQgetlength(result, row, column));
    }
}

DbRow rowOf(PGresult* result, int row)
{
    DbRow values;
    const int columns = PQnfields(result);
    values.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        values << valueOf(result, row, c);
    }
    return values;
}

// The parameters of one statement as libpq takes them: texts, except byte arrays, which go
// as they are and are marked as such.
struct Parameters
{
    std::vector<QByteArray> data;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;

    explicit Parameters(const QVariantList& params)
    {
        // The pointers in values are taken only after every add, so no push_back can move the
        // bytes they point to while Parameters lives.
        data.reserve(params.size());
        for (const QVariant& v : params) {
            add(v);
        }
        for (qsizetype i = 0; i < params.size(); ++i) {
            // Invalid or null variants are passed as a null pointer, which libpq sends as SQL
            // NULL; their bytes in data are not used.
            const bool null = !params[i].isValid() || params[i].isNull();
            values.push_back(null ? nullptr : data[size_t(i)].constData());
        }
    }

    void add(const QVariant& v)
    {
        // Type 0 lets the server infer each parameter's type from the statement; format 0 is text.
        Oid type = 0;
        int format = 0;
        QByteArray bytes;
        switch (v.typeId()) {
        case QMetaType::Bool:
            // A boolean goes as the text "true" or "false".
            bytes = v.toBool() ? "true" : "false";
            break;
        case QMetaType::QByteArray:
            bytes = v.toByteArray();
            type = ByteaOid;
            // Byte arrays go in binary format with the bytea type, so they need no escaping and
            // their length is taken from lengths.
            format = 1;
            break;
        case QMetaType::QDate:
            // A date goes as ISO text, in year-month-day order.
            bytes = v.toDate().toString(Qt::ISODate).toUtf8();
            break;
        default:
            bytes = v.toString().toUtf8();
        }
        data.push_back(bytes);
        lengths.push_back(int(bytes.size()));
        formats.push_back(format);
        types.push_back(type);
    }
};

// Constraint names of the server's schema carry what failed, as those of the files do:
// "<field>_largo" is a length limit and "<field>_vacio" a required text left empty.
DbError constraintError(const QString& state, const QString& constraint, const QString& column,
                        const QString& message)
{
    DbError e;
    // The duplicate-key message names the violated constraint.
    if (state == QLatin1String("23505")) {
        e.set(DbError::DuplicateKey,
              QStringLiteral("Los cambios no se realizaron porque crearían valores duplicados "
                             "en la clave principal (%1).")
                  .arg(constraint));
    } else if (state == QLatin1String("23502")) {
        // The required-value state names the column reported by the server.
        e.set(DbError::EmptyRequired,
              QStringLiteral("El campo %1 no puede estar vacío.").arg(column));
    } else if (constraint.endsWith(QLatin1String("_vacio"))) {
        // section drops the last underscore-separated part, so "nombre_vacio" names the field
        // "nombre" and "fecha_alta_largo" names "fecha_alta".
        e.set(DbError::EmptyRequired, QStringLiteral("El campo %1 no puede estar vacío.")
                                          .arg(constraint.section(QLatin1Char('_'), 0, -2)));
    } else if (constraint.endsWith(QLatin1String("_largo"))) {
        e.set(DbError::ValueTooLong, QStringLiteral("El valor es demasiado largo para el campo %1.")
                                         .arg(constraint.section(QLatin1Char('_'), 0, -2)));
    } else {
        // Any other state of this class becomes General, carrying the state and the server's
        // message.
        e.set(DbError::General,
              QStringLiteral("El servidor no acepta el valor (%1): %2").arg(state, message));
    }
    return e;
}

} // namespace

ServerConnection::~ServerConnection()
{
    close();
}

bool ServerConnection::isAddress(const QString& text)
{
    // Either prefix is accepted, in any letter case.
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

bool ServerConnection::checkAddress(const QString& address, DbError* error)
{
    const auto refuse = [error](const QString& why) {
        if (error) {
            error->set(DbError::NotADatabase, why);
        }
        return false;
    };
    if (!isAddress(address)) {
        return refuse(QStringLiteral("La dirección del servidor debe empezar por "
                                     "postgresql:// (%1).")
                          .arg(address));
    }
    char* message = nullptr;
    // On a parse failure libpq returns null and allocates message, which is freed after it is
    // copied.
    OptionsGuard parsed{PQconninfoParse(address.toUtf8().constData(), &message)};
    if (!parsed.options) {
        const QString why = fromServer(message);
        PQfreemem(message);
        return refuse(QStringLiteral("La dirección del servidor no es válida: %1").arg(why));
    }
    // The options array ends at a null keyword; refusing any password in the address leaves the
    // password argument as its only source.
    for (PQconninfoOption* o = parsed.options; o->keyword; ++o) {
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val) {
            return refuse(QStringLiteral("La dirección del servidor no debe llevar la "
                                         "contraseña: se escribe aparte."));
        }
    }
    return true;
}

bool ServerConnection::open(const QString& address, const QString& password, DbError* error)
{
    // Closing first drops any earlier connection and clears the transaction flag.
    close();
    if (!checkAddress(address, error)) {
        return false;
    }
    const QByteArray uri = address.toUtf8();
    const QByteArray secret = password.toUtf8();
    // The address is read first; what follows it only fills what the address leaves out.
    const char* keywords[] = {"dbname", "password", "client_encoding", "application_name",
                              "connect_timeout", nullptr};
    const char* values[] = {uri.constData(), secret.constData(), "UTF8", "desklab",
                            ConnectTimeoutSeconds, nullptr};
    // The 1 expands the dbname value, so the whole address is parsed as connection parameters.
    m_conn = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(m_conn) == CONNECTION_OK) {
        PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
        // The session settings are applied before the connection is used, and their failure
        // becomes open's result.
        return exec(QLatin1String(SessionSettings), {}, error);
    }
    const QString why = fromServer(PQerrorMessage(m_conn));
    // A wrong or missing password is recognised only by the words of the server's message; every
    // other failure becomes ConnectionLost with that message.
    const bool badPassword = why.contains(QLatin1String("password authentication failed")) ||
                             why.contains(QLatin1String("no password supplied"));
    // A failed connection still returns an object, which must be finished.
    PQfinish(m_conn);
    m_conn = nullptr;
    if (error) {
        if (badPassword) {
            error->set(DbError::WrongPassword,
                       QStringLiteral("La contraseña no es válida para ese usuario del servidor."));
        } else {
            error->set(DbError::ConnectionLost,
                       QStringLiteral("No se puede conectar con el servidor: %1").arg(why));
        }
    }
    return false;
}

void ServerConnection::close()
{
    // Clearing the flag here keeps a later open from inheriting a transaction that refuses to
    // reconnect.
    m_transactionOpen = false;
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

QString ServerConnection::host() const
{
    return m_conn ? fromServer(PQhost(m_conn)) : QString();
}

QString ServerConnection::databaseName() const
{
    return m_conn ? fromServer(PQdb(m_conn)) : QString();
}

QString ServerConnection::user() const
{
    return m_conn ? fromServer(PQuser(m_conn)) : QString();
}

bool ServerConnection::encrypted() const
{
    return m_conn && PQsslInUse(m_conn) == 1;
}

QString ServerConnection::securityNote() const
{
    return encrypted() ? QStringLiteral("conexión cifrada (TLS)")
                       : QStringLiteral("conexión sin cifrar");
}

QString ServerConnection::describe() const
{
    return QStringLiteral("servidor %1, base %2").arg(host(), databaseName());
}

bool ServerConnection::reconnect(DbError* error)
{
    if (!m_conn) {
        if (error) {
            error->set(DbError::ConnectionLost, QStringLiteral("No hay conexión con el servidor."));
        }
        return false;
    }
    // A healthy link returns true at once; otherwise comeBack resets it, except inside a
    // transaction.
    return PQstatus(m_conn) == CONNECTION_OK || comeBack(error);
}

QString ServerConnection::numberedParameters(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int number = 0;
    // Each ? outside quotes becomes $1, $2 and so on in order, so "a = ? AND b = '?'" becomes "a =
    // $1 AND b = '?'"; a doubled quote closes and reopens the text, so it stays quoted.
    for (QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote) {
                quote = QChar();
            }
            out += ch;
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            out += ch;
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++number);
        } else {
            out += ch;
        }
    }
    return out;
}

DbError ServerConnection::lostConnection() const
{
    DbError e;
    e.set(DbError::ConnectionLost,
          QStringLiteral("Se ha perdido la conexión con el %1. Lo que estaba a medio guardar "
                         "no se ha guardado; vuelva a conectar e inténtelo de nuevo.")
              .arg(describe()));
    return e;
}

DbError ServerConnection::resultError(PGresult* result) const
{
    // A dropped link is checked first, so any failure on it is reported as a lost connection
    // whatever the state says.
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        return lostConnection();
    }
    const QString state = fromServer(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    const QString message = fromServer(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    DbError e;
    // Every state of class 23 is passed to constraintError.
    if (state.startsWith(QLatin1String("23"))) {
        return constraintError(state,
                               fromServer(PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME)),
                               fromServer(PQresultErrorField(result, PG_DIAG_COLUMN_NAME)),
                               message);
    }
    if (state == QLatin1String("42501")) {
        e.set(DbError::Denied, QStringLiteral("El servidor no permite esta operación al "
                                              "usuario %1: %2")
                                   .arg(user(), message));
    } else if (state == QLatin1String("22001")) {
        e.set(DbError::ValueTooLong, QStringLiteral("El valor es demasiado largo: %1").arg(message));
    } else if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))) {
        e = lostConnection();
    } else if (state == QLatin1String("40001") || state == QLatin1String("40P01")) {
        e.set(DbError::RowChanged,
              QStringLiteral("Los datos ya se han modificado, inténtelo de nuevo"));
    } else if (state == QLatin1String("55P03") || state == QLatin1String("57014")) {
        e.set(DbError::Busy, QStringLiteral("El servidor está ocupado con otro cambio de "
                                            "estos datos; inténtelo de nuevo."));
    } else {
        e.set(DbError::General, QStringLiteral("Error del servidor (%1): %2").arg(state, message));
    }
    return e;
}

bool ServerConnection::send(const QString& sql, const QVariantList& params, DbError* error)
{
    if (!m_conn) {
        if (error) {
            error->set(DbError::ConnectionLost, QStringLiteral("No hay conexión con el servidor."));
        }
        return false;
    }
    // A dropped link is brought back before sending; inside a transaction comeBack fails and so
    // does the statement.
    if (PQstatus(m_conn) != CONNECTION_OK && !comeBack(error)) {
        return false;
    }
    const QByteArray text = numberedParameters(sql).toUtf8();
    const Parameters p(params);
    // Result format 0 asks for text results, which valueOf parses.
    if (PQsendQueryParams(m_conn, text.constData(), int(params.size()), p.types.data(),
                          p.values.data(), p.lengths.data(), p.formats.data(), 0) == 1) {
        return true;
    }
    // When the send fails on a healthy link the libpq message is reported; otherwise a lost
    // connection is reported.
    if (error) {
        *error = PQstatus(m_conn) == CONNECTION_OK
                     ? DbError{DbError::General, fromServer(PQerrorMessage(m_conn))}
                     : lostConnection();
    }
    return false;
}

// Reads every result of the statement sent: rows go to `row`; the first error is kept, and
// the results after it are still read so that the connection is ready for the next one.
bool ServerConnection::finishResults(const std::function<void(PGresult*)>& row, DbError* error)
{
    bool ok = true;
    DbError first;
    // PQgetResult returns null once the statement's results are all read, and every one must be
    // read before the next statement can be sent.
    while (PGresult* result = PQgetResult(m_conn)) {
        ResultGuard guard{result};
        switch (PQresultStatus(result)) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK:
            // After the first error, rows are no longer passed on.
            if (ok && row) {
                row(result);
            }
            break;
        case PGRES_COMMAND_OK:
            // PQcmdTuples gives the affected row count as text, or an empty text for commands
            // without a count, which reads as 0.
            m_changes = QByteArray(PQcmdTuples(result)).toInt();
            break;
        default:
            if (ok) {
                first = resultError(result);
                ok = false;
            }
        }
    }
    // A stream that ends because the link dropped, without an error result, still fails.
    if (ok && PQstatus(m_conn) != CONNECTION_OK) {
        first = lostConnection();
        ok = false;
    }
    if (!ok && error) {
        *error = first;
    }
    return ok;
}

bool ServerConnection::exec(const QString& sql, const QVariantList& params, DbError* error)
{
    // Resetting here leaves 0 changes for a statement that reports no count.
    m_changes = 0;
    return send(sql, params, error) && finishResults({}, error);
}

bool ServerConnection::query(const QString& sql, const QVariantList& params, QList<DbRow>* rows,
                             QStringList* columns, DbError* error)
{
    if (!send(sql, params, error)) {
        return false;
    }
    return finishResults(
        [rows, columns](PGresult* result) {
            // Column names are taken from the first result that arrives and only when the caller's
            // list is empty.
            if (columns && columns->isEmpty()) {
                for (int c = 0; c < PQnfields(result); ++c) {
                    *columns << QString::fromUtf8(PQfname(result, c));
                }
            }
            for (int r = 0; rows && r < PQntuples(result); ++r) {
                *rows << rowOf(result, r);
            }
        },
        error);
}

bool ServerConnection::forEach(const QString& sql, const QVariantList& params,
                               const std::function<void(const DbRow&)>& row, DbError* error)
{
    if (!send(sql, params, error)) {
        return false;
    }
    // One row at a time from the server: the memory stays flat however large the result.
    PQsetSingleRowMode(m_conn);
    return finishResults(
        [&row](PGresult* result) {
            for (int r = 0; r < PQntuples(result); ++r) {
                row(rowOf(result, r));
            }
        },
        error);
}

QVariant ServerConnection::scalar(const QString& sql, const QVariantList& params, DbError* error)
{
    QList<DbRow> rows;
    // An invalid QVariant is returned when the query fails, returns no row or returns no column.
    if (!query(sql, params, &rows, nullptr, error) || rows.isEmpty() || rows.first().isEmpty()) {
        return {};
    }
    return rows.first().first();
}

// A connection lost between two writes comes back by itself on the next statement. One lost
// inside a transaction does not: the statements after the loss would run outside it, so
// everything fails until the transaction is rolled back.
bool ServerConnection::comeBack(DbError* error)
{
    if (m_transactionOpen) {
        if (error) {
            *error = lostConnection();
        }
        return false;
    }
    // PQreset reopens the link with the same parameters, and the settings are applied again
    // because the new session starts with the server's defaults; the exec does not come back here
    // because the status is already OK.
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK ||
        !exec(QLatin1String(SessionSettings), {}, nullptr)) {
        if (error) {
            *error = lostConnection();
        }
        return false;
    }
    return true;
}

bool ServerConnection::begin(DbError* error)
{
    // The flag is set only when BEGIN succeeded.
    m_transactionOpen = exec(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"), {}, error);
    return m_transactionOpen;
}

bool ServerConnection::commit(DbError* error)
{
    if (!exec(QStringLiteral("COMMIT"), {}, error)) {
        return false; // still open until rolled back, even when the connection is gone
    }
    m_transactionOpen = false;
    return true;
}

void ServerConnection::rollback()
{
    // ROLLBACK is sent only when the server reports an open or failed transaction; the flag is
    // cleared in every case, which lets comeBack reset the link again.
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK &&
        PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
        exec(QStringLiteral("ROLLBACK"));
    }
    m_transactionOpen = false;
}

bool ServerConnection::inTransaction() const
{
    // This asks the server rather than the flag, so it also sees a transaction begun by any other
    // statement.
    return m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE;
}

bool ServerConnection::insertRow(const QString& sql, const QVariantList& params, qint64* rowid,
                                 DbError* error)
{
    // The table must have a rowid column; a failed query or a NULL value gives an invalid id.
    const QVariant id = scalar(sql + QStringLiteral(" RETURNING rowid"), params, error);
    if (!id.isValid()) {
        // An error already set by scalar is kept; this message is used only when the query ran but
        // returned no id.
        if (error && !error->isError()) {
            error->set(DbError::General, QStringLiteral("El servidor no devolvió la fila añadida."));
        }
        return false;
    }
    // scalar reads rows, which never sets m_changes, so the count is set here.
    m_changes = 1;
    *rowid = id.toLongLong();
    return true;
}

// Compared as bytes ("C"), whatever the column's own comparison: a change of case is a change.
QString ServerConnection::sameValue(const QString& column) const
{
    // For the column nombre this gives (nombre::text COLLATE "C") IS NOT DISTINCT FROM ?, where
    // NULL matches NULL and "Ana" does not match "ana".
    return QStringLiteral("(%1::text COLLATE \"C\") IS NOT DISTINCT FROM ?").arg(column);
}

bool ServerConnection::hasTable(const QString& name)
{
    // lower(?) matches the lower-case names that identifier() produces, and only the current
    // schema is searched.
    return scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = "
                                 "current_schema() AND tablename = lower(?)"),
                  {name})
               .toInt() > 0;
}

QString ServerConnection::foldedEqual(const QString& column) const
{
    // Plain equality that uses the column's own comparison.
    return column + QStringLiteral(" = ?");
}

QString ServerConnection::identifier(const QString& name) const
{
    // Names are lower-cased and inner quotes are doubled, so Ab"c becomes "ab""c".
    return QLatin1Char('"') +
           name.toLower().replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString ServerConnection::leadingNumber(const QString& column)
{
    // " 42abc" gives 42, a text that does not start with digits gives NULL, and a longer run of
    // digits is capped at the largest 64-bit integer.
    return QStringLiteral("least(substring((%1::text COLLATE \"C\") from '^ *([0-9]+)')::numeric, "
                          "9223372036854775807)")
        .arg(column);
}

bool ServerConnection::bookkeepingColumn(const QString& name)
{
    // rowid and every name ending in _orden are matched in any letter case.
    return name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ||
           name.endsWith(QLatin1String("_orden"), Qt::CaseInsensitive);
}

QString ServerConnection::naturalOrder(const QString& column) const
{
    // The same order as the files' collation: texts that start with a number first, by its
    // value (kept in the row), then without regard to case (ASCII letters only, as the
    // files), then by their bytes.
    const QString key = column + QStringLiteral("_orden");
    const QString text = QStringLiteral("(%1::text COLLATE \"C\")").arg(column);
    // For nombre this orders by nombre_orden IS NULL first, and false sorts before true, so rows
    // with a leading number come first, ordered by that number.
    return QStringLiteral("%1 IS NULL, %1, lower(%2), %2").arg(key, text);
}

QString ServerConnection::quoteIdentifier(const QString& name) const
{
    const QByteArray utf8 = name.toUtf8();
    // Without a connection the result is empty; PQescapeIdentifier keeps the name's case, unlike
    // identifier().
    char* quoted = m_conn ? PQescapeIdentifier(m_conn, utf8.constData(), size_t(utf8.size()))
                          : nullptr;
    const QString out = quoted ? QString::fromUtf8(quoted) : QString();
    PQfreemem(quoted);
    return out;
}

QString ServerConnection::passwordLiteral(const QString& role, const QString& password,
                                          DbError* error) const
{
    const QByteArray r = role.toUtf8();
    const QByteArray p = password.toUtf8();
    // The verifier is computed on the client for that role, so the password itself never appears
    // in SQL text.
    char* verifier =
        m_conn ? PQencryptPasswordConn(m_conn, p.constData(), r.constData(), "scram-sha-256")
               : nullptr;
    if (!verifier) {
        if (error) {
            error->set(DbError::General,
                       QStringLiteral("No se puede preparar la contraseña del usuario."));
        }
        return {};
    }
    // PQescapeLiteral returns the verifier escaped and quoted, ready to use as a SQL literal.
    char* literal = PQescapeLiteral(m_conn, verifier, strlen(verifier));
    PQfreemem(verifier);
    const QString out = literal ? QString::fromUtf8(literal) : QString();
    PQfreemem(literal);
    return out;
}

QString ServerConnection::insertIgnoring(const QString& rest) const
{
    // Rows that conflict with an existing key are skipped, with no error.
    return QStringLiteral("INSERT INTO ") + rest + QStringLiteral(" ON CONFLICT DO NOTHING");
}

QString ServerConnection::insertReplacing(const QString& rest, const QStringList& key,
                                          const QStringList& columns) const
{
    QStringList set;
    for (const QString& column : columns) {
        // Key columns are left out of SET: key {id} with columns {id, nombre} gives DO UPDATE SET
        // nombre = EXCLUDED.nombre, and a set that ends up empty gives DO NOTHING.
        if (!key.contains(column, Qt::CaseInsensitive)) {
            set << QStringLiteral("%1 = EXCLUDED.%1").arg(column);
        }
    }
    return QStringLiteral("INSERT INTO %1 ON CONFLICT (%2) DO %3")
        .arg(rest, key.join(QStringLiteral(", ")),
             set.isEmpty() ? QStringLiteral("NOTHING")
                           : QStringLiteral("UPDATE SET ") + set.join(QStringLiteral(", ")));
}

} // namespace desklab

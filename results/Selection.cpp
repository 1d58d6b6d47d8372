#include "results/Selection.h"

#include "answers/AnswersSession.h"
#include "results/Evaluation.h"

#include <sqlite3.h>

namespace desklab {

namespace {
QString textColumn(sqlite3_stmt* row, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                             sqlite3_column_bytes(row, column));
}
} // namespace

bool WorkstationTally::add(const WorkstationRow& row)
{
    const bool starts = !m_started || row.grupo != m_grupo || row.numP != m_numP;
    if (starts) {
        if (m_started) {
            (m_current ? m_evaluated : m_unevaluated) += 1;
        } else {
            m_firstGroup = row.grupo;
        }
        m_started = true;
        m_grupo = row.grupo;
        m_numP = row.numP;
        m_current = false;
        m_manyGroups = m_manyGroups || row.grupo.compare(m_firstGroup, Qt::CaseInsensitive) != 0;
    }
    m_current = m_current || row.evaluated;
    return starts;
}

int WorkstationTally::evaluated() const
{
    return m_evaluated + (m_started && m_current ? 1 : 0);
}

int WorkstationTally::unevaluated() const
{
    return m_unevaluated + (m_started && !m_current ? 1 : 0);
}

WorkstationSelection::WorkstationSelection(AnswersSession* session, std::optional<QString> grupo)
    : m_session(session), m_grupo(std::move(grupo))
{
}

QString WorkstationSelection::where(QVariantList* params) const
{
    QStringList conditions;
    if (!m_session->fullAccess()) {
        // The same view as the main window's: the user key matches exactly.
        conditions << QStringLiteral("USUARIO = ? COLLATE BINARY");
        *params << m_session->UserKey;
    }
    if (m_grupo) {
        conditions << m_session->store().foldedEqual(QStringLiteral("GRUPO"));
        *params << *m_grupo;
    }
    return conditions.isEmpty()
               ? QString()
               : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

bool WorkstationSelection::span(int* rows, QVariant* firstDate, QVariant* lastDate,
                                DbError* error) const
{
    QVariantList params;
    const QString sql =
        QStringLiteral("SELECT COUNT(*), MIN(FEC_EVALUA), MAX(FEC_EVALUA) FROM RESPUESTAS") +
        where(&params);
    QList<DbRow> result;
    if (!m_session->store().query(sql, params, &result, nullptr, error)) {
        return false;
    }
    *rows = result.isEmpty() ? 0 : result[0].value(0).toInt();
    *firstDate = result.isEmpty() ? QVariant() : result[0].value(1);
    *lastDate = result.isEmpty() ? QVariant() : result[0].value(2);
    return true;
}

bool WorkstationSelection::forEach(Order order,
                                   const std::function<void(const WorkstationRow&)>& row,
                                   DbError* error) const
{
    return read(order, true, row, error);
}

bool WorkstationSelection::forEachName(Order order,
                                       const std::function<void(const WorkstationRow&)>& row,
                                       DbError* error) const
{
    return read(order, false, row, error);
}

namespace {

// One row of RESPUESTAS read by its rowid, for a pass that has the rows' order already.
class RowById
{
public:
    RowById(Database* db, bool answers) : m_db(db)
    {
        const QByteArray sql = answers ? QByteArrayLiteral("SELECT GRUPO, NUM_P, PUESTO, ENTIDAD, "
                                                           "Preguntas, FEC_EVALUA FROM RESPUESTAS "
                                                           "WHERE rowid = ?")
                                       : QByteArrayLiteral("SELECT GRUPO, NUM_P, PUESTO, ENTIDAD, "
                                                           "NULL, NULL FROM RESPUESTAS WHERE "
                                                           "rowid = ?");
        m_rc = sqlite3_prepare_v2(db->handle(), sql.constData(), int(sql.size()), &m_stmt, nullptr);
    }
    ~RowById() { sqlite3_finalize(m_stmt); }
    RowById(const RowById&) = delete;
    RowById& operator=(const RowById&) = delete;

    // Reads the row into *into; false with the engine's error when the read fails. A row that
    // is not there leaves *found false.
    bool read(qint64 id, WorkstationRow* into, bool* found, DbError* error)
    {
        if (m_rc == SQLITE_OK) {
            sqlite3_bind_int64(m_stmt, 1, id);
            m_rc = sqlite3_step(m_stmt);
        }
        *found = m_rc == SQLITE_ROW;
        if (*found) {
            fill(into);
            m_rc = SQLITE_OK;
        } else if (m_rc == SQLITE_DONE) {
            m_rc = SQLITE_OK;
        }
        if (m_stmt) {
            sqlite3_reset(m_stmt);
        }
        if (m_rc != SQLITE_OK && error) {
            *error = m_db->lastError(m_rc);
        }
        return m_rc == SQLITE_OK;
    }

private:
    void fill(WorkstationRow* r) const
    {
        r->grupo = textColumn(m_stmt, 0);
        r->numP = textColumn(m_stmt, 1);
        r->puesto = textColumn(m_stmt, 2);
        r->entidad = textColumn(m_stmt, 3);
        r->preguntas = sqlite3_column_type(m_stmt, 4) == SQLITE_NULL
                           ? QVariant()
                           : QVariant(textColumn(m_stmt, 4));
        r->evaluated = wasEvaluated(r->preguntas, sqlite3_column_type(m_stmt, 5) == SQLITE_NULL
                                                      ? QVariant()
                                                      : QVariant(textColumn(m_stmt, 5)));
    }

    Database* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

} // namespace

namespace {

WorkstationRow rowFromValues(const DbRow& values, bool answers)
{
    WorkstationRow r;
    r.grupo = values.value(0).toString();
    r.numP = values.value(1).toString();
    r.puesto = values.value(2).toString();
    r.entidad = values.value(3).toString();
    if (answers) {
        r.preguntas = values.value(4).isNull() ? QVariant() : QVariant(values.value(4).toString());
        r.evaluated = wasEvaluated(r.preguntas, values.value(5).isNull()
                                                    ? QVariant()
                                                    : QVariant(values.value(5).toString()));
    }
    return r;
}

} // namespace

// The rows in the order asked for. On a file the engine sorts only the two keys and each
// row's id, and the rows are then read one by one by their ids: a sort of whole rows (the
// answers are the widest column) would be held in memory in full, since the engine keeps its
// sorts there so that no decrypted row ever reaches a temporary file. The ids are read while
// the sort's statement is still open, so every row comes from the same state of the file. A
// server sorts on its own side and sends the rows one at a time.
bool WorkstationSelection::read(Order order, bool answers,
                                const std::function<void(const WorkstationRow&)>& row,
                                DbError* error) const
{
    Connection& store = m_session->store();
    const QString grupo = store.naturalOrder(QStringLiteral("GRUPO"));
    const QString numP = store.naturalOrder(QStringLiteral("NUM_P"));
    const QString orderBy = QStringLiteral(" ORDER BY ") +
                            (order == Order::GroupNumber ? grupo + QStringLiteral(", ") + numP
                                                         : numP + QStringLiteral(", ") + grupo);
    QVariantList params;
    const QString where = this->where(&params);
    if (m_session->server()) {
        const QString columns =
            answers ? QStringLiteral("Preguntas, FEC_EVALUA") : QStringLiteral("NULL, NULL");
        return store.forEach(
            QStringLiteral("SELECT GRUPO, NUM_P, PUESTO, ENTIDAD, ") + columns +
                QStringLiteral(" FROM RESPUESTAS") + where + orderBy,
            params, [&](const DbRow& values) { row(rowFromValues(values, answers)); }, error);
    }
    Database& db = m_session->FileConnection;
    RowById lookup(&db, answers);
    WorkstationRow current;
    bool ok = true;
    const bool read = db.forEachRow(
        QStringLiteral("SELECT rowid FROM RESPUESTAS") + where + orderBy, params,
        [&](sqlite3_stmt* stmt) {
            bool found = false;
            ok = ok && lookup.read(sqlite3_column_int64(stmt, 0), &current, &found, error);
            if (ok && found) {
                row(current);
            }
        },
        error);
    return ok && read;
}

} // namespace desklab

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
        conditions << QStringLiteral("GRUPO = ? COLLATE FOLDCASE");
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
    if (!m_session->FileConnection.query(sql, params, &result, nullptr, error)) {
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

// The rows in the order asked for; without the answers, the engine sorts only the names, which
// keeps the memory of the sort small on a large file.
bool WorkstationSelection::read(Order order, bool answers,
                                const std::function<void(const WorkstationRow&)>& row,
                                DbError* error) const
{
    QVariantList params;
    QString sql = QStringLiteral("SELECT GRUPO, NUM_P, PUESTO, ENTIDAD, ") +
                  (answers ? QStringLiteral("Preguntas, FEC_EVALUA") : QStringLiteral("NULL, NULL")) +
                  QStringLiteral(" FROM RESPUESTAS") + where(&params);
    sql += order == Order::GroupNumber
               ? QStringLiteral(" ORDER BY GRUPO COLLATE NUMERICO, NUM_P COLLATE NUMERICO")
               : QStringLiteral(" ORDER BY NUM_P COLLATE NUMERICO, GRUPO COLLATE NUMERICO");
    WorkstationRow current;
    return m_session->FileConnection.forEachRow(
        sql, params,
        [&](sqlite3_stmt* stmt) {
            current.grupo = textColumn(stmt, 0);
            current.numP = textColumn(stmt, 1);
            current.puesto = textColumn(stmt, 2);
            current.entidad = textColumn(stmt, 3);
            current.preguntas = sqlite3_column_type(stmt, 4) == SQLITE_NULL
                                    ? QVariant()
                                    : QVariant(textColumn(stmt, 4));
            current.evaluated = wasEvaluated(
                current.preguntas,
                sqlite3_column_type(stmt, 5) == SQLITE_NULL ? QVariant()
                                                            : QVariant(textColumn(stmt, 5)));
            row(current);
        },
        error);
}

} // namespace desklab

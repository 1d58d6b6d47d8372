#include "results/Selection.h"

#include "answers/AnswersSession.h"

#include <sqlite3.h>

namespace desklab {

namespace {
QString textColumn(sqlite3_stmt* row, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                             sqlite3_column_bytes(row, column));
}
} // namespace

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
    QVariantList params;
    QString sql =
        QStringLiteral("SELECT GRUPO, NUM_P, PUESTO, ENTIDAD, Preguntas FROM RESPUESTAS") +
        where(&params);
    sql += order == Order::GroupNumber ? QStringLiteral(" ORDER BY GRUPO, NUM_P")
                                       : QStringLiteral(" ORDER BY NUM_P, GRUPO");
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
            row(current);
        },
        error);
}

} // namespace desklab

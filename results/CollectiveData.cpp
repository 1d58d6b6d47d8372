#include "results/CollectiveData.h"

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

namespace {

// The pass over a server's rows, read as values: the server sends only the rows the role may
// see.
bool serverPass(Connection& db, const QString& sql, const QVariantList& params,
                ModLista::CollectivePass& pass, DbError* error)
{
    return db.forEach(
        sql, params,
        [&pass](const DbRow& row) {
            const QVariant preguntas = row.value(2);
            pass.add({row.value(0).toString(), row.value(1).toString(), preguntas,
                      wasEvaluated(preguntas, row.value(3))});
        },
        error);
}

} // namespace

bool collectiveCounts(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                      const QString* grupo, CollectiveCounts* counts, DbError* error)
{
    QStringList where;
    QVariantList params;
    if (!session->fullAccess()) {
        where << QStringLiteral("USUARIO = ? COLLATE BINARY");
        params << session->UserKey;
    }
    if (grupo) {
        where << session->store().foldedEqual(QStringLiteral("GRUPO"));
        params << *grupo;
    }
    QString sql = QStringLiteral("SELECT GRUPO, NUM_P, Preguntas, FEC_EVALUA FROM RESPUESTAS");
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    // No order: the sums do not depend on it, workstations are told apart by the pair (which
    // the file keeps unique), and the file's own order is the cheapest to read.
    ModLista::CollectivePass pass(catalogue);
    const bool ok =
        session->server()
            ? serverPass(session->store(), sql, params, pass, error)
            : session->FileConnection.forEachRow(
                  sql, params,
                  [&pass](sqlite3_stmt* row) {
                      const QVariant preguntas = sqlite3_column_type(row, 2) == SQLITE_NULL
                                                     ? QVariant()
                                                     : QVariant(textColumn(row, 2));
                      const QVariant fecha = sqlite3_column_type(row, 3) == SQLITE_NULL
                                                 ? QVariant()
                                                 : QVariant(textColumn(row, 3));
                      pass.add({textColumn(row, 0), textColumn(row, 1), preguntas,
                                wasEvaluated(preguntas, fecha)});
                  },
                  error);
    if (!ok) {
        return false;
    }
    *counts = pass.finish();
    return true;
}

} // namespace desklab

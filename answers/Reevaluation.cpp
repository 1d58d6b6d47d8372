#include "answers/Reevaluation.h"

#include "answers/History.h"
#include "answers/Medidas.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace desklab::Reevaluation {

const QString Overdue = QStringLiteral("Vencida");
const QString Soon = QStringLiteral("Próxima");
const QString CheckMeasures = QStringLiteral("Comprobar medidas");

QDate dueDate(const QDate& last, const QDate& setByHand, int intervalMonths)
{
    return setByHand.isValid() ? setByHand : last.addMonths(intervalMonths);
}

QString nextDateRefusal(const QDate& last, const QDate& next)
{
    if (last.isValid() && next.isValid() && next < last) {
        return QStringLiteral("La próxima evaluación (%1) no puede ser anterior a la última "
                              "evaluación del puesto (%2)")
            .arg(next.toString(QStringLiteral("dd/MM/yyyy")),
                 last.toString(QStringLiteral("dd/MM/yyyy")));
    }
    return {};
}

namespace {

// One pass over the workstations with a dated evaluation: the hand-set date when the history
// tables exist, the counts of measures and of those done since the evaluation when the plan's
// table does.
QString dueQuery(Database* db, const QString* grupo, const QString* user, QVariantList* params)
{
    const bool history = History::exists(db);
    const bool plan = Medidas::exists(db);
    QString sql = QStringLiteral("SELECT r.grupo, r.num_p, r.puesto, r.FEC_EVALUA, %1, %2, %3 "
                                 "FROM RESPUESTAS r %4 WHERE r.FEC_EVALUA IS NOT NULL")
                      .arg(history ? QStringLiteral("s.proxima") : QStringLiteral("NULL"),
                           plan ? QStringLiteral("(SELECT count(*) FROM MEDIDAS m WHERE "
                                                 "m.grupo = r.grupo AND m.num_p = r.num_p)")
                                : QStringLiteral("0"),
                           plan ? QStringLiteral("(SELECT count(*) FROM MEDIDAS m WHERE "
                                                 "m.grupo = r.grupo AND m.num_p = r.num_p AND "
                                                 "m.estado = 'Hecha' AND m.fecha > r.FEC_EVALUA)")
                                : QStringLiteral("0"),
                           history ? QStringLiteral("LEFT JOIN SEGUIMIENTO s ON s.grupo = r.grupo "
                                                    "AND s.num_p = r.num_p")
                                   : QString());
    if (grupo) {
        sql += QStringLiteral(" AND r.grupo = ?");
        *params << *grupo;
    }
    if (user) {
        sql += QStringLiteral(" AND r.USUARIO = ? COLLATE BINARY");
        *params << *user;
    }
    return sql + QStringLiteral(" ORDER BY r.grupo COLLATE NUMERICO, r.num_p COLLATE NUMERICO");
}

} // namespace

namespace {

QString text(sqlite3_stmt* stmt, int c)
{
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(stmt, c)) : QString();
}

// A stored date: the ISO form the file keeps read straight from its bytes, any other text
// through QDate as always.
QDate date(sqlite3_stmt* stmt, int c)
{
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
    const int n = t ? sqlite3_column_bytes(stmt, c) : 0;
    const auto digit = [t](int i) { return t[i] >= '0' && t[i] <= '9'; };
    if (n == 10 && t[4] == '-' && t[7] == '-' && digit(0) && digit(1) && digit(2) && digit(3) &&
        digit(5) && digit(6) && digit(8) && digit(9)) {
        return QDate((t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0'),
                     (t[5] - '0') * 10 + (t[6] - '0'), (t[8] - '0') * 10 + (t[9] - '0'));
    }
    return QDate::fromString(t ? QString::fromUtf8(t, n) : QString(), Qt::ISODate);
}

} // namespace

bool dueList(Database* db, const QString* grupo, const QString* user, int days,
             const QDate& today, QList<DueWorkstation>* list, DbError* error)
{
    list->clear();
    const int interval = History::intervalMonths(db);
    const QDate horizon = today.addDays(days);
    QVariantList params;
    const QString sql = dueQuery(db, grupo, user, &params);
    // The texts are made only for the workstations listed.
    const bool ok = db->forEachRow(
        sql, params,
        [&](sqlite3_stmt* r) {
            const QDate last = date(r, 3);
            const QDate due = dueDate(last, date(r, 4), interval);
            const int measures = sqlite3_column_int(r, 5);
            QString estado;
            if (measures > 0 && sqlite3_column_int(r, 6) == measures) {
                estado = CheckMeasures;
            } else if (due < today) {
                estado = Overdue;
            } else if (due <= horizon) {
                estado = Soon;
            } else {
                return;
            }
            *list << DueWorkstation{text(r, 0), text(r, 1), text(r, 2), last, due, estado};
        },
        error);
    // By due date, keeping the order of group and number among equal dates: the positions are
    // sorted, and the workstations moved once.
    std::vector<std::pair<qint64, int>> order(size_t(list->size()));
    for (int i = 0; i < list->size(); ++i) {
        order[size_t(i)] = {list->at(i).due.toJulianDay(), i};
    }
    std::sort(order.begin(), order.end());
    QList<DueWorkstation> sorted;
    sorted.reserve(list->size());
    for (const auto& [day, i] : order) {
        sorted << std::move((*list)[i]);
    }
    *list = std::move(sorted);
    return ok;
}

} // namespace desklab::Reevaluation

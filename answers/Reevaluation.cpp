#include "answers/Reevaluation.h"

#include "answers/History.h"
#include "answers/Medidas.h"

#include <algorithm>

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

bool dueList(Database* db, const QString* grupo, const QString* user, int days,
             const QDate& today, QList<DueWorkstation>* list, DbError* error)
{
    list->clear();
    const int interval = History::intervalMonths(db);
    const QDate horizon = today.addDays(days);
    QVariantList params;
    const QString sql = dueQuery(db, grupo, user, &params);
    const bool ok = db->forEach(
        sql, params,
        [&](const DbRow& r) {
            DueWorkstation w{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                             QDate::fromString(r.value(3).toString(), Qt::ISODate), {}, {}};
            w.due = dueDate(w.last, QDate::fromString(r.value(4).toString(), Qt::ISODate),
                            interval);
            const int measures = r.value(5).toInt();
            if (measures > 0 && r.value(6).toInt() == measures) {
                w.estado = CheckMeasures;
            } else if (w.due < today) {
                w.estado = Overdue;
            } else if (w.due <= horizon) {
                w.estado = Soon;
            } else {
                return;
            }
            *list << w;
        },
        error);
    std::stable_sort(list->begin(), list->end(),
                     [](const DueWorkstation& a, const DueWorkstation& b) { return a.due < b.due; });
    return ok;
}

} // namespace desklab::Reevaluation

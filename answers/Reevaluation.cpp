#include "answers/Reevaluation.h"

#include "answers/History.h"
#include "answers/Medidas.h"
#include "platform/db/NaturalOrder.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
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
// table does. In the file's order: the listed ones are sorted afterwards, once.
QString dueQuery(Connection* db, const QString* grupo, const QString* user, QVariantList* params)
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
        sql += QStringLiteral(" AND ") + db->sameValue(QStringLiteral("r.USUARIO"));
        *params << *user;
    }
    return sql;
}

} // namespace

namespace {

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

const QString* const States[] = {&Overdue, &Soon, &CheckMeasures};
constexpr std::string_view StatesUtf8[] = {"Vencida", "Pr\xc3\xb3xima", "Comprobar medidas"};

// A blob stored as a group or number sorts after every text, as the engine sorts it.
constexpr quint64 BlobKey = ~quint64(0);

// A listed workstation while the list is made: its three texts one after another in a shared
// buffer, and the keys of the sort.
struct Listed
{
    qint64 day; // the due date's julian day
    quint64 grupoKey;
    quint64 numKey;
    QDate last;
    QDate due;
    size_t at;
    int lengths[3];
    int state;
    int position; // read order, for workstations equal in everything else
};

// Groups and numbers in the order of `ORDER BY grupo COLLATE NUMERICO, num_p COLLATE
// NUMERICO`: the collation for texts, bytes for blobs.
int compareField(quint64 keyA, const char* a, int aLength, quint64 keyB, const char* b, int bLength)
{
    if (keyA != keyB) {
        return keyA < keyB ? -1 : 1;
    }
    if (keyA != BlobKey) {
        return NaturalOrder::compareSameKey(a, aLength, b, bLength);
    }
    const int cmp = std::memcmp(a, b, size_t(std::min(aLength, bLength)));
    return cmp != 0 ? cmp : aLength - bLength;
}

// By due date, then group and number.
bool before(const Listed& x, const Listed& y, const char* text)
{
    if (x.day != y.day) {
        return x.day < y.day;
    }
    int cmp =
        compareField(x.grupoKey, text + x.at, x.lengths[0], y.grupoKey, text + y.at, y.lengths[0]);
    if (cmp == 0) {
        cmp = compareField(x.numKey, text + x.at + x.lengths[0], x.lengths[1], y.numKey,
                           text + y.at + y.lengths[0], y.lengths[1]);
    }
    return cmp != 0 ? cmp < 0 : x.position < y.position;
}

// A text as read from the store: UTF-8 bytes, and whether the file held it as a blob.
struct Text
{
    const char* data;
    int length;
    bool blob;
};

Text text(sqlite3_stmt* r, int c)
{
    // The type first: reading a blob as text may change what the engine reports.
    const bool blob = sqlite3_column_type(r, c) == SQLITE_BLOB;
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(r, c));
    return {t, t ? sqlite3_column_bytes(r, c) : 0, blob};
}

// The workstations read, whichever the store, kept when listed and handed over sorted: both
// stores list in the same order.
class DueCollector
{
public:
    DueCollector(const QDate& today, int days, int interval)
        : m_today(today), m_horizon(today.addDays(days)), m_interval(interval)
    {
    }

    // One workstation with a dated evaluation, its hand-set date and its measures' counts;
    // `texts(c)` gives its group (0), number (1) and name (2), asked only when it is listed.
    template <typename Texts>
    void add(const QDate& last, const QDate& byHand, qint64 measures, qint64 done,
             const Texts& texts)
    {
        Listed w{};
        w.last = last;
        w.due = dueDate(last, byHand, m_interval);
        if (measures > 0 && done == measures) {
            w.state = 2;
        } else if (w.due < m_today) {
            w.state = 0;
        } else if (w.due <= m_horizon) {
            w.state = 1;
        } else {
            return; // only the workstations listed keep their texts
        }
        w.day = w.due.toJulianDay();
        w.at = m_text.size();
        w.lengths[0] = append(texts(0), &w.grupoKey);
        w.lengths[1] = append(texts(1), &w.numKey);
        w.lengths[2] = append(texts(2), nullptr);
        w.position = int(m_listed.size());
        m_listed.push_back(w);
    }

    void finish(const std::function<void(const DueRow&)>& row)
    {
        const char* base = m_text.data();
        std::sort(m_listed.begin(), m_listed.end(),
                  [base](const Listed& x, const Listed& y) { return before(x, y, base); });
        for (const Listed& w : m_listed) {
            const char* t = base + w.at;
            row(DueRow{{t, size_t(w.lengths[0])},
                       {t + w.lengths[0], size_t(w.lengths[1])},
                       {t + w.lengths[0] + w.lengths[1], size_t(w.lengths[2])},
                       w.last,
                       w.due,
                       States[w.state],
                       StatesUtf8[w.state]});
        }
    }

private:
    // The text appended to the buffer; its key of the sort when `key` is non-null.
    int append(Text t, quint64* key)
    {
        if (key) {
            *key = t.blob ? BlobKey : NaturalOrder::numberKey(t.data, t.length);
        }
        m_text.append(t.data ? t.data : "", size_t(t.length));
        return t.length;
    }

    QDate m_today;
    QDate m_horizon;
    int m_interval;
    std::vector<Listed> m_listed;
    std::string m_text;
};

// The file: the columns taken straight from the engine's statement, for files of many
// thousand workstations.
bool readFile(Database* db, const QString& sql, const QVariantList& params,
              DueCollector* collector, DbError* error)
{
    return db->forEachRow(
        sql, params,
        [collector](sqlite3_stmt* r) {
            collector->add(date(r, 3), date(r, 4), sqlite3_column_int64(r, 5),
                           sqlite3_column_int64(r, 6), [r](int c) { return text(r, c); });
        },
        error);
}

// A server: the rows as the connection gives them.
bool readStore(Connection* db, const QString& sql, const QVariantList& params,
               DueCollector* collector, DbError* error)
{
    return db->forEach(
        sql, params,
        [collector](const DbRow& r) {
            const auto day = [&r](int c) {
                return QDate::fromString(r.value(c).toString(), Qt::ISODate);
            };
            QByteArray utf8[3];
            collector->add(day(3), day(4), r.value(5).toLongLong(), r.value(6).toLongLong(),
                           [&r, &utf8](int c) {
                               utf8[c] = r.value(c).toString().toUtf8();
                               return Text{utf8[c].constData(), int(utf8[c].size()), false};
                           });
        },
        error);
}

} // namespace

bool forEachDue(Connection* db, const QString* grupo, const QString* user, int days,
                const QDate& today, const std::function<void(const DueRow&)>& row, DbError* error)
{
    QVariantList params;
    const QString sql = dueQuery(db, grupo, user, &params);
    DueCollector collector(today, days, History::intervalMonths(db));
    auto* file = db->isServer() ? nullptr : dynamic_cast<Database*>(db);
    const bool ok = file ? readFile(file, sql, params, &collector, error)
                         : readStore(db, sql, params, &collector, error);
    if (!ok) {
        return false;
    }
    collector.finish(row);
    return true;
}

bool dueList(Connection* db, const QString* grupo, const QString* user, int days, const QDate& today,
             QList<DueWorkstation>* list, DbError* error)
{
    list->clear();
    const auto utf8 = [](std::string_view v) {
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    };
    return forEachDue(
        db, grupo, user, days, today,
        [list, &utf8](const DueRow& w) {
            *list << DueWorkstation{utf8(w.grupo), utf8(w.numP), utf8(w.puesto), w.last, w.due,
                                    *w.estado};
        },
        error);
}

} // namespace desklab::Reevaluation

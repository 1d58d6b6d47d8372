#include "results/Evolution.h"

#include "questionnaire/Catalogue.h"
#include "results/Evaluation.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace desklab::Evolution {

namespace {

// The totals of each section in the category counters, as the summary report adds them up.
constexpr int SectionSlots[] = {0, 2, 5, 8, 9, 10};

// The kind of each failed item by answer position ("RD", "ON" or empty) and the failures of
// the whole evaluation, counted as the summary report counts them.
QVector<QString> failedKinds(const QVector<CatalogueItem>& catalogue, const QString& preguntas,
                             Counts* counts)
{
    CategoryCounters rd{};
    CategoryCounters on{};
    ItemCounters items{};
    ModLista::EvaluateWorkstation(catalogue, preguntas.isEmpty() ? QVariant() : QVariant(preguntas),
                                  rd, on, &items);
    QVector<QString> kinds(82);
    for (int p = 1; p <= 81; ++p) {
        if (items[p].rd > 0) {
            kinds[p] = QStringLiteral("RD");
        } else if (items[p].on > 0) {
            kinds[p] = QStringLiteral("ON");
        }
    }
    *counts = {};
    for (int s = 1; s <= 5; ++s) {
        counts->rd += rd[SectionSlots[s]];
        counts->on += on[SectionSlots[s]];
    }
    return kinds;
}

// The evaluation to compare with: dated `since`, or the one before the latest.
int earlierIndex(const QList<Evaluation>& evaluations, const QDate& since)
{
    const int latest = int(evaluations.size()) - 1;
    if (!since.isValid()) {
        return latest - 1;
    }
    for (int i = latest - 1; i >= 0; --i) {
        if (evaluations[i].fecha == since) {
            return i;
        }
    }
    return -1;
}

void sortItems(const QVector<CatalogueItem>& catalogue, const QVector<QString>& before,
               const QVector<QString>& after, const QList<Measure>& measures,
               WorkstationEvolution* r)
{
    for (const CatalogueItem& item : catalogue) {
        const int p = item.cuenta;
        if (p < 1 || p > 81 || (before[p].isEmpty() && after[p].isEmpty())) {
            continue;
        }
        ItemChange c{item.numero, item.timpre, after[p].isEmpty() ? before[p] : after[p], {}};
        for (const Measure& m : measures) {
            if (m.numero.compare(item.numero, Qt::CaseInsensitive) == 0) {
                c.measure = m;
            }
        }
        if (after[p].isEmpty()) {
            r->corrected << c;
        } else if (before[p].isEmpty()) {
            r->appeared << c;
        } else {
            r->still << c;
        }
    }
}

} // namespace

QString compare(Connection* db, const QVector<CatalogueItem>& catalogue,
                const QList<Evaluation>& evaluations, const QDate& since,
                WorkstationEvolution* result)
{
    if (evaluations.size() < 2) {
        return QStringLiteral("El puesto no tiene evaluaciones anteriores");
    }
    const int earlier = earlierIndex(evaluations, since);
    if (earlier < 0) {
        return QStringLiteral("El puesto no tiene una evaluación anterior del %1")
            .arg(since.toString(QStringLiteral("dd/MM/yyyy")));
    }
    WorkstationEvolution& r = *result;
    r.earlier = evaluations[earlier];
    r.latest = evaluations.last();
    const QVector<QString> before = failedKinds(catalogue, r.earlier.preguntas, &r.earlierCounts);
    const QVector<QString> after = failedKinds(catalogue, r.latest.preguntas, &r.latestCounts);
    QList<Measure> measures;
    if (!Medidas::readWorkstation(db, r.latest.grupo, r.latest.numP, &measures, nullptr)) {
        measures.clear();
    }
    sortItems(catalogue, before, after, measures, &r);
    return {};
}

namespace {

// The day of a stored date as the number yyyymmdd, 0 when it is not a date. The ISO form the
// file keeps is read straight from its bytes; any other text goes through QDate as always.
int dayNumber(const char* text, int length)
{
    const auto digit = [text](int i) { return text[i] >= '0' && text[i] <= '9'; };
    int y = 0;
    int m = 0;
    int d = 0;
    if (text && length == 10 && text[4] == '-' && text[7] == '-' && digit(0) && digit(1) &&
        digit(2) && digit(3) && digit(5) && digit(6) && digit(8) && digit(9)) {
        y = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
        m = (text[5] - '0') * 10 + (text[6] - '0');
        d = (text[8] - '0') * 10 + (text[9] - '0');
    } else {
        const QDate date = QDate::fromString(QString::fromUtf8(text, length), Qt::ISODate);
        date.getDate(&y, &m, &d);
    }
    return QDate::isValid(y, m, d) ? y * 10000 + m * 100 + d : 0;
}

struct Column
{
    const char* text;
    int length;
};

Column column(sqlite3_stmt* stmt, int c)
{
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
    return {text, text ? sqlite3_column_bytes(stmt, c) : 0};
}

bool isAscii(Column c)
{
    for (int i = 0; i < c.length; ++i) {
        if (static_cast<unsigned char>(c.text[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The workstation key as the file compares it (NOCASE folds ASCII letters only).
std::string fileKey(Column grupo, Column numP)
{
    std::string key;
    key.reserve(size_t(grupo.length + numP.length + 1));
    const auto add = [&key](Column c) {
        for (int i = 0; i < c.length; ++i) {
            const char ch = c.text[i];
            key += ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
        }
    };
    add(grupo);
    key += '\x1f';
    add(numP);
    return key;
}

// A key of up to 15 bytes (a group has at most 3, a number 9) in two words, its length in
// the last byte, for the flat tables below.
struct PackedKey
{
    quint64 a = 0;
    quint64 b = 0;
    bool operator==(const PackedKey&) const = default;
};

bool pack(const std::string& text, PackedKey* key)
{
    if (text.size() > 15) {
        return false;
    }
    unsigned char bytes[16] = {};
    std::memcpy(bytes, text.data(), text.size());
    bytes[15] = static_cast<unsigned char>(text.size());
    std::memcpy(&key->a, bytes, 8);
    std::memcpy(&key->b, bytes + 8, 8);
    return true;
}

quint64 mix(quint64 x)
{
    x ^= x >> 31;
    x *= 0x7fb5d329728ea185ULL;
    x ^= x >> 27;
    x *= 0x81dadef4bc2dd44dULL;
    return x ^ (x >> 33);
}
quint64 hashOf(const PackedKey& k)
{
    return mix(k.a ^ mix(k.b));
}

// An open-addressing table of plain keys and values: one pass over hundreds of thousands of
// evaluations looks a key up for each, and a table of nodes spends its time missing the cache.
template <typename Key, typename Value> class FlatTable
{
public:
    FlatTable() : m_slots(1024) {}

    Value& findOrInsert(const Key& key, const Value& value)
    {
        if (2 * (m_count + 1) > m_slots.size()) {
            grow();
        }
        Slot& slot = m_slots[place(key)];
        if (!slot.used) {
            slot = {key, value, true};
            ++m_count;
        }
        return slot.value;
    }
    const Value* find(const Key& key) const
    {
        const Slot& slot = m_slots[place(key)];
        return slot.used ? &slot.value : nullptr;
    }
    template <typename F> void forEach(F f) const
    {
        for (const Slot& slot : m_slots) {
            if (slot.used) {
                f(slot.value);
            }
        }
    }

private:
    struct Slot
    {
        Key key{};
        Value value{};
        bool used = false;
    };

    // The slot holding `key`, or the empty one where it goes.
    size_t place(const Key& key) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = size_t(hashOf(key)) & mask;
        while (m_slots[i].used && !(m_slots[i].key == key)) {
            i = (i + 1) & mask;
        }
        return i;
    }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.used) {
                m_slots[place(slot.key)] = slot;
            }
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// Each workstation counts once a year, by its last evaluation of that year: the current one
// on a day that also has a past one, the last read of two past ones of the same day.
struct LastOfYear
{
    int day = 0;
    bool current = false;
    quint8 sections = 0;
};

// The workstations of the file that pass the filters, by two keys: as the file compares them
// (to find the workstation of a past evaluation) and as the evolution has always told them
// apart (two whose texts differ only in the case of letters beyond ASCII count as one).
class WorkstationIds
{
public:
    int add(Column grupo, Column numP)
    {
        const std::string key = fileKey(grupo, numP);
        const bool ascii = isAscii(grupo) && isAscii(numP);
        const std::string same =
            ascii ? key
                  : (QString::fromUtf8(grupo.text, grupo.length).toLower() + QChar(0x1f) +
                     QString::fromUtf8(numP.text, numP.length).toLower())
                        .toStdString();
        PackedKey packed;
        const int next = m_next;
        const int id = pack(same, &packed) ? m_same.findOrInsert(packed, next)
                                           : m_sameLong.try_emplace(same, next).first->second;
        m_next += id == next ? 1 : 0;
        if (ascii && pack(key, &packed)) {
            m_file.findOrInsert(packed, id) = id;
        } else {
            m_fileLong[key] = id;
        }
        return id;
    }
    // The workstation of a past evaluation, -1 when none of the file passes the filters.
    int find(Column grupo, Column numP) const
    {
        const std::string key = fileKey(grupo, numP);
        PackedKey packed;
        if (isAscii(grupo) && isAscii(numP) && pack(key, &packed)) {
            const int* id = m_file.find(packed);
            return id ? *id : -1;
        }
        const auto it = m_fileLong.find(key);
        return it == m_fileLong.end() ? -1 : it->second;
    }

private:
    FlatTable<PackedKey, int> m_same;
    FlatTable<PackedKey, int> m_file;
    std::unordered_map<std::string, int> m_sameLong;
    std::unordered_map<std::string, int> m_fileLong;
    int m_next = 0;
};

class YearPass
{
public:
    explicit YearPass(const QVector<CatalogueItem>& catalogue) : m_evaluator(catalogue) {}

    WorkstationIds ids;

    void add(int id, Column fecha, Column preguntas, bool current)
    {
        const int day = dayNumber(fecha.text, fecha.length);
        if (size_t(id) >= m_byWorkstation.size()) {
            m_byWorkstation.resize(size_t(id) + 1);
        }
        // A workstation has a few evaluations: its years are looked through in turn.
        std::vector<LastOfYear>& years = m_byWorkstation[size_t(id)];
        auto entry = std::find_if(years.begin(), years.end(), [day](const LastOfYear& e) {
            return e.day / 10000 == day / 10000;
        });
        if (entry == years.end()) {
            entry = years.insert(years.end(), LastOfYear{});
        } else if (day < entry->day || (day == entry->day && entry->current && !current)) {
            return;
        }
        *entry = {day, current, m_evaluator.failedSections(preguntas.text, preguntas.length)};
    }

    void years(QList<YearRow>* years) const
    {
        std::map<int, YearRow> byYear;
        for (const std::vector<LastOfYear>& workstation : m_byWorkstation) {
            for (const LastOfYear& entry : workstation) {
                YearRow& y = byYear[entry.day / 10000];
                y.year = entry.day / 10000;
                ++y.workstations;
                for (int s = 1; s <= 5; ++s) {
                    y.percent[s] += (entry.sections >> s) & 1u;
                }
            }
        }
        for (auto& [year, row] : byYear) {
            for (int s = 1; s <= 5; ++s) {
                row.percent[s] = 100.0 * row.percent[s] / row.workstations;
            }
            *years << row;
        }
    }

private:
    ModLista::WorkstationEvaluator m_evaluator;
    std::vector<std::vector<LastOfYear>> m_byWorkstation;
};

} // namespace

namespace {

// The current evaluations, then the past ones, read from an answers file: the columns taken
// straight from the engine's statements, for files of hundreds of thousands of evaluations.
bool readFile(Database* db, const QString& current, const QVariantList& currentParams,
              const QString& past, const QVariantList& pastParams, YearPass* pass, DbError* error)
{
    bool ok = db->forEachRow(
        current, currentParams,
        [pass](sqlite3_stmt* stmt) {
            const int id = pass->ids.add(column(stmt, 0), column(stmt, 1));
            if (sqlite3_column_type(stmt, 2) != SQLITE_NULL) {
                pass->add(id, column(stmt, 2), column(stmt, 3), true);
            }
        },
        error);
    if (ok && History::exists(db)) {
        ok = db->forEachRow(
            past, pastParams,
            [pass](sqlite3_stmt* stmt) {
                const int id = pass->ids.find(column(stmt, 0), column(stmt, 1));
                if (id >= 0) {
                    pass->add(id, column(stmt, 2), column(stmt, 3), false);
                }
            },
            error);
    }
    return ok;
}

// The same read from a server through the connection. The server pairs each past evaluation
// with its workstation itself, as it compares groups and numbers, and hands over the
// workstation's own texts; the rows the user may not see are not among them.
bool readServer(Connection* db, const QString* grupo, YearPass* pass, DbError* error)
{
    const auto utf8 = [](const QVariant& v, QByteArray* bytes) {
        *bytes = v.toString().toUtf8();
        return Column{bytes->constData(), int(bytes->size())};
    };
    QByteArray g;
    QByteArray n;
    QByteArray f;
    QByteArray p;
    QVariantList params;
    QString filter;
    if (grupo) {
        filter = QStringLiteral(" WHERE r.grupo = ?");
        params << *grupo;
    }
    bool ok = db->forEach(
        QStringLiteral("SELECT r.grupo, r.num_p, r.fec_evalua, r.preguntas FROM respuestas r") +
            filter,
        params,
        [&](const DbRow& r) {
            const int id = pass->ids.add(utf8(r.value(0), &g), utf8(r.value(1), &n));
            if (!r.value(2).isNull()) {
                pass->add(id, utf8(r.value(2), &f), utf8(r.value(3), &p), true);
            }
        },
        error);
    if (ok && History::exists(db)) {
        ok = db->forEach(
            QStringLiteral("SELECT r.grupo, r.num_p, h.fecha, h.preguntas FROM historial h "
                           "JOIN respuestas r ON r.grupo = h.grupo AND r.num_p = h.num_p") +
                filter,
            params,
            [&](const DbRow& r) {
                const int id = pass->ids.find(utf8(r.value(0), &g), utf8(r.value(1), &n));
                if (id >= 0) {
                    pass->add(id, utf8(r.value(2), &f), utf8(r.value(3), &p), false);
                }
            },
            error);
    }
    return ok;
}

} // namespace

bool collective(Connection* db, const QVector<CatalogueItem>& catalogue, const QString* grupo,
                const QString* user, QList<YearRow>* years, DbError* error)
{
    years->clear();
    YearPass pass(catalogue);
    auto* file = db->isServer() ? nullptr : dynamic_cast<Database*>(db);
    if (!file) {
        const bool ok = readServer(db, grupo, &pass, error);
        pass.years(years);
        return ok;
    }
    // Two plain scans: the workstations of the file (with their current evaluations), then
    // the past evaluations of those workstations.
    QString current = QStringLiteral("SELECT grupo, num_p, FEC_EVALUA, Preguntas FROM RESPUESTAS "
                                     "WHERE 1");
    QString past = QStringLiteral("SELECT grupo, num_p, fecha, Preguntas FROM HISTORIAL");
    QVariantList currentParams;
    QVariantList pastParams;
    if (user) {
        current += QStringLiteral(" AND USUARIO = ? COLLATE BINARY");
        currentParams << *user;
    }
    if (grupo) {
        current += QStringLiteral(" AND grupo = ?");
        past += QStringLiteral(" WHERE grupo = ?");
        currentParams << *grupo;
        pastParams << *grupo;
    }
    const bool ok = readFile(file, current, currentParams, past, pastParams, &pass, error);
    pass.years(years);
    return ok;
}

} // namespace desklab::Evolution

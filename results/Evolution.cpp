#include "results/Evolution.h"

#include "questionnaire/Catalogue.h"
#include "results/Evaluation.h"

#include <QHash>

#include <map>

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

QString compare(Database* db, const QVector<CatalogueItem>& catalogue,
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

// The evaluations the collective evolution counts, past and current, of workstations still in
// the file.
QString collectiveQuery(const QString* grupo, const QString* user, bool history,
                        QVariantList* params)
{
    QString current = QStringLiteral("SELECT grupo, num_p, FEC_EVALUA, Preguntas FROM RESPUESTAS "
                                     "WHERE FEC_EVALUA IS NOT NULL");
    QString past = QStringLiteral(
        "SELECT h.grupo, h.num_p, h.fecha, h.Preguntas FROM HISTORIAL h WHERE EXISTS (SELECT 1 "
        "FROM RESPUESTAS r WHERE r.grupo = h.grupo AND r.num_p = h.num_p%1)%2");
    QVariantList pastParams;
    if (user) {
        current += QStringLiteral(" AND USUARIO = ? COLLATE BINARY");
        past = past.arg(QStringLiteral(" AND r.USUARIO = ? COLLATE BINARY"));
        pastParams << *user;
    } else {
        past = past.arg(QString());
    }
    QVariantList currentParams = pastParams;
    if (grupo) {
        current += QStringLiteral(" AND grupo = ?");
        past = past.arg(QStringLiteral(" AND h.grupo = ?"));
        currentParams << *grupo;
        pastParams << *grupo;
    } else {
        past = past.arg(QString());
    }
    // The past first: on a day with two evaluations the current one, read last, counts.
    if (!history) {
        *params = currentParams;
        return current;
    }
    *params = pastParams + currentParams;
    return past + QStringLiteral(" UNION ALL ") + current;
}

// Which sections (bits 1..5) an answer string fails at least one item of, as the collective
// reports count a section failed.
quint8 failedSections(const ModLista::WorkstationEvaluator& evaluator, const QVariant& preguntas)
{
    CategoryCounters rd{};
    CategoryCounters on{};
    evaluator.evaluate(preguntas, rd, on);
    quint8 mask = 0;
    for (int s = 1; s <= 5; ++s) {
        if (rd[SectionSlots[s]] + on[SectionSlots[s]] > 0) {
            mask |= quint8(1u << s);
        }
    }
    return mask;
}

struct LastOfYear
{
    QDate date;
    quint8 sections = 0;
};

} // namespace

bool collective(Database* db, const QVector<CatalogueItem>& catalogue, const QString* grupo,
                const QString* user, QList<YearRow>* years, DbError* error)
{
    years->clear();
    QVariantList params;
    const QString sql = collectiveQuery(grupo, user, History::exists(db), &params);
    // Each workstation counts once a year, by its last evaluation of that year.
    QHash<QString, LastOfYear> last;
    const ModLista::WorkstationEvaluator evaluator(catalogue);
    const bool ok = db->forEach(
        sql, params,
        [&](const DbRow& r) {
            const QDate date = QDate::fromString(r.value(2).toString(), Qt::ISODate);
            const QString key = QString::number(date.year()) + QChar(0x1f) +
                                r.value(0).toString().toLower() + QChar(0x1f) +
                                r.value(1).toString().toLower();
            LastOfYear& entry = last[key];
            if (!entry.date.isValid() || entry.date <= date) {
                entry = {date, failedSections(evaluator, r.value(3))};
            }
        },
        error);
    std::map<int, YearRow> byYear;
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        YearRow& y = byYear[it->date.year()];
        y.year = it->date.year();
        ++y.workstations;
        for (int s = 1; s <= 5; ++s) {
            y.percent[s] += (it->sections >> s) & 1u;
        }
    }
    for (auto& [year, row] : byYear) {
        for (int s = 1; s <= 5; ++s) {
            row.percent[s] = 100.0 * row.percent[s] / row.workstations;
        }
        *years << row;
    }
    return ok;
}

} // namespace desklab::Evolution

#include "results/Evaluation.h"

#include <vector>

namespace desklab::ModLista {

namespace {

enum class Kind { ByDirective, AlwaysRd };

struct Rule
{
    Kind kind;
    std::vector<int> categories;
    int weight;
};

// The categories a failed item counts in, by answer position. Position 31 stands for itself
// and its two dependents in the category totals.
const Rule* ruleFor(int p)
{
    static const Rule screen{Kind::ByDirective, {0, 2, 11}, 1};
    static const Rule keyboard{Kind::ByDirective, {1, 2, 11}, 1};
    static const Rule desk{Kind::ByDirective, {3, 5, 11}, 1};
    static const Rule documentHolder{Kind::AlwaysRd, {3, 5, 11}, 3};
    static const Rule chair{Kind::ByDirective, {4, 5, 11}, 1};
    static const Rule footrest{Kind::AlwaysRd, {4, 5, 11}, 1};
    static const Rule space{Kind::AlwaysRd, {7, 8, 11}, 1};
    static const Rule lighting{Kind::ByDirective, {6, 8, 11}, 1};
    static const Rule noiseHeat{Kind::ByDirective, {7, 8, 11}, 1};
    static const Rule software{Kind::ByDirective, {9, 11}, 1};
    static const Rule organisation{Kind::ByDirective, {10, 11}, 1};
    if (p >= 1 && p <= 13) return &screen;
    if (p >= 14 && p <= 25) return &keyboard;
    if (p == 31) return &documentHolder;
    if (p >= 26 && p <= 34) return &desk;
    if (p == 44) return &footrest;
    if (p >= 35 && p <= 45) return &chair;
    if (p == 46) return &space;
    if (p >= 47 && p <= 55) return &lighting;
    if (p >= 56 && p <= 63) return &noiseHeat;
    if (p >= 64 && p <= 70) return &software;
    if ((p >= 71 && p <= 74) || (p >= 76 && p <= 81)) return &organisation;
    return nullptr;
}

// The answer at position p: a blank when the string is Null, the empty text beyond the end
// of a shorter string.
QString answerAt(const QVariant& preguntas, int p)
{
    if (preguntas.isNull()) {
        return QStringLiteral(" ");
    }
    const QString s = preguntas.toString();
    return p >= 1 && p <= s.size() ? QString(s.at(p - 1)) : QString();
}

void count(CategoryCounters& counters, const Rule& rule)
{
    for (int slot : rule.categories) {
        counters[slot] += rule.weight;
    }
}

} // namespace

void SkipDependents(const QVector<CatalogueItem>& catalogue, int* row, int position)
{
    while (*row < catalogue.size() && catalogue[*row].condic) {
        if (*catalogue[*row].condic != position) {
            return;
        }
        ++*row;
    }
}

void EvaluateWorkstation(const QVector<CatalogueItem>& catalogue, const QVariant& preguntas,
                         CategoryCounters& rd, CategoryCounters& on, ItemCounters* items)
{
    ItemCounters local{};
    int row = 0;
    while (row < catalogue.size()) {
        const int p = qint16(catalogue[row].cuenta);
        const QString a = answerAt(preguntas, p);
        if (p == 75) {
            // Item 67a and its dependent 67b: a "No" to 67a is a failure of other standards,
            // and then a "No" to 67b one of the Royal Decree.
            ++row;
            if (a == QLatin1String("N")) {
                on[10] += 1;
                on[11] += 1;
                local[75].on += 1;
                if (row >= catalogue.size()) {
                    break;
                }
                if (answerAt(preguntas, 76) == QLatin1String("N")) {
                    rd[10] += 1;
                    rd[11] += 1;
                    local[76].rd += 1;
                }
            }
            ++row;
            continue;
        }
        const CatalogueItem& item = catalogue[row];
        ++row;
        if (!item.rideal || a == *item.rideal) {
            continue;
        }
        if (a == QLatin1String("S") || a == QLatin1String("N")) {
            if (const Rule* rule = ruleFor(p)) {
                const bool rdKind = rule->kind == Kind::AlwaysRd || item.directiva == QString("S");
                count(rdKind ? rd : on, *rule);
                (rdKind ? local[p].rd : local[p].on) += 1;
            }
        }
        // The dependents of a deciding item not answered as its ideal are not evaluated,
        // except those of item 51, which stand on their own.
        if (p != 56) {
            SkipDependents(catalogue, &row, p);
        }
    }
    if (items) {
        for (int p = 1; p <= 81; ++p) {
            (*items)[p].rd += local[p].rd;
            (*items)[p].on += local[p].on;
        }
    }
}

void AccumulateWorkstation(CategoryCounters& rd, CategoryCounters& on, CollectiveCounts& counts,
                           ItemCounters& items)
{
    static constexpr std::pair<int, int> SectionSlots[] = {{1, 2}, {2, 5}, {3, 8}, {4, 9},
                                                           {5, 10}};
    for (const auto& [section, slot] : SectionSlots) {
        counts.sections[section].rd += rd[slot] > 0 ? 1 : 0;
        counts.sections[section].on += on[slot] > 0 ? 1 : 0;
    }
    for (int p = 1; p <= 81; ++p) {
        counts.items[p].rd += items[p].rd > 0 ? 1 : 0;
        counts.items[p].on += items[p].on > 0 ? 1 : 0;
    }
    ClearCounters(rd);
    ClearCounters(on);
    ClearCounters(items);
}

void CollectivePass::add(const WorkstationAnswers& row)
{
    // Workstations are told apart by the pair, not by the two texts run together: (1, 23)
    // and (12, 3) are two workstations.
    if (!m_started || row.grupo != m_grupo || row.numP != m_numP) {
        if (m_started) {
            AccumulateWorkstation(m_rd, m_on, m_counts, m_items);
        }
        m_started = true;
        m_grupo = row.grupo;
        m_numP = row.numP;
        ++m_counts.workstations;
    }
    EvaluateWorkstation(m_catalogue, row.preguntas, m_rd, m_on, &m_items);
}

const CollectiveCounts& CollectivePass::finish()
{
    AccumulateWorkstation(m_rd, m_on, m_counts, m_items);
    return m_counts;
}

} // namespace desklab::ModLista

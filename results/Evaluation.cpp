#include "results/Evaluation.h"

#include <algorithm>
#include <optional>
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

// One workstation's answers: a blank at every position when the string is Null, nothing
// (a null character, the empty text) beyond the end of a shorter string.
class Answers
{
public:
    explicit Answers(const QVariant& preguntas)
        : m_null(preguntas.isNull()), m_text(m_null ? QString() : preguntas.toString())
    {
    }
    QChar at(int p) const
    {
        if (m_null) {
            return QLatin1Char(' ');
        }
        return p >= 1 && p <= m_text.size() ? m_text.at(p - 1) : QChar();
    }

private:
    bool m_null;
    QString m_text;
};

} // namespace

// The catalogue fields the evaluation reads, taken once per pass rather than once per item
// and workstation.
struct CompiledItem
{
    int position = 0;
    std::optional<int> condic;
    bool hasIdeal = false;
    QChar ideal;            // the ideal answer when it is one character
    bool idealEmpty = false; // an ideal answer of no characters
    bool directive = false; // a requirement of the Royal Decree
    // Where a failure of this item counts, resolved once: the counters of its kind, the
    // category slots and the weight (no slots for an item of no category).
    bool rdKind = false;
    qint8 slotCount = 0;
    std::array<qint8, 3> categorySlots{};
    qint8 weight = 0;
    // The rows right after it that are skipped when it is not answered as its ideal.
    int dependents = 0;
    // The sections (bits 1..5) whose totals a failure of this item counts in.
    quint8 sectionBits = 0;
    // The row after the run of rows of the same section that this one is in, when no row of
    // the run skips past it (else the next row): once the section fails, the rest of the run
    // cannot change which sections fail.
    int sectionEnd = 0;
};

struct CompiledCatalogue
{
    QVector<CompiledItem> rows;
};

namespace {

// The section totals among the category slots: slot 2 (screen and keyboard) is section 1,
// 5 (desk and chair) section 2, 8 (environment) 3, 9 (software) 4, 10 (organisation) 5.
constexpr int SectionTotalSlots[] = {0, 2, 5, 8, 9, 10};

quint8 sectionBitsOf(const std::vector<int>& categories)
{
    quint8 bits = 0;
    for (int s = 1; s <= 5; ++s) {
        if (std::find(categories.begin(), categories.end(), SectionTotalSlots[s]) != categories.end()) {
            bits |= quint8(1u << s);
        }
    }
    return bits;
}

quint8 sectionsOf(const CategoryCounters& rd, const CategoryCounters& on)
{
    quint8 bits = 0;
    for (int s = 1; s <= 5; ++s) {
        if (rd[SectionTotalSlots[s]] + on[SectionTotalSlots[s]] > 0) {
            bits |= quint8(1u << s);
        }
    }
    return bits;
}

void markSectionRuns(QVector<CompiledItem>* compiled)
{
    QVector<CompiledItem>& rows = *compiled;
    const int n = int(rows.size());
    for (int i = 0; i < n; ++i) {
        int end = i + 1;
        while (rows[i].sectionBits != 0 && end < n && rows[end].sectionBits == rows[i].sectionBits) {
            ++end;
        }
        bool clean = true;
        for (int j = i + 1; j < end; ++j) {
            clean = clean && j + 1 + rows[j].dependents <= end;
        }
        rows[i].sectionEnd = clean ? end : i + 1;
    }
}

CompiledCatalogue compile(const QVector<CatalogueItem>& catalogue)
{
    CompiledCatalogue compiled;
    compiled.rows.reserve(catalogue.size());
    for (const CatalogueItem& item : catalogue) {
        CompiledItem c;
        c.position = qint16(item.cuenta);
        c.condic = item.condic;
        c.hasIdeal = item.rideal.has_value();
        if (item.rideal) {
            // A longer ideal never equals a single answer character.
            c.ideal = item.rideal->size() == 1 ? item.rideal->at(0) : QChar(0xFFFF);
            c.idealEmpty = item.rideal->isEmpty();
        }
        c.directive = item.directiva && *item.directiva == QLatin1String("S");
        if (const Rule* rule = ruleFor(c.position)) {
            c.rdKind = rule->kind == Kind::AlwaysRd || c.directive;
            c.slotCount = qint8(rule->categories.size());
            std::copy(rule->categories.begin(), rule->categories.end(), c.categorySlots.begin());
            c.weight = qint8(rule->weight);
            c.sectionBits = sectionBitsOf(rule->categories);
        }
        compiled.rows << c;
    }
    // The dependents of a deciding item are the consecutive rows that name it as their
    // condition; those of item 51 (position 56) stand on their own.
    QVector<CompiledItem>& rows = compiled.rows;
    for (int i = 0; i < rows.size(); ++i) {
        int next = i + 1;
        while (rows[i].position != 56 && next < rows.size() && rows[next].condic &&
               *rows[next].condic == rows[i].position) {
            ++next;
        }
        rows[i].dependents = next - i - 1;
    }
    markSectionRuns(&rows);
    return compiled;
}

template <typename Rows> void skipRows(const Rows& rows, int* row, int position)
{
    while (*row < rows.size() && rows[*row].condic) {
        if (*rows[*row].condic != position) {
            return;
        }
        ++*row;
    }
}

void evaluate(const QVector<CompiledItem>& rows, const Answers& answers, CategoryCounters& rd,
              CategoryCounters& on, ItemCounters& items)
{
    const QChar no = QLatin1Char('N');
    const QChar yes = QLatin1Char('S');
    int row = 0;
    while (row < rows.size()) {
        const CompiledItem& item = rows[row];
        const int p = item.position;
        const QChar a = answers.at(p);
        ++row;
        if (p == 75) {
            // Item 67a and its dependent 67b: a "No" to 67a is a failure of other standards,
            // and then a "No" to 67b one of the Royal Decree.
            if (a == no) {
                on[10] += 1;
                on[11] += 1;
                items[75].on += 1;
                if (row >= rows.size()) {
                    break;
                }
                if (answers.at(76) == no) {
                    rd[10] += 1;
                    rd[11] += 1;
                    items[76].rd += 1;
                }
            }
            ++row;
            continue;
        }
        // Free of branches on the answer, which is as good as random from one workstation to
        // the next: only a "Sí" or a "No" that is not the ideal is a failure, and any answer
        // that is not the ideal skips the item's dependents.
        const int missing = int(a.isNull());
        const int compliant = int(!item.hasIdeal) | (missing & int(item.idealEmpty)) |
                              ((1 - missing) & int(a == item.ideal));
        const int failed = (int(a == yes) | int(a == no)) & (1 - compliant);
        CategoryCounters& counters = item.rdKind ? rd : on;
        for (int s = 0; s < item.slotCount; ++s) {
            counters[item.categorySlots[s]] += item.weight * failed;
        }
        if (item.slotCount > 0) {
            (item.rdKind ? items[p].rd : items[p].on) += failed;
        }
        row += (1 - compliant) * item.dependents;
    }
}

} // namespace

void SkipDependents(const QVector<CatalogueItem>& catalogue, int* row, int position)
{
    skipRows(catalogue, row, position);
}

void EvaluateWorkstation(const QVector<CatalogueItem>& catalogue, const QVariant& preguntas,
                         CategoryCounters& rd, CategoryCounters& on, ItemCounters* items)
{
    ItemCounters scratch;
    if (!items) {
        scratch.fill({});
    }
    evaluate(compile(catalogue).rows, Answers(preguntas), rd, on, items ? *items : scratch);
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

WorkstationEvaluator::WorkstationEvaluator(const QVector<CatalogueItem>& catalogue)
    : m_compiled(std::make_shared<CompiledCatalogue>(compile(catalogue)))
{
    CategoryCounters rd{};
    CategoryCounters on{};
    evaluate(QVariant(), rd, on);
    m_nullSections = sectionsOf(rd, on);
}

quint8 WorkstationEvaluator::failedSections(const char* text, int length) const
{
    if (!text) {
        return m_nullSections;
    }
    // Positions count characters: a text beyond ASCII goes the way of every other answer.
    for (int i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            CategoryCounters rd{};
            CategoryCounters on{};
            evaluate(QVariant(QString::fromUtf8(text, length)), rd, on);
            return sectionsOf(rd, on);
        }
    }
    // The same walk as evaluate(), keeping only which sections fail. Each row is looked at in
    // turn and counts only when no item before it skipped it: the next row to count hangs on
    // one comparison, not on the answers of the row before. Item 67a (position 75) always
    // skips its dependent 67b and fails section 5 on a "No" whatever 67b says.
    const QVector<CompiledItem>& rows = m_compiled->rows;
    quint8 bits = 0;
    int next = 0; // the first row that counts
    for (int row = 0; row < rows.size(); ++row) {
        const CompiledItem& item = rows[row];
        const int p = item.position;
        const char16_t a = p >= 1 && p <= length ? char16_t(text[p - 1]) : char16_t(0);
        const int counts = int(row >= next);
        if (p == 75) {
            bits |= quint8(-(counts & int(a == u'N'))) & quint8(1u << 5);
            next = std::max(next, counts * (row + 2));
            continue;
        }
        const int missing = int(a == 0);
        const int compliant = int(!item.hasIdeal) | (missing & int(item.idealEmpty)) |
                              ((1 - missing) & int(a == item.ideal.unicode()));
        const int failed = (int(a == u'S') | int(a == u'N')) & (1 - compliant) & counts;
        bits |= quint8(-failed) & item.sectionBits;
        next = std::max(next, counts * (row + 1 + (1 - compliant) * item.dependents));
        if ((bits & item.sectionBits) != 0) {
            row = std::max(row, item.sectionEnd - 1);
        }
    }
    return bits;
}

void WorkstationEvaluator::evaluate(const QVariant& preguntas, CategoryCounters& rd,
                                    CategoryCounters& on) const
{
    ItemCounters items{};
    ModLista::evaluate(m_compiled->rows, Answers(preguntas), rd, on, items);
}

CollectivePass::CollectivePass(const QVector<CatalogueItem>& catalogue)
    : m_compiled(std::make_shared<CompiledCatalogue>(compile(catalogue)))
{
}

void CollectivePass::add(const WorkstationAnswers& row)
{
    // Workstations are told apart by the pair, not by the two texts run together: (1, 23)
    // and (12, 3) are two workstations.
    if (!m_started || row.grupo != m_grupo || row.numP != m_numP) {
        if (m_started) {
            AccumulateWorkstation(m_rd, m_on, m_counts, m_items);
            m_counts.evaluated += m_evaluated ? 1 : 0;
        }
        m_started = true;
        m_evaluated = false;
        m_grupo = row.grupo;
        m_numP = row.numP;
        ++m_counts.workstations;
    }
    m_evaluated = m_evaluated || row.evaluated;
    evaluate(m_compiled->rows, Answers(row.preguntas), m_rd, m_on, m_items);
}

const CollectiveCounts& CollectivePass::finish()
{
    AccumulateWorkstation(m_rd, m_on, m_counts, m_items);
    m_counts.evaluated += m_evaluated ? 1 : 0;
    m_evaluated = false;
    return m_counts;
}

} // namespace desklab::ModLista

namespace desklab {

bool wasEvaluated(const QVariant& preguntas, const QVariant& fecha)
{
    if (!fecha.isNull() && !fecha.toString().trimmed().isEmpty()) {
        return true;
    }
    return !preguntas.isNull() && !preguntas.toString().trimmed().isEmpty();
}

} // namespace desklab

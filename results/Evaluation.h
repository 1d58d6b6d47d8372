#pragma once

// Layer: results/ — core (evaluation, report data and layouts) and its choosers and commands
// (gui). May include platform/ and the core of answers/ and questionnaire/.

#include "questionnaire/CatalogueItem.h"

#include <QVariant>
#include <QVector>
#include <array>
#include <memory>

namespace desklab {

// Failures of one workstation counted by category: slots 0..11 of the summary reports.
using CategoryCounters = std::array<qint32, 12>;

struct KindPair
{
    qint32 rd = 0; // against Royal Decree 488/1997
    qint32 on = 0; // against other standards
};

// Per-position results; index 1..81 (index 0 unused).
using ItemCounters = std::array<KindPair, 82>;

// What many workstations add up to: per item, how many workstations fail it; per section
// 1..5, how many fail at least one of its items (index 0 unused).
struct CollectiveCounts
{
    ItemCounters items{};
    std::array<KindPair, 6> sections{};
    int workstations = 0; // every workstation counted over
    int evaluated = 0;    // those with an answer or an evaluation date: the base of shares
};

// A workstation was evaluated when it holds some answer or an evaluation date; one added and
// never answered has neither.
bool wasEvaluated(const QVariant& preguntas, const QVariant& fecha);

namespace ModLista {

// Counts the failed items of one answer string (Null, short or full) against the catalogue
// rows, adding into the caller's counters; item counters are optional.
void EvaluateWorkstation(const QVector<CatalogueItem>& catalogue, const QVariant& preguntas,
                         CategoryCounters& rd, CategoryCounters& on, ItemCounters* items = nullptr);

// Moves the row index past the consecutive rows whose CONDIC equals position.
void SkipDependents(const QVector<CatalogueItem>& catalogue, int* row, int position);

// Adds one finished workstation to the collective counts and clears its counters.
void AccumulateWorkstation(CategoryCounters& rd, CategoryCounters& on, CollectiveCounts& counts,
                           ItemCounters& items);

template <typename Array> void ClearCounters(Array& array) { array.fill({}); }

// The collective pass over workstations given in order as (grupo, num_p, preguntas):
// consecutive rows of the same pair count as one workstation.
struct WorkstationAnswers
{
    QString grupo;
    QString numP;
    QVariant preguntas;
    bool evaluated = true; // wasEvaluated() of the row
};

struct CompiledCatalogue;

// EvaluateWorkstation over many answer strings with the catalogue prepared once.
class WorkstationEvaluator
{
public:
    explicit WorkstationEvaluator(const QVector<CatalogueItem>& catalogue);
    void evaluate(const QVariant& preguntas, CategoryCounters& rd, CategoryCounters& on) const;
    // The sections (bits 1..5) with a failure in their category totals, from the answer string
    // as the file stores it (UTF-8; `text` null for a Null answer), without making a QString of
    // it: the collective passes call this once an evaluation.
    quint8 failedSections(const char* text, int length) const;

private:
    std::shared_ptr<const CompiledCatalogue> m_compiled;
    quint8 m_nullSections = 0; // of a Null answer string
};

class CollectivePass
{
public:
    explicit CollectivePass(const QVector<CatalogueItem>& catalogue);
    void add(const WorkstationAnswers& row);
    const CollectiveCounts& finish();

private:
    std::shared_ptr<const CompiledCatalogue> m_compiled;
    CategoryCounters m_rd{};
    CategoryCounters m_on{};
    ItemCounters m_items{};
    CollectiveCounts m_counts;
    QString m_grupo;
    QString m_numP;
    bool m_started = false;
    bool m_evaluated = false; // of the workstation being added
};

} // namespace ModLista
} // namespace desklab

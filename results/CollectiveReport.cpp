/*
 * Builds the two collective reports, the one-page summary DRResumen and the complete DRCoComp,
 * over the user's view or one chosen group. Both first read the selection's span; on NoData or
 * Failed they return before any counting or work database, and leave `*report` untouched. The
 * summary walks the selection row by row and counts, per category, the workstations that fail it.
 * The complete report takes its counts from the collective pass over the file, writes them to
 * COLCOMPLETO in the work database and reads that table back as the report's data. The layouts and
 * the caption setters share the label-name constants, so a renamed label changes both sides.
 */
#include "results/CollectiveReport.h"

#include "answers/AnswersSession.h"
#include "platform/db/Database.h"
#include "platform/report/ReportFormat.h"
#include "results/CollectiveData.h"
#include "results/Evaluation.h"
#include "results/LayoutKit.h"
#include "results/Selection.h"
#include "results/WorkDatabase.h"
#include "results/WorkstationReport.h"

namespace desklab {

// Zero rows gives NoData, so callers never build an empty report or touch the work database for an
// empty selection.
ReportOutcome readSpan(const WorkstationSelection& selection, SelectionSpan* span, DbError* error)
{
    if (!selection.span(&span->rows, &span->first, &span->last, error)) {
        return ReportOutcome::Failed;
    }
    return span->rows == 0 ? ReportOutcome::NoData : ReportOutcome::Ready;
}

} // namespace desklab

namespace desklab::CollectiveReport {

using namespace LayoutKit;

namespace {

// The labels of both reports' identification blocks, one place for the layouts and for the
// captions.
const IdentificationLabels SummaryLabels{QStringLiteral("rlblc1"), QStringLiteral("rlblc2"),
                                         QStringLiteral("rlblc3"), QStringLiteral("rlblc5"),
                                         QStringLiteral("rlblc5b"), QStringLiteral("rlblc4"),
                                         QStringLiteral("rlblSinEvaluar")};
// The complete header has no evaluated or never-evaluated lines, so those two names stay empty;
// rlblc4/rlblc4b take the dates' place.
const IdentificationLabels CompleteLabels{QStringLiteral("rlblc1"), QStringLiteral("rlblc2"),
                                          QStringLiteral("rlblc3"), QStringLiteral("rlblc4"),
                                          QStringLiteral("rlblc4b"), QString(), QString()};
const QString RdFailingLabel = QStringLiteral("rlblt");

// ---- DRResumen -------------------------------------------------------------------------

// The identification in a frame: entity, group line, evaluated, never evaluated, dates.
void addSummaryIdentification(ReportSection& s)
{
    // Five lines of 330 start at 960, 120 below the box top of 840, and end at 2610; the box
    // height 5 * 330 + 240 = 1890 reaches 2730, which leaves 120 below the last line too.
    const int line = 330;
    s.addBox(QRect(0, 840, Width, 5 * line + 240));
    const int x = 120;
    const IdFrame framed{0, x, Width - x, line};
    const IdFrame toEdge{0, x, Width, line};
    int top = 960;
    addHeadedValue(s, framed, top, QStringLiteral("ENTIDAD:"), SummaryLabels.entity,
                   IdFrame::ValueX);
    top += line;
    addGroupLine(s, toEdge, top, SummaryLabels.group, SummaryLabels.groupName);
    top += line;
    addHeadedValue(s, framed, top, QStringLiteral("Nº DE PUESTOS EVALUADOS"),
                   SummaryLabels.evaluated, IdFrame::DateValueX, IdFrame::DateValueX + 2000);
    top += line;
    // The workstations added and never evaluated count in none of the figures: told apart.
    s.addLabel(SummaryLabels.unevaluated, unevaluatedLine(0), QRect(x, top, Width - 2 * x, line),
               arial(9.75));
    top += line;
    addDateLine(s, toEdge, top, SummaryLabels.firstDate, SummaryLabels.lastDate);
}

// Under the table, the workstations failing some item of the Royal Decree.
void addRdFailingLine(ReportSection& s, int top)
{
    using namespace SummaryTable;
    // An unnamed label is fixed text that no caption touches; the named one beside it starts empty
    // and receives rdFailing.
    s.addLabel({},
               QStringLiteral("Nº Total de puestos que incumplen aspectos relativos al RD. "
                              "488/1997 sobre  PVD"),
               QRect(0, top, RdColumnX, 420), arial(9.75, true));
    s.addLabel(RdFailingLabel, {}, QRect(RdColumnX, top, CountColumn - CountPadding, 420),
               arial(12), Right);
}

// ---- DRCoComp ------------------------------------------------------------------------------

const ItemTable::SumLine CompleteSums[] = {
    {QStringLiteral("PUESTOS QUE INCUMPLEN EL R.D. 488/1997"), QStringLiteral("PUERD"),
     ItemTable::Under::Rd, 420},
    {QStringLiteral("PUESTOS QUE INCUMPLEN OTRAS NORMAS "), QStringLiteral("PUEON"),
     ItemTable::Under::On, 420},
};

// The identification of the selection chosen in the group chooser.
Identification identification(const GroupChoice::Answer& choice, const QString& currentFile,
                              const QVariant& first, const QVariant& last)
{
    Identification id;
    id.entity = AnswersFileTitle(currentFile);
    id.group = choice.all ? QString() : choice.grupo;
    id.groupName = choice.all ? QStringLiteral("TODOS") : choice.entidad;
    id.firstDate = ReportFormat::date(first);
    id.lastDate = ReportFormat::date(last);
    return id;
}

// nullopt tells the selection to take the whole view rather than one group.
std::optional<QString> groupOf(const GroupChoice::Answer& choice)
{
    return choice.all ? std::nullopt : std::optional<QString>(choice.grupo);
}

} // namespace

ReportDefinition DRResumen()
{
    ReportDefinition report =
        newReport(QStringLiteral("DRResumen"),
                  QStringLiteral("INFORME SOBRE LA SITUACIÓN DE COLECTIVOS (RESUMEN)"));
    ReportSection& s = report.reportHeader;
    s.height = 15060;
    addTitle(s, QStringLiteral("INFORME SOBRE LA SITUACIÓN DE COLECTIVOS (RESUMEN)"), 720, 15.75);
    addSummaryIdentification(s);
    addEvaluationKinds(s, {2880, 3180, 3480, 4140});
    // SummaryTable::add answers the vertical position below the table, so the RD line sits 240
    // under it whatever the number of category lines.
    const int top = SummaryTable::add(s, 4740,
                                      {11.25, QStringLiteral("Nº DE PUESTOS QUE INCUMPLEN ALGÚN ITEM"),
                                       QStringLiteral("SOBRE OTRAS NORMAS")},
                                      SummaryTable::categoryLines(false));
    addRdFailingLine(s, top + 240);
    return report;
}

ReportDefinition DRCoComp()
{
    ReportDefinition report =
        newReport(QStringLiteral("DRCoComp"),
                  QStringLiteral("INFORMES SOBRE LA SITUACIÓN DE COLECTIVOS (COMPLETO)"));
    ReportSection& header = report.pageHeader;
    header.height = 1740;
    addTitle(header, QStringLiteral("INFORME SOBRE LA SITUACIÓN DE COLECTIVOS  (COMPLETO)"), 560,
             14.25);
    addIdentification(header, 600, 300, CompleteLabels);
    // The rule is drawn at 1680, inside the header's height of 1740, so it separates the header
    // from each page's rows.
    header.addLine(QPoint(0, 1680), QPoint(Width, 1680), 30);
    const QString number = QString::fromLatin1(ReportFormat::NumberPattern);
    ItemTable::add(report, {{480, QStringLiteral("Nº DE PUESTOS QUE INCUMPLEN"),
                             QStringLiteral("DEL R.D.488/1997"), QStringLiteral("DE OTRAS NORMAS")},
                            {420, 75, 0, QStringLiteral("TOTRD"), QStringLiteral("TOTON"), number},
                            CompleteSums});
    addPageNumberFooter(report.pageFooter);
    return report;
}

QStringList setSummaryCaptions(ReportDefinition& report, const SummaryCaptions& captions)
{
    // The summary's labels all live in the report header SectionH, so the captions are looked up
    // there.
    Captions c(report, QStringLiteral("SectionH"));
    c.set(SummaryLabels, captions.identification);
    // Index i pairs the RD label rlbl<i> with its other-standards twin rlbl<i>t; for example, i =
    // 3 fills rlbl3 and rlbl3t.
    for (size_t i = 0; i < captions.rd.size(); ++i) {
        const QString name = QStringLiteral("rlbl") + QString::number(i);
        c.set(name, captions.rd[i]).set(name + QLatin1Char('t'), captions.on[i]);
    }
    c.set(RdFailingLabel, captions.rdFailing);
    // The names the layout lacks go back to the caller, which passes them to warnUnplaced.
    return c.missing();
}

QStringList setCompleteCaptions(ReportDefinition& report, const Identification& identification)
{
    return Captions(report, QStringLiteral("SectionP"))
        .set(CompleteLabels, identification)
        .missing();
}

namespace {

// The figures of DRResumen: per category, how many workstations fail it; how many fail some
// item of the Royal Decree; how many were evaluated.
struct SummaryCounts
{
    std::array<qint32, 11> rd{};
    std::array<qint32, 11> on{};
    qint32 rdFailing = 0;
    WorkstationTally tally;
};

// Slots 0..10 are the categories and slot 11 the total of failures; a workstation adds at most 1
// to each counter, however heavily it fails.
bool countSummary(const WorkstationSelection& selection, const QVector<CatalogueItem>& catalogue,
                  SummaryCounts* counts, DbError* error)
{
    bool counted = false;
    return selection.forEach(
        WorkstationSelection::Order::GroupNumber,
        [&](const WorkstationRow& row) {
            // The counters are fresh for each row, so each row's evaluation starts from zero.
            CategoryCounters rd{};
            CategoryCounters on{};
            ModLista::EvaluateWorkstation(catalogue, row.preguntas, rd, on);
            // A workstation is the pair (GRUPO, NUM_P): (1, 23) and (12, 3) are two.
            if (counts->tally.add(row)) {
                // When tally.add answers true, the flag is cleared, so a new workstation may count
                // again.
                counted = false;
            }
            // A row with no failure leaves the flag unset, so a later row of the same workstation
            // can still be the one that counts; once a row has counted, the rest of that
            // workstation is ignored.
            if (counted || (rd[11] <= 0 && on[11] <= 0)) {
                return;
            }
            for (int i = 0; i <= 10; ++i) {
                // Presence, not weight, is counted: rd[2] == 3 adds 1 to counts->rd[2].
                counts->rd[i] += rd[i] > 0 ? 1 : 0;
                counts->on[i] += on[i] > 0 ? 1 : 0;
            }
            counts->rdFailing += rd[11] > 0 ? 1 : 0;
            counted = true;
        },
        error);
}

SummaryCaptions summaryCaptions(const Identification& id, const SummaryCounts& counts)
{
    // The rdFailing figure goes in directly; the evaluated and never-evaluated figures come from
    // the tally.
    SummaryCaptions captions{id, {}, {}, ReportFormat::number(counts.rdFailing)};
    captions.identification.evaluated = ReportFormat::number(counts.tally.evaluated());
    captions.identification.unevaluated = unevaluatedLine(counts.tally.unevaluated());
    for (size_t i = 0; i < captions.rd.size(); ++i) {
        captions.rd[i] = ReportFormat::number(counts.rd[i]);
        captions.on[i] = ReportFormat::number(counts.on[i]);
    }
    return captions;
}

} // namespace

ReportOutcome summary(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                      const GroupChoice::Answer& choice, ReportDefinition* report, DbError* error)
{
    const WorkstationSelection selection(session, groupOf(choice));
    SelectionSpan span;
    if (const ReportOutcome read = readSpan(selection, &span, error); read != ReportOutcome::Ready) {
        return read;
    }
    SummaryCounts counts;
    if (!countSummary(selection, catalogue, &counts, error)) {
        return ReportOutcome::Failed;
    }
    *report = DRResumen();
    // The dates come from the span, not from the counting pass.
    const Identification id = identification(choice, session->CurrentFile, span.first, span.last);
    warnUnplaced(*report, setSummaryCaptions(*report, summaryCaptions(id, counts)));
    return ReportOutcome::Ready;
}

bool fillColCompleto(Database* work, const QVector<CatalogueItem>& catalogue,
                     const CollectiveCounts& counts, DbError* error)
{
    return WorkstationReport::refillByHeading(
        work, QStringLiteral("COLCOMPLETO"),
        QStringLiteral("INSERT INTO COLCOMPLETO (GRUPO, TITULO, TIMPRE, TOTRD, TOTON, PUERD, "
                       "PUEON) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        catalogue,
        [&counts](const CatalogueItem& item, const WorkstationReport::HeadingRow& row)
            -> QVariantList {
            // The headings change exactly at the section boundaries: ordinal n is section n.
            // Only the first row of a heading carries its section's counts.
            KindPair section;
            // Ordinal n picks counts.sections[n], but only on the first row of a heading; the
            // other rows of the heading carry no section totals.
            if (row.opensHeading && row.ordinal >= 1 && row.ordinal <= 5) {
                section = counts.sections[row.ordinal];
            }
            // counts.items is read only for positions up to 81; any higher position takes a
            // default pair.
            const KindPair pair = row.position <= 81 ? counts.items[row.position] : KindPair{};
            return {QString::number(row.ordinal), row.heading, item.timpre, pair.rd, pair.on,
                    section.rd, section.on};
        },
        error);
}

ReportOutcome complete(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                       const GroupChoice::Answer& choice, ReportDefinition* report,
                       ReportData* data, DbError* error)
{
    const WorkstationSelection selection(session, groupOf(choice));
    SelectionSpan span;
    if (const ReportOutcome read = readSpan(selection, &span, error); read != ReportOutcome::Ready) {
        return read;
    }
    // The span is checked before the work database is made, so an empty selection never creates
    // the work database.
    if (!WorkDatabase::EnsureWorkDatabase()) {
        return ReportOutcome::NoWorkDatabase;
    }
    CollectiveCounts counts;
    // The counts come from a separate pass over the file, filtered by the same group as the
    // selection, not from the selection's rows.
    if (!collectiveCounts(session, catalogue, choice.all ? nullptr : &choice.grupo, &counts,
                          error)) {
        return ReportOutcome::Failed;
    }
    Database work;
    // Each step runs only if the one before succeeded; the first failure stops the chain with its
    // error filled in.
    if (!work.open(WorkDatabase::WorkDatabasePath(), {}, Database::Access::ReadWrite, error) ||
        !fillColCompleto(&work, catalogue, counts, error) ||
        !WorkstationReport::readTable(&work, QStringLiteral("COLCOMPLETO"), data, error)) {
        return ReportOutcome::Failed;
    }
    *report = DRCoComp();
    warnUnplaced(*report, setCompleteCaptions(*report, identification(choice, session->CurrentFile,
                                                                      span.first, span.last)));
    return ReportOutcome::Ready;
}

} // namespace desklab::CollectiveReport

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

namespace desklab::CollectiveReport {

using namespace LayoutKit;

namespace {

// ---- DRResumen -------------------------------------------------------------------------

using SummaryTable::CountColumn;
using SummaryTable::CountPadding;
using SummaryTable::RdColumnX;
using Row = SummaryTable::Row;

// Category i prints its counts in rlbl<i> (Royal Decree) and rlbl<i>t (other standards).
const SummaryTable::Line SummaryLines[] = {
    {Row::Aspect, "A) EQUIPO INFORMÁTICO", -1},
    {Row::Item, "Pantalla ", 0},
    {Row::Item, "Teclado y ratón", 1},
    {Row::Total, "TOTAL sobre equipo informático", 2},
    {Row::Aspect, "B) MOBILIARIO DEL PUESTO INFORMÁTICO", -1},
    {Row::Item, "Mesa y otros elementos", 3},
    {Row::Item, "Silla de trabajo", 4},
    {Row::Total, "TOTAL sobre el mobiliario", 5},
    {Row::Aspect, "C) ENTORNO DE TRABAJO", -1},
    {Row::Item, "Iluminación", 6},
    {Row::Item, " Ruido, calor, espacio", 7},
    {Row::Total, "TOTAL sobre el entorno físico", 8},
    {Row::Aspect, "D) PROGRAMAS DE ORDENADOR", -1},
    {Row::Total, "TOTAL sobre software", 9},
    {Row::Aspect, "E) ORGANIZACIÓN Y GESTIÓN", -1},
    {Row::Total, "TOTAL sobre organización y gestión", 10},
};

// ---- DRCoComp ------------------------------------------------------------------------------

constexpr int CountColumnC = 1750;
constexpr int CompleteRdX = Width - 2 * CountColumnC;
constexpr int CompleteOnX = Width - CountColumnC;

void addCompleteGroupHeader(ReportSection& s)
{
    s.height = 1155;
    const int top = 120;
    const int split = top + 480;
    const int bottom = s.height;
    const ReportFont head = arial(9, true);
    s.addBox(QRect(0, top, Width, bottom - top), LightGrey);
    s.addLine(QPoint(CompleteRdX, top), QPoint(CompleteRdX, bottom));
    s.addLine(QPoint(CompleteRdX, split), QPoint(Width, split));
    s.addLine(QPoint(CompleteOnX, split), QPoint(CompleteOnX, bottom));
    s.addField(QStringLiteral("TITULO"), QRect(75, top, CompleteRdX - 150, bottom - top),
               arial(12, true));
    s.addLabel({}, QStringLiteral("Nº DE PUESTOS QUE INCUMPLEN"),
               QRect(CompleteRdX, top, 2 * CountColumnC, split - top), head, Centre);
    s.addLabel({}, QStringLiteral("DEL R.D.488/1997"),
               QRect(CompleteRdX, split, CountColumnC, bottom - split), head, Centre);
    s.addLabel({}, QStringLiteral("DE OTRAS NORMAS"),
               QRect(CompleteOnX, split, CountColumnC, bottom - split), head, Centre);
}

void addCompleteDetail(ReportSection& s)
{
    s.height = 420;
    s.addBox(QRect(0, 0, CompleteRdX, s.height));
    s.addBox(QRect(CompleteRdX, 0, CountColumnC, s.height));
    s.addBox(QRect(CompleteOnX, 0, CountColumnC, s.height));
    s.addField(QStringLiteral("TIMPRE"), QRect(75, 0, CompleteRdX - 150, s.height), arial(9));
    s.addField(QStringLiteral("TOTRD"), QRect(CompleteRdX, 0, CountColumnC, s.height), arial(11.25),
               Centre, QString::fromLatin1(ReportFormat::NumberPattern));
    s.addField(QStringLiteral("TOTON"), QRect(CompleteOnX, 0, CountColumnC, s.height), arial(11.25),
               Centre, QString::fromLatin1(ReportFormat::NumberPattern));
}

void addCompleteGroupFooter(ReportSection& s)
{
    const int row = 420;
    s.height = 2 * row + 60;
    const ReportFont font = arial(9, true);
    s.addBox(QRect(0, 0, Width, 2 * row), LightGrey);
    s.addLine(QPoint(0, row), QPoint(Width, row));
    s.addLine(QPoint(CompleteRdX, 0), QPoint(CompleteRdX, 2 * row));
    s.addLine(QPoint(CompleteOnX, 0), QPoint(CompleteOnX, 2 * row));
    const QString number = QString::fromLatin1(ReportFormat::NumberPattern);
    s.addLabel({}, QStringLiteral("PUESTOS QUE INCUMPLEN EL R.D. 488/1997"),
               QRect(30, 0, CompleteRdX - 30, row), font);
    s.addSum(QStringLiteral("PUERD"), QRect(CompleteRdX, 0, CountColumnC, row), font, Centre,
             number);
    s.addLabel({}, QStringLiteral("PUESTOS QUE INCUMPLEN OTRAS NORMAS "),
               QRect(30, row, CompleteRdX - 30, row), font);
    s.addSum(QStringLiteral("PUEON"), QRect(CompleteOnX, row, CountColumnC, row), font, Centre,
             number);
}

void setGroupCaptions(ReportDefinition& report, const QString& section,
                      const GroupChoice::Answer& choice, const QString& currentFile)
{
    report.setCaption(section, QStringLiteral("rlblc1"), AnswersFileTitle(currentFile));
    report.setCaption(section, QStringLiteral("rlblc2"), choice.all ? QString() : choice.grupo);
    report.setCaption(section, QStringLiteral("rlblc3"),
                      choice.all ? QStringLiteral("TODOS") : choice.entidad);
}

std::optional<QString> groupOf(const GroupChoice::Answer& choice)
{
    return choice.all ? std::nullopt : std::optional<QString>(choice.grupo);
}

} // namespace

ReportDefinition DRResumen()
{
    ReportDefinition report;
    report.name = QStringLiteral("DRResumen");
    report.caption = QStringLiteral("INFORME SOBRE LA SITUACIÓN DE COLECTIVOS (RESUMEN)");
    nameSections(report);

    ReportSection& s = report.reportHeader;
    s.height = 15060;
    s.addLabel({}, QStringLiteral("INFORME SOBRE LA SITUACIÓN DE COLECTIVOS (RESUMEN)"),
               QRect(0, 0, Width, 720), arial(15.75, true), Centre);

    const ReportFont head = arial(9.75, true);
    const ReportFont value = arial(9.75);
    const int line = 330;
    s.addBox(QRect(0, 840, Width, 5 * line + 240));
    const int x = 120;
    int top = 960;
    s.addLabel({}, QStringLiteral("ENTIDAD:"), QRect(x, top, 1230, line), head);
    s.addLabel(QStringLiteral("rlblc1"), {}, QRect(1350, top, Width - 1470, line), value);
    top += line;
    addGroupLine(s, top, line, QStringLiteral("rlblc2"), QStringLiteral("rlblc3"), x);
    top += line;
    s.addLabel({}, QStringLiteral("Nº DE PUESTOS EVALUADOS"), QRect(x, top, 3580, line), head);
    s.addLabel(QStringLiteral("rlblc4"), {}, QRect(3700, top, 2000, line), value);
    top += line;
    // The workstations added and never evaluated count in none of the figures: told apart.
    s.addLabel(QStringLiteral("rlblSinEvaluar"), unevaluatedLine(0),
               QRect(x, top, Width - 2 * x, line), value);
    top += line;
    addDateLine(s, top, line, QStringLiteral("rlblc5"), QStringLiteral("rlblc5b"), x);

    s.addLabel({}, QStringLiteral("TIPO DE EVALUACIÓN REALIZADA:"), QRect(0, 2880, Width, 330),
               head);
    s.addLabel({},
               QStringLiteral("a) Comprobación del cumplimiento de aspectos relativos al R.D. "
                              "488/1997"),
               QRect(400, 3180, Width - 400, 330), head);
    s.addLabel({},
               QStringLiteral("b) Comprobación del cumplimiento de otras normas y "
                              "recomendaciones de diseño ergonómico"),
               QRect(400, 3480, Width - 400, 540), head);

    s.addLabel({}, QStringLiteral("RESULTADO  DE  LA EVALUACIÓN"), QRect(0, 4140, Width, 480),
               arial(15.75, true), Centre);

    top = SummaryTable::add(s, 4740,
                            {11.25, QStringLiteral("Nº DE PUESTOS QUE INCUMPLEN ALGÚN ITEM"),
                             QStringLiteral("SOBRE OTRAS NORMAS")},
                            SummaryLines);
    top += 240;
    s.addLabel({},
               QStringLiteral("Nº Total de puestos que incumplen aspectos relativos al RD. "
                              "488/1997 sobre  PVD"),
               QRect(0, top, RdColumnX, 420), head);
    s.addLabel(QStringLiteral("rlblt"), {}, QRect(RdColumnX, top, CountColumn - CountPadding, 420),
               arial(12), Right);
    return report;
}

ReportDefinition DRCoComp()
{
    ReportDefinition report;
    report.name = QStringLiteral("DRCoComp");
    report.caption = QStringLiteral("INFORMES SOBRE LA SITUACIÓN DE COLECTIVOS (COMPLETO)");
    nameSections(report);

    ReportSection& header = report.pageHeader;
    header.height = 1740;
    header.addLabel({}, QStringLiteral("INFORME SOBRE LA SITUACIÓN DE COLECTIVOS  (COMPLETO)"),
                    QRect(0, 0, Width, 560), arial(14.25, true), Centre);
    addIdentification(header, 600, 300,
                      {QStringLiteral("rlblc1"), QStringLiteral("rlblc2"), QStringLiteral("rlblc3"),
                       QStringLiteral("rlblc4"), QStringLiteral("rlblc4b"), QString()});
    header.addLine(QPoint(0, 1680), QPoint(Width, 1680), 30);

    ReportGroup& heading = report.addGroup({QStringLiteral("GRUPO"), QStringLiteral("TITULO")});
    heading.header.name = QStringLiteral("SectionGH");
    heading.footer.name = QStringLiteral("SectionGF");
    addCompleteGroupHeader(heading.header);
    addCompleteGroupFooter(heading.footer);
    addCompleteDetail(report.detail);
    addPageNumberFooter(report.pageFooter);
    return report;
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

bool countSummary(const WorkstationSelection& selection, const QVector<CatalogueItem>& catalogue,
                  SummaryCounts* counts, DbError* error)
{
    bool counted = false;
    return selection.forEach(
        WorkstationSelection::Order::GroupNumber,
        [&](const WorkstationRow& row) {
            CategoryCounters rd{};
            CategoryCounters on{};
            ModLista::EvaluateWorkstation(catalogue, row.preguntas, rd, on);
            // A workstation is the pair (GRUPO, NUM_P): (1, 23) and (12, 3) are two.
            if (counts->tally.add(row)) {
                counted = false;
            }
            if (counted || (rd[11] <= 0 && on[11] <= 0)) {
                return;
            }
            for (int i = 0; i <= 10; ++i) {
                counts->rd[i] += rd[i] > 0 ? 1 : 0;
                counts->on[i] += on[i] > 0 ? 1 : 0;
            }
            counts->rdFailing += rd[11] > 0 ? 1 : 0;
            counted = true;
        },
        error);
}

void setSummaryCaptions(ReportDefinition* report, const SummaryCounts& counts)
{
    const QString section = QStringLiteral("SectionH");
    report->setCaption(section, QStringLiteral("rlblc4"),
                       ReportFormat::number(counts.tally.evaluated()));
    report->setCaption(section, QStringLiteral("rlblSinEvaluar"),
                       unevaluatedLine(counts.tally.unevaluated()));
    for (int i = 0; i <= 10; ++i) {
        const QString name = QStringLiteral("rlbl") + QString::number(i);
        report->setCaption(section, name, ReportFormat::number(counts.rd[i]));
        report->setCaption(section, name + QLatin1Char('t'), ReportFormat::number(counts.on[i]));
    }
    report->setCaption(section, QStringLiteral("rlblt"), ReportFormat::number(counts.rdFailing));
}

} // namespace

ReportOutcome summary(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                      const GroupChoice::Answer& choice, ReportDefinition* report, DbError* error)
{
    const WorkstationSelection selection(session, groupOf(choice));
    int rows = 0;
    QVariant first;
    QVariant last;
    if (!selection.span(&rows, &first, &last, error)) {
        return ReportOutcome::Failed;
    }
    if (rows == 0) {
        return ReportOutcome::NoData;
    }
    SummaryCounts counts;
    if (!countSummary(selection, catalogue, &counts, error)) {
        return ReportOutcome::Failed;
    }
    *report = DRResumen();
    const QString section = QStringLiteral("SectionH");
    setGroupCaptions(*report, section, choice, session->CurrentFile);
    report->setCaption(section, QStringLiteral("rlblC5"), ReportFormat::date(first));
    report->setCaption(section, QStringLiteral("rlblC5b"), ReportFormat::date(last));
    setSummaryCaptions(report, counts);
    return ReportOutcome::Ready;
}

bool fillColCompleto(Database* work, const QVector<CatalogueItem>& catalogue,
                     const CollectiveCounts& counts, DbError* error)
{
    if (!work->begin(error) || !work->exec(QStringLiteral("DELETE FROM COLCOMPLETO"), {}, error)) {
        work->rollback();
        return false;
    }
    QString previous(2, QChar(255));
    int ordinal = 0;
    int k = 1;
    for (const CatalogueItem& item : catalogue) {
        const QString heading = item.heading();
        KindPair section;
        if (heading != previous) {
            ++ordinal;
            previous = heading;
            // The headings change exactly at the section boundaries: ordinal n is section n.
            if (ordinal >= 1 && ordinal <= 5) {
                section = counts.sections[ordinal];
            }
        }
        const KindPair pair = k <= 81 ? counts.items[k] : KindPair{};
        const bool ok = work->exec(
            QStringLiteral("INSERT INTO COLCOMPLETO (GRUPO, TITULO, TIMPRE, TOTRD, TOTON, PUERD, "
                           "PUEON) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {QString::number(ordinal), heading, item.timpre, pair.rd, pair.on, section.rd,
             section.on},
            error);
        if (!ok) {
            work->rollback();
            return false;
        }
        ++k;
    }
    return work->commit(error);
}

ReportOutcome complete(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                       const GroupChoice::Answer& choice, ReportDefinition* report,
                       ReportData* data, DbError* error)
{
    const WorkstationSelection selection(session, groupOf(choice));
    int rows = 0;
    QVariant first;
    QVariant last;
    if (!selection.span(&rows, &first, &last, error)) {
        return ReportOutcome::Failed;
    }
    if (rows == 0) {
        return ReportOutcome::NoData;
    }
    if (!WorkDatabase::EnsureWorkDatabase()) {
        return ReportOutcome::NoWorkDatabase;
    }
    CollectiveCounts counts;
    if (!collectiveCounts(session, catalogue, choice.all ? nullptr : &choice.grupo, &counts,
                          error)) {
        return ReportOutcome::Failed;
    }
    Database work;
    if (!work.open(WorkDatabase::WorkDatabasePath(), {}, Database::Access::ReadWrite, error) ||
        !fillColCompleto(&work, catalogue, counts, error) ||
        !WorkstationReport::readTable(&work, QStringLiteral("COLCOMPLETO"), data, error)) {
        return ReportOutcome::Failed;
    }
    *report = DRCoComp();
    const QString section = QStringLiteral("SectionP");
    setGroupCaptions(*report, section, choice, session->CurrentFile);
    report->setCaption(section, QStringLiteral("rlblC4"), ReportFormat::date(first));
    report->setCaption(section, QStringLiteral("rlblC4b"), ReportFormat::date(last));
    return ReportOutcome::Ready;
}

} // namespace desklab::CollectiveReport

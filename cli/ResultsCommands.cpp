/*
 * Evaluates an answers file and writes its reports. evaluate prints one JSON line per workstation
 * of the view, then a closing line with the collective counts. report dispatches on its first
 * positional argument to the list, plan, evolution, batch or single-workstation writers. evaluate
 * and the single-workstation report both read the question catalogue and open an AnswersSession
 * before anything else. The single-workstation report then finds the workstation, builds a report
 * definition and its data, and renders them to the PDF --pdf names.
 */
#include "answers/AnswersSession.h"
#include "cli/BatchReportCommands.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/EvidenceCommands.h"
#include "cli/HistoryCommands.h"
#include "cli/ListReports.h"
#include "cli/PlanCommands.h"
#include "platform/report/ReportRenderer.h"
#include "questionnaire/Catalogue.h"
#include "results/CollectiveData.h"
#include "results/Evaluation.h"
#include "results/Evolution.h"
#include "results/WorkDatabase.h"
#include "results/WorkstationReport.h"

#include <QFileInfo>

namespace desklab::cli {

namespace {

// Formats any iterable of numbers as a JSON array with no spaces: values 3, 0 and 7 give
// "[3,0,7]", and an empty container gives "[]".
template <typename Counters> QString list(const Counters& values)
{
    QStringList parts;
    for (const auto& v : values) {
        parts << QString::number(v);
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString itemList(const ItemCounters& items, bool rd)
{
    QStringList parts;
    for (int p = 1; p <= 81; ++p) {
        parts << QString::number(rd ? items[p].rd : items[p].on);
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString jsonText(const QString& text)
{
    QString out;
    for (QChar ch : text) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
        }
        if (ch.unicode() < 0x20) {
            out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            continue;
        }
        out += ch;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Writes the workstation lines first and the collective line last; with --collective-only the
// collective line is the only output.
int evaluate(Context& c)
{
    QVector<CatalogueItem> catalogue;
    AnswersSession s;
    // The collective pass alone reads the file straight, without the workstation view.
    const bool each = !c.hasOption("--collective-only");
    if (!readCatalogue(c, &catalogue) || !openSession(c, &s, each)) {
        return Refused;
    }
    // The --grupo filter is set on this copy, not on s.Workstations.
    Recordset view = s.Workstations.clone();
    if (c.hasOption("--grupo")) {
        view.setFilter(QStringLiteral("GRUPO"), c.option("--grupo"));
    }
    // each is tested in the loop condition, so with --collective-only the body never runs.
    for (view.moveFirst(); each && !view.eof(); view.moveNext()) {
        // The counters are value-initialised for every row, so no totals carry over from the
        // previous workstation.
        CategoryCounters rd{}, on{};
        ItemCounters items{};
        ModLista::EvaluateWorkstation(catalogue, view.value(QStringLiteral("PREGUNTAS")), rd, on,
                                      &items);
        // The line has grupo, num_p, the rd and on category arrays, and two 81-number item arrays.
        c.out << "{\"grupo\":" << jsonText(view.text(QStringLiteral("GRUPO")))
              << ",\"num_p\":" << jsonText(view.text(QStringLiteral("NUM_P")))
              << ",\"rd\":" << list(rd) << ",\"on\":" << list(on)
              << ",\"items_rd\":" << itemList(items, true)
              << ",\"items_on\":" << itemList(items, false) << "}\n";
    }
    CollectiveCounts counts;
    const QString grupo = c.option("--grupo");
    DbError error;
    // The group is passed as a pointer only when --grupo was given, and as nullptr otherwise.
    if (!collectiveCounts(&s, catalogue, c.hasOption("--grupo") ? &grupo : nullptr, &counts,
                          &error)) {
        return c.refuse(error.description);
    }
    QStringList sectionRd, sectionOn;
    // Sections 1 to 5 are printed; index 0 of counts.sections is skipped, just as item 0 is in
    // itemList.
    for (int section = 1; section <= 5; ++section) {
        sectionRd << QString::number(counts.sections[section].rd);
        sectionOn << QString::number(counts.sections[section].on);
    }
    c.out << "{\"workstations\":" << counts.workstations << ",\"section_rd\":["
          << sectionRd.join(',') << "],\"section_on\":[" << sectionOn.join(',')
          << "],\"item_rd\":" << itemList(counts.items, true)
          << ",\"item_on\":" << itemList(counts.items, false) << "}\n";
    return Ok;
}

// Printed on standard error whenever the kind or --pdf is missing for a workstation report.
const char* const WorkstationReportUsage =
    "uso: desklab-cli report puesto-resumen|puesto-completo FILE.pue --grupo G --num N --pdf "
    "OUT.pdf";

// The report of the workstation --grupo and --num name, written to the PDF --pdf names.
int reportWorkstation(Context& c, bool complete)
{
    QVector<CatalogueItem> catalogue;
    AnswersSession s;
    if (!readCatalogue(c, &catalogue) || !openSession(c, &s)) {
        return Refused;
    }
    if (!findWorkstation(c, s, c.option("--grupo"), c.option("--num")) ||
        !showPastEvaluation(c, s)) {
        return Refused;
    }
    ReportDefinition definition;
    ReportData data;
    DbError error;
    // Fills definition and data for the summary or the complete report, depending on complete.
    const bool ok = WorkstationReport::build(complete, catalogue, s.Workstations, s.CurrentFile,
                                             &definition, &data, &error);
    QString deleteError;
    // Runs before ok is checked, so the work database is removed after a failed build as well;
    // deleteError is not used afterwards.
    WorkDatabase::DeleteWorkDatabase(&deleteError);
    if (!ok) {
        return c.refuse(error.description);
    }
    if (!c.hasOption("--fecha")) {
        // The current evaluation, with its observations and photographs.
        return writeWorkstationReport(c, s, complete, catalogue, definition, data);
    }
    // A past evaluation: the photographs show the workstation as it is now, so none are added.
    Evolution::markPastEvaluation(&definition);
    ReportRenderer renderer(definition, data);
    QString writeError;
    if (!renderer.writePdf(c.option("--pdf"), &writeError)) {
        return c.refuse(writeError);
    }
    return Ok;
}

// Dispatches on the first positional argument. Every branch except the list reports removes that
// word from c.args, so that the answers file becomes the handler's first positional argument.
int report(Context& c)
{
    const QString kind = c.positional().at(0);
    // No report of any kind is written over the answers file, its key file or a file that is
    // not a PDF.
    for (const char* option : {"--pdf", "--general"}) {
        // value(1) is used rather than at(1), so a missing answers-file argument does not index
        // out of range.
        if (c.hasOption(option) &&
            !outputAllowed(c, c.option(option), c.positional().value(1))) {
            return Refused;
        }
    }
    // The action plan and the reports of past evaluations are not made from a server yet.
    if (kind == QLatin1String("plan") || kind.startsWith(QLatin1String("evolucion")) ||
        c.hasOption("--fecha")) {
        // This is set before any dispatch, so it holds for the list, plan and evolution handlers
        // as well as for the workstation report.
        c.serverStore = false;
    }
    if (isListReport(kind)) {
        return listReport(c, kind);
    }
    if (kind == QLatin1String("plan")) {
        c.args.removeOne(kind);
        return reportPlan(c);
    }
    if (kind == QLatin1String("evolucion") || kind == QLatin1String("evolucion-colectiva")) {
        c.args.removeOne(kind);
        return reportEvolution(c, kind);
    }
    if (kind != QLatin1String("puesto-resumen") && kind != QLatin1String("puesto-completo")) {
        c.err << WorkstationReportUsage << Qt::endl;
        return BadUsage;
    }
    c.args.removeOne(kind); // the file is the next positional argument
    // --all is handled before the --pdf check, because the batch form may take --pdf-dir instead
    // of --pdf.
    if (c.hasOption("--all")) {
        return reportAll(c, kind == QLatin1String("puesto-completo"));
    }
    if (!c.hasOption("--pdf")) {
        c.err << WorkstationReportUsage << Qt::endl;
        return BadUsage;
    }
    return reportWorkstation(c, kind == QLatin1String("puesto-completo"));
}

} // namespace

QList<Command> resultsCommands()
{
    // Appended to the first usage line of each command, since both read a password or user key
    // from standard input.
    const QString note = QStringLiteral("   (contraseña o clave de usuario por la entrada)");
    return {
        {{"evaluate"},
         1,
         "evaluate FILE.pue [--grupo G] [--collective-only]" + note,
         evaluate,
         {"--grupo"},
         {"--collective-only"}},
        {{"report"},
         2,
         "report puesto-resumen|puesto-completo FILE.pue --grupo G --num N --pdf OUT.pdf" + note +
             "\n  report puesto-resumen|puesto-completo FILE.pue --all [--grupo G] --pdf OUT.pdf "
             "| --pdf-dir DIR [--replace]"
             "\n  report colectivo-resumen|colectivo-completo|listado-grupos FILE.pue [--grupo G] "
             "--pdf OUT.pdf"
             "\n  report incumplen-item FILE.pue --item N [--grupo G] --pdf OUT.pdf"
             "\n  report incumplen-items FILE.pue [--grupo G] --pdf OUT.pdf [--general OUT2.pdf]"
             "\n  report listado-todos FILE.pue --pdf OUT.pdf"
             "\n  report plan FILE.pue [--grupo G] [--num N] --pdf OUT.pdf"
             "\n  report puesto-resumen|puesto-completo FILE.pue --grupo G --num N "
             "--fecha AAAA-MM-DD --pdf OUT.pdf"
             "\n  report evolucion FILE.pue --grupo G --num N [--desde AAAA-MM-DD] --pdf OUT.pdf"
             "\n  report evolucion-colectiva FILE.pue [--grupo G] --pdf OUT.pdf",
         report,
         {"--grupo", "--num", "--pdf", "--pdf-dir", "--item", "--general", "--desde", "--fecha"},
         {"--all", "--replace"}},
    };
}

} // namespace desklab::cli

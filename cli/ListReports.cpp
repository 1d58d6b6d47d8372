/*
 * Runs the collective reports, item lists and listings from the command line and writes each one
 * as a PDF. listReport checks the options against the kind, reads the catalogue, opens the file
 * and refuses when the view holds no workstation. prepare then resolves the --grupo choice, lets
 * build dispatch to the builder of the kind, turns any outcome other than Ready into a refusal,
 * and writes the PDF. For incumplen-items with --general it also writes a second PDF. The work
 * database is deleted after prepare, whatever prepare returned.
 */
#include "cli/ListReports.h"

#include "answers/AnswersSession.h"
#include "cli/CliSession.h"
#include "platform/report/ReportRenderer.h"
#include "questionnaire/Catalogue.h"
#include "results/CollectiveReport.h"
#include "results/ItemLists.h"
#include "results/Listings.h"
#include "results/WorkDatabase.h"

namespace desklab::cli {

namespace {

// Shared refusal text for an empty view, a --grupo matching no entry, and a NoData outcome from a
// builder.
const QString NoData = QStringLiteral("No hay datos a tratar");

// The group chooser's entry of the group named by --grupo, or "Todos" without it; nothing
// when the view holds no workstation of that group.
std::optional<GroupChoice::Answer> groupChoice(Context& c, AnswersSession* session)
{
    if (!c.hasOption(QStringLiteral("--grupo"))) {
        return GroupChoice::parse(QString());
    }
    const QString grupo = c.option(QStringLiteral("--grupo"));
    QStringList entries;
    DbError error;
    // A failure to list the groups is refused with the database's own description.
    if (!GroupChoice::groups(session, &entries, &error)) {
        c.refuse(error.description);
        return std::nullopt;
    }
    for (const QString& entry : entries) {
        // Entries read "GROUP: ENTIDAD". The match is on the typed group followed by ": ",
        // ignoring case, and the first matching entry wins. For example, --grupo ab matches "AB:
        // Almacén": grupo takes the entry's own spelling "AB", and entidad is what follows the two
        // characters ": ", trimmed, here "Almacén".
        if (entry.startsWith(grupo + QStringLiteral(": "), Qt::CaseInsensitive)) {
            GroupChoice::Answer answer;
            answer.grupo = entry.left(grupo.size());
            answer.entidad = entry.mid(grupo.size() + 2).trimmed();
            return answer;
        }
    }
    c.refuse(NoData);
    return std::nullopt;
}

// Renders the laid-out report with its data into the PDF at that path. A render failure is refused
// with the renderer's error text.
int write(Context& c, const ReportDefinition& report, const ReportData& data, const QString& pdf)
{
    QString error;
    if (!ReportRenderer(report, data).writePdf(pdf, &error)) {
        return c.refuse(error);
    }
    return Ok;
}

// The report of that kind laid out with its data.
ReportOutcome build(Context& c, const QString& kind, AnswersSession* session,
                    const QVector<CatalogueItem>& catalogue, const GroupChoice::Answer& choice,
                    ReportDefinition* report, ReportData* data, DbError* error)
{
    // The summary builder takes no ReportData, so the caller's data stays default-constructed when
    // it reaches the renderer.
    if (kind == QLatin1String("colectivo-resumen")) {
        return CollectiveReport::summary(session, catalogue, choice, report, error);
    }
    if (kind == QLatin1String("colectivo-completo")) {
        return CollectiveReport::complete(session, catalogue, choice, report, data, error);
    }
    if (kind == QLatin1String("incumplen-item")) {
        ItemLists::ItemChoice item;
        item.grupo = choice.all ? QString() : choice.grupo;
        item.entidad = choice.entidad;
        // --item is passed as typed; listReport has already required it for this kind.
        item.item = c.option(QStringLiteral("--item"));
        return ItemLists::oneItem(session, catalogue, item, report, data, error);
    }
    if (kind == QLatin1String("incumplen-items")) {
        return ItemLists::severalItems(session, catalogue, choice, report, data, error);
    }
    if (kind == QLatin1String("listado-todos")) {
        return Listings::build(session, Listings::AllTitle, QString(), report, data, error);
    }
    const QString title = choice.all ? Listings::GroupsTitle : Listings::groupTitle(choice.grupo);
    return Listings::build(session, title, choice.all ? QString() : choice.grupo, report, data,
                           error);
}

// Ok for a report ready to write; otherwise the refusal, told.
int refusalOf(Context& c, ReportOutcome outcome, const DbError& error)
{
    // Failed leaves the switch so that the error's description is the refusal.
    switch (outcome) {
    case ReportOutcome::Ready:
        return Ok;
    case ReportOutcome::NoData:
        return c.refuse(NoData);
    case ReportOutcome::NoWorkDatabase:
        return c.refuse(QStringLiteral("Error al crear archivos temporales en Listados"));
    case ReportOutcome::Failed:
        break;
    }
    return c.refuse(error.description);
}

// The group is resolved first, so a --grupo the view lacks is refused before any report is built.
int prepare(Context& c, const QString& kind, AnswersSession* session,
            const QVector<CatalogueItem>& catalogue)
{
    const std::optional<GroupChoice::Answer> choice = groupChoice(c, session);
    if (!choice) {
        return Refused;
    }
    ReportDefinition report;
    ReportData data;
    DbError error;
    const ReportOutcome outcome =
        build(c, kind, session, catalogue, *choice, &report, &data, &error);
    if (outcome != ReportOutcome::Ready) {
        return refusalOf(c, outcome, error);
    }
    // The main PDF is written before the general one. If the general report then fails, the first
    // PDF is already on disk.
    if (write(c, report, data, c.option(QStringLiteral("--pdf"))) != Ok) {
        return Refused;
    }
    if (kind == QLatin1String("incumplen-items") && c.hasOption(QStringLiteral("--general"))) {
        // data is reset before ItemLists::general fills it, so rows of the first report are not
        // carried over; report is passed on as it stands.
        data = ReportData();
        if (!ItemLists::general(&report, &data, &error)) {
            return c.refuse(error.description);
        }
        return write(c, report, data, c.option(QStringLiteral("--general")));
    }
    return Ok;
}

} // namespace

bool isListReport(const QString& kind)
{
    // Built once on first call and reused by every later call.
    static const QStringList kinds{
        QStringLiteral("colectivo-resumen"), QStringLiteral("colectivo-completo"),
        QStringLiteral("incumplen-item"),    QStringLiteral("incumplen-items"),
        QStringLiteral("listado-todos"),     QStringLiteral("listado-grupos")};
    return kinds.contains(kind);
}

int listReport(Context& c, const QString& kind)
{
    const bool item = kind == QLatin1String("incumplen-item");
    const bool usageOk =
        c.hasOption(QStringLiteral("--pdf")) && !c.hasOption(QStringLiteral("--all")) &&
        !c.hasOption(QStringLiteral("--pdf-dir")) && !c.hasOption(QStringLiteral("--replace")) &&
        !c.hasOption(QStringLiteral("--num")) && item == c.hasOption(QStringLiteral("--item")) &&
        (kind != QLatin1String("listado-todos") || !c.hasOption(QStringLiteral("--grupo"))) &&
        (kind == QLatin1String("incumplen-items") || !c.hasOption(QStringLiteral("--general")));
    if (!usageOk) {
        // The usage line printed depends on the kind, so it shows only the options that kind
        // takes.
        c.err << "uso: desklab-cli report " << kind
              << (item ? " FILE.pue --item N [--grupo G] --pdf OUT.pdf"
                  : kind == QLatin1String("incumplen-items")
                      ? " FILE.pue [--grupo G] --pdf OUT.pdf [--general OUT2.pdf]"
                  : kind == QLatin1String("listado-todos") ? " FILE.pue --pdf OUT.pdf"
                                                           : " FILE.pue [--grupo G] --pdf OUT.pdf")
              << Qt::endl;
        return BadUsage;
    }
    c.args.removeOne(kind); // the file is the next positional argument
    QVector<CatalogueItem> catalogue;
    if (!readCatalogue(c, &catalogue)) {
        return Refused;
    }
    // The reports read their rows straight from the file: the grid's rows are not read, and
    // whether the user's view holds any workstation is asked of the file.
    AnswersSession session;
    if (!openSession(c, &session, false)) {
        return Refused;
    }
    bool any = false;
    DbError error;
    // viewHasWorkstations fills any; a failed query is refused before any is looked at.
    if (!session.viewHasWorkstations(&any, &error)) {
        return c.refuse(error.description);
    }
    if (!any) {
        return c.refuse(NoData);
    }
    const int code = prepare(c, kind, &session, catalogue);
    // The work database is the run's own: nothing of it stays behind.
    QString deleteError;
    // The deletion's error text is not reported, and the exit code is the one prepare returned.
    WorkDatabase::DeleteWorkDatabase(&deleteError);
    return code;
}

} // namespace desklab::cli

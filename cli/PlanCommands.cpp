/*
 * Prints and edits the action plan of a workstation and writes the plan report as a PDF. plan and
 * planSet share readWorkstationPlan, which reads the catalogue, opens the file, positions on the
 * --grupo/--num workstation and loads that workstation's current plan lines. planSet checks
 * --plazo and --estado before opening anything. It then takes the item's existing measure, or a
 * blank one for a catalogue item, lays the given options over it, and hands both the original and
 * the changed measure to ActionPlan::store. reportPlan scopes the report to one workstation, one
 * group or the whole file, and titles it to match.
 */
#include "cli/PlanCommands.h"
#include "answers/AnswersSession.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "platform/report/ReportRenderer.h"
#include "questionnaire/Catalogue.h"
#include "results/ActionPlan.h"

namespace desklab::cli {

namespace {

// A field of a tab-separated line: its own tabs and line ends would break the line, and an
// escape sequence stored by an earlier version would reach the terminal; every control
// character is printed as a blank.
QString field(const QString& text)
{
    QString out = text;
    for (QChar& ch : out) {
        // Tab, carriage return, line feed and escape are all Other_Control. For example, "a\tb"
        // prints as "a b"; letters, including non-ASCII ones, are kept.
        if (ch.category() == QChar::Other_Control) {
            ch = QLatin1Char(' ');
        }
    }
    return out;
}

// Opens the file, finds the workstation of --grupo/--num and reads its current plan.
bool readWorkstationPlan(Context& c, AnswersSession* s, QVector<CatalogueItem>* catalogue,
                         QList<ActionPlan::Line>* lines)
{
    // The steps run in order and the first one that fails stops the rest: the workstation can only
    // be found once the session is open.
    if (!readCatalogue(c, catalogue) || !openSession(c, s) ||
        !findWorkstation(c, *s, c.option("--grupo"), c.option("--num"))) {
        return false;
    }
    DbError error;
    if (!ActionPlan::currentPlan(*s, *catalogue, lines, &error)) {
        c.refuse(error.description);
        return false;
    }
    return true;
}

int plan(Context& c)
{
    QVector<CatalogueItem> catalogue;
    AnswersSession s;
    QList<ActionPlan::Line> lines;
    if (!readWorkstationPlan(c, &s, &catalogue, &lines)) {
        return Refused;
    }
    for (const ActionPlan::Line& l : lines) {
        const Measure& m = l.measure;
        // Each plan line prints six tab-separated columns: number, kind, measure, responsible,
        // deadline in ISO form or empty when invalid, and state, which is printed only when the
        // measure is stored. The kind is the one column not passed through field.
        c.out << QStringList{field(l.numero),
                             l.kind,
                             field(m.medida),
                             field(m.responsable),
                             m.plazo.isValid() ? m.plazo.toString(Qt::ISODate) : QString(),
                             m.stored ? field(m.estado) : QString()}
                     .join(QLatin1Char('\t'))
              << '\n';
    }
    return Ok;
}

// Refuses a date that is not written AAAA-MM-DD and a state the plan does not know.
bool checkPlanOptions(Context& c, QDate* plazo)
{
    const QString plazoText = c.option("--plazo");
    *plazo = QDate::fromString(plazoText, Qt::ISODate);
    // An empty --plazo passes and leaves the date invalid. A non-empty text must both parse as an
    // ISO date and be exactly ten characters long.
    if (!plazoText.isEmpty() && (!plazo->isValid() || plazoText.size() != 10)) {
        c.refuse(QStringLiteral("Fecha no válida: %1 (AAAA-MM-DD)").arg(plazoText));
        return false;
    }
    // --estado must be one of Medidas::states(), compared with case taken into account.
    if (c.hasOption("--estado") && !Medidas::states().contains(c.option("--estado"))) {
        c.refuse(QStringLiteral("Estado no válido: %1 (Pendiente, En curso o Hecha)")
                     .arg(c.option("--estado")));
        return false;
    }
    return true;
}

bool findPlanLine(const QList<ActionPlan::Line>& lines, const QString& item, Measure* original)
{
    for (const ActionPlan::Line& l : lines) {
        // The first plan line whose number matches ignoring case supplies the measure.
        if (l.numero.compare(item, Qt::CaseInsensitive) == 0) {
            *original = l.measure;
            return true;
        }
    }
    return false;
}

// The measure the item has now: its line in the plan, or a new one for the current workstation.
// A measure may be written for any item of the questionnaire, failed or not.
bool measureToChange(Context& c, AnswersSession& s, const QVector<CatalogueItem>& catalogue,
                     const QList<ActionPlan::Line>& lines, const QString& item, Measure* original)
{
    if (findPlanLine(lines, item, original)) {
        return true;
    }
    bool known = false;
    // The loop does not stop at a match, so the last matching catalogue entry decides. The
    // catalogue's spelling of the number replaces the typed one, for example "3a" becomes "3A".
    for (const CatalogueItem& ci : catalogue) {
        if (ci.numero.compare(item, Qt::CaseInsensitive) == 0) {
            original->numero = ci.numero;
            known = true;
        }
    }
    if (!known) {
        c.refuse(QStringLiteral("No existe la pregunta %1").arg(item));
        return false;
    }
    // A new measure takes its group and num_p from the workstation row the session is positioned
    // on.
    original->grupo = s.Workstations.text(QStringLiteral("grupo"));
    original->numP = s.Workstations.text(QStringLiteral("num_p"));
    return true;
}

Measure withOptions(Context& c, const Measure& original, const QDate& plazo)
{
    // Only the options given override the original; absent options keep its values. A --plazo
    // given empty sets the invalid date that plan prints as an empty deadline.
    Measure changed = original;
    if (c.hasOption("--medida")) {
        changed.medida = c.option("--medida");
    }
    if (c.hasOption("--responsable")) {
        changed.responsable = c.option("--responsable");
    }
    if (c.hasOption("--plazo")) {
        changed.plazo = plazo;
    }
    if (c.hasOption("--estado")) {
        changed.estado = c.option("--estado");
    }
    return changed;
}

int planSet(Context& c)
{
    QDate plazo;
    if (!checkPlanOptions(c, &plazo)) {
        return Refused;
    }
    QVector<CatalogueItem> catalogue;
    AnswersSession s;
    QList<ActionPlan::Line> lines;
    if (!readWorkstationPlan(c, &s, &catalogue, &lines)) {
        return Refused;
    }
    Measure original;
    if (!measureToChange(c, s, catalogue, lines, c.option("--item").trimmed(), &original)) {
        return Refused;
    }
    const Measure changed = withOptions(c, original, plazo);
    QString message;
    DbError error;
    // Any outcome other than Done is refused with store's message, not with the error's
    // description.
    if (ActionPlan::store(s, original, changed, &message, &error) != Medidas::StoreOutcome::Done) {
        return c.refuse(message);
    }
    return Ok;
}

// The file compares groups without regard to the case of ASCII letters, as its column does.
bool sameGroup(const QString& a, const QString& b)
{
    // Strings of different length never match. For example, "Ab" and "aB" match, but "É" and "é"
    // do not, because only code units below 128 are lowered.
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar x = a[i].unicode() < 128 ? a[i].toLower() : a[i];
        const QChar y = b[i].unicode() < 128 ? b[i].toLower() : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}

// Whether the view holds a workstation of the group; a group it does not hold is refused
// rather than reported as empty.
bool groupInView(Context& c, AnswersSession& s, const QString& grupo)
{
    // Iterates a clone of the workstation rows rather than the session's recordset itself.
    Recordset rows = s.Workstations.clone();
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        if (sameGroup(rows.text(QStringLiteral("grupo")), grupo)) {
            return true;
        }
    }
    c.refuse(QStringLiteral("No existe el grupo %1").arg(grupo));
    return false;
}

} // namespace

int reportPlan(Context& c)
{
    // --num is accepted only together with --grupo, and --pdf is required. The options of the
    // other reports, --pdf-dir, --all, --replace, --item and --general, are refused here.
    if ((c.hasOption("--num") && !c.hasOption("--grupo")) || !c.hasOption("--pdf") ||
        c.hasOption("--pdf-dir") || c.hasOption("--all") || c.hasOption("--replace") ||
        c.hasOption("--item") || c.hasOption("--general")) {
        c.err << "uso: desklab-cli report plan FILE.pue [--grupo G] [--num N] --pdf OUT.pdf"
              << Qt::endl;
        return BadUsage;
    }
    QVector<CatalogueItem> catalogue;
    AnswersSession s;
    if (!readCatalogue(c, &catalogue) || !openSession(c, &s)) {
        return Refused;
    }
    // --num selects a single workstation. --grupo alone selects a group, which is first checked
    // against the view. With neither option the whole file is reported.
    const bool one = c.hasOption("--num");
    if (one && !findWorkstation(c, s, c.option("--grupo"), c.option("--num"))) {
        return Refused;
    }
    if (!one && c.hasOption("--grupo") && !groupInView(c, s, c.option("--grupo"))) {
        return Refused;
    }
    const QString grupo = c.option("--grupo");
    QString scope = QStringLiteral("Todos los puestos");
    if (one) {
        // For example, --grupo " A " --num " 3 " gives "Grupo A · Puesto 3". The trimming applies
        // only to this title; reportData receives grupo untrimmed.
        scope = QStringLiteral("Grupo %1 · Puesto %2")
                    .arg(grupo.trimmed(), c.option("--num").trimmed());
    } else if (c.hasOption("--grupo")) {
        scope = QStringLiteral("Grupo %1").arg(grupo.trimmed());
    }
    ReportData data;
    DbError error;
    // The group pointer is nullptr when --grupo is absent, and otherwise points at the untrimmed
    // text.
    if (!ActionPlan::reportData(s, catalogue, one, c.hasOption("--grupo") ? &grupo : nullptr, &data,
                                &error)) {
        return c.refuse(error.description);
    }
    ReportRenderer renderer(ActionPlan::reportDefinition(s.CurrentFile, scope), data);
    QString writeError;
    if (!renderer.writePdf(c.option("--pdf"), &writeError)) {
        return c.refuse(writeError);
    }
    return Ok;
}

QList<Command> planCommands()
{
    const QString note = QStringLiteral("   (contraseña o clave de usuario por la entrada)");
    // Both commands print the same note about the password or user key arriving on standard input.
    // plan-set's last list adds --item to the --grupo and --num that plan has.
    return {
        {{"plan"},
         1,
         "plan FILE.pue --grupo G --num N" + note,
         plan,
         {"--grupo", "--num"},
         {},
         {"--grupo", "--num"}},
        {{"plan-set"},
         1,
         "plan-set FILE.pue --grupo G --num N --item NUMERO [--medida T] [--responsable R] "
         "[--plazo YYYY-MM-DD] [--estado Pendiente|En curso|Hecha]" +
             note,
         planSet,
         {"--grupo", "--num", "--item", "--medida", "--responsable", "--plazo", "--estado"},
         {},
         {"--grupo", "--num", "--item"}},
    };
}

} // namespace desklab::cli

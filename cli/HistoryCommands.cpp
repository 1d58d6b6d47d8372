/*
 * Commands over a workstation's evaluation history: listing past evaluations, recording a new
 * visit, setting or clearing the next evaluation date, and listing the workstations that are due.
 * The file also provides evolution reports and a helper that loads a past evaluation into the
 * current row. Text output is tab-separated with control characters blanked. The due listing can
 * run to many thousands of rows, so it builds UTF-8 bytes directly, in 64 KiB blocks, through
 * ByteLines. Date options must match a strict YYYY-MM-DD form before Qt parses them.
 */
#include "cli/HistoryCommands.h"

#include "answers/AnswersSession.h"
#include "answers/History.h"
#include "answers/Reevaluation.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "platform/Clock.h"
#include "platform/report/ReportRenderer.h"
#include "questionnaire/Catalogue.h"
#include "results/Evolution.h"

#include <QFileDevice>
#include <QRegularExpression>

#include <algorithm>
#include <string_view>

namespace desklab::cli {

namespace {

// A field of a tab-separated line: every control character is printed as a blank, so that a
// stored text cannot break the line or reach the terminal as an escape sequence.
QString field(const QString& text)
{
    // Most texts have none: they are returned as they are, without a copy.
    const auto control = [](QChar ch) {
        // ASCII is judged by value: below 0x20, or 0x7f. Anything beyond ASCII is judged by its
        // Unicode category. A tab (0x09), for example, becomes a space.
        return ch.unicode() < 0x80 ? ch.unicode() < 0x20 || ch.unicode() == 0x7f
                                   : ch.category() == QChar::Other_Control;
    };
    if (std::none_of(text.begin(), text.end(), control)) {
        return text;
    }
    QString out = text;
    std::replace_if(out.begin(), out.end(), control, QLatin1Char(' '));
    return out;
}

QString isoOrEmpty(const QDate& d)
{
    int y = 0;
    int m = 0;
    int day = 0;
    d.getDate(&y, &m, &day);
    // An invalid date prints as empty text. Years outside 1..9999 fall back to Qt's ISO
    // formatting, because the form built by hand holds exactly four year digits.
    if (!d.isValid() || y < 1 || y > 9999) {
        return d.isValid() ? d.toString(Qt::ISODate) : QString();
    }
    // YYYY-MM-DD written by hand: the lists print one or two a line, many thousand lines.
    const char16_t text[10] = {char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10),
                               char16_t(u'0' + y / 10 % 10), char16_t(u'0' + y % 10), u'-',
                               char16_t(u'0' + m / 10), char16_t(u'0' + m % 10), u'-',
                               char16_t(u'0' + day / 10), char16_t(u'0' + day % 10)};
    // Each part is zero-padded. Year 987 gives the digits 0, 9, 8, 7, and month 3 gives 0, 3.
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

// A field as the file's UTF-8 bytes, control characters printed as blanks as field() prints
// them; a text with a byte beyond ASCII goes through field() itself.
void appendField(QByteArray* line, std::string_view text)
{
    const auto beyondAscii = [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; };
    // A single byte at or above 0x80 sends the whole field through field(), so control characters
    // beyond ASCII, such as U+0085, are also blanked.
    if (std::any_of(text.begin(), text.end(), beyondAscii)) {
        *line += field(QString::fromUtf8(text.data(), qsizetype(text.size()))).toUtf8();
        return;
    }
    // Pure ASCII is appended once and then blanked in place, touching only the range just
    // appended.
    const qsizetype start = line->size();
    line->append(text.data(), qsizetype(text.size()));
    char* const end = line->data() + line->size();
    for (char* ch = line->data() + start; ch != end; ++ch) {
        if (static_cast<unsigned char>(*ch) < 0x20 || *ch == 0x7f) {
            *ch = ' ';
        }
    }
}

// isoOrEmpty() as bytes.
void appendIso(QByteArray* line, const QDate& d)
{
    int y = 0;
    int m = 0;
    int day = 0;
    d.getDate(&y, &m, &day);
    // The same bounds as isoOrEmpty(), so both paths print identical text for every date.
    if (!d.isValid() || y < 1 || y > 9999) {
        *line += isoOrEmpty(d).toUtf8();
        return;
    }
    const char text[10] = {char('0' + y / 1000), char('0' + y / 100 % 10),
                           char('0' + y / 10 % 10), char('0' + y % 10), '-',
                           char('0' + m / 10), char('0' + m % 10), '-',
                           char('0' + day / 10), char('0' + day % 10)};
    line->append(text, 10);
}

// Lines of UTF-8 gathered in blocks and written as they are to the stream's device (through
// the stream itself when it has none), after whatever the stream still holds.
class ByteLines
{
public:
    explicit ByteLines(QTextStream& out) : m_out(out)
    {
        // The flush is needed so that text still buffered in the stream comes out before the bytes
        // written straight to its device. Without it, the lines would appear out of order.
        m_out.flush();
        // The threshold is tested before a line is appended, so a block can grow past BlockSize.
        // The extra 4096 bytes usually absorb that last line without a reallocation.
        m_block.reserve(BlockSize + 4096);
    }
    // The block to append the next line to; a full block is written first.
    QByteArray& line()
    {
        // A block is written only when the next line is requested, so a line is never split across
        // two writes.
        if (m_block.size() >= BlockSize) {
            write();
        }
        return m_block;
    }
    void finish()
    {
        // Nothing in the destructor writes; until finish() runs, the last block stays in memory
        // only.
        write();
        if (auto* file = qobject_cast<QFileDevice*>(m_out.device())) {
            file->flush();
        }
    }

private:
    static constexpr qsizetype BlockSize = 64 * 1024;
    void write()
    {
        // When the stream has a device, the bytes go to it untouched. Otherwise, for example with
        // a string-backed stream, they are decoded and passed through the stream.
        if (QIODevice* device = m_out.device()) {
            device->write(m_block);
        } else {
            m_out << QString::fromUtf8(m_block);
        }
        m_block.clear();
    }
    QTextStream& m_out;
    QByteArray m_block;
};

// The date of an option written YYYY-MM-DD; false (reported) when it is not one.
bool dateOption(Context& c, const QString& name, QDate* date)
{
    // An absent option is accepted and leaves *date unchanged.
    if (!c.hasOption(name)) {
        return true;
    }
    static const QRegularExpression isoDate(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const QString text = c.option(name);
    *date = isoDate.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
    if (!date->isValid()) {
        c.refuse(QStringLiteral("Fecha no válida (AAAA-MM-DD): %1").arg(text));
        return false;
    }
    return true;
}

int history(Context& c)
{
    AnswersSession s;
    if (!openSession(c, &s) || !findWorkstation(c, s, c.option("--grupo"), c.option("--num"))) {
        return Refused;
    }
    QList<Evaluation> evaluations;
    DbError error;
    if (!History::read(&s.store(), s.Workstations.text(QStringLiteral("grupo")),
                       s.Workstations.text(QStringLiteral("num_p")), s.restrictedUser(),
                       &evaluations, &error)) {
        return c.refuse(error.description);
    }
    for (const Evaluation& e : evaluations) {
        // The fields are the date in ISO form (or empty), the reason, the evaluator with control
        // characters blanked, and the questions.
        c.out << QStringList{isoOrEmpty(e.fecha), e.motivo, field(e.evaluador), e.preguntas}.join(
                     QLatin1Char('\t'))
              << '\n';
    }
    return Ok;
}

int reevaluate(Context& c)
{
    History::Visit visit{c.option("--reason"), c.option("--evaluador"), {}, false};
    // The visit is validated before the date and before the file is opened, so a bad reason is
    // refused without asking for the password.
    const QString invalid = History::validate(visit);
    if (!invalid.isEmpty()) {
        return c.refuse(invalid);
    }
    // Without --date, the visit's date stays a default QDate.
    if (!dateOption(c, QStringLiteral("--date"), &visit.fecha)) {
        return Refused;
    }
    AnswersSession s;
    if (!openSession(c, &s) || !findWorkstation(c, s, c.option("--grupo"), c.option("--num"))) {
        return Refused;
    }
    DbError error;
    const QString refusal = History::newVisit(
        &s.store(), s.Workstations.text(QStringLiteral("grupo")),
        s.Workstations.text(QStringLiteral("num_p")), s.restrictedUser(), visit, &error);
    return refusal.isEmpty() ? Ok : c.refuse(refusal);
}

int due(Context& c)
{
    bool ok = true;
    // --days defaults to Reevaluation::DefaultDays. Non-numeric or negative values are refused;
    // for example "-1" is refused and "0" is accepted.
    const int days = c.option("--days", QString::number(Reevaluation::DefaultDays)).toInt(&ok);
    if (!ok || days < 0) {
        return c.refuse(QStringLiteral("Número de días no válido: %1").arg(c.option("--days")));
    }
    AnswersSession s;
    // readView is false: only the file is opened, because forEachDue reads the store directly.
    if (!openSession(c, &s, false)) {
        return Refused;
    }
    const QString grupo = c.option("--grupo");
    DbError error;
    // Each line made from the file's bytes and written as bytes, many thousand of them.
    ByteLines out(c.out);
    if (!Reevaluation::forEachDue(
            &s.store(), c.hasOption("--grupo") ? &grupo : nullptr, s.restrictedUser(), days,
            Clock::today(),
            [&out](const Reevaluation::DueRow& w) {
                // Each row holds grupo, num_p, puesto, the last date, the due date, and the
                // estado. The estado bytes are appended as they are, without blanking.
                QByteArray& line = out.line();
                appendField(&line, w.grupo);
                line += '\t';
                appendField(&line, w.numP);
                line += '\t';
                appendField(&line, w.puesto);
                line += '\t';
                appendIso(&line, w.last);
                line += '\t';
                appendIso(&line, w.due);
                line += '\t';
                line.append(w.estadoUtf8.data(), qsizetype(w.estadoUtf8.size()));
                line += '\n';
            },
            &error)) {
        // Returning here skips finish(), so rows still in the unwritten block are dropped. Earlier
        // full blocks may already have been written.
        return c.refuse(error.description);
    }
    out.finish();
    return Ok;
}

const char* const NextDateUsage =
    "uso: desklab-cli next-date FILE.pue --grupo G --num N (--fecha AAAA-MM-DD | --ninguna)";

// The next evaluation of a workstation on a day set by hand, or (--ninguna) back to the
// file's interval.
int nextDate(Context& c)
{
    // Exactly one of --fecha and --ninguna must be present. Both or neither is a usage error. With
    // --ninguna, next stays an invalid QDate.
    if (c.hasOption("--fecha") == c.hasOption("--ninguna")) {
        c.err << NextDateUsage << Qt::endl;
        return BadUsage;
    }
    QDate next;
    if (!dateOption(c, QStringLiteral("--fecha"), &next)) {
        return Refused;
    }
    AnswersSession s;
    if (!openSession(c, &s) || !findWorkstation(c, s, c.option("--grupo"), c.option("--num"))) {
        return Refused;
    }
    // The new date is checked against the current row's FEC_EVALUA before anything is stored.
    const QString refusal = Reevaluation::nextDateRefusal(
        s.Workstations.value(QStringLiteral("FEC_EVALUA")).toDate(), next);
    if (!refusal.isEmpty()) {
        return c.refuse(refusal);
    }
    DbError error;
    if (!History::setNextDate(&s.store(), s.Workstations.text(QStringLiteral("grupo")),
                              s.Workstations.text(QStringLiteral("num_p")), next, &error)) {
        return c.refuse(error.description);
    }
    return Ok;
}

// Returns grupo and writes num_p through numP, both taken from the current row.
QString currentPair(const AnswersSession& s, QString* numP)
{
    *numP = s.Workstations.text(QStringLiteral("num_p"));
    return s.Workstations.text(QStringLiteral("grupo"));
}

int writeReport(Context& c, const ReportDefinition& definition, const ReportData& data)
{
    ReportRenderer renderer(definition, data);
    QString writeError;
    return renderer.writePdf(c.option("--pdf"), &writeError) ? Ok : c.refuse(writeError);
}

int reportWorkstationEvolution(Context& c, const QVector<CatalogueItem>& catalogue,
                               AnswersSession& s)
{
    QDate since;
    // --desde is checked first. The session is already open here, so a failure leaves the file
    // opened.
    if (!dateOption(c, QStringLiteral("--desde"), &since) ||
        !findWorkstation(c, s, c.option("--grupo"), c.option("--num"))) {
        return Refused;
    }
    QString numP;
    const QString grupo = currentPair(s, &numP);
    QList<Evaluation> evaluations;
    DbError error;
    if (!History::read(&s.store(), grupo, numP, s.restrictedUser(), &evaluations, &error)) {
        return c.refuse(error.description);
    }
    Evolution::WorkstationEvolution evolution;
    // The workstation name is taken from the current row before compare() fills in the rest of the
    // evolution.
    evolution.puesto = s.Workstations.text(QStringLiteral("puesto"));
    const QString refusal =
        Evolution::compare(&s.store(), catalogue, evaluations, since, &evolution);
    if (!refusal.isEmpty()) {
        return c.refuse(refusal);
    }
    return writeReport(c, Evolution::workstationDefinition(s.CurrentFile, evolution),
                       Evolution::workstationData(evolution));
}

int reportCollectiveEvolution(Context& c, const QVector<CatalogueItem>& catalogue,
                              AnswersSession& s)
{
    const QString grupo = c.option("--grupo");
    const bool oneGroup = c.hasOption("--grupo");
    QList<Evolution::YearRow> years;
    DbError error;
    if (!Evolution::collective(&s.store(), catalogue, oneGroup ? &grupo : nullptr,
                               s.restrictedUser(), &years, &error)) {
        return c.refuse(error.description);
    }
    const QString scope = oneGroup ? QStringLiteral("Grupo %1").arg(grupo.trimmed())
                                   : QStringLiteral("Todos los puestos");
    return writeReport(c, Evolution::collectiveDefinition(s.CurrentFile, scope),
                       Evolution::collectiveData(years));
}

} // namespace

int reportEvolution(Context& c, const QString& kind)
{
    const bool one = kind == QLatin1String("evolucion");
    // --pdf is always required, and --all and --pdf-dir are never accepted. A single workstation
    // needs both --grupo and --num. The collective report refuses --num and takes an optional
    // --grupo.
    if (!c.hasOption("--pdf") || c.hasOption("--all") || c.hasOption("--pdf-dir") ||
        (one && (!c.hasOption("--grupo") || !c.hasOption("--num"))) ||
        (!one && c.hasOption("--num"))) {
        c.err << "uso: desklab-cli report evolucion FILE.pue --grupo G --num N "
                 "[--desde AAAA-MM-DD] --pdf OUT.pdf\n"
                 "     desklab-cli report evolucion-colectiva FILE.pue [--grupo G] --pdf OUT.pdf"
              << Qt::endl;
        return BadUsage;
    }
    QVector<CatalogueItem> catalogue;
    AnswersSession s;
    // The single-workstation report opens the full session view. The collective report opens only
    // the file.
    if (!readCatalogue(c, &catalogue) || !openSession(c, &s, one)) {
        return Refused;
    }
    return one ? reportWorkstationEvolution(c, catalogue, s)
               : reportCollectiveEvolution(c, catalogue, s);
}

bool showPastEvaluation(Context& c, AnswersSession& s)
{
    QDate fecha;
    if (!c.hasOption("--fecha") || !dateOption(c, QStringLiteral("--fecha"), &fecha)) {
        // Returns true when --fecha is absent, so there is nothing to change. Returns false when
        // it is present but invalid, which dateOption has already reported.
        return !c.hasOption("--fecha");
    }
    QString numP;
    const QString grupo = currentPair(s, &numP);
    QList<Evaluation> evaluations;
    // A read failure is not reported here; the list stays empty, and the search below ends in the
    // refusal.
    History::read(&s.store(), grupo, numP, s.restrictedUser(), &evaluations, nullptr);
    // The last evaluation of that day, the current one excepted.
    for (auto e = evaluations.crbegin(); e != evaluations.crend(); ++e) {
        if (!e->current && e->fecha == fecha) {
            // The past questions and date overwrite the current row's values, so whatever reads
            // the row afterwards sees that evaluation.
            s.Workstations.setValue(QStringLiteral("Preguntas"), e->preguntas);
            s.Workstations.setValue(QStringLiteral("FEC_EVALUA"), e->fecha);
            return true;
        }
    }
    c.refuse(QStringLiteral("El puesto no tiene una evaluación anterior del %1")
                 .arg(fecha.toString(QStringLiteral("dd/MM/yyyy"))));
    return false;
}

QList<Command> historyCommands()
{
    const QString note = QStringLiteral("   (contraseña o clave de usuario por la entrada)");
    // In next-date, --fecha is an option and --ninguna a flag. Neither is required by the table;
    // nextDate itself enforces that exactly one is given.
    return {
        {{"history"},
         1,
         "history FILE.pue --grupo G --num N" + note,
         history,
         {"--grupo", "--num"},
         {},
         {"--grupo", "--num"}},
        {{"reevaluate"},
         1,
         "reevaluate FILE.pue --grupo G --num N --reason R [--date YYYY-MM-DD] "
         "[--evaluador NOMBRE]" +
             note,
         reevaluate,
         {"--grupo", "--num", "--reason", "--date", "--evaluador"},
         {},
         {"--grupo", "--num", "--reason"}},
        {{"next-date"},
         1,
         "next-date FILE.pue --grupo G --num N (--fecha YYYY-MM-DD | --ninguna)" + note,
         nextDate,
         {"--grupo", "--num", "--fecha"},
         {"--ninguna"},
         {"--grupo", "--num"}},
        {{"due"},
         1,
         "due FILE.pue [--days N] [--grupo G]" + note,
         due,
         {"--days", "--grupo"},
         {},
         {}},
    };
}

} // namespace desklab::cli

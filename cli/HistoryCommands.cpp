#include "answers/AnswersSession.h"
#include "answers/History.h"
#include "answers/Reevaluation.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "platform/Clock.h"

#include <QRegularExpression>

namespace desklab::cli {

namespace {

// A field of a tab-separated line: every control character is printed as a blank, so that a
// stored text cannot break the line or reach the terminal as an escape sequence.
QString field(const QString& text)
{
    QString out = text;
    for (QChar& ch : out) {
        if (ch.category() == QChar::Other_Control) {
            ch = QLatin1Char(' ');
        }
    }
    return out;
}

QString isoOrEmpty(const QDate& d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// The date of an option written YYYY-MM-DD; false (reported) when it is not one.
bool dateOption(Context& c, const QString& name, QDate* date)
{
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

// The view's user key in restricted mode, for reads that go past the view.
const QString* restrictedUser(const AnswersSession& s)
{
    return s.fullAccess() ? nullptr : &s.UserKey;
}

int history(Context& c)
{
    AnswersSession s;
    if (!openSession(c, &s) || !findWorkstation(c, s, c.option("--grupo"), c.option("--num"))) {
        return Refused;
    }
    QList<Evaluation> evaluations;
    DbError error;
    if (!History::read(&s.FileConnection, s.Workstations.text(QStringLiteral("grupo")),
                       s.Workstations.text(QStringLiteral("num_p")), restrictedUser(s),
                       &evaluations, &error)) {
        return c.refuse(error.description);
    }
    for (const Evaluation& e : evaluations) {
        c.out << QStringList{isoOrEmpty(e.fecha), e.motivo, field(e.evaluador), e.preguntas}.join(
                     QLatin1Char('\t'))
              << '\n';
    }
    return Ok;
}

int reevaluate(Context& c)
{
    History::Visit visit{c.option("--reason"), c.option("--evaluador"), {}, false};
    const QString invalid = History::validate(visit);
    if (!invalid.isEmpty()) {
        return c.refuse(invalid);
    }
    if (!dateOption(c, QStringLiteral("--date"), &visit.fecha)) {
        return Refused;
    }
    AnswersSession s;
    if (!openSession(c, &s) || !findWorkstation(c, s, c.option("--grupo"), c.option("--num"))) {
        return Refused;
    }
    DbError error;
    const QString refusal = History::newVisit(
        &s.FileConnection, s.Workstations.text(QStringLiteral("grupo")),
        s.Workstations.text(QStringLiteral("num_p")), restrictedUser(s), visit, &error);
    return refusal.isEmpty() ? Ok : c.refuse(refusal);
}

int due(Context& c)
{
    bool ok = true;
    const int days = c.option("--days", QString::number(Reevaluation::DefaultDays)).toInt(&ok);
    if (!ok || days < 0) {
        return c.refuse(QStringLiteral("Número de días no válido: %1").arg(c.option("--days")));
    }
    AnswersSession s;
    if (!openSession(c, &s, false)) {
        return Refused;
    }
    const QString grupo = c.option("--grupo");
    QList<DueWorkstation> list;
    DbError error;
    if (!Reevaluation::dueList(&s.FileConnection, c.hasOption("--grupo") ? &grupo : nullptr,
                               restrictedUser(s), days, Clock::today(), &list, &error)) {
        return c.refuse(error.description);
    }
    for (const DueWorkstation& w : list) {
        c.out << QStringList{field(w.grupo), field(w.numP), field(w.puesto), isoOrEmpty(w.last),
                             isoOrEmpty(w.due), w.estado}
                     .join(QLatin1Char('\t'))
              << '\n';
    }
    return Ok;
}

} // namespace

QList<Command> historyCommands()
{
    const QString note = QStringLiteral("   (contraseña o clave de usuario por la entrada)");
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

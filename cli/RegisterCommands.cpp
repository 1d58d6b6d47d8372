/*
 * Command-line handlers that add, modify and delete workstations and write a workstation's answer
 * string. registerCommands binds each handler to its command name, usage text and options. Each
 * handler opens the file. Every handler except add then positions on the --grupo/--num workstation
 * before acting. A RegisterResult that is not ok is refused with its message.
 */
#include "answers/AnswersSession.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "platform/Clock.h"
#include "register/WorkstationRegister.h"

#include <QDate>
#include <QRegularExpression>

namespace desklab::cli {

namespace {

int report(Context& c, const RegisterResult& result)
{
    return result.ok() ? Ok : c.refuse(result.message);
}

int add(Context& c)
{
    AnswersSession s;
    if (!openSession(c, &s)) {
        return Refused;
    }
    return report(c, WorkstationRegister::add(
                         s, {c.option("--num"), c.option("--puesto"), c.option("--grupo"),
                             c.option("--entidad")}));
}

int modify(Context& c)
{
    AnswersSession s;
    if (!openSession(c, &s) || !findWorkstation(c, s, c.option("--grupo"), c.option("--num"))) {
        return Refused;
    }
    const WorkstationFields now = WorkstationRegister::currentFields(s);
    // Each field falls back to the workstation's current value, so only the options given change.
    // For example, --new-num 7 alone keeps the puesto, group and entidad.
    return report(c, WorkstationRegister::modify(
                         s, {c.option("--new-num", now.numP), c.option("--puesto", now.puesto),
                             c.option("--new-grupo", now.grupo),
                             c.option("--entidad", now.entidad)}));
}

int remove(Context& c)
{
    AnswersSession s;
    if (!openSession(c, &s) || !findWorkstation(c, s, c.option("--grupo"), c.option("--num"))) {
        return Refused;
    }
    // The workstation's history is removed as well unless --keep-history is given.
    return report(c, WorkstationRegister::remove(s, !c.hasOption("--keep-history")));
}

int setAnswers(Context& c)
{
    const QString answers = c.option("--answers");
    // The length is checked before the characters, so a text of 91 valid characters is still
    // refused.
    if (answers.size() > 90) {
        return c.refuse(QStringLiteral("La cadena de respuestas tiene más de 90 caracteres"));
    }
    // Only S, N and blanks are accepted; an empty string also matches.
    static const QRegularExpression answerText(QStringLiteral("^[SN ]*$"));
    if (!answerText.match(answers).hasMatch()) {
        return c.refuse(
            QStringLiteral("La cadena de respuestas solo admite S, N y blancos: %1").arg(answers));
    }
    // Without --date the answers are dated today, as the questionnaire dates them.
    QDate date = Clock::today();
    if (c.hasOption("--date")) {
        static const QRegularExpression isoDate(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
        const QString text = c.option("--date");
        // The pattern requires the four-two-two digit form before parsing, so "2024-2-5" is
        // refused. "2024-02-30" passes the pattern but not QDate, and is refused as invalid.
        date = isoDate.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
        if (!date.isValid()) {
            return c.refuse(QStringLiteral("Fecha no válida (AAAA-MM-DD): %1").arg(text));
        }
    }
    AnswersSession s;
    if (!openSession(c, &s) || !findWorkstation(c, s, c.option("--grupo"), c.option("--num"))) {
        return Refused;
    }
    // Both values are set on the current row and written by the single update that follows.
    s.Workstations.setValue(QStringLiteral("Preguntas"), answers);
    s.Workstations.setValue(QStringLiteral("FEC_EVALUA"), date);
    DbError error;
    if (!s.Workstations.update(&error)) {
        // A RowChanged error is reported with the register's ChangedMessage; every other error is
        // reported with its own description.
        return c.refuse(error.number == DbError::RowChanged ? WorkstationRegister::ChangedMessage
                                                            : error.description);
    }
    return Ok;
}

} // namespace

QList<Command> registerCommands()
{
    const QString stdinNote = QStringLiteral("   (contraseña o clave de usuario por la entrada)");
    return {
        {{"add"}, 1,
         "add FILE.pue --grupo G --num N [--puesto P] [--entidad E]" + stdinNote, add,
         {"--grupo", "--num", "--puesto", "--entidad"}, {}, {"--grupo", "--num"}},
        {{"modify"}, 1,
         "modify FILE.pue --grupo G --num N [--new-grupo G] [--new-num N] [--puesto P] "
         "[--entidad E]" + stdinNote,
         modify,
         {"--grupo", "--num", "--new-grupo", "--new-num", "--puesto", "--entidad"},
         {},
         {"--grupo", "--num"}},
        {{"delete"}, 1, "delete FILE.pue --grupo G --num N [--keep-history]" + stdinNote, remove,
         {"--grupo", "--num"}, {"--keep-history"}, {"--grupo", "--num"}},
        {{"set-answers"}, 1,
         "set-answers FILE.pue --grupo G --num N --answers TEXT [--date YYYY-MM-DD]" + stdinNote,
         setAnswers,
         {"--grupo", "--num", "--answers", "--date"},
         {},
         {"--grupo", "--num", "--answers"}},
    };
}

} // namespace desklab::cli

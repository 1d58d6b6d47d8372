#include "answers/AnswersSession.h"
#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "questionnaire/Questionnaire.h"
#include "questionnaire/VariablesCuestionario.h"

namespace desklab::cli {

namespace {

const QStringList PlainSteps = {"S",           "N",   "next", "prev",  "first", "last",
                                "goto-cancel", "yes", "no",   "salir", "close"};
const QString GoToStep = QStringLiteral("goto:");

bool isStep(const QString& step)
{
    return PlainSteps.contains(step) || step.startsWith(GoToStep);
}

bool isAnswer(const QString& step)
{
    return step == "yes" || step == "no";
}

// Replays the clicks of an evaluator in the questionnaire window and prints, for every step,
// the section, the item shown, the answer shown and the messages of that step. It stands in
// for the window: it answers the section offers with the step that follows the move and
// types the go-to numbers into an imaginary go-to dialog.
class StepPlayer : public Questionnaire::Host
{
public:
    StepPlayer(Context& c, const QStringList& steps, VariablesCuestionario& variables)
        : m_c(c), m_steps(steps), m_vars(variables)
    {
    }

    void attach(Questionnaire* questionnaire) { m_q = questionnaire; }

    // False, with the reason in failure(), when a step cannot be played.
    bool play()
    {
        for (m_at = 0; m_at < m_steps.size(); ++m_at) {
            m_messages.clear();
            if (isAnswer(m_steps[m_at])) {
                m_failure =
                    QStringLiteral("El paso %1 no responde a ninguna pregunta").arg(m_steps[m_at]);
                return false;
            }
            playStep(m_steps[m_at]);
            if (!m_failure.isEmpty()) {
                return false;
            }
            printLine();
        }
        if (m_q->isOpen()) {
            m_q->closeFromTitleBar();
        }
        return true;
    }

    QString failure() const { return m_failure; }

private:
    void playStep(const QString& step)
    {
        if (step == "S") {
            m_q->clickSi();
        } else if (step == "N") {
            m_q->clickNo();
        } else if (step == "next") {
            m_q->next();
        } else if (step == "prev") {
            m_q->previous();
        } else if (step == "first") {
            m_q->first();
        } else if (step == "last") {
            m_q->last();
        } else if (step == "salir" || step == "close") {
            // The window's close box leaves as "Salir" does: the answers of the visit are kept.
            m_q->salir();
        } else {
            m_q->goTo();
        }
    }

    void printLine()
    {
        QStringList fields{QString::number(m_q->section()), m_q->itemNumber(),
                           QStringLiteral("\"%1\"").arg(m_q->answer())};
        fields << (m_messages.isEmpty() ? QStringList{QString()} : m_messages);
        m_c.out << fields.join(QLatin1Char('\t')) << '\n';
    }

    // The move that asks ends its line with the question; the step after it is the answer,
    // and the line of that step shows where the answer led.
    bool askYesNo(const QString& text) override
    {
        m_messages << text;
        printLine();
        m_messages.clear();
        ++m_at;
        if (m_at >= m_steps.size() || !isAnswer(m_steps[m_at])) {
            m_failure =
                QStringLiteral("Falta la respuesta (yes o no) a la pregunta «%1»").arg(text);
            return false;
        }
        return m_steps[m_at] == "yes";
    }

    void info(const QString& text) override { m_messages << text; }
    void error(const QString& text) override { m_messages << text; }

    // goto:TEXT is typed and accepted; a number out of range shows the range message and the
    // dialog is then cancelled. goto-cancel cancels it at once.
    void runGoToDialog() override
    {
        const QString step = m_steps[m_at];
        const QString typed = step.startsWith(GoToStep) ? step.mid(GoToStep.size()) : QString();
        if (step.startsWith(GoToStep) && Questionnaire::inRange(typed, m_vars.section)) {
            m_vars.goToResult = typed;
            return;
        }
        if (step.startsWith(GoToStep)) {
            m_messages << Questionnaire::RangeMessage;
        }
        m_vars.goToResult = VariablesCuestionario::GoToCancelled;
    }

    Context& m_c;
    QStringList m_steps;
    VariablesCuestionario& m_vars;
    Questionnaire* m_q = nullptr;
    int m_at = 0;
    QStringList m_messages;
    QString m_failure;
};

// The steps, refused before the file is opened when one is unknown or when any follows
// "salir" or "close".
bool readSteps(Context& c, QStringList* steps)
{
    const QString list = c.option("--steps");
    *steps = list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
    for (int i = 0; i < steps->size(); ++i) {
        const QString& step = steps->at(i);
        if (!isStep(step)) {
            c.refuse(QStringLiteral("Paso desconocido: %1").arg(step));
            return false;
        }
        if ((step == "salir" || step == "close") && i + 1 < steps->size()) {
            c.refuse(QStringLiteral("No se admiten pasos después de %1").arg(step));
            return false;
        }
    }
    return true;
}

int questionnaire(Context& c)
{
    bool numeric = false;
    const int section = c.option("--section").toInt(&numeric);
    if (!numeric || section < 1 || section > 5) {
        return c.refuse(QStringLiteral("El apartado debe ser un número de 1 a 5"));
    }
    QStringList steps;
    if (!readSteps(c, &steps)) {
        return Refused;
    }
    AnswersSession s;
    if (!openSession(c, &s) || !findWorkstation(c, s, c.option("--grupo"), c.option("--num"))) {
        return Refused;
    }
    VariablesCuestionario variables;
    variables.selectSection(section);
    StepPlayer player(c, steps, variables);
    Questionnaire q(s, variables, player);
    player.attach(&q);
    DbError error;
    if (!q.load(&error)) {
        return c.refuse(error.description);
    }
    return player.play() ? Ok : c.refuse(player.failure());
}

} // namespace

QList<Command> questionnaireCommands()
{
    return {
        {{"questionnaire"},
         1,
         "questionnaire FILE.pue --grupo G --num N --section S --steps LIST   (LIST: S, N, next, "
         "prev, first, last, goto:TEXT, goto-cancel, yes, no, salir, close separated by commas; "
         "contraseña o clave de usuario por la entrada)",
         questionnaire,
         {"--grupo", "--num", "--section", "--steps"},
         {},
         {"--grupo", "--num", "--section", "--steps"}},
    };
}

} // namespace desklab::cli

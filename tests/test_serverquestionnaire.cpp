// The questionnaire with its observations and the action plan on both stores, an answers file
// and a database on a PostgreSQL server, with the same results; then what only the server
// does: its rules on observations and measures against a raw client, desklab-cli given an
// address, and the questionnaire window on a server.
#include "CliRunner.h"
#include "ServerWindowKit.h"
#include "ServerFixture.h"
#include "SessionFixture.h"

#include "answers/AnswersSession.h"
#include "answers/Medidas.h"
#include "answers/Observations.h"
#include "answers/ServerSchema.h"
#include "app/FormDesklab.h"
#include "platform/ui/CommandBar.h"
#include "questionnaire/Questionnaire.h"
#include "questionnaire/VariablesCuestionario.h"
#include "results/ActionPlan.h"

#include <QQueue>
#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// Name of the server database for every test here; the team is created in it once, each case
// truncates its tables, and cleanupTestCase drops it.
const QString Db = QStringLiteral("cues_db");
// Ana and Luis go to team() in its first list and Jefa in its second. rowLevelSecurity treats
// Jefa's session as a manager's and Ana's and Luis's as evaluators'.
const QString Ana = QStringLiteral("cues_ana");
const QString Luis = QStringLiteral("cues_luis");
const QString Jefa = QStringLiteral("cues_jefa");
// All three server roles share this password. The answers files are opened with "clave" instead.
const QString Password = QStringLiteral("cues-clave");
// Fixed day given to Clock in initTestCase. Stored evaluation dates, deadlines and the VENCIDA
// mark are all reckoned from it, and so are the expected strings.
const QDate Today(2026, 3, 10);

// A store under test: the session the steps work on, and how to open a second client on the
// same store.
struct Store
{
    // The session every step works on, open either on an answers file or as Ana on the server.
    AnswersSession s;
    // Set by prepareFile or prepareServer. It opens a second, independent client on the same file
    // or database; twoClients needs that to race two visits.
    std::function<bool(AnswersSession&)> openAgain;
};

// One step of a case: what it does, and what it answered or found.
using Step = std::function<QString(Store&)>;

// Stands in for the questionnaire window: declines every offer of another section and types
// the queued numbers into the go-to dialog.
struct Host : Questionnaire::Host
{
    // Set by Visit's constructor. runGoToDialog writes through it, so it must be set before any
    // "goto:" action runs.
    VariablesCuestionario* vars = nullptr;
    // Every question, notice and error the questionnaire raised, in order. leave() appends them
    // after the items seen.
    QStringList shown;
    // play() fills this from "goto:" actions, and each go-to dialog takes one entry. When it is
    // empty the dialog reports GoToCancelled.
    QQueue<QString> goTo;

    // Always answers no. The offer to move to another part is refused and the visit stays where it
    // is, as in the "item 43 follows item 42" case.
    bool askYesNo(const QString& text) override
    {
        shown << text;
        return false;
    }
    void info(const QString& text) override { shown << text; }
    void error(const QString& text) override { shown << text; }
    void runGoToDialog() override
    {
        // Takes the oldest queued number, so several "goto:" actions in one visit are answered in
        // the order given.
        vars->goToResult = goTo.isEmpty() ? VariablesCuestionario::GoToCancelled : goTo.dequeue();
    }
};

// A questionnaire open on a workstation of a session, played by actions: "S", "N", "next",
// "prev", "last", "goto:42", "obs:TEXT" (the observation box).
struct Visit
{
    // vars and host are declared before q on purpose. Members are built in declaration order, and
    // q's constructor is handed references to both.
    VariablesCuestionario vars;
    Host host;
    Questionnaire q;
    // One "item:answer" entry after each action, for example "3:S", with "-" when the item has no
    // answer.
    QStringList seen;
    // Non-empty when the visit could not start. leave() then returns only this text.
    QString failure;

    // Selects the section before loading. Failure becomes "no está" when goTo does not find
    // grupo/num_p in the session, or the load's error description when load fails.
    Visit(AnswersSession& s, const QString& grupo, const QString& numP, int section)
        : q(s, vars, host)
    {
        host.vars = &vars;
        vars.selectSection(section);
        DbError error;
        if (!goTo(s, grupo, numP)) {
            failure = QStringLiteral("no está");
        } else if (!q.load(&error)) {
            failure = error.description;
        }
    }

    // Unknown actions do nothing but still record the item shown. For example, {"S", "next"}
    // starting on item 1 adds "1:S 2:-".
    void play(const QStringList& actions)
    {
        for (const QString& a : actions) {
            if (a == "S") {
                q.clickSi();
            } else if (a == "N") {
                q.clickNo();
            } else if (a == "next") {
                q.next();
            } else if (a == "prev") {
                q.previous();
            } else if (a == "last") {
                q.last();
            } else if (a.startsWith("goto:")) {
                // Queued before calling goTo() so that runGoToDialog finds the number; "goto:42"
                // queues "42".
                host.goTo << a.mid(5);
                q.goTo();
            } else if (a.startsWith("obs:")) {
                // "obs:" with nothing after it sets an empty observation. The observation case
                // expects that to remove the item's observation.
                q.setObservation(a.mid(4));
            }
            // The item shown and its answer, "-" for none.
            seen << q.itemNumber() + ':' + (q.answer() == ' ' ? QChar('-') : q.answer());
        }
    }

    // Leaves with "Salir": what was shown, whether it was stored and the messages.
    QString leave()
    {
        // A visit that never loaded is not left with Salir, so nothing is written for it.
        if (!failure.isEmpty()) {
            return failure;
        }
        // salir() tells whether the answers were written. Its result ends the item list, before
        // the messages.
        seen << (q.salir() ? QStringLiteral("guardado") : QStringLiteral("no guardado"));
        // A typical result is "1:S 2:- guardado" followed by any text the host was shown.
        return (seen + host.shown).join(' ');
    }
};

// Each run builds a fresh Visit, so every questionnaire step starts from what the store holds at
// that moment.
Step questionnaire(const QString& grupo, const QString& numP, int section,
                   const QStringList& actions)
{
    // Captures by value because the Step is called long after this function has returned.
    return [=](Store& st) {
        Visit v(st.s, grupo, numP, section);
        v.play(actions);
        return v.leave();
    };
}

// Two clients answer the same workstation at once: the first to leave stores its answers and
// observation; the second finds the row changed and stores nothing, observation included.
Step twoClients(const QString& grupo, const QString& numP)
{
    return [=](Store& st) {
        AnswersSession other;
        // A store that cannot be opened a second time yields this marker instead of a result.
        if (!st.openAgain(other)) {
            return QStringLiteral("sin segundo cliente");
        }
        // Both visits load before either plays or leaves, so both start from the same stored row.
        Visit first(st.s, grupo, numP, 1);
        Visit second(other, grupo, numP, 1);
        first.play({"obs:De la primera", "S"});
        second.play({"obs:De la segunda", "N"});
        // Kept in its own statement so that the first visit surely leaves before the second. The
        // operands of + may be evaluated in either order.
        const QString firstLeft = first.leave();
        return firstLeft + " | " + second.leave();
    };
}

// The answers between two positions (quoted) and the date of the evaluation, as stored.
Step stored(const QString& grupo, const QString& numP, int from, int length)
{
    // from is 1-based. For example, from 44 and length 2 gives mid(43, 2), the 44th and 45th
    // characters of Preguntas. Those are where the case expects the answers given at items 42 and
    // 43.
    return [=](Store& st) {
        QList<DbRow> rows;
        DbError error;
        // Anything but exactly one row for the workstation is reported as the error's description.
        if (!st.s.store().query(QStringLiteral("SELECT Preguntas, FEC_EVALUA FROM RESPUESTAS "
                                               "WHERE grupo = ? AND num_p = ?"),
                                {grupo, numP}, &rows, nullptr, &error) ||
            rows.size() != 1) {
            return error.description;
        }
        return QStringLiteral("'%1' %2").arg(rows[0].value(0).toString().mid(from - 1, length),
                                             rows[0].value(1).toString());
    };
}

// The answers stored for a workstation, as the register's window would.
Step answers(const QString& grupo, const QString& numP, const QString& preguntas)
{
    // Writes the answers string straight into the workstation row, the way the register's own
    // window does, without opening the questionnaire.
    return [=](Store& st) {
        if (!goTo(st.s, grupo, numP)) {
            return QStringLiteral("no está");
        }
        st.s.Workstations.setValue(QStringLiteral("Preguntas"), preguntas);
        // Set 30 days back so that a later stored() step showing Today proves that leaving the
        // questionnaire rewrote the date.
        st.s.Workstations.setValue(QStringLiteral("FEC_EVALUA"), Today.addDays(-30));
        DbError error;
        return st.s.Workstations.update(&error) ? QStringLiteral("ok") : error.description;
    };
}

// "grupo/num_p/numero=texto" of every observation the session sees, in the listing's order.
Step observations()
{
    // The expected order in the cases is 1/2/1, 1/2/10, 1/10/31a. That is, workstation 2 before 10
    // and item 1 before 10, as numbers rather than text.
    return [](Store& st) {
        QList<Observation> list;
        DbError error;
        if (!Observations::readAll(&st.s.store(), nullptr, &list, &error)) {
            return error.description;
        }
        QStringList out;
        for (const Observation& o : list) {
            out << o.grupo + '/' + o.numP + '/' + o.numero + '=' + o.texto;
        }
        return out.join(' ');
    };
}

// Passes the session's restrictedUser() to the store call. It returns "ok" or the refusal message
// exactly as Observations::store worded it.
Step observe(const QString& grupo, const QString& numP, const QString& numero,
             const QString& texto)
{
    return [=](Store& st) {
        QString message;
        return Observations::store(&st.s.store(), {{grupo, numP, numero, texto}},
                                   st.s.restrictedUser(), &message, nullptr)
                   ? QStringLiteral("ok")
                   : message;
    };
}

// A line never stored shows an empty state, and an unset deadline gives an empty date string. A
// fresh plan line therefore prints as "numero:RD::::".
QString measureLine(const Measure& m)
{
    return QStringList{m.medida, m.responsable, m.plazo.toString(Qt::ISODate),
                       m.stored ? m.estado : QString()}
        .join(':');
}

// The plan of a workstation: "numero:kind:measure:person:deadline:state" for every line.
Step plan(const QString& grupo, const QString& numP)
{
    // Moves to the workstation first, since currentPlan reads the plan of the session's current
    // one. Either failure gives "sin plan " followed by the error, if any.
    return [=](Store& st) {
        QList<ActionPlan::Line> lines;
        DbError error;
        if (!goTo(st.s, grupo, numP) ||
            !ActionPlan::currentPlan(st.s, readCatalogue(), &lines, &error)) {
            return QStringLiteral("sin plan ") + error.description;
        }
        QStringList out;
        for (const ActionPlan::Line& l : lines) {
            out << l.numero + ':' + l.kind + ':' + measureLine(l.measure);
        }
        return out.join(' ');
    };
}

// The plan line of an item as read now (a new one for an item not in the plan).
bool planLine(Store& st, const QString& grupo, const QString& numP, const QString& numero,
              Measure* m)
{
    // Fails when the workstation is not found or its plan cannot be read. The caller then reports
    // "sin plan".
    QList<ActionPlan::Line> lines;
    if (!goTo(st.s, grupo, numP) || !ActionPlan::currentPlan(st.s, readCatalogue(), &lines, nullptr)) {
        return false;
    }
    *m = Measure();
    // The keys alone make a blank measure for an item that has no line in the plan. A matching
    // line replaces all of it, and with several matches the last one wins.
    m->grupo = grupo;
    m->numP = numP;
    m->numero = numero;
    for (const ActionPlan::Line& l : lines) {
        if (l.numero == numero) {
            *m = l.measure;
        }
    }
    return true;
}

// Only Medidas::StoreOutcome::Done counts as "ok". Any other outcome returns the message that
// ActionPlan::store gave.
QString outcome(AnswersSession& s, const Measure& original, const Measure& changed)
{
    QString message;
    return ActionPlan::store(s, original, changed, &message, nullptr) ==
                   Medidas::StoreOutcome::Done
               ? QStringLiteral("ok")
               : message;
}

// Writes a measure over what the plan holds now. With `stale`, a second write follows from the
// same reading, as a second window still showing the old values would make.
Step setMeasure(const QString& grupo, const QString& numP, const QString& numero,
                const QString& medida, const QString& estado, int days, bool stale = false)
{
    // The person responsible is always "Ana", and the deadline is Today plus days. For example, -5
    // gives 2026-03-05, which openMeasures then marks VENCIDA.
    return [=](Store& st) {
        Measure original;
        if (!planLine(st, grupo, numP, numero, &original)) {
            return QStringLiteral("sin plan");
        }
        Measure changed = original;
        changed.medida = medida;
        changed.responsable = QStringLiteral("Ana");
        changed.plazo = Today.addDays(days);
        changed.estado = estado;
        // original is what was read before this write, so the store can tell whether the row
        // changed since it was read.
        QString out = outcome(st.s, original, changed);
        // The second write reuses the same original after the first has already changed the row.
        // The measures case expects it to be refused with Medidas::ChangedMessage.
        if (stale) {
            changed.medida += QStringLiteral(" (otra ventana)");
            out += QStringLiteral(" / ") + outcome(st.s, original, changed);
        }
        return out;
    };
}

// The measures still to do of the whole store: "grupo/num_p/numero kind" and VENCIDA.
Step openMeasures()
{
    // Reads across every workstation of the session. A measure on an item not in the plan's
    // failing list shows its kind as "-", like 1/10/31a.
    return [](Store& st) {
        QList<ActionPlan::OpenMeasure> list;
        DbError error;
        if (!ActionPlan::openMeasures(st.s, readCatalogue(), nullptr, QString(), &list, &error)) {
            return error.description;
        }
        QStringList out;
        for (const ActionPlan::OpenMeasure& o : list) {
            const Measure& m = o.measure;
            out << m.grupo + '/' + m.numP + '/' + m.numero + ' ' + o.kind +
                       (o.overdue ? QStringLiteral(" VENCIDA") : QString());
        }
        return out.join(", ");
    };
}

// The plan report of every workstation: per row, workstation, item, kind, measure and state.
Step planReport()
{
    // One entry per report row, with fields joined by ':'. The cases expect dates here as
    // dd/MM/yyyy, and an extra note after the state, such as " VENCIDA" or " (ya no incumple)".
    return [](Store& st) {
        ReportData data;
        DbError error;
        if (!ActionPlan::reportData(st.s, readCatalogue(), false, nullptr, &data, &error)) {
            return error.description;
        }
        QStringList rows;
        for (int r = 0; r < data.rowCount(); ++r) {
            QStringList fields;
            // The field order of each entry, which the expected strings follow.
            for (const char* f : {"GRUPO", "NUM_P", "NUMERO", "TIPO", "MEDIDA", "PLAZO", "ESTADO"}) {
                fields << data.value(r, QLatin1String(f)).toString();
            }
            rows << fields.join(':');
        }
        return rows.join(", ");
    };
}

// The item number shown at an answer position.
QString numeroAt(int position)
{
    // Returns the first catalogue item whose cuenta equals the answer position, or an empty string
    // when none does.
    for (const CatalogueItem& item : readCatalogue()) {
        if (item.cuenta == position) {
            return item.numero;
        }
    }
    return {};
}

} // namespace

// Lets QList<Step> be a column type of the data-driven test.
Q_DECLARE_METATYPE(QList<Step>)

class TestServerQuestionnaire : public QObject
{
    Q_OBJECT

    TestServer m_server;
    // Holds the answers files and is handed to useBuildFolders in initTestCase.
    QTemporaryDir m_dir;
    // Counter that gives each prepared answers file its own name.
    int m_files = 0;

    // The connection address the command-line tool and the raw client use to reach the test
    // database as the given role.
    QString address(const QString& user) const { return m_server.address(Db, user); }

    bool openServer(AnswersSession& s, const QString& user)
    {
        return m_server.openSession(s, Db, user, Password);
    }

    // The workstations 1/1, 1/2 and 1/10, never answered, in the session's store.
    static bool addWorkstations(AnswersSession& s)
    {
        // The third field is the grupo. The cases therefore address these rows as 1/1, 1/2 and
        // 1/10, and the first failed add stops the loop.
        for (const char* num : {"1", "2", "10"}) {
            if (!WorkstationRegister::add(s, {num, QStringLiteral("Puesto %1").arg(num), "1", {}})
                     .ok()) {
                return false;
            }
        }
        // Requeried so the session's Workstations sees the rows just added; the steps navigate
        // with goTo.
        return s.requery(nullptr);
    }

    bool prepareFile(Store& st)
    {
        // Pre-increment numbers the files from 1: "Cuestionario 1.pue", "Cuestionario 2.pue", and
        // so on.
        const QString path = m_dir.filePath(QStringLiteral("Cuestionario %1.pue").arg(++m_files));
        createAnswersFile(st.s, path);
        // The path is captured by value, so the second client reopens the same file with the same
        // password.
        st.openAgain = [path](AnswersSession& other) {
            return reopen(other, path, QStringLiteral("clave"));
        };
        return addWorkstations(st.s);
    }

    // Empties the shared tables, answers included, so each case starts as a new file does. Only
    // then does it open as Ana and add the same three workstations; && stops at the first failure.
    bool prepareServer(Store& st)
    {
        // A second client on the server is another session as Ana, matching the file case, where
        // the same file is reopened.
        st.openAgain = [this](AnswersSession& other) { return openServer(other, Ana); };
        return m_server.admin(Db, {QStringLiteral("TRUNCATE respuestas, observaciones, medidas, "
                                                  "historial, seguimiento")}) &&
               openServer(st.s, Ana) && addWorkstations(st.s);
    }

private slots:
    // Every test here needs the PostgreSQL test server, so without one the whole case is skipped
    // rather than failed.
    void initTestCase()
    {
        if (!m_server.available()) {
            QSKIP("Sin servidor de pruebas (DESKLAB_PG_DIR): se prueba con ctest.");
        }
        useBuildFolders(m_dir);
        // Pins the day for every test. cleanupTestCase clears it again.
        Clock::setToday(Today);
        // The roles and the team are created once for all tests. The tests only truncate tables
        // and open sessions.
        QVERIFY(m_server.team(Db, {Ana, Luis}, {Jefa}, Password));
    }

    void init() { scriptSeams(); }

    // One table of cases run on a new answers file and on the emptied server database as an
    // evaluator, with one set of expected results.
    void onBothStores_data()
    {
        // One list of steps per row. Each step is run on both stores, and its result is compared
        // with the entry at the same index in expected.
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("expected");
        const QString ok = QStringLiteral("ok");
        // A date stored on leaving is today's, in ISO form, as stored() prints it.
        const QString date = Today.toString(Qt::ISODate);
        // The trace is 1:S, then 2:- after next, 2:N, 3:-, 4:-, back to 3:- and 3:S. Positions 1
        // to 4 then read 'SNS ', with item 4 still blank.
        QTest::newRow("answers and the date stored on leaving")
            << QList<Step>{questionnaire("1", "1", 1, {"S", "next", "N", "next", "next", "prev",
                                                       "S"}),
                           stored("1", "1", 1, 4)}
            << QStringList{"1:S 2:- 2:N 3:- 4:- 3:- 3:S guardado", "'SNS ' " + date};
        // On the second visit, N on 42 leaves position 45 blank. The following next does not reach
        // 43; it offers the other part, which the host declines, so the visit stays on 42:N.
        QTest::newRow("item 43 follows item 42")
            << QList<Step>{questionnaire("1", "1", 2, {"goto:42", "S", "next", "S"}),
                           stored("1", "1", 44, 2),
                           questionnaire("1", "1", 2, {"goto:42", "N", "next"}),
                           stored("1", "1", 44, 2), questionnaire("1", "1", 2, {"last"})}
            << QStringList{"42:- 42:S 43:- 43:S guardado",
                           "'SS' " + date,
                           "42:S 42:N 42:N guardado ¿Desea pasar a la parte de Entorno de trabajo?",
                           "'N ' " + date,
                           "42:N guardado"};
        // The expected listing shows "  Teclado  " stored as "Teclado". An empty observation
        // removes item 2's row and leaves item 1's changed text.
        QTest::newRow("an observation given, changed and removed")
            << QList<Step>{questionnaire("1", "2", 1, {"obs:Pantalla baja", "next",
                                                       "obs:  Teclado  ", "next"}),
                           observations(),
                           questionnaire("1", "2", 1, {"obs:Pantalla alta", "next", "obs:"}),
                           observations()}
            << QStringList{"1:- 2:- 2:- 3:- guardado", "1/2/1=Pantalla baja 1/2/2=Teclado",
                           "1:- 2:- 2:- guardado", "1/2/1=Pantalla alta"};
        // Stores in a scrambled order and expects them listed sorted. It also checks three
        // refusals: a workstation that does not exist, a text of 251 characters and a text holding
        // a newline.
        QTest::newRow("observations listed in reading order, refusals")
            << QList<Step>{observe("1", "10", "31a", "Silla"), observe("1", "2", "10", "Luz"),
                           observe("1", "2", "1", "Brillo"), observe("9", "9", "1", "x"),
                           observe("1", "1", "1", QString(251, 'x')),
                           observe("1", "1", "1", "dos\nlíneas"), observations()}
            << QStringList{ok, ok, ok, "El puesto no existe o no es de este usuario",
                           "La observación tiene más de 250 caracteres",
                           Medidas::ControlCharacterMessage,
                           "1/2/1=Brillo 1/2/10=Luz 1/10/31a=Silla"};
        // The row is blanked first, so position 1 reads 'S' only if the first client's answer was
        // kept. Only the first client's observation may remain.
        QTest::newRow("two clients on one workstation")
            << QList<Step>{answers("1", "1", QString(90, ' ')), twoClients("1", "1"),
                           stored("1", "1", 1, 1), observations()}
            << QStringList{ok, "1:- 1:S guardado | 1:- 1:N no guardado " +
                               Questionnaire::ChangedMessage,
                           "'S' " + date, "1/1/1=De la primera"};

        // Two answer positions picked by plainItem, and their item numbers. The plan is expected
        // to list r as RD and o as ON once failing() answers are stored.
        const int rd = plainItem(1, 25, true);
        const int on = plainItem(1, 25, false);
        const QString r = numeroAt(rd);
        const QString o = numeroAt(on);
        // With Today at 2026-03-10, late is 2026-03-05 and later is 2026-03-30. lateShown is the
        // report's form of late, 05/03/2026.
        const QString late = Today.addDays(-5).toString(Qt::ISODate);
        const QString later = Today.addDays(20).toString(Qt::ISODate);
        const QString lateShown = Today.addDays(-5).toString("dd/MM/yyyy");
        // o's second, stale write is refused. Once o is Hecha it leaves the open list while r
        // stays VENCIDA. The measure on 31a shows kind "-" and appears in the report as no longer
        // failing. An unknown state is refused with the accepted ones listed.
        QTest::newRow("measures added, changed, done; the overdue list; the report")
            << QList<Step>{answers("1", "2", failing({rd, on})),
                           plan("1", "2"),
                           setMeasure("1", "2", r, "Elevar la pantalla", "Pendiente", -5),
                           setMeasure("1", "2", o, "Formar", "En curso", 20, true),
                           setMeasure("1", "10", "31a", "Revisar silla", "Pendiente", 20),
                           openMeasures(),
                           plan("1", "2"),
                           setMeasure("1", "2", o, "Formar", "Hecha", 20),
                           openMeasures(),
                           planReport(),
                           setMeasure("1", "2", r, "x", "Aplazada", 0)}
            << QStringList{
                   ok,
                   QStringList{r + ":RD::::", o + ":ON::::"}.join(' '),
                   ok,
                   ok + " / " + Medidas::ChangedMessage,
                   ok,
                   QStringList{"1/2/" + r + " RD VENCIDA", "1/2/" + o + " ON",
                               "1/10/31a -"}
                       .join(", "),
                   QStringList{r + ":RD:Elevar la pantalla:Ana:" + late + ":Pendiente",
                               o + ":ON:Formar:Ana:" + later + ":En curso"}
                       .join(' '),
                   ok,
                   "1/2/" + r + " RD VENCIDA, 1/10/31a -",
                   QStringList{"1:2:" + r + ":RD:Elevar la pantalla:" + lateShown +
                                   ":Pendiente VENCIDA",
                               "1:2:" + o + ":ON:Formar:" + Today.addDays(20).toString("dd/MM/yyyy") +
                                   ":Hecha",
                               "1:10:31a:-:Revisar silla:" +
                                   Today.addDays(20).toString("dd/MM/yyyy") +
                                   ":Pendiente (ya no incumple)"}
                       .join(", "),
                   "Estado no válido: Aplazada (Pendiente, En curso o Hecha)"};
    }

    // Each step runs on the file and then on the server before the next step, so the two stores go
    // through the same sequence.
    void onBothStores()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, expected);
        // Fresh stores for every row. The file is new, and the server tables are truncated.
        Store file;
        Store server;
        QVERIFY(prepareFile(file));
        QVERIFY(prepareServer(server));
        QStringList onFile;
        QStringList onServer;
        for (const Step& step : steps) {
            onFile << step(file);
            onServer << step(server);
        }
        QCOMPARE(onFile, expected);
        QCOMPARE(onServer, expected);
    }

    // The server's rules on observations and measures, against a raw client of an evaluator:
    // another's rows are neither seen nor changed, a row written for another's workstation is
    // refused, and a manager's observation on the evaluator's workstation is the evaluator's.
    void rowLevelSecurity()
    {
        // Luis owns workstation 2/1 with an observation and a measure. Jefa writes an observation
        // on Ana's 1/1; Ana has no row of her own.
        Store ana;
        QVERIFY(prepareServer(ana));
        AnswersSession luis;
        AnswersSession jefa;
        QVERIFY(openServer(luis, Luis) && openServer(jefa, Jefa));
        QVERIFY(WorkstationRegister::add(luis, {"1", {}, "2", {}}).ok());
        QVERIFY(Observations::store(&luis.store(), {{"2", "1", "1", "De Luis"}}, nullptr, nullptr,
                                    nullptr));
        // A blank original with only the keys matches an item that has no stored measure yet, so
        // the store call is expected to return Done.
        Measure blank;
        blank.grupo = "2";
        blank.numP = "1";
        blank.numero = "1";
        Measure chair = blank;
        chair.medida = "Silla nueva";
        QCOMPARE(Medidas::store(&luis.store(), blank, chair, nullptr, nullptr, nullptr),
                 Medidas::StoreOutcome::Done);
        QVERIFY(Observations::store(&jefa.store(), {{"1", "1", "2", "De la jefa"}}, nullptr,
                                    nullptr, nullptr));

        // A plain connection as Ana that skips the application's own checks, so only the server's
        // rules decide.
        ServerConnection raw;
        QVERIFY(raw.open(address(Ana), Password, nullptr));
        // Ana is expected to see one observation, Jefa's, and none of Luis's measures. Changes
        // aimed at Luis's rows are expected to touch 0 rows, and inserts on his workstation to be
        // denied.
        const QList<QPair<QString, QString>> statements{
            {"SELECT count(*) FROM observaciones", "1"},
            {"SELECT count(*) FROM medidas", "0"},
            {"UPDATE observaciones SET texto = 'x' WHERE grupo = '2'", "0 filas"},
            {"DELETE FROM medidas WHERE grupo = '2'", "0 filas"},
            {"INSERT INTO observaciones (grupo, num_p, numero, texto) VALUES ('2', '1', '5', 'x')",
             "rechazada"},
            {"INSERT INTO medidas (grupo, num_p, numero, estado) VALUES ('2', '1', '5', "
             "'Pendiente')",
             "rechazada"},
        };
        // SELECTs give their single value, and other statements the number of rows changed. A
        // denial is shown as "rechazada", and any other error by its description.
        for (const auto& [sql, expected] : statements) {
            DbError error;
            QString got;
            if (sql.startsWith("SELECT")) {
                got = raw.scalar(sql, {}, &error).toString();
            } else if (raw.exec(sql, {}, &error)) {
                got = QStringLiteral("%1 filas").arg(raw.changes());
            } else {
                got = error.number == DbError::Denied ? QStringLiteral("rechazada") : error.description;
            }
            QVERIFY2(got == expected, qPrintable(sql + " -> " + got));
        }
        // The application refuses the same kind of write with its own message, before the server
        // would.
        QString message;
        QVERIFY(!Observations::store(&ana.s.store(), {{"2", "1", "1", "x"}}, nullptr, &message,
                                     nullptr));
        QCOMPARE(message, QStringLiteral("El puesto no existe o no es de este usuario"));
        QMap<QString, QString> seen;
        // Ana's view of her workstation is expected to hold exactly Jefa's observation, under item
        // 2.
        QVERIFY(Observations::readWorkstation(&ana.s.store(), "1", "1", &seen, nullptr));
        QCOMPARE(seen, (QMap<QString, QString>{{"2", "De la jefa"}}));
        QVERIFY(Observations::readWorkstation(&luis.store(), "2", "1", &seen, nullptr));
        QCOMPARE(seen, (QMap<QString, QString>{{"1", "De Luis"}}));
        QList<Measure> measures;
        // Luis is expected to read back exactly the one measure he stored.
        QVERIFY(Medidas::readAll(&luis.store(), nullptr, nullptr, &measures, nullptr));
        QCOMPARE(measures.size(), 1);
    }

    // desklab-cli's questionnaire, observation and plan commands given the server's address
    // print what they print for the file holding the same workstations.
    void cliOnAddress()
    {
        // The same position and item number as in the measures case, so failing({rd}) puts r into
        // 1/2's plan as RD.
        const int rd = plainItem(1, 25, true);
        const QString r = numeroAt(rd);
        QString path;
        {
            Store file;
            Store server;
            QVERIFY(prepareFile(file) && prepareServer(server));
            // The file's path, which later replaces the "@" placeholder in the file runs.
            path = file.s.CurrentFile;
            QCOMPARE(answers("1", "2", failing({rd}))(file), QStringLiteral("ok"));
            QCOMPARE(answers("1", "2", failing({rd}))(server), QStringLiteral("ok"));
        }
        // Placeholder in each command for the target, replaced by the file path or by the server
        // address.
        const QString at = QStringLiteral("@");
        const QList<QStringList> commands{
            {"questionnaire", at, "--grupo", "1", "--num", "1", "--section", "1", "--steps",
             "S,next,N,goto:3,salir"},
            {"observe", at, "--grupo", "1", "--num", "1", "--item", "2", "--text", "Reflejos"},
            {"observations", at, "--grupo", "1", "--num", "1"},
            {"plan-set", at, "--grupo", "1", "--num", "2", "--item", r, "--medida", "Elevar",
             "--plazo", "2026-01-01"},
            {"plan", at, "--grupo", "1", "--num", "2"},
            {"observe", at, "--grupo", "9", "--num", "9", "--item", "1", "--text", "x"},
        };
        QStringList outputs;
        // Taken by value so the placeholder can be replaced in this copy.
        for (QStringList args : commands) {
            const int target = int(args.indexOf(at));
            args[target] = path;
            // The password is given on standard input, "clave" for the file and Password for the
            // server.
            const CliResult onFile = runCli(args, "clave\n");
            args[target] = address(Ana);
            const CliResult onServer = runCli(args, (Password + "\n").toUtf8());
            // Exit code and standard output must match exactly between the two targets.
            QVERIFY2(onServer.code == onFile.code && onServer.out == onFile.out,
                     qPrintable(args.first() + ": " + onFile.out + onFile.err + " / " +
                                onServer.out + onServer.err));
            // The refusal is the same sentence (the server's first says where it is open).
            QCOMPARE(onServer.err.split('\n', Qt::SkipEmptyParts).value(1),
                     onFile.err.split('\n', Qt::SkipEmptyParts).value(0));
            outputs << onFile.out;
        }
        // outputs[2] is the "observations" command. It lists item 2 of 1/1 with the text the
        // "observe" command stored just before.
        QCOMPARE(outputs[2], QStringLiteral("2\tReflejos\n"));
        // The "plan" command output, where r's line shows an empty person, the given deadline and
        // the state Pendiente.
        QVERIFY2(outputs[4].startsWith(r + "\tRD\tElevar\t\t2026-01-01\tPendiente\n"),
                 qPrintable(outputs[4]));
    }

    // The questionnaire window on a server: opened from the menu, an answer clicked and an
    // observation typed are on the server once it is left.
    void questionnaireWindow()
    {
        {
            // Only empties the tables and adds the workstations; this session is closed before the
            // window opens.
            Store server;
            QVERIFY(prepareServer(server));
        }
        FormDesklab w;
        w.show();
        QVERIFY(openThroughDialog(w, m_server, Db, Ana, Password));
        QVERIFY(w.bar()->isEnabled("Cuestionario"));
        // The workstation the window shows after opening. The questionnaire is expected to open on
        // it, so the checks below use the same keys.
        const QString grupo = w.session().Workstations.text("grupo");
        const QString numP = w.session().Workstations.text("num_p");
        bool answered = false;
        // The handler is registered first and runs when the questionnaire dialog appears inside
        // dispatch(). answered is true only when Salir closed the dialog.
        onDialog("FormCuestionario", [&](QDialog* q) {
            click(q, "Command7"); // Sí on item 1
            type(q, "Observaciones", "Pantalla con reflejos");
            click(q, "command5"); // Salir
            answered = !q->isVisible();
        });
        w.dispatch("Equipo");
        QVERIFY2(answered, qPrintable(MessageSeam::shownTexts().join('\n')));
        // Leaving normally must show no message at all.
        QVERIFY(MessageSeam::shownTexts().isEmpty());

        Store check;
        QVERIFY(openServer(check.s, Ana));
        QCOMPARE(stored(grupo, numP, 1, 1)(check), "'S' " + Today.toString(Qt::ISODate));
        QCOMPARE(observations()(check), grupo + '/' + numP + "/1=Pantalla con reflejos");
    }

    // The server cannot be reached when the questionnaire is left: the evaluator is told, the
    // window keeps the answers, and once the connection is back the same Salir stores them.
    void answersWaitForTheConnection()
    {
        {
            Store server;
            QVERIFY(prepareServer(server));
        }
        FormDesklab w;
        w.show();
        QVERIFY(openThroughDialog(w, m_server, Db, Ana, Password));
        const QString grupo = w.session().Workstations.text("grupo");
        const QString numP = w.session().Workstations.text("num_p");
        // NOLOGIN plus ending Ana's backends drops the window's connection and keeps it from
        // reconnecting. Calling it with true allows logins again.
        const auto letAnaIn = [this](bool in) {
            return m_server.admin(
                Db, {QStringLiteral("ALTER ROLE %1 %2").arg(Ana, in ? "LOGIN" : "NOLOGIN"),
                     QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                    "WHERE usename = '%1'")
                         .arg(Ana)});
        };
        bool keptOpen = false;
        bool closed = false;
        QString told;
        onDialog("FormCuestionario", [&](QDialog* q) {
            click(q, "Command7"); // Sí on item 1
            QVERIFY(letAnaIn(false));
            // Queued before Salir so that the Yes is ready for the question leaving raises.
            MessageSeam::queueAnswer(MsgAnswer::Yes);
            click(q, "command5"); // Salir
            keptOpen = q->isVisible();
            told = MessageSeam::shownTexts().join('\n');
            QVERIFY(letAnaIn(true));
            // The same Salir once logins are allowed again. The answers the window kept are
            // expected to be stored, and the dialog to close.
            click(q, "command5");
            closed = !q->isVisible();
        });
        w.dispatch("Equipo");
        QVERIFY(keptOpen);
        QVERIFY2(told.contains("Se ha perdido la conexión") &&
                     told.contains("Las respuestas no se han guardado"),
                 qPrintable(told));
        QVERIFY(closed);
        Store check;
        QVERIFY(openServer(check.s, Ana));
        QCOMPARE(stored(grupo, numP, 1, 1)(check), "'S' " + Today.toString(Qt::ISODate));
    }

    // Clears the pinned day and drops the test database. WITH (FORCE) ends any connections still
    // open on it.
    void cleanupTestCase()
    {
        Clock::setToday({});
        if (m_server.available()) {
            m_server.admin(QStringLiteral("postgres"),
                           {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Db)});
        }
    }
};

QTEST_MAIN(TestServerQuestionnaire)
#include "test_serverquestionnaire.moc"

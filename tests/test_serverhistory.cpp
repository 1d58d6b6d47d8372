// A workstation's evaluation history on both stores, an answers file and a database on a
// PostgreSQL server, with the same results; then what only the server does: its rules on whose
// history each role sees and changes, checked with raw statements; desklab-cli's history
// commands on an address; and the new-visit dialog in the window on a server.
#include "CliRunner.h"
#include "ServerWindowKit.h"
#include "ServerFixture.h"
#include "SessionFixture.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/History.h"
#include "answers/Reevaluation.h"
#include "answers/ServerSchema.h"
#include "app/FormDesklab.h"
#include "platform/db/ServerConnection.h"
#include "platform/ui/CommandBar.h"
#include "register/WorkstationRegister.h"
#include "results/Evolution.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;
using namespace desklab::testkit;

namespace {

const QString Db = QStringLiteral("t_hist");
const QString Ana = QStringLiteral("hist_ana");
const QString Luis = QStringLiteral("hist_luis");
const QString Jefa = QStringLiteral("hist_jefa");
const QString Password = QStringLiteral("clave-hist");

// Two evaluations of a workstation: A fails one requirement of the first section, B one of
// the second and nothing else.
struct Answers
{
    int a = 0;
    int b = 0;
    QString A;
    QString B;
    QString numero(int position) const
    {
        for (const CatalogueItem& item : readCatalogue()) {
            if (item.cuenta == position) {
                return item.numero;
            }
        }
        return {};
    }
};

const Answers& answers()
{
    static const Answers set = [] {
        Answers s;
        const QList<Section> sections = Catalogue::sections();
        s.a = plainItem(sections[0].firstPosition, sections[0].lastPosition, true);
        s.b = plainItem(sections[1].firstPosition, sections[1].lastPosition, true);
        s.A = failing({s.a}, true);
        s.B = failing({s.b}, true);
        return s;
    }();
    return set;
}

QString label(const QString& preguntas)
{
    if (preguntas == answers().A) {
        return QStringLiteral("A");
    }
    if (preguntas == answers().B) {
        return QStringLiteral("B");
    }
    return preguntas.trimmed().isEmpty() ? QStringLiteral("-") : preguntas.trimmed();
}

QDate day(const QString& iso)
{
    return QDate::fromString(iso, Qt::ISODate);
}

// One step of a case: what it does and what it answered ("ok", a refusal or what it read).
using Step = SessionStep;

Step add(const QString& grupo, const QString& numP)
{
    return addStation(grupo, numP, QStringLiteral("Caja"));
}

// What the questionnaire stores: the answers and their date.
Step answer(const QString& grupo, const QString& numP, const QString& preguntas,
            const QString& date)
{
    return [=](AnswersSession& s) {
        DbError error;
        const bool ok = s.store().exec(QStringLiteral("UPDATE RESPUESTAS SET Preguntas = ?, "
                                                      "FEC_EVALUA = ? WHERE grupo = ? AND num_p = ?"),
                                       {preguntas, date, grupo, numP}, &error);
        s.requery(nullptr);
        return ok ? QStringLiteral("ok") : error.description;
    };
}

Step visit(const QString& grupo, const QString& numP, const QString& reason,
           const QString& evaluator, const QString& date, bool keep = false)
{
    return [=](AnswersSession& s) {
        const QString refusal = History::newVisit(&s.store(), grupo, numP, s.restrictedUser(),
                                                  {reason, evaluator, day(date), keep}, nullptr);
        // The workstation's row changed under the list, as after the new-visit dialog.
        s.requery(nullptr);
        return refusal.isEmpty() ? QStringLiteral("ok") : refusal;
    };
}

// The evaluations as "date|reason|evaluator|answers", the current one marked "*".
Step history(const QString& grupo, const QString& numP)
{
    return [=](AnswersSession& s) {
        QList<Evaluation> list;
        DbError error;
        if (!History::read(&s.store(), grupo, numP, s.restrictedUser(), &list, &error)) {
            return error.description;
        }
        QStringList out;
        for (const Evaluation& e : list) {
            out << QStringList{e.fecha.toString(Qt::ISODate), e.motivo, e.evaluador,
                               label(e.preguntas) + (e.current ? "*" : "")}
                       .join('|');
        }
        return out.join(QStringLiteral(" ; "));
    };
}

Step pastCount(const QString& grupo, const QString& numP)
{
    return [=](AnswersSession& s) {
        return QString::number(History::pastCount(&s.store(), grupo, numP));
    };
}

// Sets (or, with an empty date, clears) the next date and reads it back.
Step nextDate(const QString& grupo, const QString& numP, const QString& date)
{
    return [=](AnswersSession& s) {
        DbError error;
        if (!History::setNextDate(&s.store(), grupo, numP, day(date), &error)) {
            return error.description;
        }
        return History::nextDate(&s.store(), grupo, numP).toString(Qt::ISODate);
    };
}

// The due list on 1 June 2025, 30 days ahead: "grupo/num due state" in its order.
Step due(const QString& grupo = {})
{
    return [=](AnswersSession& s) {
        QList<DueWorkstation> list;
        DbError error;
        if (!Reevaluation::dueList(&s.store(), grupo.isEmpty() ? nullptr : &grupo,
                                   s.restrictedUser(), 30, QDate(2025, 6, 1), &list, &error)) {
            return error.description;
        }
        QStringList out;
        for (const DueWorkstation& w : list) {
            out << QStringLiteral("%1/%2 %3 %4")
                       .arg(w.grupo, w.numP, w.due.toString(Qt::ISODate), w.estado);
        }
        return out.join(QStringLiteral(" ; "));
    };
}

Step renumber(const QString& grupo, const QString& numP, const QString& newNum)
{
    return [=](AnswersSession& s) {
        if (!goTo(s, grupo, numP)) {
            return QStringLiteral("no está");
        }
        const RegisterResult r =
            WorkstationRegister::modify(s, {newNum, QStringLiteral("Caja"), grupo, {}});
        return r.ok() ? QStringLiteral("ok") : r.message;
    };
}

Step remove(const QString& grupo, const QString& numP, bool withHistory)
{
    return [=](AnswersSession& s) {
        if (!goTo(s, grupo, numP)) {
            return QStringLiteral("no está");
        }
        const RegisterResult r = WorkstationRegister::remove(s, withHistory);
        return r.ok() ? QStringLiteral("ok") : r.message;
    };
}

// The latest evaluation against the one dated `since` (the one before when empty).
Step compare(const QString& grupo, const QString& numP, const QString& since = {})
{
    return [=](AnswersSession& s) {
        QList<Evaluation> list;
        History::read(&s.store(), grupo, numP, s.restrictedUser(), &list, nullptr);
        Evolution::WorkstationEvolution e;
        const QString refusal = Evolution::compare(&s.store(), readCatalogue(), list, day(since), &e);
        if (!refusal.isEmpty()) {
            return refusal;
        }
        const auto numbers = [](const QList<Evolution::ItemChange>& items) {
            QStringList out;
            for (const Evolution::ItemChange& c : items) {
                out << c.numero + ' ' + c.kind;
            }
            return out.join(',');
        };
        return QStringLiteral("%1>%2 corregidos %3 nuevos %4 siguen %5 RD %6>%7")
            .arg(e.earlier.fecha.toString(Qt::ISODate), e.latest.fecha.toString(Qt::ISODate),
                 numbers(e.corrected), numbers(e.appeared), numbers(e.still))
            .arg(e.earlierCounts.rd)
            .arg(e.latestCounts.rd);
    };
}

// The collective evolution: "year:workstations:percent of each section" in year order.
Step collective(const QString& grupo = {})
{
    return [=](AnswersSession& s) {
        QList<Evolution::YearRow> years;
        DbError error;
        if (!Evolution::collective(&s.store(), readCatalogue(), grupo.isEmpty() ? nullptr : &grupo,
                                   s.restrictedUser(), &years, &error)) {
            return error.description;
        }
        QStringList out;
        for (const Evolution::YearRow& y : years) {
            QStringList percent;
            for (int section = 1; section <= 5; ++section) {
                percent << QString::number(y.percent[section]);
            }
            out << QStringLiteral("%1:%2:%3").arg(y.year).arg(y.workstations).arg(percent.join(','));
        }
        return out.join(' ');
    };
}

QByteArray line(const QString& text)
{
    return text.toUtf8() + '\n';
}

} // namespace

class TestServerHistory : public QObject
{
    Q_OBJECT

    TestServer m_server;
    QTemporaryDir m_dir;
    int m_files = 0;

    QString address(const QString& user) const { return m_server.address(Db, user); }
    bool openServer(AnswersSession& s, const QString& user)
    {
        return m_server.openSession(s, Db, user, Password);
    }
    // The steps on a new answers file and on the emptied server database as Ana.
    QPair<QStringList, QStringList> onBothStores(const QList<Step>& steps)
    {
        AnswersSession file;
        createAnswersFile(file, m_dir.filePath(QStringLiteral("Historia %1.pue").arg(++m_files)));
        AnswersSession server;
        if (!openServer(server, Ana)) {
            return {};
        }
        return runOnBoth(steps, file, server);
    }
    // A raw client logged in as the role, as any SQL tool would be.
    bool raw(ServerConnection& db, const QString& user)
    {
        return db.open(address(user), Password, nullptr);
    }

private slots:
    void initTestCase()
    {
        if (!m_server.available()) {
            QSKIP("Sin servidor de pruebas (DESKLAB_PG_DIR): se prueba con ctest.");
        }
        useBuildFolders(m_dir);
        QVERIFY(m_server.team(Db, {Ana, Luis}, {Jefa}, Password));
        QVERIFY(answers().a > 0 && answers().b > 0);
    }

    void init()
    {
        scriptSeams();
        QVERIFY(m_server.admin(Db, {QStringLiteral("TRUNCATE respuestas, historial, seguimiento, "
                                                   "medidas, observaciones, opciones RESTART "
                                                   "IDENTITY")}));
    }

    // The history's operations, one table of cases run on both stores: the same answers.
    void historyOnBothStores_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("expected");
        const QString ok = QStringLiteral("ok");
        const QString A = answers().A;
        const QString B = answers().B;
        const QString a = answers().numero(answers().a);
        const QString b = answers().numero(answers().b);

        QTest::newRow("visita en blanco")
            << QList<Step>{add("1", "7"), answer("1", "7", A, "2025-03-01"),
                           visit("1", "7", History::Periodic, "Eva", "2026-01-10"),
                           history("1", "7"), pastCount("1", "7")}
            << QStringList{ok, ok, ok,
                           "2025-03-01|Inicial||A ; 2026-01-10|Periódica|Eva|-*", "1"};
        QTest::newRow("visita que conserva las respuestas, sin fecha")
            << QList<Step>{add("1", "7"), answer("1", "7", A, "2025-03-01"),
                           visit("1", "7", History::Changed, "", "", true), history("1", "7")}
            << QStringList{ok, ok, ok, "2025-03-01|Inicial||A ; |Cambio en el puesto||A*"};
        // Each evaluation keeps the reason and evaluator it was made with.
        QTest::newRow("motivos y evaluadores")
            << QList<Step>{add("1", "7"), answer("1", "7", A, "2025-03-01"),
                           visit("1", "7", History::Discomfort, "Eva", "2025-09-01"),
                           answer("1", "7", B, "2025-09-01"),
                           visit("1", "7", History::Periodic, "Luis Ñúñez", "2026-02-01"),
                           history("1", "7"), pastCount("1", "7")}
            << QStringList{ok, ok, ok, ok, ok,
                           "2025-03-01|Inicial||A ; 2025-09-01|Molestias del trabajador|Eva|B ; "
                           "2026-02-01|Periódica|Luis Ñúñez|-*",
                           "2"};
        QTest::newRow("rechazos")
            << QList<Step>{add("1", "7"), add("1", "8"), answer("1", "7", A, "2025-03-01"),
                           visit("1", "7", History::Periodic, "Eva", "2025-02-28"),
                           visit("1", "8", History::Periodic, "Eva", "2025-04-01"),
                           visit("9", "9", History::Periodic, "Eva", "2025-04-01"),
                           visit("1", "7", QStringLiteral("Otro"), "Eva", "2025-04-01"),
                           pastCount("1", "7")}
            << QStringList{ok, ok, ok,
                           "La fecha de la nueva evaluación (28/02/2025) es anterior a la de la "
                           "evaluación guardada (01/03/2025)",
                           "El puesto no tiene una evaluación guardada con fecha",
                           "El puesto no existe o no es de este usuario",
                           "Motivo no válido: Otro (Inicial, Periódica, Cambio en el puesto, "
                           "Molestias del trabajador, Tras medidas correctoras)",
                           "0"};
        // The group and number compare without regard to case.
        QTest::newRow("próxima fecha puesta y quitada")
            << QList<Step>{add("a", "7"), answer("a", "7", A, "2024-01-10"), due(),
                           nextDate("A", "7", "2025-06-20"), due(), nextDate("a", "7", ""), due()}
            << QStringList{ok, ok, "", "2025-06-20", "a/7 2025-06-20 Próxima", "", ""};
        QTest::newRow("lista de vencidos")
            << QList<Step>{add("1", "10"), add("1", "7a"), add("1", "2"), add("2", "1"),
                           add("1", "3"), answer("1", "10", A, "2023-01-01"),
                           answer("1", "7a", A, "2023-01-01"), answer("1", "2", A, "2023-06-15"),
                           answer("2", "1", A, "2023-05-01"), answer("1", "3", A, "2025-01-01"),
                           due(), due("2")}
            << QStringList{ok, ok, ok, ok, ok, ok, ok, ok, ok, ok,
                           "1/7a 2025-01-01 Vencida ; 1/10 2025-01-01 Vencida ; "
                           "2/1 2025-05-01 Vencida ; 1/2 2025-06-15 Próxima",
                           "2/1 2025-05-01 Vencida"};
        // A new visit restarts the interval from its own date.
        QTest::newRow("una visita saca el puesto de la lista")
            << QList<Step>{add("1", "7"), answer("1", "7", A, "2023-01-01"),
                           nextDate("1", "7", "2025-05-01"), due(),
                           visit("1", "7", History::Periodic, "Eva", "2025-05-20"),
                           answer("1", "7", B, "2025-05-20"), due(), nextDate("1", "7", "")}
            << QStringList{ok, ok, "2025-05-01", "1/7 2025-05-01 Vencida", ok, ok, "", ""};
        QTest::newRow("puesto renumerado con su historial")
            << QList<Step>{add("1", "7"), answer("1", "7", A, "2025-03-01"),
                           visit("1", "7", History::Periodic, "Eva", "2025-04-01"),
                           nextDate("1", "7", "2026-01-01"), renumber("1", "7", "8"),
                           pastCount("1", "7"), pastCount("1", "8"), history("1", "8"), due()}
            << QStringList{ok, ok, ok, "2026-01-01", ok, "0", "1",
                           "2025-03-01|Inicial||A ; 2025-04-01|Periódica|Eva|-*", ""};
        // Deleted without its history, a workstation added again later finds it.
        QTest::newRow("puesto borrado sin y con su historial")
            << QList<Step>{add("1", "7"), answer("1", "7", A, "2025-03-01"),
                           visit("1", "7", History::Periodic, "Eva", "2025-04-01"),
                           remove("1", "7", false), pastCount("1", "7"), add("1", "7"),
                           answer("1", "7", B, "2025-05-01"), history("1", "7"),
                           remove("1", "7", true), pastCount("1", "7")}
            << QStringList{ok, ok, ok, ok, "1", ok, ok,
                           "2025-03-01|Inicial||A ; 2025-05-01|Periódica||B*", ok, "0"};
        QTest::newRow("evolución del puesto y colectiva")
            << QList<Step>{add("1", "7"), add("2", "1"), answer("1", "7", A, "2025-03-01"),
                           answer("2", "1", A, "2025-06-01"), compare("1", "7"),
                           visit("1", "7", History::Periodic, "Eva", "2026-01-10"),
                           answer("1", "7", B, "2026-01-10"), compare("1", "7"),
                           compare("1", "7", "2024-01-01"), collective(), collective("1")}
            << QStringList{ok, ok, ok, ok, "El puesto no tiene evaluaciones anteriores", ok, ok,
                           QStringLiteral("2025-03-01>2026-01-10 corregidos %1 RD nuevos %2 RD "
                                          "siguen  RD 1>1")
                               .arg(a, b),
                           "El puesto no tiene una evaluación anterior del 01/01/2024",
                           "2025:2:100,0,0,0,0 2026:1:0,100,0,0,0",
                           "2025:1:100,0,0,0,0 2026:1:0,100,0,0,0"};
    }

    void historyOnBothStores()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, expected);
        const auto [file, server] = onBothStores(steps);
        QCOMPARE(file, expected);
        QCOMPARE(server, expected);
    }

    // The server's rules on the history, as any client meets them: an evaluator neither reads
    // nor writes another's, a manager's visit on an evaluator's workstation stays the
    // evaluator's, and the interval is the managers' to set.
    void rulesOnHistory()
    {
        for (const auto& [user, grupo] : {std::pair{Ana, "1"}, std::pair{Luis, "2"}}) {
            AnswersSession s;
            QVERIFY(openServer(s, user));
            QStringList done;
            for (const Step& step : {add(grupo, "1"), answer(grupo, "1", answers().A, "2025-03-01"),
                                     visit(grupo, "1", History::Periodic, user, "2025-04-01"),
                                     answer(grupo, "1", answers().B, "2025-04-01"),
                                     nextDate(grupo, "1", "2026-01-01")}) {
                done << step(s);
            }
            QCOMPARE(done, QStringList({"ok", "ok", "ok", "ok", "2026-01-01"}));
        }
        ServerConnection luis;
        QVERIFY(raw(luis, Luis));
        for (const char* table : {"historial", "seguimiento"}) {
            QCOMPARE(luis.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 1);
            QVERIFY(luis.exec(QStringLiteral("UPDATE %1 SET evaluador = 'x' WHERE grupo = '1'").arg(table)));
            QCOMPARE(luis.changes(), 0);
            QVERIFY(luis.exec(QStringLiteral("DELETE FROM %1 WHERE grupo = '1'").arg(table)));
            QCOMPARE(luis.changes(), 0);
        }
        // A row written for Ana's workstation belongs to Ana: refused to Luis.
        DbError error;
        QVERIFY(!luis.exec(QStringLiteral("INSERT INTO historial (grupo, num_p, fecha, motivo) "
                                          "VALUES ('1', '1', '2024-01-01', 'Periódica')"),
                           {}, &error));
        QCOMPARE(error.number, DbError::Denied);
        error.clear();
        QVERIFY(!luis.exec(QStringLiteral("INSERT INTO seguimiento (grupo, num_p, proxima) VALUES "
                                          "('1', '1', '2030-01-01')"),
                           {}, &error));
        QCOMPARE(error.number, DbError::Denied);

        // Through the program, the same: Ana's workstation does not exist for Luis.
        AnswersSession asLuis;
        QVERIFY(openServer(asLuis, Luis));
        QCOMPARE(visit("1", "1", History::Periodic, "Luis", "2025-05-01")(asLuis),
                 QStringLiteral("El puesto no existe o no es de este usuario"));
        QCOMPARE(history("1", "1")(asLuis), QString());
        QVERIFY(!History::setIntervalMonths(&asLuis.store(), 12, &error));
        QCOMPARE(error.description, QStringLiteral("Solo un responsable de la base de datos del "
                                                   "servidor puede cambiar el intervalo de "
                                                   "reevaluación."));
        QCOMPARE(History::intervalMonths(&asLuis.store()), History::DefaultIntervalMonths);

        // The manager sets the interval for everybody and visits Ana's workstation; Ana sees
        // the visit, Luis does not.
        AnswersSession asJefa;
        QVERIFY(openServer(asJefa, Jefa));
        QVERIFY(History::setIntervalMonths(&asJefa.store(), 12, &error));
        QVERIFY(History::setIntervalMonths(&asJefa.store(), 18, &error));
        QCOMPARE(visit("1", "1", History::AfterMeasures, "Jefa", "2025-06-01")(asJefa),
                 QStringLiteral("ok"));
        AnswersSession asAna;
        QVERIFY(openServer(asAna, Ana));
        QCOMPARE(History::intervalMonths(&asAna.store()), 18);
        QCOMPARE(history("1", "1")(asAna),
                 QStringLiteral("2025-03-01|Inicial||A ; 2025-04-01|Periódica|hist_ana|B ; "
                                "2025-06-01|Tras medidas correctoras|Jefa|-*"));
        QCOMPARE(luis.scalar(QStringLiteral("SELECT count(*) FROM historial")).toInt(), 1);
    }

    // desklab-cli's history commands take the server's address and print what they print on
    // the file.
    void cliOnBothStores()
    {
        const QString file = m_dir.filePath(QStringLiteral("Cli.pue"));
        QCOMPARE(runCli({"create", file}, "clave\n").code, 0);
        const QList<QPair<QString, QByteArray>> stores{{file, "clave\n"},
                                                       {address(Ana), line(Password)}};
        const QList<QStringList> steps{
            {"add", "@", "--grupo", "1", "--num", "7", "--puesto", "Caja"},
            {"set-answers", "@", "--grupo", "1", "--num", "7", "--answers", "SNNS", "--date",
             "2023-04-05"},
            {"reevaluate", "@", "--grupo", "1", "--num", "7", "--reason", "Periódica",
             "--date", "2024-05-06", "--evaluador", "Eva"},
            {"set-answers", "@", "--grupo", "1", "--num", "7", "--answers", "NNNN", "--date",
             "2024-05-06"},
            {"reevaluate", "@", "--grupo", "1", "--num", "7", "--reason", "Periódica",
             "--date", "2024-01-01"},
            {"next-date", "@", "--grupo", "1", "--num", "7", "--fecha", "2024-05-01"},
            {"next-date", "@", "--grupo", "1", "--num", "7", "--fecha", "2024-06-01"},
            {"history", "@", "--grupo", "1", "--num", "7"},
            {"due", "@", "--days", "0"},
            {"next-date", "@", "--grupo", "1", "--num", "7", "--ninguna"},
            {"due", "@", "--days", "3650"},
        };
        QStringList seen[2];
        for (int i = 0; i < 2; ++i) {
            for (QStringList args : steps) {
                args.replaceInStrings(QStringLiteral("@"), stores[i].first);
                const CliResult r = runCli(args, stores[i].second);
                seen[i] << QStringLiteral("%1 %2 %3").arg(r.code).arg(r.out, r.err.section('\n', -2));
            }
        }
        // Standard error names the store it opened; the rest is the same.
        for (QStringList& lines : seen) {
            lines.replaceInStrings(QRegularExpression(QStringLiteral("Abierto: [^\n]*\n?")), QString());
        }
        QCOMPARE(seen[1], seen[0]);
        QVERIFY2(seen[0][4].contains("es anterior a la de la evaluación guardada"),
                 qPrintable(seen[0][4]));
        QVERIFY2(seen[0][5].contains("no puede ser anterior"), qPrintable(seen[0][5]));
        QVERIFY2(seen[0][7].startsWith("0 2023-04-05\tInicial\t\tSNNS") &&
                     seen[0][7].contains("\n2024-05-06\tPeriódica\tEva\tNNNN"),
                 qPrintable(seen[0][7]));
        QVERIFY2(seen[0][8].contains("1\t7\tCaja\t2024-05-06\t2024-06-01\tVencida"),
                 qPrintable(seen[0][8]));
        QVERIFY2(seen[0][10].contains("1\t7\tCaja\t2024-05-06\t2026-05-06\t"),
                 qPrintable(seen[0][10]));

        // The evolution reports from the server's history.
        for (const char* kind : {"evolucion", "evolucion-colectiva"}) {
            const QString pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(kind));
            QStringList args{"report", kind, address(Ana), "--pdf", pdf};
            if (QLatin1String(kind) == QLatin1String("evolucion")) {
                args << "--grupo" << "1" << "--num" << "7";
            }
            const CliResult r = runCli(args, line(Password));
            QVERIFY2(r.code == 0 && QFile::exists(pdf), qPrintable(kind + (": " + r.err)));
        }
    }

    // In the window on a server: the new-visit dialog moves the evaluation into the history
    // and the questionnaire follows.
    void newVisitInTheWindow()
    {
        {
            AnswersSession s;
            QVERIFY(openServer(s, Ana));
            QCOMPARE(add("1", "7")(s), QStringLiteral("ok"));
            QCOMPARE(answer("1", "7", answers().A, "2025-03-01")(s), QStringLiteral("ok"));
        }
        FormDesklab w;
        w.show();
        QVERIFY(openThroughDialog(w, m_server, Db, Ana, Password));
        QCOMPARE(w.findChild<QTableView*>()->model()->rowCount(), 1);
        QVERIFY(w.bar()->isEnabled("NuevaEval"));
        QVERIFY(w.bar()->isEnabled("ProximaEval"));

        // Whatever the questionnaire does afterwards, its window is closed at once.
        int questionnaire = 0;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&questionnaire] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (d && d->objectName() == "FormCuestionario" && d->isVisible()) {
                ++questionnaire;
                d->close();
            }
        });
        poll.start();
        onDialog("FormNuevaEvaluacion", [](QDialog* d) {
            d->findChild<QComboBox*>("Motivo")->setCurrentText(History::Discomfort);
            type(d, "Evaluador", "Eva");
            d->findChild<QRadioButton*>("EnBlanco")->setChecked(true);
            click(d, "CmdOk");
        });
        w.dispatch("NuevaEval");
        poll.stop();
        QVERIFY2(questionnaire == 1 || !MessageSeam::shownTexts().isEmpty(),
                 "the questionnaire neither opened nor said why");
        AnswersSession check;
        QVERIFY(openServer(check, Ana));
        // The questionnaire may have dated the new evaluation today; the rest is the visit's.
        const QString seen = history("1", "7")(check);
        QVERIFY2(seen.startsWith("2025-03-01|Inicial||A ; ") &&
                     seen.endsWith("|Molestias del trabajador|Eva|-*"),
                 qPrintable(seen));
    }

    void cleanupTestCase()
    {
        if (m_server.available()) {
            m_server.admin(QStringLiteral("postgres"),
                           {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Db)});
        }
    }
};

QTEST_MAIN(TestServerHistory)
#include "test_serverhistory.moc"

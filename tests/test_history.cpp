/*
 * Tests the evaluation history of workstations in an answers file. Fixture creates a file with 1/7
 * and 2/3 and writes their answers and dates as the questionnaire does. Each test drives History,
 * Reevaluation, Evolution or WorkstationRegister on the fixture's session, or closes the session
 * and runs desklab-cli on the file. A new visit moves the current evaluation into the HISTORIAL
 * table and leaves the current row with the new date and no answers until store fills them in.
 * historyRows reads that table through a separate connection. killedAt runs the CLI under a
 * preloaded shim that crashes it at a chosen file-system call.
 */
#include "CliRunner.h"
#include "PdfText.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
#include "answers/History.h"
#include "answers/Medidas.h"
#include "answers/Reevaluation.h"
#include "charts/ChartPainter.h"
#include "charts/ModGra.h"
#include "questionnaire/Catalogue.h"
#include "results/Evolution.h"
#include "register/WorkstationRegister.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;

namespace {

// An answers file with workstations 1/7 (answered, dated 2025-03-01) and 2/3 (user key "otro",
// answered, dated 2025-04-01), opened in full access.
struct Fixture
{
    // Members are destroyed in reverse order, so the session closes before the temporary folder
    // and its file are removed.
    QTemporaryDir dir;
    QString path;
    AnswersSession session;

    Fixture()
    {
        path = dir.filePath("HIST.pue");
        QString tag;
        CrearX("clave", path, "HIST.pue", &tag, nullptr);
        // Opening with the key "otro" makes 2/3 that user's workstation. The key "clave" then
        // opens the file in full access for everything after.
        openAs("otro");
        WorkstationRegister::add(session, {"3", "Archivo", "2", "Almacén"});
        openAs("clave");
        WorkstationRegister::add(session, {"7", "Recepción", "1", "Oficina"});
        store("1", "7", "SSNN", "2025-03-01");
        store("2", "3", "NNNN", "2025-04-01");
    }
    void openAs(const QString& typed)
    {
        // Closing first lets the same session reopen under another key. A QVERIFY failure here
        // returns only from this helper, though the failure is still recorded.
        session.close();
        session.readKey(path, typed);
        QVERIFY(session.open(nullptr));
    }
    Database* db() { return &session.FileConnection; }
    // What the questionnaire writes when it stores answers.
    void store(const QString& grupo, const QString& numP, const QString& answers,
               const QString& date)
    {
        // An empty date is bound as SQL NULL, which leaves the evaluation undated, as refusals
        // needs for 1/8.
        QVERIFY(db()->exec("UPDATE RESPUESTAS SET Preguntas = ?, FEC_EVALUA = ? WHERE grupo = ? "
                           "AND num_p = ?",
                           {answers, date.isEmpty() ? QVariant() : QVariant(date), grupo, numP}));
        // Requeried so the session sees the row as it is now written on its connection.
        session.requery(nullptr);
    }
    QString visit(const QString& grupo, const QString& numP, const QString& reason,
                  const QString& date, const QString* user = nullptr)
    {
        // Returns the refusal text, which is empty when the visit started. The evaluator is always
        // "Eva", and an empty date gives an invalid QDate.
        return History::newVisit(db(), grupo, numP, user,
                                 {reason, "Eva", QDate::fromString(date, Qt::ISODate), false},
                                 nullptr);
    }
    // The evaluations as "date|reason|answers", oldest first, the current one last.
    QStringList history(const QString& grupo, const QString& numP,
                        const QString* user = nullptr)
    {
        QList<Evaluation> list;
        // QVERIFY returns from the function that encloses it, and that function must return void.
        // It is therefore wrapped in a lambda, because this function returns a list.
        [&] { QVERIFY(History::read(db(), grupo, numP, user, &list, nullptr)); }();
        QStringList out;
        for (const Evaluation& e : list) {
            out << QStringList{e.fecha.toString(Qt::ISODate), e.motivo, e.preguntas}.join('|');
        }
        return out;
    }
};

// The history table's rows, "grupo|num_p|fecha|motivo|evaluador|Preguntas", in key order.
QStringList historyRows(const QString& path, const QString& password)
{
    Database db;
    QStringList out;
    // An empty list covers both a file that will not open and a file without the history table.
    if (!AnswersFile::open(&db, path, password, nullptr) || !History::exists(&db)) {
        return out;
    }
    // rowid breaks ties between rows of the same day, so visits on one date keep the order in
    // which they were written.
    db.forEach("SELECT grupo, num_p, fecha, motivo, evaluador, Preguntas FROM HISTORIAL ORDER BY "
               "grupo, num_p, fecha, rowid",
               {},
               [&](const DbRow& r) {
                   QStringList fields;
                   for (const QVariant& v : r) {
                       fields << v.toString();
                   }
                   out << fields.join('|');
               },
               nullptr);
    return out;
}

// desklab-cli with the crash shim preloaded, killed at its Nth file-system call; true when it
// was killed, false when it ran to its end.
bool killedAt(const QStringList& args, const QByteArray& input, int n, const QString& folder)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The preloaded shim is told the call number to stop at, and it is given a file in the test
    // folder for its count.
    env.insert("LD_PRELOAD", DESKLAB_CRASH_SHIM);
    // Turns off AddressSanitizer's link-order check, which a library preloaded ahead of its
    // runtime would trip. It also turns off the leak report for the killed process.
    env.insert("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
    env.insert("DESKLAB_CRASH_AT", QString::number(n));
    env.insert("DESKLAB_CRASH_COUNT", folder + "/calls.txt");
    p.setProcessEnvironment(env);
    p.start(DESKLAB_BIN_DIR "/desklab-cli", args);
    p.waitForStarted();
    // The password goes on standard input, and the channel is then closed so the program never
    // waits for more.
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // A run that ends on its own before call n exits normally and returns false.
    return p.exitStatus() == QProcess::CrashExit;
}

// An answer string compliant everywhere but at the given items, which get the other answer.
// Only items that decide no other item and depend on none are used, so each counts alone.
QString answersFailing(const QVector<CatalogueItem>& catalogue, const QStringList& numbers)
{
    // 81 blanks, indexed by each item's cuenta counted from 1, so every cuenta must lie between 1
    // and 81. Positions that no item uses stay blank.
    QString answers(81, ' ');
    for (const CatalogueItem& item : catalogue) {
        // An item with no rideal counts as compliant on S. With rideal N, a passing item gets N
        // (false != false is false) and a failing one gets S. With rideal S, a failing item gets
        // N.
        const bool compliantYes = item.rideal.value_or("S") == "S";
        const bool fail = numbers.contains(item.numero);
        answers[item.cuenta - 1] = (compliantYes != fail) ? 'S' : 'N';
    }
    return answers;
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    // A sequence of visits and register changes, and the history of the pair named last.
    void visits_data()
    {
        // Steps are single lines: "visit <reason> <date>" with - for no date, "store <answers>
        // <date>", "move g/n", "delete all" or "delete keep", and "add g/n". The pair is the one
        // whose history is compared.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QStringList>("expected");
        // A second visit on the day of the stored evaluation is accepted, because the same date is
        // not earlier.
        QTest::newRow("same day") << QStringList{"visit Periódica 2025-03-01",
                                                 "store SNSN 2025-03-01"}
                                  << "1/7"
                                  << QStringList{"2025-03-01|Inicial|SSNN",
                                                 "2025-03-01|Periódica|SNSN"};
        QTest::newRow("later day, two visits")
            << QStringList{"visit Periódica 2026-03-01", "store SNSN 2026-03-01",
                           "visit Tras medidas correctoras 2026-05-02", "store SSSS 2026-05-02"}
            << "1/7"
            << QStringList{"2025-03-01|Inicial|SSNN", "2026-03-01|Periódica|SNSN",
                           "2026-05-02|Tras medidas correctoras|SSSS"};
        // The undated visit is accepted, yet the history keeps only the initial evaluation.
        QTest::newRow("undated new visit")
            << QStringList{"visit Molestias del trabajador -"} << "1/7"
            << QStringList{"2025-03-01|Inicial|SSNN"};
        // The history follows the workstation to 4/12, including the evaluation stored before the
        // move.
        QTest::newRow("moved between visits")
            << QStringList{"visit Cambio en el puesto 2026-01-10", "store NNSS 2026-01-10",
                           "move 4/12", "visit Periódica 2027-01-10", "store SSSS 2027-01-10"}
            << "4/12"
            << QStringList{"2025-03-01|Inicial|SSNN", "2026-01-10|Cambio en el puesto|NNSS",
                           "2027-01-10|Periódica|SSSS"};
        // After the move nothing stays behind, so a new workstation at 1/7 starts with no history.
        QTest::newRow("moved: nothing left at the old pair")
            << QStringList{"visit Periódica 2026-01-10", "store NNSS 2026-01-10", "move 4/12",
                           "add 1/7"}
            << "1/7" << QStringList{};
        // "delete all" removes the history along with the row, so the re-added 1/7 has none.
        QTest::newRow("deleted with its history")
            << QStringList{"visit Periódica 2026-01-10", "store NNSS 2026-01-10", "delete all",
                           "add 1/7"}
            << "1/7" << QStringList{};
        // "delete keep" keeps the past rows. The initial evaluation comes back for the re-added
        // 1/7, the deleted row's own NNSS does not, and the new current evaluation is labelled
        // Periódica.
        QTest::newRow("deleted keeping its history")
            << QStringList{"visit Periódica 2026-01-10", "store NNSS 2026-01-10", "delete keep",
                           "add 1/7", "store SSSS 2027-02-02"}
            << "1/7"
            << QStringList{"2025-03-01|Inicial|SSNN", "2027-02-02|Periódica|SSSS"};
    }
    void visits()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, pair);
        QFETCH(QStringList, expected);
        Fixture f;
        QString grupo = "1";
        QString numP = "7";
        for (const QString& step : steps) {
            // The first word selects the step, and everything after it is its argument.
            const QString word = step.section(' ', 0, 0);
            const QString rest = step.section(' ', 1);
            if (word == "visit") {
                // The last word is the date and all the words before it are the reason, so reasons
                // of several words are parsed whole.
                const QString date = rest.section(' ', -1);
                QCOMPARE(f.visit(grupo, numP, rest.section(' ', 0, -2), date == "-" ? "" : date),
                         QString());
            } else if (word == "store") {
                f.store(grupo, numP, rest.section(' ', 0, 0), rest.section(' ', 1, 1));
            } else if (word == "move") {
                // modify and remove take no pair, so the session is first positioned on the pair
                // with findBuscar.
                QVERIFY(f.session.findBuscar(AnswersFile::buscarKey(grupo, numP)));
                grupo = rest.section('/', 0, 0);
                numP = rest.section('/', 1, 1);
                QVERIFY(WorkstationRegister::modify(f.session, {numP, "Recepción", grupo, "Sala"})
                            .ok());
            } else if (word == "delete") {
                QVERIFY(f.session.findBuscar(AnswersFile::buscarKey(grupo, numP)));
                // rest == "all" passes true, which deletes the history with the row. "keep" passes
                // false.
                QVERIFY(WorkstationRegister::remove(f.session, rest == "all").ok());
            } else if (word == "add") {
                grupo = rest.section('/', 0, 0);
                numP = rest.section('/', 1, 1);
                QVERIFY(WorkstationRegister::add(f.session, {numP, "Nuevo", grupo, "Sala"}).ok());
            }
        }
        QCOMPARE(f.history(pair.section('/', 0, 0), pair.section('/', 1, 1)), expected);
        // The other workstation's evaluation is untouched by all of it.
        QCOMPARE(f.history("2", "3"), QStringList{"2025-04-01|Inicial|NNNN"});
        // The file still passes the schema check.
        Database again;
        QVERIFY(AnswersFile::open(&again, f.path, "clave", nullptr));
    }

    // A new visit is refused, and nothing written, when it cannot start.
    void refusals_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        QTest::newRow("earlier date") << "1/7" << "Periódica" << "2025-02-28" << ""
                                      << "es anterior a la de la evaluación guardada";
        QTest::newRow("unknown reason") << "1/7" << "Rutina" << "2026-01-01" << ""
                                        << "Motivo no válido";
        QTest::newRow("not dated") << "1/8" << "Periódica" << "2026-01-01" << ""
                                   << "no tiene una evaluación guardada con fecha";
        QTest::newRow("another user's") << "1/7" << "Periódica" << "2026-01-01" << "otro"
                                         << "no es de este usuario";
        QTest::newRow("missing") << "5/5" << "Periódica" << "2026-01-01" << ""
                                 << "no existe";
    }
    void refusals()
    {
        QFETCH(QString, pair);
        QFETCH(QString, reason);
        QFETCH(QString, date);
        QFETCH(QString, user);
        QFETCH(QString, message);
        Fixture f;
        // 1/8 exists but has a NULL date, which is the case "not dated" needs.
        QVERIFY(WorkstationRegister::add(f.session, {"8", "Sin fecha", "1", "Oficina"}).ok());
        f.store("1", "8", "SSSS", QString());
        const QString g = pair.section('/', 0, 0);
        const QString n = pair.section('/', 1, 1);
        // An empty user column means full access and is passed as a null user.
        const QString refusal =
            f.visit(g, n, reason, date, user.isEmpty() ? nullptr : &user);
        QVERIFY2(refusal.contains(message), qPrintable(refusal));
        // The refusal wrote nothing: the pair has no past rows, and 1/7 still shows only its
        // initial evaluation.
        QCOMPARE(History::pastCount(f.db(), g, n), 0);
        QCOMPARE(f.history("1", "7"), QStringList{"2025-03-01|Inicial|SSNN"});
    }

    // A restricted user reads only its own workstations' history.
    void restrictedUserSeesOnlyItsOwn()
    {
        Fixture f;
        // Both visits are made in full access, and the user restricts only the reads below.
        QCOMPARE(f.visit("1", "7", "Periódica", "2026-01-01"), QString());
        QCOMPARE(f.visit("2", "3", "Periódica", "2026-01-01"), QString());
        const QString user = "otro";
        QCOMPARE(f.history("1", "7", &user), QStringList{});
        // 2/3's current evaluation appears with the visit's reason and no answers yet.
        QCOMPARE(f.history("2", "3", &user),
                 (QStringList{"2025-04-01|Inicial|NNNN", "2026-01-01|Periódica|"}));
        QList<Evaluation> past;
        QVERIFY(History::readAllPast(f.db(), &user, &past, nullptr));
        // Only 2/3's initial evaluation is a past row visible to "otro". Without a user, the past
        // rows of both pairs come back.
        QCOMPARE(past.size(), 1);
        QCOMPARE(past.first().grupo, QString("2"));
        QVERIFY(History::readAllPast(f.db(), nullptr, &past, nullptr));
        QCOMPARE(past.size(), 2);
    }

    // The schema check takes the history's tables exactly as written, and nothing like them.
    void schemaCheck_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("opens");
        QTest::newRow("as written") << "" << true;
        QTest::newRow("without its index") << "DROP INDEX HISTORIAL_PUESTO" << false;
        QTest::newRow("a table missing") << "DROP TABLE OPCIONES" << false;
        QTest::newRow("another index")
            << "CREATE INDEX OTRO ON HISTORIAL (fecha)" << false;
        QTest::newRow("a trigger")
            << "CREATE TRIGGER T AFTER INSERT ON HISTORIAL BEGIN DELETE FROM RESPUESTAS; END"
            << false;
    }
    void schemaCheck()
    {
        QFETCH(QString, change);
        QFETCH(bool, opens);
        Fixture f;
        // A visit is written first, so the history holds a row when the schema is changed.
        QCOMPARE(f.visit("1", "7", "Periódica", "2026-01-01"), QString());
        if (!change.isEmpty()) {
            QVERIFY(f.db()->exec(change));
        }
        // The session is closed, and a fresh connection opens the file and runs the schema check.
        f.session.close();
        Database again;
        DbError error;
        QCOMPARE(AnswersFile::open(&again, f.path, "clave", &error), opens);
        if (!opens) {
            QVERIFY(error.description.contains("no es un archivo de respuestas"));
        }
    }

    // The due list around the interval's edges: the last day of a month, a leap day, a date
    // set by hand, the days ahead asked.
    void dueList_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("byHand");
        QTest::addColumn<QString>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("expected"); // "due|estado", or empty when not listed
        // 2024-02-29 plus 24 months has no 29 February, so the due date is 2026-02-28. It is due
        // that day with no days ahead, and overdue the next day.
        QTest::newRow("leap day, due the 28th") << "2024-02-29" << 24 << "" << "2026-02-28" << 0
                                                << "2026-02-28|Próxima";
        QTest::newRow("leap day, overdue the 1st")
            << "2024-02-29" << 24 << "" << "2026-03-01" << 0 << "2026-02-28|Vencida";
        // Forty-eight months land on 2028-02-29, which exists, so on the 28th with no days ahead
        // it is not yet listed.
        QTest::newRow("leap day, four years on")
            << "2024-02-29" << 48 << "" << "2028-02-28" << 0 << "";
        // 31 January plus one month is 28 February 2025, one day after 27 February and so within
        // one day ahead. From the 26th it is two days away.
        QTest::newRow("31 January plus a month") << "2025-01-31" << 1 << "" << "2025-02-27" << 1
                                                 << "2025-02-28|Próxima";
        QTest::newRow("31 January plus a month, a day short")
            << "2025-01-31" << 1 << "" << "2025-02-26" << 1 << "";
        // 2024-06-30 plus 12 months is 2025-06-30, which is 30 days after 31 May but 31 days after
        // 30 May.
        QTest::newRow("30 days ahead, the last one") << "2024-06-30" << 12 << "" << "2025-05-31"
                                                     << 30 << "2025-06-30|Próxima";
        QTest::newRow("31 days ahead") << "2024-06-30" << 12 << "" << "2025-05-30" << 30 << "";
        // A date set by hand replaces the last evaluation plus the interval. 2025-06-01 is overdue
        // on 2025-06-02 although 24 months from 2025-01-15 are not yet up, and 2030-06-01 keeps
        // 2020-01-15 off the list although its interval ran out long ago.
        QTest::newRow("set by hand, earlier")
            << "2025-01-15" << 24 << "2025-06-01" << "2025-06-02" << 30 << "2025-06-01|Vencida";
        QTest::newRow("set by hand, later")
            << "2020-01-15" << 24 << "2030-06-01" << "2025-06-02" << 30 << "";
    }
    void dueList()
    {
        QFETCH(QString, last);
        QFETCH(int, months);
        QFETCH(QString, byHand);
        QFETCH(QString, today);
        QFETCH(int, days);
        QFETCH(QString, expected);
        Fixture f;
        f.store("1", "7", "SSNN", last);
        f.store("2", "3", "NNNN", today); // just evaluated: never listed
        QVERIFY(History::setIntervalMonths(f.db(), months, nullptr));
        if (!byHand.isEmpty()) {
            QVERIFY(History::setNextDate(f.db(), "1", "7", QDate::fromString(byHand, Qt::ISODate),
                                         nullptr));
        }
        QList<DueWorkstation> list;
        QVERIFY(Reevaluation::dueList(f.db(), nullptr, nullptr, days,
                                      QDate::fromString(today, Qt::ISODate), &list, nullptr));
        QStringList got;
        for (const DueWorkstation& w : list) {
            got << w.due.toString(Qt::ISODate) + "|" + w.estado;
        }
        QCOMPARE(got, expected.isEmpty() ? QStringList{} : QStringList{expected});
    }

    // The list's order is the one the engine gives with the numeric collation and a stable
    // sort by due date: numbers with leading zeros or blanks, letters in both cases, texts
    // beyond ASCII, blobs, and month ends that fall due the same day.
    void dueListOrder()
    {
        Fixture f;
        // With a one-month interval every row dated below falls due in 2024, long before the 2030
        // day asked, so every dated row is listed.
        QVERIFY(History::setIntervalMonths(f.db(), 1, nullptr));
        const QStringList groups{"1", "01", " 2", "2", "10", "7a", "7B", "a", "B", "é"};
        const QStringList numbers{"1", "01", " 1", "10", "2a", "2B",
                                  "b", "A", "ñ", "999999999", "00"};
        // Rows are dated in turn through these four dates. The 29th, 30th and 31st of January 2024
        // all fall due on 2024-02-29, giving ties that the sort must keep in key order, while
        // 2024-02-29 falls due on 2024-03-29.
        const QStringList dates{"2024-01-29", "2024-01-31", "2024-02-29", "2024-01-30"};
        int i = 0;
        for (const QString& g : groups) {
            for (const QString& n : numbers) {
                QVERIFY(f.db()->exec("INSERT OR REPLACE INTO RESPUESTAS (grupo, num_p, puesto, "
                                     "FEC_EVALUA) VALUES (?, ?, 'P', ?)",
                                     {g, n, dates[i++ % dates.size()]}));
            }
        }
        // Keys stored as blobs rather than text, which the collation and the list must still place
        // and print.
        QVERIFY(f.db()->exec("INSERT INTO RESPUESTAS (grupo, num_p, FEC_EVALUA) VALUES "
                             "(X'41', '1', '2024-01-31'), ('1', X'30', '2024-01-31'), "
                             "(X'2031', X'61', '2024-01-29')"));
        QList<DbRow> rows;
        // The expected order is built on its own: the engine's NUMERICO order of keys, then a
        // stable sort by due date, so that tied dates keep that order.
        QVERIFY(f.db()->query("SELECT grupo, num_p, FEC_EVALUA FROM RESPUESTAS WHERE FEC_EVALUA "
                              "IS NOT NULL ORDER BY grupo COLLATE NUMERICO, num_p COLLATE "
                              "NUMERICO",
                              {}, &rows, nullptr, nullptr));
        QList<QPair<QDate, QString>> expected;
        for (const DbRow& r : rows) {
            // Keys are read as bytes and decoded from UTF-8, so blob keys print the same way as
            // text keys.
            expected << qMakePair(
                Reevaluation::dueDate(QDate::fromString(r[2].toString(), Qt::ISODate), {}, 1),
                QString::fromUtf8(r[0].toByteArray()) + "|" +
                    QString::fromUtf8(r[1].toByteArray()));
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        QStringList want;
        for (const auto& [due, key] : expected) {
            want << due.toString(Qt::ISODate) + "|" + key;
        }
        QList<DueWorkstation> list;
        // No days ahead, but by 2030 every due date has passed.
        QVERIFY(Reevaluation::dueList(f.db(), nullptr, nullptr, 0, QDate(2030, 1, 1), &list,
                                      nullptr));
        QStringList got;
        for (const DueWorkstation& w : list) {
            got << w.due.toString(Qt::ISODate) + "|" + w.grupo + "|" + w.numP;
        }
        // Every dated row, the fixture's two included, is listed exactly once.
        QCOMPARE(got.size(), int(rows.size()));
        QCOMPARE(got, want);
    }

    // Measures all done after the last evaluation ask for a check; one still open, or one done
    // before the evaluation, does not.
    void dueListChecksMeasures_data()
    {
        QTest::addColumn<QStringList>("states"); // "estado@fecha" per item
        QTest::addColumn<bool>("listed");
        QTest::newRow("all done after") << QStringList{"Hecha@2025-05-01", "Hecha@2025-06-01"}
                                        << true;
        QTest::newRow("one still open") << QStringList{"Hecha@2025-05-01", "En curso@2025-05-01"}
                                        << false;
        // A measure done on the day of the evaluation is not done after it.
        QTest::newRow("done the day of the evaluation") << QStringList{"Hecha@2025-03-01"}
                                                        << false;
        QTest::newRow("no measures") << QStringList{} << false;
    }
    void dueListChecksMeasures()
    {
        QFETCH(QStringList, states);
        QFETCH(bool, listed);
        Fixture f;
        QVERIFY(Medidas::ensureTable(f.db(), nullptr));
        int item = 1;
        for (const QString& s : states) {
            QVERIFY(f.db()->exec("INSERT INTO MEDIDAS (grupo, num_p, numero, medida, estado, "
                                 "fecha) VALUES ('1', '7', ?, 'Cambiar', ?, ?)",
                                 {QString::number(item++), s.section('@', 0, 0),
                                  s.section('@', 1, 1)}));
        }
        QList<DueWorkstation> list;
        // With the default interval, 1/7 falls due by date only on 2027-03-01, far more than 30
        // days from 2025-07-01. A listing here can therefore come only from the measures.
        QVERIFY(Reevaluation::dueList(f.db(), nullptr, nullptr, 30, QDate(2025, 7, 1), &list,
                                      nullptr));
        QCOMPARE(list.size(), listed ? 1 : 0);
        if (listed) {
            QCOMPARE(list.first().estado, Reevaluation::CheckMeasures);
        }
    }
    // desklab-cli: the history as tab-separated lines, a new visit, the due list.
    void cliCommands()
    {
        Fixture f;
        // The session is closed, so desklab-cli opens the file on its own.
        f.session.close();
        const QStringList pair{"--grupo", "1", "--num", "7"};
        const QStringList visit{"--reason", "Cambio en el puesto", "--date", "2026-02-01",
                                "--evaluador"};
        // A tab typed into the evaluator's name would split the lines of the history.
        CliResult r = runCli(QStringList{"reevaluate", f.path} + pair + visit +
                                 QStringList{"Eva\tLópez"},
                             "clave\n");
        // Refused with exit code 1. The history read below shows that this attempt added no visit.
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("caracteres de control"));
        r = runCli(QStringList{"reevaluate", f.path} + pair + visit + QStringList{"Eva López"},
                   "clave\n");
        QCOMPARE(r.code, 0);
        // set-answers stores the new visit's answers on its date, as the questionnaire would.
        r = runCli(QStringList{"set-answers", f.path} + pair +
                       QStringList{"--answers", "NNSS", "--date", "2026-02-01"},
                   "clave\n");
        QCOMPARE(r.code, 0);
        r = runCli(QStringList{"history", f.path} + pair, "clave\n");
        QCOMPARE(r.code, 0);
        // The columns are date, reason, evaluator and answers. The initial evaluation has no
        // evaluator, hence the two tabs in a row.
        QCOMPARE(r.out, QString("2025-03-01\tInicial\t\tSSNN\n"
                                "2026-02-01\tCambio en el puesto\tEva López\tNNSS\n"));
        // 2026-01-31 is one day before the current evaluation of 2026-02-01.
        r = runCli(QStringList{"reevaluate", f.path} + pair +
                       QStringList{"--reason", "Periódica", "--date", "2026-01-31"},
                   "clave\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("es anterior"));
        // 2026 has no 30 February.
        r = runCli({"reevaluate", f.path, "--grupo", "1", "--num", "7", "--reason", "Periódica",
                    "--date", "2026-02-30"},
                   "clave\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Fecha no válida"));
        // 2/3, evaluated 2025-04-01, is due 2027-04-01 with the default interval; whatever
        // today is, enough days ahead list it, and a restricted user sees only its own.
        const int days = int(QDate::currentDate().daysTo(QDate(2027, 4, 1))) + 1;
        // The key "otro" opens the file as the restricted user who owns 2/3. The line starts with
        // group, number, name, last date and due date, and the status follows.
        r = runCli({"due", f.path, "--days", QString::number(days), "--grupo", "2"}, "otro\n");
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("2\t3\tArchivo\t2025-04-01\t2027-04-01\t"));
        // 1/7 does not belong to that user, so the listing is empty.
        r = runCli({"due", f.path, "--days", QString::number(days), "--grupo", "1"}, "otro\n");
        QCOMPARE(r.out, QString());
        // Control characters of a stored name print as blanks, beyond ASCII too (U+0085).
        {
            Database db;
            QVERIFY(AnswersFile::open(&db, f.path, "clave", nullptr));
            QVERIFY(db.exec("UPDATE RESPUESTAS SET puesto = ? WHERE grupo = '2'",
                            {QString("Ar\x01"
                                     "chivo")}));
            QVERIFY(db.exec("UPDATE RESPUESTAS SET puesto = ? WHERE grupo = '1'",
                            {QString::fromUtf8("Re\tcepci\xc3\xb3n\xc2\x85")}));
        }
        // 800 more days reach 1/7's due date of 2028-02-01, 24 months after its 2026-02-01
        // evaluation. Rows come in due-date order, so 2/3 is first.
        r = runCli({"due", f.path, "--days", QString::number(days + 800)}, "clave\n");
        QCOMPARE(r.code, 0);
        // The \x01 and the tab each become a single blank, and the trailing next-line character
        // becomes a trailing blank.
        QCOMPARE(r.out, QString("2\t3\tAr chivo\t2025-04-01\t2027-04-01\tPróxima\n"
                                "1\t7\tRe cepción \t2026-02-01\t2028-02-01\tPróxima\n"));
        r = runCli({"history", f.path, "--grupo", "1", "--num", "7"}, "otro\n");
        // Reading another user's history fails and prints nothing at all.
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QString());
    }

    // Deleting from desklab-cli takes the history along unless asked to keep it.
    void cliDeleteKeepsHistoryWhenAsked_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("with history") << false;
        QTest::newRow("keeping it") << true;
    }
    void cliDeleteKeepsHistoryWhenAsked()
    {
        QFETCH(bool, keep);
        Fixture f;
        // The visit leaves one past row, the initial evaluation, which is what survives with
        // --keep-history.
        QCOMPARE(f.visit("1", "7", "Periódica", "2026-01-01"), QString());
        f.session.close();
        QStringList args{"delete", f.path, "--grupo", "1", "--num", "7"};
        if (keep) {
            args << "--keep-history";
        }
        QCOMPARE(runCli(args, "clave\n").code, 0);
        QCOMPARE(historyRows(f.path, "clave").size(), keep ? 1 : 0);
    }

    // Merge and password change keep every evaluation: the merge takes the history of the
    // workstations it copies and not one kept for a deleted workstation of the source; the
    // password change takes all of it.
    void mergeAndPasswordChangeKeepEveryEvaluation()
    {
        Fixture dest;
        QCOMPARE(dest.visit("1", "7", "Periódica", "2026-01-01"), QString());
        // Set in the destination so it can be checked after the password change.
        QVERIFY(History::setIntervalMonths(dest.db(), 12, nullptr));
        dest.session.close();
        const QString source = dest.dir.filePath("FUENTE.pue");
        QString tag;
        QCOMPARE(CrearX("fuente", source, "FUENTE.pue", &tag, nullptr), CreateResult::Created);
        {
            AnswersSession s;
            s.readKey(source, "fuente");
            QVERIFY(s.open(nullptr));
            // Two source workstations of group 5, each with answers dated 2024-01-01 and a visit
            // on 2025-01-01, so each has one past row.
            for (const char* n : {"1", "2"}) {
                QVERIFY(WorkstationRegister::add(s, {n, "Fuente", "5", "Otra"}).ok());
                QVERIFY(s.FileConnection.exec("UPDATE RESPUESTAS SET Preguntas = 'SS', "
                                              "FEC_EVALUA = '2024-01-01' WHERE num_p = ?",
                                              {n}));
                QCOMPARE(History::newVisit(&s.FileConnection, "5", n, nullptr,
                                           {"Molestias del trabajador", "Luis", QDate(2025, 1, 1),
                                            false},
                                           nullptr),
                         QString());
            }
            s.requery(nullptr);
            QVERIFY(s.findBuscar(AnswersFile::buscarKey("5", "2")));
            // 5/2 is removed keeping its history (false), which leaves the source with two past
            // rows and one workstation.
            QVERIFY(WorkstationRegister::remove(s, false).ok());
        }
        const QStringList before = historyRows(dest.path, "clave");
        // Standard input carries the destination's key, then the source's key.
        QCOMPARE(runCli({"merge", dest.path, source}, "clave\nfuente\n").code, 0);
        const QStringList merged = historyRows(dest.path, "clave");
        // Only 5/1's past row is copied. The history kept for the deleted 5/2 stays behind.
        QCOMPARE(merged, before + QStringList{"5|1|2024-01-01|Inicial||SS"});
        // The copied workstation's current visit keeps its reason and evaluator.
        CliResult r = runCli({"history", dest.path, "--grupo", "5", "--num", "1"}, "clave\n");
        QCOMPARE(r.out, QString("2024-01-01\tInicial\t\tSS\n"
                                "2025-01-01\tMolestias del trabajador\tLuis\t\n"));
        // The source keeps both of its rows.
        QCOMPARE(historyRows(source, "fuente").size(), 2);
        // A kept history of a deleted workstation travels with the password change too.
        {
            AnswersSession s;
            s.readKey(dest.path, "clave");
            QVERIFY(s.open(nullptr));
            QVERIFY(s.findBuscar(AnswersFile::buscarKey("5", "1")));
            // Removed keeping its history, so 5/1's row now belongs to no workstation of the
            // destination.
            QVERIFY(WorkstationRegister::remove(s, false).ok());
        }
        // The old key, then the new key twice.
        QCOMPARE(runCli({"passwd", dest.path}, "clave\nnueva\nnueva\n").code, 0);
        // Every row, the one with no workstation included, reads back under the new key.
        QCOMPARE(historyRows(dest.path, "nueva"), merged);
        Database db;
        QVERIFY(AnswersFile::open(&db, dest.path, "nueva", nullptr));
        QCOMPARE(History::intervalMonths(&db), 12);
    }

    // A new visit killed at any file-system call leaves the old evaluation where it was, or
    // the new state whole: never the evaluation in both places or in neither.
    void newVisitKilledAtEveryStep()
    {
        // Each kill point gets a fresh file. The loop stops at the first run that is not killed,
        // which means the visit needed fewer file-system calls than n.
        for (int n = 1; n < 200; ++n) {
            Fixture f;
            f.session.close();
            const bool killed = killedAt({"reevaluate", f.path, "--grupo", "1", "--num", "7",
                                          "--reason", "Periódica", "--date", "2026-01-01"},
                                         "clave\n", n, f.dir.path());
            Database db;
            QVERIFY2(AnswersFile::open(&db, f.path, "clave", nullptr),
                     qPrintable(QString("kill at call %1").arg(n)));
            // Whatever the kill point, the file must open with the old key and pass SQLite's
            // integrity check.
            QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QString("ok"));
            const QStringList past = historyRows(f.path, "clave");
            const QString current =
                db.scalar("SELECT coalesce(Preguntas, '-') || '|' || coalesce(FEC_EVALUA, '-') "
                          "FROM RESPUESTAS WHERE num_p = '7'")
                    .toString();
            // No past row means the old evaluation is still current. A past row means the whole
            // visit landed: the old answers moved and the current row holds only the new date.
            if (past.isEmpty()) {
                QCOMPARE(current, QString("SSNN|2025-03-01"));
            } else {
                QCOMPARE(past, QStringList{"1|7|2025-03-01|Inicial||SSNN"});
                QCOMPARE(current, QString("-|2026-01-01"));
            }
            if (!killed) {
                QVERIFY(!past.isEmpty());
                // A run that finishes at n = 1 would mean the shim stopped nothing, so completion
                // must come after at least one kill.
                QVERIFY(n > 1);
                return;
            }
        }
        // Reached only if all 199 runs were killed.
        QFAIL("the new visit never completed");
    }
    // The evolution of a workstation for a known pair of evaluations: item 1 corrected, item 2
    // newly failed, item 4 still failing with its measure; the counts of both dates; and the
    // same read back from the PDF desklab-cli writes.
    void workstationEvolution()
    {
        QVector<CatalogueItem> catalogue;
        QVERIFY(Catalogue::readAll(&catalogue, nullptr));
        Fixture f;
        // The earlier evaluation, on a leap day, fails items 1 and 4. The later one fails 2 and 4,
        // which makes item 1 corrected, item 2 new and item 4 still failing.
        f.store("1", "7", answersFailing(catalogue, {"1", "4"}), "2024-02-29");
        QCOMPARE(f.visit("1", "7", "Tras medidas correctoras", "2025-06-01"), QString());
        f.store("1", "7", answersFailing(catalogue, {"2", "4"}), "2025-06-01");
        QVERIFY(Medidas::ensureTable(f.db(), nullptr));
        // An open measure on item 4, which the comparison attaches to the item that is still
        // failing.
        QVERIFY(f.db()->exec("INSERT INTO MEDIDAS (grupo, num_p, numero, medida, estado, fecha) "
                             "VALUES ('1', '7', '4', 'Bajar el brillo', 'En curso', "
                             "'2025-01-01')"));
        QList<Evaluation> list;
        QVERIFY(History::read(f.db(), "1", "7", nullptr, &list, nullptr));
        Evolution::WorkstationEvolution e;
        // An empty string means the comparison succeeded.
        QCOMPARE(Evolution::compare(f.db(), catalogue, list, {}, &e), QString());
        auto numbers = [](const QList<Evolution::ItemChange>& items) {
            QStringList n;
            for (const auto& i : items) {
                n << i.numero;
            }
            return n;
        };
        QCOMPARE(numbers(e.corrected), QStringList{"1"});
        QCOMPARE(numbers(e.appeared), QStringList{"2"});
        QCOMPARE(numbers(e.still), QStringList{"4"});
        QCOMPARE(e.still.first().measure.medida, QString("Bajar el brillo"));
        // Two failures in each evaluation, whichever of the rd and on counts they fall under.
        QCOMPARE(e.earlierCounts.rd + e.earlierCounts.on, 2);
        QCOMPARE(e.latestCounts.rd + e.latestCounts.on, 2);
        f.session.close();
        const QString pdf = f.dir.filePath("evolucion.pdf");
        // --desde names the earlier evaluation by its date, 2024-02-29.
        CliResult r = runCli({"report", "evolucion", f.path, "--grupo", "1", "--num", "7",
                              "--desde", "2024-02-29", "--pdf", pdf},
                             "clave\n");
        QCOMPARE(r.code, 0);
        // simplified joins the PDF's lines and spaces, so headings and item texts are found by
        // their position in one string.
        const QString text = pdfToText(pdf).simplified();
        const int corrected = text.indexOf("ÍTEMS CORREGIDOS");
        const int appeared = text.indexOf("NUEVOS INCUMPLIMIENTOS");
        const int still = text.indexOf("SIGUEN INCUMPLIENDO");
        // The three headings must appear in this order, after the start of the text.
        QVERIFY2(corrected > 0 && corrected < appeared && appeared < still, qPrintable(text));
        // Each item under its heading, by the start of its printed text ("1. Los ...").
        auto printed = [&](const QString& numero) -> qsizetype {
            for (const CatalogueItem& item : catalogue) {
                if (item.numero == numero) {
                    // The first 25 characters of the item's printed text identify it. The lambda
                    // returns -1 when the number is not in the catalogue.
                    return text.indexOf(item.timpre.simplified().left(25));
                }
            }
            return -1;
        };
        QVERIFY(printed("1") > corrected && printed("1") < appeared);
        QVERIFY(printed("2") > appeared && printed("2") < still);
        QVERIFY(printed("4") > still);
        QVERIFY(text.indexOf("Bajar el brillo") > still);
        QVERIFY(text.contains("29/02/2024 (Inicial)"));
        // No evaluation is dated 2023-01-01, so the report is refused.
        r = runCli({"report", "evolucion", f.path, "--grupo", "1", "--num", "7", "--desde",
                    "2023-01-01", "--pdf", pdf},
                   "clave\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("no tiene una evaluación anterior del 01/01/2023"));
        // A past evaluation printed as its summary report, with its own date.
        const QString past = f.dir.filePath("anterior.pdf");
        // --fecha picks the past evaluation of 2024-02-29 for the summary report.
        r = runCli({"report", "puesto-resumen", f.path, "--grupo", "1", "--num", "7", "--fecha",
                    "2024-02-29", "--pdf", past},
                   "clave\n");
        QCOMPARE(r.code, 0);
        const QString pastText = pdfToText(past);
        QVERIFY(pastText.contains("29/02/2024"));
        QVERIFY(pastText.contains("EVALUACIÓN ANTERIOR"));
    }

    // The collective evolution counts each workstation once a year, by its last evaluation of
    // the year, and a section as failed when any of its items is.
    void collectiveEvolution()
    {
        QVector<CatalogueItem> catalogue;
        QVERIFY(Catalogue::readAll(&catalogue, nullptr));
        Fixture f;
        // 1/7: in 2024 fails the first section, then (same year) nothing; in 2025 fails it again.
        f.store("1", "7", answersFailing(catalogue, {"1"}), "2024-02-01");
        QCOMPARE(f.visit("1", "7", "Periódica", "2024-09-01"), QString());
        f.store("1", "7", answersFailing(catalogue, {}), "2024-09-01");
        QCOMPARE(f.visit("1", "7", "Periódica", "2025-03-01"), QString());
        f.store("1", "7", answersFailing(catalogue, {"1"}), "2025-03-01");
        // 2/3: in 2024 fails the first section.
        f.store("2", "3", answersFailing(catalogue, {"2"}), "2024-05-01");
        QList<Evolution::YearRow> years;
        // percent[1] is the first section's share. 2024 counts 1/7 once, by its 2024-09-01
        // evaluation that fails nothing, and 2/3 once, failing, so one of two is 50. 2025 has only
        // 1/7, failing, so 100.
        QVERIFY(Evolution::collective(f.db(), catalogue, nullptr, nullptr, &years, nullptr));
        QCOMPARE(years.size(), 2);
        QCOMPARE(years[0].year, 2024);
        QCOMPARE(years[0].workstations, 2);
        QCOMPARE(years[0].percent[1], 50.0);
        QCOMPARE(years[1].year, 2025);
        QCOMPARE(years[1].workstations, 1);
        QCOMPARE(years[1].percent[1], 100.0);
        const QString user = "otro";
        // As "otro", only 2/3 counts, and it was evaluated in 2024 alone, so there is one year.
        QVERIFY(Evolution::collective(f.db(), catalogue, nullptr, &user, &years, nullptr));
        QCOMPARE(years.size(), 1);
        QCOMPARE(years[0].workstations, 1);
        const QString grupo = "1";
        // Group 1 alone: in 2024 only 1/7 counts, passing, so 0 percent.
        QVERIFY(Evolution::collective(f.db(), catalogue, &grupo, nullptr, &years, nullptr));
        QCOMPARE(years[0].workstations, 1);
        QCOMPARE(years[0].percent[1], 0.0);
    }
    // The collective evolution as a chart: the sections as rows, one series per year, the
    // percentages to a tenth; desklab-cli prints the same table and draws it as a PNG.
    void collectiveEvolutionChart()
    {
        QVector<CatalogueItem> catalogue;
        QVERIFY(Catalogue::readAll(&catalogue, nullptr));
        Fixture f;
        // 2024: 1/7 fails nothing by its last evaluation of the year, 2/3 fails an item of the
        // first section; 2025: 1/7 fails one of the first section.
        f.store("1", "7", answersFailing(catalogue, {}), "2024-09-01");
        QCOMPARE(f.visit("1", "7", "Periódica", "2025-03-01"), QString());
        f.store("1", "7", answersFailing(catalogue, {"1"}), "2025-03-01");
        f.store("2", "3", answersFailing(catalogue, {"2"}), "2024-05-01");
        QList<Evolution::YearRow> years;
        QVERIFY(Evolution::collective(f.db(), catalogue, nullptr, nullptr, &years, nullptr));
        const ChartData chart = ModGra::evolutionChart(years, "Todos los grupos");
        QCOMPARE(chart.series, QStringList({"2024", "2025"}));
        QCOMPARE(chart.rows.size(), 5);
        QCOMPARE(chart.rows[0].label, QString("Equipo informático"));
        // A percentage prints with its trailing dot and a zero as a lone dot. rowValues reads them
        // back as the numbers 50 and 100.
        QCOMPARE(chart.rows[0].values, QStringList({"50.", "100."}));
        for (int s = 1; s < 5; ++s) {
            QCOMPARE(chart.rows[s].values, QStringList({".", "."}));
        }
        QCOMPARE(ModGra::rowValues(chart, chart.rows[0]), QVector<double>({50, 100}));

        f.session.close();
        CliResult r = runCli({"chart-data", "evolucion-colectiva", f.path}, "clave\n");
        QCOMPARE(r.code, 0);
        // The same rows printed as tab-separated lines after a series line.
        QVERIFY2(r.out.contains("series\t2024\t2025\nEquipo informático\t50.\t100.\n"),
                 qPrintable(r.out));
        QVERIFY(r.out.contains("group\tTodos los grupos\n"));
        const QString png = f.dir.filePath("evolucion.png");
        r = runCli({"chart", "evolucion-colectiva", f.path, "--grupo", "1", "--png", png},
                   "clave\n");
        QCOMPARE(r.code, 0);
        const QImage picture(png);
        QVERIFY(!picture.isNull());
        // The PNG is drawn at twice the chart's logical size.
        QCOMPARE(picture.size(), (ChartPainter::logicalSize() * 2).toSize());
        // Group 9 has no workstations, so there is nothing to chart.
        r = runCli({"chart", "evolucion-colectiva", f.path, "--grupo", "9", "--png", png},
                   "clave\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("No hay datos a tratar"));
    }

    // Many years: the chart keeps the last ten, the values rounded to a tenth.
    void collectiveEvolutionChartKeepsTheLastYears()
    {
        QList<Evolution::YearRow> years;
        // Twelve years, 2010 to 2021, each with a third of its workstations failing.
        for (int year = 2010; year <= 2021; ++year) {
            Evolution::YearRow row;
            row.year = year;
            row.workstations = 3;
            row.percent[1] = 100.0 / 3;
            years << row;
        }
        const ChartData chart = ModGra::evolutionChart(years);
        // Only MaxYears series remain, running from 2012 to 2021, which are the last ten. 100/3
        // rounds to 33.3.
        QCOMPARE(chart.series.size(), ModGra::MaxYears);
        QCOMPARE(chart.series.first(), QString("2012"));
        QCOMPARE(chart.series.last(), QString("2021"));
        QCOMPARE(chart.rows[0].values.first(), QString("33.3"));
    }

    // desklab-cli next-date: a day set by hand, or none, on a workstation of the view; a bad
    // date, a day before the last evaluation, an unknown pair or a wrong use change nothing.
    void cliNextDate_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // part of standard error
        QTest::addColumn<QString>("next");    // 1/7's next date afterwards (2027-01-01 before)
        const QStringList pair{"--grupo", "1", "--num", "7"};
        const QString before = "2027-01-01";
        QTest::newRow("a day") << pair + QStringList{"--fecha", "2026-09-30"} << "clave" << 0
                               << "" << "2026-09-30";
        QTest::newRow("the day of the last evaluation")
            << pair + QStringList{"--fecha", "2025-03-01"} << "clave" << 0 << "" << "2025-03-01";
        // --ninguna clears the date, which is read back as an empty string.
        QTest::newRow("none") << pair + QStringList{"--ninguna"} << "clave" << 0 << "" << "";
        // 2026 is not a leap year.
        QTest::newRow("no such day") << pair + QStringList{"--fecha", "2026-02-29"} << "clave"
                                     << 1 << "Fecha no válida (AAAA-MM-DD): 2026-02-29" << before;
        QTest::newRow("written another way") << pair + QStringList{"--fecha", "30/09/2026"}
                                             << "clave" << 1 << "Fecha no válida" << before;
        QTest::newRow("before the last evaluation")
            << pair + QStringList{"--fecha", "2025-02-28"} << "clave" << 1
            << "no puede ser anterior a la última evaluación del puesto (01/03/2025)" << before;
        QTest::newRow("unknown pair")
            << QStringList{"--grupo", "1", "--num", "8", "--fecha", "2026-09-30"} << "clave" << 1
            << "No existe el puesto 8 del grupo 1" << before;
        // "otro" cannot see 1/7 and gets the same message as for a pair that does not exist.
        QTest::newRow("another user's workstation")
            << pair + QStringList{"--fecha", "2026-09-30"} << "otro" << 1
            << "No existe el puesto 7 del grupo 1" << before;
        // Giving both --fecha and --ninguna, or neither, is a usage error with exit code 2.
        QTest::newRow("a day and none") << pair + QStringList{"--fecha", "2026-09-30", "--ninguna"}
                                        << "clave" << 2 << "uso:" << before;
        QTest::newRow("neither") << pair << "clave" << 2 << "uso:" << before;
    }
    void cliNextDate()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, typed);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, next);
        Fixture f;
        // A known next date is set beforehand, so a refused command can be seen to leave it
        // unchanged.
        QVERIFY(History::setNextDate(f.db(), "1", "7", QDate(2027, 1, 1), nullptr));
        f.session.close();
        const CliResult r = runCli(QStringList{"next-date", f.path} + args, (typed + "\n").toUtf8());
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        f.openAs("clave");
        // An invalid QDate prints as an empty string, which is how "none" is compared.
        QCOMPARE(History::nextDate(f.db(), "1", "7").toString(Qt::ISODate), next);
    }

    // The export database carries the history in a table, the user's own only.
    void exportCarriesTheHistory_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // Each pair's past row, left by its visit, carries the reason Inicial.
        QTest::newRow("full access") << "clave" << QStringList{"1|7|Inicial", "2|3|Inicial"};
        QTest::newRow("restricted") << "otro" << QStringList{"2|3|Inicial"};
    }
    void exportCarriesTheHistory()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        Fixture f;
        QCOMPARE(f.visit("1", "7", "Periódica", "2026-01-01"), QString());
        QCOMPARE(f.visit("2", "3", "Periódica", "2026-01-01"), QString());
        f.session.close();
        const QString out = f.dir.filePath("export.db");
        // The typed key, then an empty line, on standard input.
        QCOMPARE(runCli({"export", f.path, out}, (typed + "\n\n").toUtf8()).code, 0);
        Database db;
        // The export is opened read-only with an empty key.
        QVERIFY(db.open(out, QString(), Database::Access::ReadOnly, nullptr));
        QStringList rows;
        db.forEach("SELECT grupo, num_p, motivo FROM HISTORIAL ORDER BY grupo", {},
                   [&](const DbRow& r) {
                       rows << QStringList{r.value(0).toString(), r.value(1).toString(),
                                           r.value(2).toString()}
                                   .join('|');
                   },
                   nullptr);
        QCOMPARE(rows, expected);
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "test_history.moc"

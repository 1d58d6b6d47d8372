/*
 * Exercises the action plan from the plan of failed items to stored measures, the schema check,
 * the command-line tool and the PDF report. A Fixture builds a password-protected answers file
 * with three workstations. 1/7 and 1/9 are answered all "No" under the password, and 2/3 is added
 * under a second user key. Each slot reads plans through ActionPlan::currentPlan, writes through
 * ActionPlan::store and inspects the file, whose MEDIDAS table only appears with the first stored
 * measure. The command-line checks first close the session, then pass the key to runCli as
 * standard input.
 */
#include "CliRunner.h"
#include "PdfText.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
#include "answers/Medidas.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "questionnaire/Catalogue.h"
#include "register/WorkstationRegister.h"
#include "results/ActionPlan.h"
#include "results/Evaluation.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;

namespace {

// Everything answered "No": every item whose compliant answer is "Sí" fails.
const QString AllNo = QString(81, QLatin1Char('N'));

// An answers file with three workstations: 1/7 and 1/9 answered all "No", 2/3 unanswered;
// 2/3 belongs to the user key "otro".
struct Fixture
{
    // Owns the temporary folder, which is removed with the fixture, so every test slot starts from
    // a new file.
    QTemporaryDir dir;
    QString path;
    AnswersSession session;
    QVector<CatalogueItem> catalogue;

    // Order matters: 2/3 is added while the file is opened with the user key, so that row belongs
    // to that user; the file is then reopened with the password for the two full-access
    // workstations. The result of CrearX is not checked here.
    Fixture()
    {
        path = dir.filePath("PLAN.pue");
        QString tag;
        CrearX("clave", path, "PLAN.pue", &tag, nullptr);
        Catalogue::readAll(&catalogue, nullptr);
        openAs("otro");
        WorkstationRegister::add(session, {"3", "Archivo", "2", "Almacén"});
        openAs("clave");
        WorkstationRegister::add(session, {"7", "Recepción", "1", "Oficina"});
        WorkstationRegister::add(session, {"9", "Caja", "1", "Oficina"});
        setAnswers("1", "7", AllNo);
        setAnswers("1", "9", AllNo);
    }
    // Closes before reading the key so the session starts again with the new access mode; a failed
    // QVERIFY only leaves this helper and is still recorded as a failure.
    void openAs(const QString& typed)
    {
        session.close();
        session.readKey(path, typed);
        QVERIFY(session.open(nullptr));
    }
    // Positions the Workstations cursor through the Buscar key built from group and number;
    // setAnswers, plan, modify and remove all act on the row it leaves current.
    bool go(const QString& grupo, const QString& numP)
    {
        return session.findBuscar(AnswersFile::buscarKey(grupo, numP));
    }
    // The whole answer string goes into "Preguntas" at once; an empty QVariant clears all answers.
    void setAnswers(const QString& grupo, const QString& numP, const QVariant& answers)
    {
        QVERIFY(go(grupo, numP));
        session.Workstations.setValue("Preguntas", answers);
        QVERIFY(session.Workstations.update(nullptr));
    }
    // The QVERIFY checks sit in lambdas because QVERIFY returns from its enclosing function, which
    // must be void; the helper can still return the lines it got.
    QList<ActionPlan::Line> plan(const QString& grupo, const QString& numP)
    {
        QList<ActionPlan::Line> lines;
        [&] { QVERIFY(go(grupo, numP)); }();
        DbError error;
        [&] {
            QVERIFY2(ActionPlan::currentPlan(session, catalogue, &lines, &error),
                     qPrintable(error.description));
        }();
        return lines;
    }
    // Returns a default Line when the item is not in the plan, so its measure reads as not stored.
    ActionPlan::Line line(const QString& grupo, const QString& numP, const QString& numero)
    {
        for (const ActionPlan::Line& l : plan(grupo, numP)) {
            if (l.numero == numero) {
                return l;
            }
        }
        return {};
    }
    // Copies the original and changes only the editable fields, so the workstation and item stay
    // the same; store gets both the original and the change, because it compares the original
    // against what the file holds (see twoConnectionsConflict).
    Medidas::StoreOutcome set(const Measure& original, const QString& medida,
                              const QString& responsable = {}, const QDate& plazo = {},
                              const QString& estado = Medidas::Pending, QString* message = nullptr)
    {
        Measure m = original;
        m.medida = medida;
        m.responsable = responsable;
        m.plazo = plazo;
        m.estado = estado;
        return ActionPlan::store(session, original, m, message, nullptr);
    }
    // 1/9 has the same answers as 1/7, so this item also fails there, and several tests use it on
    // both workstations.
    QString firstFailed() { return plan("1", "7").value(0).numero; }
    // Lists every object in sqlite_master, so tests can see whether MEDIDAS or anything else was
    // created.
    QStringList tables()
    {
        QList<DbRow> rows;
        session.FileConnection.query("SELECT name FROM sqlite_master ORDER BY name", {}, &rows,
                                     nullptr, nullptr);
        QStringList names;
        for (const DbRow& r : rows) {
            names << r.value(0).toString();
        }
        return names;
    }
};

} // namespace

class TestActionPlan : public QObject
{
    Q_OBJECT
    QTemporaryDir m_temp;

private slots:
    // Points the program folder at the built binaries so runCli can start the tool, and sends
    // temporary files into this test's own folder.
    void initTestCase()
    {
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        TempFolder::setPath(m_temp.path());
    }
    // Clears a fixed day after every slot, so openMeasuresList's date does not reach later slots.
    void cleanup() { Clock::setToday({}); }

    // The plan must list exactly the items the evaluation finds failing, with every RD line before
    // any ON line, and no stored measures yet.
    void planOfFailedItems()
    {
        Fixture f;
        const QList<ActionPlan::Line> lines = f.plan("1", "7");
        QVERIFY(!lines.isEmpty());
        // What the evaluation counts is exactly what the plan lists, the RD items first.
        CategoryCounters rd{}, on{};
        ItemCounters items{};
        ModLista::EvaluateWorkstation(f.catalogue, AllNo, rd, on, &items);
        int failed = 0;
        // An item that fails in both categories is counted once, matching one plan line per failed
        // item.
        for (int p = 1; p <= 81; ++p) {
            failed += (items[p].rd > 0 || items[p].on > 0) ? 1 : 0;
        }
        QCOMPARE(lines.size(), failed);
        bool seenOn = false;
        for (const ActionPlan::Line& l : lines) {
            QVERIFY(l.kind == "RD" || l.kind == "ON");
            // Each line's kind must be a category in which that position actually failed.
            QCOMPARE(l.kind == "RD" ? items[l.position].rd > 0 : items[l.position].on > 0, true);
            // Once an ON line has been seen, an RD line after it fails the check.
            QVERIFY(!(seenOn && l.kind == "RD"));
            seenOn = seenOn || l.kind == "ON";
            QVERIFY(!l.measure.stored);
            QVERIFY(!l.timpre.isEmpty());
        }
        // 2/3 has no answers, so nothing fails and its plan is empty.
        QVERIFY(f.plan("2", "3").isEmpty()); // unanswered: nothing fails
    }

    // Reading the plan, listing open measures, building the report, and modifying or removing
    // workstations must all leave the file without MEDIDAS and with the same objects as before.
    void fileWithoutTableUnchanged()
    {
        Fixture f;
        const QStringList before = f.tables();
        QVERIFY(!before.contains("MEDIDAS"));
        f.plan("1", "7");
        QList<ActionPlan::OpenMeasure> open;
        QVERIFY(ActionPlan::openMeasures(f.session, f.catalogue, nullptr, {}, &open, nullptr));
        QVERIFY(open.isEmpty());
        ReportData data;
        QVERIFY(ActionPlan::reportData(f.session, f.catalogue, false, nullptr, &data, nullptr));
        QVERIFY(data.rowCount() > 0);
        // Modifying and deleting workstations does not need the table either.
        QVERIFY(f.go("1", "9"));
        // Changes 1/9 into 1/19, which is why the next lookup uses the new number.
        QVERIFY(WorkstationRegister::modify(f.session, {"19", "Caja", "1", "Oficina"}).ok());
        QVERIFY(f.go("1", "19"));
        QVERIFY(WorkstationRegister::remove(f.session).ok());
        QCOMPARE(f.tables(), before);
        QVERIFY(AnswersFile::verifySchema(&f.session.FileConnection, nullptr));
    }

    // The first store creates MEDIDAS. The row keeps every field written, gets Clock::today as its
    // date and starts as pending.
    void firstMeasureCreatesTable()
    {
        Fixture f;
        const ActionPlan::Line l = f.line("1", "7", f.firstFailed());
        QCOMPARE(f.set(l.measure, "Cambiar la pantalla", "Ana", QDate(2027, 1, 31)),
                 Medidas::StoreOutcome::Done);
        QVERIFY(f.tables().contains("MEDIDAS"));
        // The file still opens: the schema check accepts the table.
        f.openAs("clave");
        const ActionPlan::Line again = f.line("1", "7", l.numero);
        QVERIFY(again.measure.stored);
        QCOMPARE(again.measure.medida, QString("Cambiar la pantalla"));
        QCOMPARE(again.measure.responsable, QString("Ana"));
        QCOMPARE(again.measure.plazo, QDate(2027, 1, 31));
        QCOMPARE(again.measure.estado, Medidas::Pending);
        QCOMPARE(again.measure.fecha, Clock::today());
        // Clearing it deletes the row; the table stays.
        QCOMPARE(f.set(again.measure, ""), Medidas::StoreOutcome::Done);
        QVERIFY(!f.line("1", "7", l.numero).measure.stored);
    }

    // A stored measure stays in the plan after its item stops failing. It is then shown with kind
    // "-", and failing() is false.
    void noLongerFailing()
    {
        Fixture f;
        const QString numero = f.firstFailed();
        QCOMPARE(f.set(f.line("1", "7", numero).measure, "Reparar"), Medidas::StoreOutcome::Done);
        f.setAnswers("1", "7", QVariant()); // answers cleared: nothing fails now
        const QList<ActionPlan::Line> lines = f.plan("1", "7");
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].numero, numero);
        QCOMPARE(lines[0].kind, QString("-"));
        QVERIFY(!lines[0].failing());
        QCOMPARE(lines[0].measure.medida, QString("Reparar"));
    }

    // Each row is SQL run on the file before it is reopened, with "\n--\n" separating statements.
    // Only the exact table is accepted. Different columns, a looser size check (250 raised to
    // 2500), an extra index or a trigger are refused.
    void schemaCheck_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("our table") << Medidas::createTableSql() << true;
        QTest::addRow("other table") << "CREATE TABLE MEDIDAS (grupo TEXT, num_p TEXT)" << false;
        QTest::addRow("no size check")
            << QString(Medidas::createTableSql()).replace("<= 250", "<= 2500") << false;
        QTest::addRow("extra index")
            << Medidas::createTableSql() + "\n--\nCREATE INDEX extra ON MEDIDAS (responsable)"
            << false;
        QTest::addRow("trigger") << Medidas::createTableSql() +
                                        "\n--\nCREATE TRIGGER t AFTER INSERT ON MEDIDAS BEGIN "
                                        "DELETE FROM RESPUESTAS; END"
                                 << false;
    }

    void schemaCheck()
    {
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        Fixture f;
        // Runs each statement on its own, because the rows join several statements with the
        // separator.
        for (const QString& statement : sql.split("\n--\n")) {
            QVERIFY(f.session.FileConnection.exec(statement));
        }
        f.session.close();
        f.session.readKey(f.path, "clave");
        DbError error;
        QCOMPARE(f.session.open(&error), accepted);
        // A refused schema reports NotADatabase, the same number the answers file tests use for
        // foreign tables.
        if (!accepted) {
            QCOMPARE(error.number, DbError::NotADatabase);
        }
    }

    // Values just past the limits: 251 characters for the measure text (limit 250) and 61 for the
    // person (limit 60). For the deadline, an impossible day and a non-ISO date. For the state,
    // one outside its fixed set.
    void engineChecks_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addRow("long measure") << "medida" << QString(251, 'x');
        QTest::addRow("long person") << "responsable" << QString(61, 'x');
        QTest::addRow("bad date") << "plazo"
                                  << "2027-02-30";
        QTest::addRow("not ISO") << "plazo"
                                 << "31/01/2027";
        QTest::addRow("bad state") << "estado"
                                   << "Terminada";
    }

    // Writes straight through SQL, bypassing store, so a refusal here comes from the table's own
    // constraints.
    void engineChecks()
    {
        // Another program writing the file cannot put a value out of its size or kind.
        QFETCH(QString, column);
        QFETCH(QString, value);
        Fixture f;
        QVERIFY(Medidas::ensureTable(&f.session.FileConnection, nullptr));
        QVariantMap row{{"grupo", "1"},
                        {"num_p", "7"},
                        {"numero", "1"},
                        {"estado", "Pendiente"},
                        {"plazo", "2027-01-31"}};
        const QString insert = "INSERT INTO MEDIDAS (grupo, num_p, numero, estado, plazo) VALUES "
                               "(:grupo, :num_p, :numero, :estado, :plazo)";
        auto params = [&] {
            return QVariantList{row["grupo"], row["num_p"], row["numero"], row["estado"],
                                row["plazo"]};
        };
        // The text columns are inserted directly with the oversized value and must fail.
        if (column == "medida" || column == "responsable") {
            QVERIFY(!f.session.FileConnection.exec(
                QString("INSERT INTO MEDIDAS (grupo, num_p, numero, estado, %1) VALUES "
                        "('1', '7', '1', 'Pendiente', ?)")
                    .arg(column),
                {value}));
        } else {
            // For the other columns a valid row is inserted and deleted first, to prove the
            // statement works. Then one column is replaced and the same insert must fail, so the
            // failure comes from that value alone.
            QVERIFY(f.session.FileConnection.exec(insert, params()));
            QVERIFY(f.session.FileConnection.exec("DELETE FROM MEDIDAS"));
            row[column] = value;
            QVERIFY(!f.session.FileConnection.exec(insert, params()));
        }
        Measure m = f.line("1", "7", f.firstFailed()).measure;
        // The deadline is a QDate in Measure and cannot carry the bad string, so only the text
        // fields also go through store. There they must give Invalid with a message.
        if (column == "medida" || column == "responsable" || column == "estado") {
            QString message;
            Measure changed = m;
            (column == "medida"        ? changed.medida
             : column == "responsable" ? changed.responsable
                                       : changed.estado) = value;
            QCOMPARE(ActionPlan::store(f.session, m, changed, &message, nullptr),
                     Medidas::StoreOutcome::Invalid);
            QVERIFY(!message.isEmpty());
        }
    }

    // Measures are tied to the workstation's group and number, so they move with a modify and go
    // with a remove.
    void followsItsWorkstation()
    {
        Fixture f;
        const QString numero = f.firstFailed();
        QCOMPARE(f.set(f.line("1", "7", numero).measure, "Medida de 7"),
                 Medidas::StoreOutcome::Done);
        QCOMPARE(f.set(f.line("1", "9", numero).measure, "Medida de 9"),
                 Medidas::StoreOutcome::Done);
        // A new group and number carry the measure along.
        QVERIFY(f.go("1", "7"));
        // Moves 1/7 to group 3 number 17; its measure must be found under 3/17 and none left under
        // 1/7.
        QVERIFY(WorkstationRegister::modify(f.session, {"17", "Recepción", "3", "Taller"}).ok());
        QCOMPARE(f.line("3", "17", numero).measure.medida, QString("Medida de 7"));
        QList<Measure> left;
        QVERIFY(Medidas::readWorkstation(&f.session.FileConnection, "1", "7", &left, nullptr));
        QVERIFY(left.isEmpty());
        // Only the case changes: still the same workstation.
        QVERIFY(f.go("3", "17"));
        // A modify that keeps the same group and number leaves the measure where it is.
        QVERIFY(WorkstationRegister::modify(f.session, {"17", "Recepción", "3", "Taller"}).ok());
        QCOMPARE(f.line("3", "17", numero).measure.medida, QString("Medida de 7"));
        // Deleting the workstation deletes its measures, and no other.
        QVERIFY(f.go("3", "17"));
        // Removing 3/17 deletes only its measures; the one on 1/9 with the same item stays.
        QVERIFY(WorkstationRegister::remove(f.session).ok());
        QVERIFY(Medidas::readWorkstation(&f.session.FileConnection, "3", "17", &left, nullptr));
        QVERIFY(left.isEmpty());
        QCOMPARE(f.line("1", "9", numero).measure.medida, QString("Medida de 9"));
        // A workstation added again under the old pair starts without measures.
        WorkstationRegister::add(f.session, {"17", "Nuevo", "3", "Taller"});
        f.setAnswers("3", "17", AllNo);
        QVERIFY(!f.line("3", "17", numero).measure.stored);
    }

    // Changing 1/7 to the number of the existing 1/9 is refused as Duplicate; the measure stays on
    // 1/7 and none appears on 1/9.
    void refusedModifyMovesNothing()
    {
        Fixture f;
        const QString numero = f.firstFailed();
        QCOMPARE(f.set(f.line("1", "7", numero).measure, "Medida de 7"),
                 Medidas::StoreOutcome::Done);
        QVERIFY(f.go("1", "7"));
        const RegisterResult r =
            WorkstationRegister::modify(f.session, {"9", "Recepción", "1", "Oficina"});
        QCOMPARE(r.outcome, RegisterResult::Outcome::Duplicate);
        QCOMPARE(f.line("1", "7", numero).measure.medida, QString("Medida de 7"));
        QVERIFY(!f.line("1", "9", numero).measure.stored);
    }

    // The two rows cover a conflict on updating an existing row and on two inserts of a new one.
    void twoConnectionsConflict_data()
    {
        QTest::addColumn<bool>("storedFirst");
        QTest::addRow("both edit a stored measure") << true;
        QTest::addRow("both write a new measure") << false;
    }

    // Two sessions open the same file. The other one stores its change first from its own read.
    // The fixture then stores from its older read and must get Changed and the message, while the
    // file keeps the other session's text.
    void twoConnectionsConflict()
    {
        QFETCH(bool, storedFirst);
        Fixture f;
        const QString numero = f.firstFailed();
        if (storedFirst) {
            QCOMPARE(f.set(f.line("1", "7", numero).measure, "Primera"),
                     Medidas::StoreOutcome::Done);
        }
        AnswersSession other;
        other.readKey(f.path, "clave");
        QVERIFY(other.open(nullptr));
        const Measure seenHere = f.line("1", "7", numero).measure;
        // Puts the second session on the workstation through its Buscar key directly. The later
        // read of 1/7 shows that its write landed there.
        QVERIFY(other.findBuscar("17"));
        QList<ActionPlan::Line> lines;
        QVERIFY(ActionPlan::currentPlan(other, f.catalogue, &lines, nullptr));
        Measure seenThere;
        for (const ActionPlan::Line& l : lines) {
            if (l.numero == numero) {
                seenThere = l.measure;
            }
        }
        Measure mine = seenThere;
        mine.medida = "Desde la otra ventana";
        QCOMPARE(ActionPlan::store(other, seenThere, mine, nullptr, nullptr),
                 Medidas::StoreOutcome::Done);
        QString message;
        QCOMPARE(f.set(seenHere, "Desde aquí", {}, {}, Medidas::Pending, &message),
                 Medidas::StoreOutcome::Changed);
        QCOMPARE(message, QString("Los datos ya se han modificado, inténtelo de nuevo"));
        QCOMPARE(f.line("1", "7", numero).measure.medida, QString("Desde la otra ventana"));
        // Read again, the change goes through.
        QCOMPARE(f.set(f.line("1", "7", numero).measure, "Desde aquí"),
                 Medidas::StoreOutcome::Done);
    }

    // Under a user key only that user's workstations and measures are visible. The open list,
    // lookups and the report show only group 2, and store refuses a measure on another user's
    // workstation.
    void restrictedModeSeesItsOwn()
    {
        Fixture f;
        const QString numero = f.firstFailed();
        QCOMPARE(f.set(f.line("1", "7", numero).measure, "De la clave", "Ana"),
                 Medidas::StoreOutcome::Done);
        f.setAnswers("2", "3", AllNo);
        QCOMPARE(f.set(f.line("2", "3", numero).measure, "Del otro", "Ana"),
                 Medidas::StoreOutcome::Done);

        f.openAs("otro");
        QList<ActionPlan::OpenMeasure> open;
        QVERIFY(ActionPlan::openMeasures(f.session, f.catalogue, nullptr, {}, &open, nullptr));
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0].measure.medida, QString("Del otro"));
        // 1/7 belongs to the password, so it cannot be found under this key.
        QVERIFY(!f.go("1", "7"));
        // A measure of a workstation that is not the user's is refused.
        Measure foreign;
        foreign.grupo = "1";
        foreign.numP = "7";
        foreign.numero = numero;
        Measure changed = foreign;
        changed.medida = "Intruso";
        QString message;
        QCOMPARE(ActionPlan::store(f.session, foreign, changed, &message, nullptr),
                 Medidas::StoreOutcome::Invalid);
        ReportData data;
        QVERIFY(ActionPlan::reportData(f.session, f.catalogue, false, nullptr, &data, nullptr));
        for (int row = 0; row < data.rowCount(); ++row) {
            QCOMPARE(data.value(row, "GRUPO").toString(), QString("2"));
        }
        // Back under the password, the refused store left 1/7's measure unchanged.
        f.openAs("clave");
        QCOMPARE(f.line("1", "7", numero).measure.medida, QString("De la clave"));
    }

    // With today fixed, a deadline before it is overdue and marked with "*". Done measures are
    // left out. The list spans workstations, ordered by deadline with no-deadline measures last.
    // The person filter ignores case and also matches a longer name containing the typed text. The
    // group filter "2" finds nothing because no measure is stored there.
    void openMeasuresList()
    {
        Fixture f;
        Clock::setToday(QDate(2027, 3, 1));
        const QList<ActionPlan::Line> lines = f.plan("1", "7");
        // At least four failed items are needed for the four measures stored on 1/7.
        QVERIFY(lines.size() >= 4);
        f.set(lines[0].measure, "Sin plazo", "Ana");
        f.set(lines[1].measure, "Vencida", "Luis", QDate(2027, 2, 1));
        f.set(lines[2].measure, "Próxima", "ana maría", QDate(2027, 4, 1), Medidas::InProgress);
        f.set(lines[3].measure, "Hecha ya", "Ana", QDate(2027, 1, 1), Medidas::Done);
        f.set(f.line("1", "9", lines[0].numero).measure, "En el 9", "Eva", QDate(2027, 3, 15));

        // The QVERIFY sits in a lambda so it can return from there while the outer lambda still
        // returns the list of texts.
        auto texts = [&](const QString* grupo, const QString& person) {
            QList<ActionPlan::OpenMeasure> open;
            [&] {
                QVERIFY(ActionPlan::openMeasures(f.session, f.catalogue, grupo, person, &open,
                                                 nullptr));
            }();
            QStringList t;
            for (const auto& o : open) {
                t << o.measure.medida + (o.overdue ? "*" : "");
            }
            return t;
        };
        QCOMPARE(texts(nullptr, {}), QStringList({"Vencida*", "En el 9", "Próxima", "Sin plazo"}));
        QCOMPARE(texts(nullptr, "ANA"), QStringList({"Próxima", "Sin plazo"}));
        const QString two = "2";
        QCOMPARE(texts(&two, {}), QStringList());
        const QString one = "1";
        QCOMPARE(texts(&one, "eva"), QStringList({"En el 9"}));
    }

    // copyMeasures only brings measures for workstations that exist in the destination and does
    // not overwrite one already there. With 1/7 removed from the destination and 1/9 already
    // holding its own measure, the destination keeps exactly one row.
    void copyMeasuresBetweenFiles()
    {
        Fixture source;
        Fixture dest;
        const QString numero = source.firstFailed();
        QCOMPARE(source.set(source.line("1", "7", numero).measure, "De origen 7"),
                 Medidas::StoreOutcome::Done);
        QCOMPARE(source.set(source.line("1", "9", numero).measure, "De origen 9"),
                 Medidas::StoreOutcome::Done);
        QCOMPARE(dest.set(dest.line("1", "9", numero).measure, "Ya en destino"),
                 Medidas::StoreOutcome::Done);
        QVERIFY(dest.go("1", "7"));
        QVERIFY(WorkstationRegister::remove(dest.session).ok());
        QVERIFY(Medidas::copyMeasures(&source.session.FileConnection, &dest.session.FileConnection,
                                      nullptr));
        QList<Measure> all;
        QVERIFY(Medidas::readAll(&dest.session.FileConnection, nullptr, nullptr, &all, nullptr));
        QCOMPARE(all.size(), 1); // 1/7 is not in the destination; 1/9 keeps its own
        QCOMPARE(all[0].medida, QString("Ya en destino"));

        // A source without the table leaves the destination as it was.
        Fixture plain;
        Fixture empty;
        QVERIFY(Medidas::copyMeasures(&plain.session.FileConnection, &empty.session.FileConnection,
                                      nullptr));
        QVERIFY(!empty.tables().contains("MEDIDAS"));
        // Into a file without the table: created with the first copied measure.
        QVERIFY(Medidas::copyMeasures(&source.session.FileConnection, &empty.session.FileConnection,
                                      nullptr));
        QVERIFY(Medidas::readAll(&empty.session.FileConnection, nullptr, nullptr, &all, nullptr));
        QCOMPARE(all.size(), 2);
        QVERIFY(AnswersFile::verifySchema(&empty.session.FileConnection, nullptr));
    }

    // A measure or a person with a control character is refused as the register refuses it,
    // by the window's store and by plan-set alike, and nothing is written.
    void controlCharactersRefused_data()
    {
        QTest::addColumn<QString>("medida");
        QTest::addColumn<QString>("responsable");
        QTest::addRow("escape sequence in the measure") << "a\x1b[31mb" << "Ana";
        QTest::addRow("tab in the measure") << "Cambiar\tla silla" << "Ana";
        QTest::addRow("line end in the measure") << "uno\ndos" << "Ana";
        QTest::addRow("carriage return in the person") << "Cambiar la silla" << "Ana\rLuis";
        QTest::addRow("escape in the person") << "Cambiar la silla" << "\x1b[2J";
        QTest::addRow("delete character in the person") << "Cambiar la silla" << "An\x7f";
    }

    // store must refuse with the register's own message and write nothing. The tool's plan-set
    // must then also exit with code 1 and print the same message on standard error.
    void controlCharactersRefused()
    {
        QFETCH(QString, medida);
        QFETCH(QString, responsable);
        Fixture f;
        const QString numero = f.firstFailed();
        QString message;
        QCOMPARE(f.set(f.line("1", "7", numero).measure, medida, responsable, {}, Medidas::Pending,
                       &message),
                 Medidas::StoreOutcome::Invalid);
        QCOMPARE(message, WorkstationRegister::ControlCharacterMessage);
        QCOMPARE(Medidas::ControlCharacterMessage, WorkstationRegister::ControlCharacterMessage);
        QVERIFY(!f.line("1", "7", numero).measure.stored);
        // Closes the session before starting the tool on the same file.
        f.session.close();
        const CliResult r = runCli({"plan-set", f.path, "--grupo", "1", "--num", "7", "--item",
                                    numero, "--medida", medida, "--responsable", responsable},
                                   "clave\n", m_temp.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(WorkstationRegister::ControlCharacterMessage), qPrintable(r.err));
        f.openAs("clave");
        QVERIFY(!f.line("1", "7", numero).measure.stored);
    }

    // A measure an earlier version stored with control characters is printed without them.
    void planPrintsNoControlCharacter()
    {
        Fixture f;
        const QString numero = f.firstFailed();
        QCOMPARE(f.set(f.line("1", "7", numero).measure, "Cambiar", "Ana"),
                 Medidas::StoreOutcome::Done);
        // Writes control characters straight into the row, bypassing the checks in store. This
        // leaves only the printing for the test to check.
        QVERIFY(f.session.FileConnection.exec(
            "UPDATE MEDIDAS SET medida = ?, responsable = ? WHERE numero = ?",
            {QString("a\x1b[31mb\tc\r\nd\x07"), QString("\x1b]0;x\x07" "Ana\x7f"), numero}));
        f.session.close();
        const CliResult r =
            runCli({"plan", f.path, "--grupo", "1", "--num", "7"}, "clave\n", m_temp.path());
        QCOMPARE(r.code, 0);
        // Only line ends and tabs may remain in the output; anything else in the control category
        // fails and shows its hex code.
        for (const QChar c : r.out) {
            QVERIFY2(c == '\n' || c == '\t' || c.category() != QChar::Other_Control,
                     qPrintable(QString::number(c.unicode(), 16)));
        }
        const QStringList first = r.out.split('\n').first().split('\t');
        // Each control character inside a field becomes one space, so the line still splits into
        // exactly six tab-separated fields. For example, the carriage return and line end pair
        // becomes two spaces.
        QCOMPARE(first.size(), 6);
        QCOMPARE(first[2], QString("a [31mb c  d "));
        QCOMPARE(first[3], QString(" ]0;x Ana "));
    }

    void cliPlan()
    {
        Fixture f;
        f.session.close();
        const QByteArray key = "clave\n";
        // The plan is printed one item per line as six tab-separated fields: item number, kind,
        // measure, person, deadline and state. The first line is an RD item.
        CliResult r = runCli({"plan", f.path, "--grupo", "1", "--num", "7"}, key, m_temp.path());
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        const QString numero = lines[0].split('\t')[0];
        QCOMPARE(lines[0].split('\t').size(), 6);
        QCOMPARE(lines[0].split('\t')[1], QString("RD"));

        r = runCli({"plan-set", f.path, "--grupo", "1", "--num", "7", "--item", numero, "--medida",
                    "Cambiar la silla", "--responsable", "Ana", "--plazo", "2027-05-31",
                    "--estado", "En curso"},
                   key, m_temp.path());
        QCOMPARE(r.code, 0);
        r = runCli({"plan", f.path, "--grupo", "1", "--num", "7"}, key, m_temp.path());
        // After plan-set, the first line shows the values back, with the deadline in ISO form.
        QCOMPARE(r.out.split('\n')[0],
                 numero + "\tRD\tCambiar la silla\tAna\t2027-05-31\tEn curso");

        // Refusals: a bad date, a bad state, an unknown item, a workstation of another user.
        const QList<QStringList> refused = {
            {"--item", numero, "--plazo", "2027-02-30"},
            {"--item", numero, "--estado", "Acabada"},
            {"--item", "999"},
            {"--item", numero, "--medida", QString(251, 'x')},
            {"--item", numero, "--medida", "Cambiar\tla silla"},
        };
        // Every refusal must end with exit code 1.
        for (const QStringList& extra : refused) {
            r = runCli(QStringList{"plan-set", f.path, "--grupo", "1", "--num", "7"} + extra, key,
                       m_temp.path());
            QVERIFY2(r.code == 1, qPrintable(extra.join(' ')));
        }
        // The user key does not own 1/7, so plan-set is refused.
        r = runCli({"plan-set", f.path, "--grupo", "1", "--num", "7", "--item", numero}, "otro\n",
                   m_temp.path());
        QCOMPARE(r.code, 1);
        // Without --num the tool exits with code 2, apart from the refusals' 1.
        r = runCli({"plan", f.path, "--grupo", "1"}, key, m_temp.path());
        QCOMPARE(r.code, 2);

        // The report, for one workstation and for the whole file.
        const QString pdf = QDir(m_temp.path()).filePath("plan.pdf");
        // The single-workstation report shows the heading, that workstation and the deadline as
        // day/month/year, and must not mention 1/9.
        r = runCli({"report", "plan", f.path, "--grupo", "1", "--num", "7", "--pdf", pdf}, key,
                   m_temp.path());
        QCOMPARE(r.code, 0);
        QString text = pdfToText(pdf).simplified();
        QVERIFY2(text.contains("PLAN DE ACCIÓN"), qPrintable(text.left(400)));
        QVERIFY(text.contains("Grupo 1 · Puesto 7 · Recepción"));
        QVERIFY(text.contains("Cambiar la silla"));
        QVERIFY(text.contains("31/05/2027"));
        QVERIFY(text.contains("En curso"));
        QVERIFY(text.contains("MEDIDA CORRECTORA"));
        QVERIFY(!text.contains("Puesto 9"));
        // Without group and number the report covers all workstations, including 1/9.
        r = runCli({"report", "plan", f.path, "--pdf", pdf}, key, m_temp.path());
        QCOMPARE(r.code, 0);
        text = pdfToText(pdf).simplified();
        QVERIFY(text.contains("Todos los puestos"));
        QVERIFY(text.contains("Grupo 1 · Puesto 9 · Caja"));
    }
};

QTEST_GUILESS_MAIN(TestActionPlan)
#include "test_actionplan.moc"

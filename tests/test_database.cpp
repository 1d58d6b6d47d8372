/*
 * Tests the database layer on a password-protected answers file: recordset order, positions,
 * bookmarks, find, filter, sort and clones, edit and error numbers, stale-row detection across two
 * connections, the natural-order collation and transactions. Before each test, init makes a new
 * file under a random name in the shared temporary folder, opens it and stores five rows read back
 * sorted by grupo, num_p; cleanup closes the recordset before the database. The helpers fill and
 * read the recordset, and insertStep, nestedStep and writeInSteps act out a routine that gives up
 * at a chosen point inside one transaction.
 */
#include "answers/AnswersFile.h"
#include "platform/db/Database.h"
#include "platform/db/NaturalOrder.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;

namespace {

// Fills every field of a new row, with the search key built from grupo and numP. With an error
// pointer, a refused row is left for the caller to check; without one, the run stops with qFatal,
// since the fixture rows must exist.
void addRow(Recordset& rs, const QString& grupo, const QString& numP, DbError* error = nullptr)
{
    rs.addNew();
    rs.setValue("num_p", numP);
    rs.setValue("puesto", "Puesto " + numP);
    rs.setValue("grupo", grupo);
    rs.setValue("entidad", "Grupo " + grupo);
    rs.setValue("Preguntas", AnswersFile::blankAnswers());
    rs.setValue("Buscar", AnswersFile::buscarKey(grupo, numP));
    rs.setValue("USUARIO", "clave");
    DbError local;
    if (!rs.update(error ? error : &local) && !error) {
        qFatal("fixture row not stored: %s", qPrintable(local.description));
    }
}

// Walks from the first row to eof, so the recordset is left at eof and callers must move it again;
// an empty recordset gives an empty list.
QStringList column(Recordset& rs, const QString& field)
{
    QStringList values;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        values << rs.text(field);
    }
    return values;
}

// Where a routine written as steps inside one transaction gives up.
enum class GiveUp { Never, AfterFirstStep, InsideNestedStep, AtCommit };

// The default parent is a null QVariant, which stores NULL and passes the foreign-key check.
bool insertStep(Database& db, int n, const QVariant& parent = {})
{
    return db.exec(QStringLiteral("INSERT INTO STEPS (n, parent) VALUES (?, ?)"), {n, parent});
}

// With InsideNestedStep it returns after rows 2 and 3 are already in the open transaction, so the
// test's count of zero proves they were undone.
bool nestedStep(Database& db, GiveUp giveUp)
{
    if (!insertStep(db, 2)) {
        return false;
    }
    for (int n = 3; n <= 4; ++n) {
        if (giveUp == GiveUp::InsideNestedStep && n == 4) {
            return false;
        }
        if (!insertStep(db, n)) {
            return false;
        }
    }
    return true;
}

// Every early return leaves the local Transaction unfinished; the test expects that to leave no
// rows and no open transaction. With Never, rows 1 to 4 are committed.
bool writeInSteps(Database& db, GiveUp giveUp, DbError* error)
{
    Transaction work(&db);
    // The conditions run in order: with AfterFirstStep only row 1 is written before giving up.
    if (!work.begin(error) || !insertStep(db, 1) || giveUp == GiveUp::AfterFirstStep ||
        !nestedStep(db, giveUp)) {
        return false;
    }
    // A row naming a parent that does not exist: the deferred key check refuses the COMMIT.
    if (giveUp == GiveUp::AtCommit && !insertStep(db, 9, 99)) {
        return false;
    }
    // With AtCommit, rows 1 to 4 and 9 are pending, and the deferred key check makes this commit
    // fail and fill the error.
    return work.commit(error);
}

} // namespace

// Lets GiveUp serve as a QTest data column.
Q_DECLARE_METATYPE(GiveUp)

class TestDatabase : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    Database m_db;
    // The database and recordset are reused across tests and reopened by init.
    Recordset m_rs;

private slots:
    void init()
    {
        // A random name gives each test a new file while m_dir lives as long as the test object.
        m_path = m_dir.filePath(QStringLiteral("PRUEBA%1.pue").arg(QRandomGenerator::global()->generate()));
        DbError error;
        QVERIFY2(AnswersFile::create(m_path, "clave", QFileInfo(m_path).fileName(), &error),
                 qPrintable(error.description));
        QVERIFY(AnswersFile::open(&m_db, m_path, "clave", &error));
        QVERIFY(m_rs.open(&m_db, "RESPUESTAS", {}, {}, "grupo, num_p", &error));
        // Three rows in group 1 and one each in groups 2 and 12, added out of order to exercise
        // the sort.
        for (const auto& [g, n] : QList<QPair<QString, QString>>{
                 {"1", "9"}, {"1", "10"}, {"2", "a1"}, {"1", "23"}, {"12", "3"}}) {
            addRow(m_rs, g, n);
        }
        // Reads again so the new rows appear in grupo, num_p order.
        QVERIFY(m_rs.requery());
    }

    void cleanup()
    {
        m_rs.close();
        m_db.close();
    }

    void textOrderWithoutRegardToCase()
    {
        // Text order, so "10" before "9"; groups "1" < "12" < "2".
        QCOMPARE(column(m_rs, "num_p"), QStringList({"10", "23", "9", "3", "a1"}));
        DbError error;
        // "A1" matches the existing "a1" of group 2 because key texts compare without regard to
        // case.
        addRow(m_rs, "2", "A1", &error);
        QCOMPARE(error.number, DbError::DuplicateKey);
    }

    // Numbers as people read them: the leading digits by value, then the rest of the text
    // without regard to case; texts without leading digits after all numbers.
    void naturalOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::addRow("2 before 10") << "2" << "10" << -1;
        QTest::addRow("10 before 100") << "10" << "100" << -1;
        QTest::addRow("7a after 7") << "7a" << "7" << 1;
        QTest::addRow("7a before 10") << "7a" << "10" << -1;
        QTest::addRow("number before letters") << "100" << "a1" << -1;
        QTest::addRow("a1 before B2, case ignored") << "a1" << "B2" << -1;
        QTest::addRow("B2 before c3") << "B2" << "c3" << -1;
        QTest::addRow("leading zeros by value") << "007" << "10" << -1;
        // Equal values, so the text decides and gives the pair a stable order.
        QTest::addRow("07 and 7 in a fixed order") << "07" << "7" << -1;
        // Past 63 bits the text decides: "9" sorts after "1", so the result is 1.
        QTest::addRow("beyond 63 bits: by the text") << "99999999999999999999"
                                                     << "100000000000000000000" << 1;
        QTest::addRow("rest compared after the value") << "12b" << "12A" << 1;
        QTest::addRow("equal") << "31a" << "31a" << 0;
        QTest::addRow("empty first") << "" << "a" << -1;
    }

    void naturalOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(NaturalOrder::compare(a, b), expected);
        // Swapping the arguments must flip the sign, which checks the order is antisymmetric.
        QCOMPARE(NaturalOrder::compare(b, a), -expected);
        // The engine orders by the same rule through the collation every connection has.
        const QVariant sorted = m_db.scalar(
            "SELECT group_concat(v, '|') FROM (SELECT ?1 AS v UNION ALL SELECT ?2 "
            "ORDER BY v COLLATE NUMERICO)",
            {a, b});
        // When both values are equal, either order joins to the same text.
        const QStringList inOrder = expected <= 0 ? QStringList{a, b} : QStringList{b, a};
        QCOMPARE(sorted.toString(), inOrder.join('|'));
    }

    void positionsAndBookmarks()
    {
        // Positions count from 1: the last of five rows is at 5, and past the end gives PosEof.
        QCOMPARE(m_rs.recordCount(), 5);
        m_rs.moveLast();
        QCOMPARE(m_rs.absolutePosition(), 5);
        m_rs.moveNext();
        QVERIFY(m_rs.eof());
        QCOMPARE(m_rs.absolutePosition(), Recordset::PosEof);
        m_rs.moveFirst();
        m_rs.movePrevious();
        QVERIFY(m_rs.bof());

        // Position 3 holds group 1, num_p "9".
        QVERIFY(m_rs.setAbsolutePosition(3));
        const Recordset::Bookmark mark = m_rs.bookmark();
        const QString numP = m_rs.text("num_p");
        addRow(m_rs, "0", "1"); // sorts first after the requery, shifting every position
        QVERIFY(m_rs.requery());
        QVERIFY(m_rs.setBookmark(mark));
        QCOMPARE(m_rs.text("num_p"), numP);
        // The bookmark follows the row: after the new first row, "9" is at position 4.
        QCOMPARE(m_rs.absolutePosition(), 4);
    }

    void findFilterSortClone()
    {
        m_rs.moveFirst();
        // Both (1, 23) and (12, 3) give the search key "123"; find searches from the current row
        // forward.
        QVERIFY(m_rs.find("buscar", "123")); // (1, 23) comes before (12, 3)
        QCOMPARE(m_rs.text("grupo"), QStringLiteral("1"));
        m_rs.moveNext();
        // The field name is matched without regard to case.
        QVERIFY(m_rs.find("BUSCAR", "123"));
        QCOMPARE(m_rs.text("grupo"), QStringLiteral("12"));
        m_rs.moveNext();
        QVERIFY(!m_rs.find("buscar", "123"));
        QVERIFY(m_rs.eof());
        m_rs.moveFirst();
        QVERIFY(m_rs.find("buscar", "2A1")); // texts compare without regard to case

        // The clone has its own filter, sort and position over the same data.
        Recordset clone = m_rs.clone();
        clone.setFilter("GRUPO", "1");
        QCOMPARE(clone.recordCount(), 3);
        clone.setSort({"PUESTO"});
        // Text order of the puesto field puts "Puesto 10" before "Puesto 9".
        QCOMPARE(column(clone, "puesto"), QStringList({"Puesto 10", "Puesto 23", "Puesto 9"}));
        QCOMPARE(m_rs.recordCount(), 5); // the original is untouched
        QCOMPARE(m_rs.text("num_p"), QStringLiteral("a1"));
        // An empty filter shows all five rows again.
        clone.setFilter({}, {});
        QCOMPARE(clone.recordCount(), 5);
    }

    void errorNumbers_data()
    {
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QVariant>("numP");
        QTest::addColumn<int>("number");
        QTest::addRow("duplicate") << "1" << QVariant("9") << DbError::DuplicateKey;
        QTest::addRow("empty number") << "5" << QVariant("") << DbError::EmptyRequired;
        QTest::addRow("null number") << "5" << QVariant() << DbError::EmptyRequired;
        // A 10-character number and a 4-character group are longer than these columns take.
        QTest::addRow("number too long") << "5" << QVariant("1234567890") << DbError::ValueTooLong;
        QTest::addRow("group too long") << "1234" << QVariant("1") << DbError::ValueTooLong;
    }

    void errorNumbers()
    {
        QFETCH(QString, grupo);
        QFETCH(QVariant, numP);
        QFETCH(int, number);
        m_rs.addNew();
        m_rs.setValue("grupo", grupo);
        m_rs.setValue("num_p", numP);
        DbError error;
        QVERIFY(!m_rs.update(&error));
        QCOMPARE(error.number, number);
        QVERIFY(!error.description.isEmpty());
        // Drops the pending new row, so the requery still finds five rows.
        m_rs.cancelUpdate();
        QVERIFY(m_rs.requery());
        QCOMPARE(m_rs.recordCount(), 5);
    }

    void rowChangedThroughAnotherConnection()
    {
        Database other;
        DbError error;
        QVERIFY(AnswersFile::open(&other, m_path, "clave", &error));
        Recordset theirs;
        QVERIFY(theirs.open(&other, "RESPUESTAS", {}, {}, "grupo, num_p"));

        m_rs.moveFirst();
        theirs.moveFirst();
        // A change of case only is still a change.
        QVERIFY(theirs.setValue("puesto", m_rs.text("puesto").toUpper()));
        QVERIFY(theirs.update(&error));

        QVERIFY(m_rs.setValue("puesto", "Mío"));
        // m_rs still holds the row as first read, so its update and delete are refused with
        // RowChanged.
        QVERIFY(!m_rs.update(&error));
        QCOMPARE(error.number, DbError::RowChanged);
        m_rs.cancelUpdate();
        QVERIFY(!m_rs.deleteCurrent(&error));
        QCOMPARE(error.number, DbError::RowChanged);

        // After reading again the change goes through.
        QVERIFY(m_rs.requery());
        QVERIFY(m_rs.setValue("puesto", "Mío"));
        QVERIFY(m_rs.update(&error));
        theirs.moveLast();
        QVERIFY(theirs.deleteCurrent(&error));
        m_rs.moveLast();
        // theirs deleted this row after m_rs last read, so the delete is refused.
        QVERIFY(!m_rs.deleteCurrent(&error));
        QCOMPARE(error.number, DbError::RowChanged);
    }

    void deleteKeepsTheNeighbours()
    {
        // Position 2 holds num_p "23"; after the delete the current row is "9".
        QVERIFY(m_rs.setAbsolutePosition(2));
        DbError error;
        QVERIFY(m_rs.deleteCurrent(&error));
        QCOMPARE(m_rs.recordCount(), 4);
        QCOMPARE(m_rs.text("num_p"), QStringLiteral("9")); // the next row moved up
        QVERIFY(m_rs.requery());
        QCOMPARE(m_rs.recordCount(), 4);
    }

    void editBufferIsDiscardedOnMove()
    {
        m_rs.moveFirst();
        m_rs.setValue("puesto", "cambiado");
        QCOMPARE(m_rs.editMode(), Recordset::EditMode::InProgress);
        QCOMPARE(m_rs.text("puesto"), QStringLiteral("cambiado"));
        // Moving drops the edit without storing it, which the requery confirms.
        m_rs.moveNext();
        QCOMPARE(m_rs.editMode(), Recordset::EditMode::None);
        QVERIFY(m_rs.requery());
        QCOMPARE(m_rs.text("puesto"), QStringLiteral("Puesto 10"));
    }

    void transactionSteps_data()
    {
        QTest::addColumn<GiveUp>("giveUp");
        QTest::addColumn<int>("rowsKept");
        QTest::newRow("committed") << GiveUp::Never << 4;
        QTest::newRow("early return after a step") << GiveUp::AfterFirstStep << 0;
        QTest::newRow("early return inside a nested step") << GiveUp::InsideNestedStep << 0;
        QTest::newRow("commit refused") << GiveUp::AtCommit << 0;
    }

    // Whatever way the routine leaves, the file holds all of its rows or none, and no
    // transaction is left open behind it.
    void transactionSteps()
    {
        QFETCH(GiveUp, giveUp);
        QFETCH(int, rowsKept);
        // Foreign keys are switched on for this connection; the fresh file per test lets the table
        // be created each time.
        QVERIFY(m_db.exec("PRAGMA foreign_keys = ON"));
        QVERIFY(m_db.exec("CREATE TABLE STEPS (n INTEGER PRIMARY KEY, parent INTEGER REFERENCES "
                          "STEPS (n) DEFERRABLE INITIALLY DEFERRED)"));
        DbError error;
        QCOMPARE(writeInSteps(m_db, giveUp, &error), rowsKept > 0);
        if (giveUp == GiveUp::AtCommit) {
            QVERIFY(!error.description.isEmpty());
        }
        QCOMPARE(m_db.scalar("SELECT count(*) FROM STEPS").toInt(), rowsKept);
        // A new begin succeeds only if the routine left no transaction open.
        Transaction next(&m_db);
        QVERIFY(next.begin(&error));
    }

    void transactionFinishesOnce()
    {
        Transaction work(&m_db);
        // Commit without begin fails and changes nothing.
        QVERIFY(!work.commit()); // nothing begun, nothing to commit
        QVERIFY(work.begin());
        QVERIFY(work.isOpen());
        QVERIFY(m_db.exec("DELETE FROM RESPUESTAS"));
        // Rolling back restores all five deleted rows and closes the transaction.
        work.rollback();
        QVERIFY(!work.isOpen());
        QVERIFY(!work.commit());
        QCOMPARE(m_db.scalar("SELECT count(*) FROM RESPUESTAS").toInt(), 5);
        work.rollback(); // a second time does nothing
        // The same Transaction can begin again after it finished.
        QVERIFY(work.begin());
        QVERIFY(m_db.exec("DELETE FROM RESPUESTAS"));
        QVERIFY(work.commit());
        QVERIFY(!work.isOpen());
        QCOMPARE(m_db.scalar("SELECT count(*) FROM RESPUESTAS").toInt(), 0);
    }

    // A non-empty cipher version shows the engine in use supports encryption.
    void engineIsSqlcipher() { QVERIFY(!Database::cipherVersion().isEmpty()); }
};

// No GUI is needed, so the test runs without a window system.
QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"

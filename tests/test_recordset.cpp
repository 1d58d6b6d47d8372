// The workstation recordset's behaviour on a file much larger than its fetch batch and its
// cache: every case reads rows that were never fetched, or were fetched and pushed out again.

#include "answers/AnswersFile.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;

namespace {

constexpr int Rows = 400; // 13 groups
// A fetch reads 16 rows and the cache keeps at most 48, so one pass over 401 rows pushes out most
// of what it read.
constexpr int Batch = 16;
constexpr int Cache = 48;

struct Workstation
{
    QString grupo;
    QString numP;
    QString puesto;
};

QString pairOf(const QString& grupo, const QString& numP)
{
    return grupo + '/' + numP;
}
// Without a current row both texts are empty and this gives "/", as positions checks.
QString pairOf(const Recordset& rs)
{
    return pairOf(rs.text("grupo"), rs.text("num_p"));
}

// The fixture's rows: (1, 23) and (12, 3) share the search key "123" far apart, and (5, ab)
// carries letters for the comparisons without regard to case.
QList<Workstation> fixtureRows()
{
    QList<Workstation> rows;
    for (int i = 0; i < Rows; ++i) {
        // 37 and 400 share no factor, so (i * 37) % Rows takes each value from 0 to 399 once and
        // no two rows share a puesto.
        rows.append({QString::number(i % 13), QString::number(i / 13),
                     QStringLiteral("Puesto %1").arg((i * 37) % Rows)});
    }
    rows.append({"5", "ab", "puesto AB"});
    return rows;
}

bool insert(Database& db, const Workstation& w)
{
    // entidad starts as "Grupo " plus the group; editConflicts rebuilds the same value with SQL to
    // put a changed row back.
    return db.exec(QStringLiteral("INSERT INTO RESPUESTAS (num_p, puesto, grupo, entidad, "
                                  "Preguntas, Buscar, USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {w.numP, w.puesto, w.grupo, "Grupo " + w.grupo, AnswersFile::blankAnswers(),
                    AnswersFile::buscarKey(w.grupo, w.numP), "clave"});
}

QStringList column(Recordset& rs, const QString& field)
{
    QStringList values;
    // Walking moves the recordset itself: column, pairs and sweep all leave it at end of file.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        values << rs.text(field);
    }
    return values;
}

QStringList pairs(Recordset& rs)
{
    QStringList values;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        values << pairOf(rs);
    }
    return values;
}

// Reads every row, so whatever the cache held before is pushed out.
void sweep(Recordset& rs)
{
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // Read only for the fetch it causes.
        rs.text("puesto");
    }
}

} // namespace

class TestRecordset : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    Database m_db;
    // Changes made through this connection reach m_rs only as rows changed by someone else.
    Database m_other; // a second user of the same file
    // Opened in init on m_db and closed in cleanup before either connection.
    Recordset m_rs{Batch, Cache};

    // The view order as the file gives it, independently of the recordset.
    QStringList expectedOrder()
    {
        QStringList order;
        // Taken from the file with SQL, so the recordset's order is checked against it, not
        // against itself.
        m_db.forEach(
            QStringLiteral("SELECT grupo, num_p FROM RESPUESTAS ORDER BY grupo, num_p"), {},
            [&](const DbRow& r) { order << pairOf(r[0].toString(), r[1].toString()); }, nullptr);
        return order;
    }

    bool outside(const QString& sql, const QVariantList& params)
    {
        DbError error;
        const bool ok = m_other.exec(sql, params, &error);
        if (!ok) {
            qWarning() << error.description;
        }
        // Success needs exactly one row changed, so a statement that matches no row fails the
        // case.
        return ok && m_other.changes() == 1;
    }

private slots:
    // One file is made and filled once; every case works on its own copy.
    void initTestCase()
    {
        const QString path = m_dir.filePath(QStringLiteral("MODELO.pue"));
        DbError error;
        QVERIFY2(AnswersFile::create(path, "clave", QFileInfo(path).fileName(), &error),
                 qPrintable(error.description));
        Database db;
        QVERIFY(AnswersFile::open(&db, path, "clave", &error));
        // All 401 inserts go in one transaction.
        QVERIFY(db.begin());
        for (const Workstation& w : fixtureRows()) {
            QVERIFY(insert(db, w));
        }
        QVERIFY(db.commit());
    }

    void init()
    {
        // A new name per case, so each case starts from the 401 rows of the model file whatever
        // earlier cases changed.
        m_path = m_dir.filePath(
            QStringLiteral("GRANDE%1.pue").arg(QRandomGenerator::global()->generate()));
        QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("MODELO.pue")), m_path));
        DbError error;
        QVERIFY(AnswersFile::open(&m_db, m_path, "clave", &error));
        QVERIFY(AnswersFile::open(&m_other, m_path, "clave", &error));
        // No filter and sorted by group then number, the same order expectedOrder reads.
        QVERIFY(m_rs.open(&m_db, "RESPUESTAS", {}, {}, "grupo, num_p", &error));
        QCOMPARE(m_rs.batchRows(), Batch);
        QCOMPARE(m_rs.cacheRows(), Cache);
    }

    void cleanup()
    {
        // The recordset is closed before the connection it reads through.
        m_rs.close();
        m_other.close();
        m_db.close();
    }

    void wholeViewInBothDirections()
    {
        const QStringList order = expectedOrder();
        QCOMPARE(m_rs.recordCount(), Rows + 1);
        // The count is known before any row is fetched.
        QCOMPARE(m_rs.rowsFetched(), 0);
        QCOMPARE(pairs(m_rs), order);
        QCOMPARE(m_rs.rowsFetched(), Rows + 1); // each row fetched once going forward
        QVERIFY(m_rs.cachedRows() <= Cache);
        QStringList backwards;
        for (m_rs.moveLast(); !m_rs.bof(); m_rs.movePrevious()) {
            backwards.prepend(pairOf(m_rs));
        }
        QCOMPARE(backwards, order);
        // Going back, the cache holds only the last rows read, so rows are fetched again, each at
        // most once more: between 402 and 802 fetches in all.
        QVERIFY(m_rs.rowsFetched() > Rows + 1);
        QVERIFY(m_rs.rowsFetched() <= 2 * (Rows + 1));
        QVERIFY(m_rs.cachedRows() <= Cache);
        // Rows read without moving, scattered over the whole view.
        const int grupo = m_rs.fieldIndex("GRUPO");
        const int numP = m_rs.fieldIndex("num_p");
        QRandomGenerator random(488);
        for (int i = 0; i < 300; ++i) {
            // valueAt takes a 0-based row while absolutePosition is 1-based; the fixed seed picks
            // the same 300 rows each run.
            const int row = int(random.bounded(quint32(order.size())));
            QCOMPARE(
                pairOf(m_rs.valueAt(row, grupo).toString(), m_rs.valueAt(row, numP).toString()),
                order[row]);
        }
        // Rows outside 0 to 400 give an invalid value.
        QVERIFY(!m_rs.valueAt(order.size(), grupo).isValid());
        QVERIFY(!m_rs.valueAt(-1, grupo).isValid());
    }

    void positions_data()
    {
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<int>("position");
        const int last = Rows + 1;
        QTest::addRow("first") << QStringList{"first"} << 1;
        QTest::addRow("last") << QStringList{"last"} << last;
        QTest::addRow("absolute") << QStringList{"abs 17"} << 17;
        QTest::addRow("forward over batches") << QStringList{"abs 17", "move 40"} << 57;
        // 401 - 390 = 11, reached by one move across most of the view.
        QTest::addRow("back from the end") << QStringList{"last", "move -390"} << last - 390;
        // Position 401 is the last row, so one more step reaches end of file.
        QTest::addRow("past the end") << QStringList{"abs 401", "next"} << int(Recordset::PosEof);
        QTest::addRow("before the start") << QStringList{"first", "prev"} << int(Recordset::PosBof);
        // 200 - 500 falls before the start; the move stops at PosBof instead of being refused.
        QTest::addRow("far before")
            << QStringList{"abs 200", "move -500"} << int(Recordset::PosBof);
        QTest::addRow("far after") << QStringList{"abs 5", "move 1000"} << int(Recordset::PosEof);
        // From end of file, prev returns to row 401 and a second prev reaches 400.
        QTest::addRow("back in from the end")
            << QStringList{"last", "next", "prev", "prev"} << last - 1;
        // Positions outside 1 to 401 are refused and leave the row at 300.
        QTest::addRow("absolute 0 refused") << QStringList{"abs 300", "abs 0"} << 300;
        QTest::addRow("absolute past the end refused") << QStringList{"abs 300", "abs 402"} << 300;
    }

    void positions()
    {
        QFETCH(QStringList, moves);
        QFETCH(int, position);
        const QStringList order = expectedOrder();
        for (const QString& m : moves) {
            const QString verb = m.section(' ', 0, 0);
            const int n = m.section(' ', 1, 1).toInt();
            if (verb == "first") {
                m_rs.moveFirst();
            } else if (verb == "last") {
                m_rs.moveLast();
            } else if (verb == "next") {
                m_rs.moveNext();
            } else if (verb == "prev") {
                m_rs.movePrevious();
            } else if (verb == "move") {
                m_rs.move(n);
            } else {
                // Any other verb is taken as "abs".
                m_rs.setAbsolutePosition(n);
            }
        }
        QCOMPARE(m_rs.absolutePosition(), position);
        // A current row exists only at positive positions, so PosEof and PosBof are never
        // positive.
        QCOMPARE(m_rs.hasCurrent(), position > 0);
        if (position > 0) {
            QCOMPARE(pairOf(m_rs), order[position - 1]);
        } else {
            QVERIFY(pairOf(m_rs) == "/");
        }
    }

    void bookmarksSurviveRequery_data()
    {
        QTest::addColumn<int>("position");
        QTest::addRow("first") << 1;
        QTest::addRow("middle") << 150;
        QTest::addRow("last") << Rows + 1;
    }

    void bookmarksSurviveRequery()
    {
        QFETCH(int, position);
        QVERIFY(m_rs.setAbsolutePosition(position));
        const Recordset::Bookmark mark = m_rs.bookmark();
        const QString pair = pairOf(m_rs);
        // Someone else adds two rows that sort first and deletes one in the middle.
        QVERIFY(
            outside("INSERT INTO RESPUESTAS (num_p, grupo, Buscar) VALUES ('!a', '0', '0!a')", {}));
        QVERIFY(
            outside("INSERT INTO RESPUESTAS (num_p, grupo, Buscar) VALUES ('!b', '0', '0!b')", {}));
        QVERIFY(outside("DELETE FROM RESPUESTAS WHERE grupo = '7' AND num_p = '11'", {}));
        // Reads every row so the marked row is no longer cached when requery runs.
        sweep(m_rs);
        QVERIFY(m_rs.requery());
        const QStringList order = expectedOrder();
        // 401 rows, plus two inserted, minus one deleted, is 402.
        QCOMPARE(m_rs.recordCount(), Rows + 2);
        QVERIFY(m_rs.setBookmark(mark));
        QCOMPARE(pairOf(m_rs), pair);
        // The row keeps its identity but not its place: after the two new rows sort first, the row
        // marked at position 1 is at 3.
        QCOMPARE(m_rs.absolutePosition(), order.indexOf(pair) + 1);
        QCOMPARE(pairs(m_rs), order);
    }

    void bookmarkOfADeletedRowIsRefused()
    {
        QVERIFY(m_rs.setAbsolutePosition(222));
        const Recordset::Bookmark mark = m_rs.bookmark();
        QVERIFY(outside("DELETE FROM RESPUESTAS WHERE grupo = ? AND num_p = ?",
                        {m_rs.text("grupo"), m_rs.text("num_p")}));
        QVERIFY(m_rs.requery());
        QVERIFY(m_rs.setAbsolutePosition(3));
        // The refused bookmark leaves the position set before, 3.
        QVERIFY(!m_rs.setBookmark(mark));
        QCOMPARE(m_rs.absolutePosition(), 3);
    }

    void findFromTheCurrentRow_data()
    {
        QTest::addColumn<QString>("startPair");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("found");
        // From 0/0 the first match is 1/23, since group 1 comes before group 12.
        QTest::addRow("first of a shared key") << "0/0"
                                               << "buscar"
                                               << "123"
                                               << "1/23";
        QTest::addRow("current row included") << "1/23"
                                              << "Buscar"
                                              << "123"
                                              << "1/23";
        // The search starts at the current row and goes forward, so from 1/24 it passes 1/23 and
        // stops at 12/3.
        QTest::addRow("next of a shared key") << "1/24"
                                              << "BUSCAR"
                                              << "123"
                                              << "12/3";
        // Nothing matches after 12/3, so find fails and leaves the recordset at end of file.
        QTest::addRow("none after the last") << "12/4"
                                             << "buscar"
                                             << "123"
                                             << "";
        QTest::addRow("without regard to case") << "0/0"
                                                << "buscar"
                                                << "5AB"
                                                << "5/ab";
        // Values also match without regard to case: i = 227 is group 6, number 17, and 227 * 37 =
        // 8399 leaves 399 over 400.
        QTest::addRow("another field") << "0/0"
                                       << "puesto"
                                       << "PUESTO 399"
                                       << "6/17";
        // An unknown field name fails like a miss, ending at end of file.
        QTest::addRow("unknown field") << "0/0"
                                       << "nada"
                                       << "1"
                                       << "";
        QTest::addRow("nothing matches") << "3/3"
                                         << "buscar"
                                         << "zz"
                                         << "";
    }

    void findFromTheCurrentRow()
    {
        QFETCH(QString, startPair);
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(QString, found);
        const QStringList order = expectedOrder();
        QVERIFY(order.contains(startPair));
        // Every search starts with the cache holding only the tail of the view.
        sweep(m_rs);
        QVERIFY(m_rs.setAbsolutePosition(order.indexOf(startPair) + 1));
        QCOMPARE(m_rs.find(field, key), !found.isEmpty());
        if (found.isEmpty()) {
            QVERIFY(m_rs.eof());
            QCOMPARE(m_rs.absolutePosition(), Recordset::PosEof);
        } else {
            QCOMPARE(pairOf(m_rs), found);
            QCOMPARE(m_rs.absolutePosition(), order.indexOf(found) + 1);
        }
    }

    void filterThenSort()
    {
        QVERIFY(m_rs.setAbsolutePosition(77));
        const QString here = pairOf(m_rs);
        const QList<Workstation> rows = fixtureRows();

        // The clone is a separate view; its filter and sort must leave m_rs at 401 rows and
        // position 77, as checked at the end.
        Recordset view = m_rs.clone();
        view.setFilter("GRUPO", "3");
        QStringList expected;
        for (const QString& p : expectedOrder()) {
            if (p.startsWith("3/")) {
                expected << p;
            }
        }
        QCOMPARE(pairs(view), expected);

        // Sorting keeps the filter and the current row; texts compare without regard to case.
        QVERIFY(view.setAbsolutePosition(5));
        const QString current = pairOf(view);
        // The expected list sorts as text, so "Puesto 10" comes before "Puesto 2".
        view.setSort({"PUESTO"});
        QCOMPARE(pairOf(view), current);
        QStringList puestos;
        for (const Workstation& w : rows) {
            if (w.grupo == "3") {
                puestos << w.puesto;
            }
        }
        std::sort(puestos.begin(), puestos.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(column(view, "puesto"), puestos);

        // Without the filter the sort applies to every row.
        view.setFilter({}, {});
        QCOMPARE(view.recordCount(), Rows + 1);
        QStringList all;
        for (const Workstation& w : rows) {
            all << w.puesto;
        }
        std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(column(view, "puesto"), all);

        QCOMPARE(m_rs.recordCount(), Rows + 1);
        QCOMPARE(m_rs.absolutePosition(), 77);
        QCOMPARE(pairOf(m_rs), here);
    }

    void cloneIsIndependent()
    {
        QVERIFY(m_rs.setAbsolutePosition(100));
        const QString here = pairOf(m_rs);
        Recordset view = m_rs.clone();
        QCOMPARE(view.recordCount(), m_rs.recordCount());
        // A clone starts at its first row, not at the original's position.
        QCOMPARE(view.absolutePosition(), 1);
        view.moveLast();
        sweep(view);
        QCOMPARE(m_rs.absolutePosition(), 100);
        QCOMPARE(pairOf(m_rs), here);

        // A change through the clone is a change made by someone else for the original.
        QVERIFY(view.setAbsolutePosition(100));
        QVERIFY(view.setValue("puesto", "por el clon"));
        DbError error;
        QVERIFY(view.update(&error));
        QCOMPARE(view.text("puesto"), QStringLiteral("por el clon"));
        QVERIFY(m_rs.setValue("puesto", "por el original"));
        // m_rs still holds the value read before the clone's update, so its update is refused with
        // RowChanged.
        QVERIFY(!m_rs.update(&error));
        QCOMPARE(error.number, DbError::RowChanged);
        // The pending edit is dropped before requery reads the clone's value.
        m_rs.cancelUpdate();
        QVERIFY(m_rs.requery());
        QVERIFY(m_rs.setAbsolutePosition(100));
        QCOMPARE(m_rs.text("puesto"), QStringLiteral("por el clon"));

        view.close();
        QCOMPARE(m_rs.recordCount(), Rows + 1);
        QCOMPARE(pairOf(m_rs), here);
    }

    void editConflicts_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("readBefore");
        QTest::addColumn<bool>("conflict");
        // Three positions, read or not, five changes: 30 rows.
        for (int position : {1, 200, Rows + 1}) {
            for (bool read : {false, true}) {
                const QByteArray at = QByteArray::number(position) + (read ? " read" : " unread");
                // Every puesto has lowercase letters, so upper() always alters it, and a change of
                // letter case alone counts as a conflict.
                QTest::addRow("case only, %s", at.constData())
                    << position << "case" << read << true;
                QTest::addRow("deleted, %s", at.constData())
                    << position << "delete" << read << true;
                // Preguntas is not the field being edited, yet its change is a conflict: the check
                // covers the whole row.
                QTest::addRow("answers, %s", at.constData())
                    << position << "answers" << read << true;
                // entidad is changed and then set back to its inserted value, so the row ends as
                // it was read and no conflict arises.
                QTest::addRow("changed and put back, %s", at.constData())
                    << position << "restore" << read << false;
                QTest::addRow("untouched, %s", at.constData())
                    << position << "none" << read << false;
            }
        }
    }

    void editConflicts()
    {
        QFETCH(int, position);
        QFETCH(QString, change);
        QFETCH(bool, readBefore);
        QFETCH(bool, conflict);
        const QStringList order = expectedOrder();
        const QString grupo = order[position - 1].section('/', 0, 0);
        const QString numP = order[position - 1].section('/', 1, 1);
        // Either the row was fetched and pushed out before the outside change, or it was never
        // fetched; the outcome must be the same.
        if (readBefore) {
            QVERIFY(m_rs.setAbsolutePosition(position));
            QCOMPARE(pairOf(m_rs), order[position - 1]);
            sweep(m_rs); // and pushed out of the cache again
        }
        const QVariantList key{grupo, numP};
        const QString where = QStringLiteral(" WHERE grupo = ? AND num_p = ?");
        if (change == "case") {
            QVERIFY(outside("UPDATE RESPUESTAS SET puesto = upper(puesto)" + where, key));
        } else if (change == "delete") {
            QVERIFY(outside("DELETE FROM RESPUESTAS" + where, key));
        } else if (change == "answers") {
            QVERIFY(outside("UPDATE RESPUESTAS SET Preguntas = 'S'" + where, key));
        } else if (change == "restore") {
            QVERIFY(outside("UPDATE RESPUESTAS SET entidad = 'otra'" + where, key));
            QVERIFY(outside("UPDATE RESPUESTAS SET entidad = 'Grupo ' || grupo" + where, key));
        }
        QVERIFY(m_rs.setAbsolutePosition(position));
        QVERIFY(m_rs.setValue("entidad", "Mía"));
        DbError error;
        QCOMPARE(m_rs.update(&error), !conflict);
        QCOMPARE(error.number, conflict ? DbError::RowChanged : 0);
        if (conflict) {
            QVERIFY(!error.description.isEmpty());
            m_rs.cancelUpdate();
            // A row found changed cannot be deleted either, and the view keeps its 401 rows.
            QVERIFY(!m_rs.deleteCurrent(&error));
            QCOMPARE(error.number, DbError::RowChanged);
            QCOMPARE(m_rs.recordCount(), Rows + 1);
            // After reading again the change goes through (unless the row is gone).
            QVERIFY(m_rs.requery());
            // After the outside delete, requery finds 400 rows and there is no row left to edit.
            if (change == "delete") {
                QCOMPARE(m_rs.recordCount(), Rows);
                return;
            }
            QVERIFY(m_rs.setAbsolutePosition(position));
            QVERIFY(m_rs.setValue("entidad", "Mía"));
            QVERIFY2(m_rs.update(&error), qPrintable(error.description));
        }
        QCOMPARE(m_rs.text("entidad"), QStringLiteral("Mía"));
        // Read through the other connection, so the update is shown to be in the file.
        QCOMPARE(m_other.scalar("SELECT entidad FROM RESPUESTAS" + where, key).toString(),
                 QStringLiteral("Mía"));
        QVERIFY(m_rs.deleteCurrent(&error));
        QCOMPARE(m_rs.recordCount(), Rows);
    }

    void deletingTheLastRow()
    {
        const QStringList order = expectedOrder();
        m_rs.moveLast();
        DbError error;
        // With no row after the last one, the recordset moves to end of file; a second delete
        // there fails with General.
        QVERIFY(m_rs.deleteCurrent(&error));
        QCOMPARE(m_rs.recordCount(), Rows);
        QVERIFY(m_rs.eof());
        QVERIFY(!m_rs.hasCurrent());
        QCOMPARE(m_rs.absolutePosition(), Recordset::PosEof);
        QVERIFY(!m_rs.deleteCurrent(&error));
        QCOMPARE(error.number, DbError::General);
        // The old second-to-last row is now the last.
        m_rs.moveLast();
        QCOMPARE(pairOf(m_rs), order[Rows - 1]);
        QVERIFY(m_rs.requery());
        QCOMPARE(m_rs.recordCount(), Rows);

        // The only row of a filtered view.
        Recordset view = m_rs.clone();
        // Only the row (5, ab) carries this search key.
        view.setFilter("Buscar", "5ab");
        QCOMPARE(view.recordCount(), 1);
        QVERIFY(view.deleteCurrent(&error));
        QCOMPARE(view.recordCount(), 0);
        QVERIFY(view.bof());
        QVERIFY(view.eof());
        // An empty view is at both bof and eof, at PosBof, with bookmark 0 and no field values.
        QCOMPARE(view.absolutePosition(), Recordset::PosBof);
        QCOMPARE(view.bookmark(), Recordset::Bookmark(0));
        QVERIFY(!view.value("grupo").isValid());
    }

    void addUpdateDelete()
    {
        DbError error;
        // A new row goes to the end of the view until the next requery sorts it in.
        m_rs.setAbsolutePosition(10);
        m_rs.addNew();
        QCOMPARE(m_rs.editMode(), Recordset::EditMode::Add);
        m_rs.setValue("grupo", "0");
        m_rs.setValue("num_p", "!nuevo");
        m_rs.setValue("puesto", "Nuevo");
        m_rs.setValue("Buscar", "0!nuevo");
        QVERIFY2(m_rs.update(&error), qPrintable(error.description));
        QCOMPARE(m_rs.editMode(), Recordset::EditMode::None);
        QCOMPARE(m_rs.recordCount(), Rows + 2);
        // An added row joins the end of the view: position 402 of 402.
        QCOMPARE(m_rs.absolutePosition(), Rows + 2);
        QCOMPARE(pairOf(m_rs), QStringLiteral("0/!nuevo"));
        const Recordset::Bookmark added = m_rs.bookmark();
        sweep(m_rs);
        QVERIFY(m_rs.setBookmark(added));
        QCOMPARE(m_rs.text("puesto"), QStringLiteral("Nuevo"));
        // Its own change is no conflict, nor is a second one without reading again.
        QVERIFY(m_rs.setValue("puesto", "Nuevo 2"));
        QVERIFY(m_rs.update(&error));
        QVERIFY(m_rs.setValue("puesto", "Nuevo 3"));
        QVERIFY(m_rs.update(&error));
        QVERIFY(m_rs.requery());
        QVERIFY(m_rs.setBookmark(added));
        // After requery the row takes its sorted place, first in the view.
        QCOMPARE(m_rs.absolutePosition(), 1);
        QCOMPARE(m_rs.text("puesto"), QStringLiteral("Nuevo 3"));

        // An update far into the file, read back after the row left the cache.
        QVERIFY(m_rs.setAbsolutePosition(300));
        const Recordset::Bookmark mark = m_rs.bookmark();
        QVERIFY(m_rs.setValue("puesto", "Cambiado"));
        // The unsaved value already shows through valueAt on the current row; position 300 is
        // 0-based row 299.
        QCOMPARE(m_rs.valueAt(299, m_rs.fieldIndex("puesto")).toString(),
                 QStringLiteral("Cambiado"));
        QVERIFY(m_rs.update(&error));
        sweep(m_rs);
        QVERIFY(m_rs.setBookmark(mark));
        QCOMPARE(m_rs.absolutePosition(), 300);
        QCOMPARE(m_rs.text("puesto"), QStringLiteral("Cambiado"));
        QVERIFY(m_rs.setValue("puesto", "Otra vez"));
        QVERIFY(m_rs.update(&error));

        // Deleting a row moves the next one up.
        const QStringList before = pairs(m_rs);
        QVERIFY(m_rs.setAbsolutePosition(250));
        QVERIFY(m_rs.deleteCurrent(&error));
        // before[250] is the row that was at position 251.
        QCOMPARE(pairOf(m_rs), before[250]);
        QCOMPARE(m_rs.absolutePosition(), 250);
        QCOMPARE(m_rs.recordCount(), Rows + 1);
        QVERIFY(m_rs.requery());
        // 402 rows less the deleted one is 401.
        QCOMPARE(m_rs.recordCount(), Rows + 1);
        // before[249], the row deleted at position 250, is gone from the file.
        QVERIFY(!pairs(m_rs).contains(before[249]));
    }

    void editBufferShowsOnlyOnTheCurrentRow()
    {
        const int puesto = m_rs.fieldIndex("puesto");
        QVERIFY(m_rs.setAbsolutePosition(120));
        // 0-based row 120 is position 121, the row after the current one.
        const QString other = m_rs.valueAt(120, puesto).toString();
        QVERIFY(m_rs.setValue("puesto", "en edición"));
        Recordset reader = m_rs.clone();
        sweep(reader); // other readers do not disturb the buffer
        // The unsaved value shows only at the current row, 0-based 119.
        QCOMPARE(m_rs.valueAt(119, puesto).toString(), QStringLiteral("en edición"));
        QCOMPARE(m_rs.valueAt(120, puesto).toString(), other);
        QCOMPARE(m_rs.text("puesto"), QStringLiteral("en edición"));
        // Moving away ends the edit without saving it, so the stored value shows on return.
        m_rs.moveNext();
        QCOMPARE(m_rs.editMode(), Recordset::EditMode::None);
        m_rs.movePrevious();
        QVERIFY(m_rs.text("puesto") != QStringLiteral("en edición"));
    }
};

QTEST_GUILESS_MAIN(TestRecordset)
#include "test_recordset.moc"

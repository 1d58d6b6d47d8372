// The parts a recordset is made of, each on its own: the keyset with its view and cursor, the
// row cache, the edit buffer, the ordering of values and the row writer.
#include "platform/db/Database.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/KeysetView.h"
#include "platform/db/RowCache.h"
#include "platform/db/RowOrder.h"
#include "platform/db/RowWriter.h"

#include <QtTest>

using namespace desklab;

namespace {

// Builds a one-value cache row: the text is its only value, and the second member is the text's
// length plus one. So "uno" gives 4 and "cuatro" gives 7, and it is never zero.
RowCache::Row row(const QString& text)
{
    return {{text}, quint64(text.size() + 1)};
}

// Reads the rowids by view position, from 0 up to size() - 1. The list therefore shows what the
// cursor walks through, not the keyset's own order.
QList<qint64> visibleRowids(const KeysetView& rows)
{
    QList<qint64> ids;
    for (int i = 0; i < rows.size(); ++i) {
        ids << rows.rowidAt(i);
    }
    return ids;
}

// Rows 10, 20, 30, 40, 50 shown in the order 50, 20, 40 (10 and 30 filtered out).
KeysetView arrangedView()
{
    KeysetView rows;
    rows.reset({{10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}});
    // The view holds keyset indexes: 4, 1 and 3 pick rowids 50, 20 and 40. Indexes 0 and 2 stay in
    // the keyset but are not shown.
    rows.setView({4, 1, 3});
    return rows;
}

} // namespace

class TestRecordsetParts : public QObject
{
    Q_OBJECT

private slots:
    // Traces the use order with a capacity of 3. After storing 1, 2, 3 and using 1, the order from
    // oldest is 2, 3, 1. Peek leaves that order alone. Storing 4 makes it 2, 3, 1, 4, and trim
    // then drops 2, the oldest.
    void cacheDropsTheRowsUsedLongestAgo()
    {
        RowCache cache(3);
        cache.store(1, row("uno"));
        cache.store(2, row("dos"));
        cache.store(3, row("tres"));
        QVERIFY(cache.use(1));           // now the newest but for what comes
        QCOMPARE(cache.peek(2).values, QVariantList{"dos"}); // a look is no use
        cache.store(4, row("cuatro"));
        QCOMPARE(cache.size(), 4);       // stored whole; trimmed after the batch
        cache.trim();
        QCOMPARE(cache.size(), 3);
        QVERIFY(!cache.contains(2));
        QVERIFY(cache.contains(1) && cache.contains(3) && cache.contains(4));
        // Lowering the capacity trims at once, with no call to trim: only 4, the most recently
        // stored, survives.
        cache.setCapacity(1);
        QVERIFY(cache.contains(4));
        QCOMPARE(cache.size(), 1);
        // Once a row is evicted, use reports false and peek gives a row with no values instead of
        // failing.
        QVERIFY(!cache.use(1));
        QVERIFY(cache.peek(1).values.isEmpty());
    }

    // The buffer accepts values only while a change or an add is under way. It records which
    // columns were set, so that only those are written.
    void editBufferWritesOnlyWhatWasSet()
    {
        EditBuffer edit;
        QCOMPARE(edit.mode(), EditBuffer::Mode::None);
        edit.set(0, "ignorado"); // nothing is being edited
        QVERIFY(edit.setColumns().isEmpty());

        // Starts a change from three read values, a fingerprint of 77 and a width of 4 columns.
        // The fourth column has no read value and starts as a null QVariant.
        edit.beginChange({"a", "b", "c"}, 77, 4);
        QCOMPARE(edit.mode(), EditBuffer::Mode::InProgress);
        edit.set(2, "C");
        edit.set(0, "A");
        edit.set(9, "fuera"); // no such column
        // The set columns come back ascending, 0 then 2, even though 2 was set first. The
        // out-of-range 9 is dropped.
        QCOMPARE(edit.setColumns(), (QVector<int>{0, 2}));
        QCOMPARE(edit.values(), (QVariantList{"A", "b", "C", QVariant()}));
        QCOMPARE(edit.original(), (QVariantList{"a", "b", "c"}));
        QCOMPARE(edit.originalFingerprint(), quint64(77));

        // Starting an add discards the change entirely: no set columns, no original row, and every
        // value null.
        edit.beginAdd(2);
        QCOMPARE(edit.mode(), EditBuffer::Mode::Add);
        QVERIFY(edit.setColumns().isEmpty());
        QVERIFY(edit.original().isEmpty());
        QVERIFY(edit.value(0).isNull());
        edit.clear();
        QCOMPARE(edit.mode(), EditBuffer::Mode::None);
        QVERIFY(edit.values().isEmpty());
    }

    // The view from arrangedView has 3 rows, so positions run from -1 (before the first) to 3
    // (past the last). A move stops at whichever end it passes.
    void cursorStopsAtTheEnds_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("to");
        QTest::newRow("forward") << 0 << 2 << 2;
        QTest::newRow("past the last") << 1 << 10 << 3;
        QTest::newRow("before the first") << 1 << -10 << -1;
        QTest::newRow("from past the last back") << 3 << -1 << 2;
        // 2 plus the largest int does not fit in an int, yet the cursor must still stop at 3.
        QTest::newRow("far beyond int") << 2 << std::numeric_limits<int>::max() << 3;
    }

    void cursorStopsAtTheEnds()
    {
        QFETCH(int, from);
        QFETCH(int, rows);
        QFETCH(int, to);
        KeysetView view = arrangedView();
        view.setPos(from);
        view.move(rows);
        QCOMPARE(view.pos(), to);
        // The three flags follow from the position alone: there is a current row only at 0 to 2,
        // bof only at -1 and eof only at 3.
        QCOMPARE(view.hasCurrent(), to >= 0 && to < 3);
        QCOMPARE(view.bof(), to < 0);
        QCOMPARE(view.eof(), to >= 3);
    }

    void viewFollowsWritesAndDeletes()
    {
        KeysetView view = arrangedView();
        QCOMPARE(visibleRowids(view), (QList<qint64>{50, 20, 40}));
        // find returns a view position, not a keyset index: 40 is third in the view.
        QCOMPARE(view.find(40), 2);
        QCOMPARE(view.find(30), -1); // in the keyset, not in the view
        view.setPos(1);
        view.removeCurrent(); // 20: the rows after it in the keyset move down one place
        QCOMPARE(visibleRowids(view), (QList<qint64>{50, 40}));
        // The keyset drops from five keys to four, so removeCurrent takes the row out of the
        // keyset as well as the view.
        QCOMPARE(view.keyCount(), 4);
        QCOMPARE(view.rowidAt(view.pos()), qint64(40)); // the next one moved up
        view.setCurrentFingerprint(99);
        // at takes a view position, so position 1 is the current row 40, whose fingerprint was
        // just set.
        QCOMPARE(view.at(1).fingerprint, quint64(99));
        // Appending adds the key to both the keyset and the view and makes the new row current.
        view.append({60, 6});
        QCOMPARE(visibleRowids(view), (QList<qint64>{50, 40, 60}));
        QCOMPARE(view.pos(), 2);
        view.moveLast();
        QCOMPARE(view.pos(), 2);
        view.reset({});
        QVERIFY(view.bof() && view.eof() && !view.hasCurrent());
        // On an empty view moveLast lands on 0, which equals the size, so there is still no
        // current row.
        view.moveLast();
        QCOMPARE(view.pos(), 0);
    }

    // Values order as the key columns do. Null comes before anything. Texts compare without regard
    // to case, ñ included, and character by character. Numbers compare by value, and a number
    // equals a text of the same digits.
    void valuesCompareAsTheKeyColumns_data()
    {
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("same");
        QTest::newRow("two Nulls") << QVariant() << QVariant() << 0 << true;
        QTest::newRow("Null first") << QVariant() << QVariant("") << -1 << false;
        QTest::newRow("case ignored") << QVariant("ñu") << QVariant("ÑU") << 0 << true;
        QTest::newRow("texts") << QVariant("a") << QVariant("B") << -1 << false;
        QTest::newRow("texts of digits") << QVariant("10") << QVariant("9") << -1 << false;
        QTest::newRow("numbers by value") << QVariant(10) << QVariant(9.5) << 1 << false;
        QTest::newRow("number and text") << QVariant(7) << QVariant("7") << 0 << true;
    }

    void valuesCompareAsTheKeyColumns()
    {
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(int, order);
        QFETCH(bool, same);
        // qBound turns any negative or positive result into -1 or 1, so only the sign is checked.
        // Swapping the arguments must flip that sign.
        QCOMPARE(qBound(-1, RowOrder::compare(a, b), 1), order);
        QCOMPARE(qBound(-1, RowOrder::compare(b, a), 1), -order);
        QCOMPARE(RowOrder::same(a, b), same);
    }

    // Sorting keeps the input order among equal rows. The empty row 14 sorts first. ("a", 1) for
    // row 12 comes before ("A", 2) for row 11 by the second column. ("b", 1) for row 10 and ("B",
    // 1) for row 13 compare equal, so they keep the order 10, 13.
    void sortKeepsTheOrderOfEqualRows()
    {
        const QVector<int> rows{10, 11, 12, 13, 14};
        const QVector<QVariantList> values{
            {"b", 1}, {"A", 2}, {"a", 1}, {"B", 1}, {}}; // 14: a row gone from the file
        QCOMPARE(RowOrder::sorted(rows, values), (QVector<int>{14, 12, 11, 10, 13}));
    }

    // The writer guards each update and delete with the values the row had when it was read. An
    // insert writes only the columns it is given.
    void writerTouchesOnlyARowStillAsRead()
    {
        Database db;
        DbError error;
        QVERIFY2(db.open(":memory:", {}, Database::Access::Create, &error),
                 qPrintable(error.description));
        // The table and one column have names that only work quoted: one holds a space and the
        // other a doubled quote. The writer therefore has to quote both identifiers.
        QVERIFY(db.exec("CREATE TABLE \"una tabla\" (nombre TEXT, \"n\"\"º\" INTEGER)"));
        RowWriter writer;
        writer.setTable(&db, "una tabla", {"nombre", "n\"º"});

        qint64 rowid = 0;
        // Only column 1 is given, so nombre keeps its default and reads back as NULL.
        QVERIFY(writer.insert({1}, {QVariant(), 5}, &rowid, &error));
        QVERIFY(rowid > 0);
        QCOMPARE(db.scalar("SELECT count(*) FROM \"una tabla\" WHERE nombre IS NULL").toInt(), 1);

        // Read as (Null, 5): the change goes through; read as anything else it does not.
        QVERIFY(writer.update(rowid, {0}, {"Ana", 5}, {QVariant(), 5}, &error));
        // The stored text differs from the read value only in case, and that still counts as a
        // changed row.
        QVERIFY(!writer.update(rowid, {0}, {"Eva", 5}, {"ANA", 5}, &error));
        QCOMPARE(error.number, DbError::RowChanged);
        // A read value of 6 against the stored 5 refuses the delete as well. The row keeps the
        // text written by the first update.
        QVERIFY(!writer.remove(rowid, {"Ana", 6}, &error));
        QCOMPARE(error.number, DbError::RowChanged);
        QCOMPARE(db.scalar("SELECT nombre FROM \"una tabla\"").toString(), QStringLiteral("Ana"));

        QVERIFY(writer.remove(rowid, {"Ana", 5}, &error));
        QCOMPARE(db.scalar("SELECT count(*) FROM \"una tabla\"").toInt(), 0);
        QVERIFY(writer.insert({}, {}, &rowid, &error)); // every column takes its default
        QCOMPARE(db.scalar("SELECT count(*) FROM \"una tabla\"").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRecordsetParts)
#include "test_recordsetparts.moc"

// The grid's model over a recordset of many rows: a view asks only for the rows it shows, so
// only those (and their batch) are read from the file.

#include "answers/AnswersFile.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/RecordsetModel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;

namespace {
// 3000 rows against a batch of 16 and a cache of 64: the grid must read only around the rows it
// shows.
constexpr int Rows = 3000;
constexpr int Batch = 16;
constexpr int Cache = 64;
} // namespace

class TestRecordsetModel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Database m_db;

private slots:
    void initTestCase()
    {
        const QString path = m_dir.filePath(QStringLiteral("GRID.pue"));
        DbError error;
        QVERIFY2(AnswersFile::create(path, "clave", QFileInfo(path).fileName(), &error),
                 qPrintable(error.description));
        QVERIFY(AnswersFile::open(&m_db, path, "clave", &error));
        QVERIFY(m_db.begin());
        for (int i = 0; i < Rows; ++i) {
            // Zero-padding makes text order follow i: i = 1500 is group "015", number "00", so row
            // r of the sorted view is i = r.
            const QString grupo = QStringLiteral("%1").arg(i / 100, 3, 10, QLatin1Char('0'));
            const QString numP = QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0'));
            QVERIFY(m_db.exec(QStringLiteral("INSERT INTO RESPUESTAS (num_p, puesto, grupo, "
                                             "Buscar) VALUES (?, ?, ?, ?)"),
                              {numP, QStringLiteral("Puesto %1").arg(i), grupo, grupo + numP}));
        }
        QVERIFY(m_db.commit());
    }

    void viewAsksOnlyForVisibleRows()
    {
        Recordset rs(Batch, Cache);
        QVERIFY(rs.open(&m_db, "RESPUESTAS", {}, {}, "grupo, num_p"));
        RecordsetModel model;
        // Each pair is a header and the field under it; column 1 shows puesto, column 2 the group.
        model.setColumns({{"PUESTO ", "num_p"}, {"DENOMINACION", "puesto"}, {"GRUPO", "grupo"}});
        model.setRecordset(&rs);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), Rows);
        QCOMPARE(model.columnCount(), 3);
        const qint64 afterTester = rs.rowsFetched();
        // The tester's probing of the model may read at most one batch.
        QVERIFY2(afterTester <= Batch, qPrintable(QString::number(afterTester)));

        QTableView view;
        view.verticalHeader()->setDefaultSectionSize(22);
        view.setModel(&model);
        view.resize(500, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        // At 22 pixels a row, a view 300 pixels high shows at most about 13 rows, within two
        // batches.
        QVERIFY2(rs.rowsFetched() <= 2 * Batch, qPrintable(QString::number(rs.rowsFetched())));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Puesto 0"));

        // Scrolling to the end and to the middle reads only around the rows shown.
        const qint64 before = rs.rowsFetched();
        view.scrollToBottom();
        QCoreApplication::processEvents();
        view.scrollTo(model.index(Rows / 2, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        // Jumping to the end and to the middle reads at most four batches, none of the rows in
        // between.
        QVERIFY2(rs.rowsFetched() - before <= 4 * Batch,
                 qPrintable(QString::number(rs.rowsFetched() - before)));
        QCOMPARE(view.rowAt(0), Rows / 2);
        QCOMPARE(model.data(model.index(Rows - 1, 1)).toString(),
                 QStringLiteral("Puesto %1").arg(Rows - 1));
        // Row 1500 is i = 1500, group 1500 / 100 = 15, padded to "015".
        QCOMPARE(model.data(model.index(Rows / 2, 2)).toString(), QStringLiteral("015"));
        // Vertical headers number rows from 1, so the last row is 3000.
        QCOMPARE(model.headerData(Rows - 1, Qt::Vertical).toInt(), Rows);
        QVERIFY(rs.cachedRows() <= Cache);

        // A change through the recordset shows after a refresh.
        QVERIFY(rs.setAbsolutePosition(Rows / 2 + 1));
        QVERIFY(rs.setValue("puesto", "Cambiado"));
        QVERIFY(rs.update());
        model.refresh();
        QCOMPARE(model.data(model.index(Rows / 2, 1)).toString(), QStringLiteral("Cambiado"));
        QVERIFY(rs.deleteCurrent());
        model.refresh();
        QCOMPARE(model.rowCount(), Rows - 1);
        // Without a recordset the model has no rows.
        model.setRecordset(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TestRecordsetModel)
#include "test_recordsetmodel.moc"

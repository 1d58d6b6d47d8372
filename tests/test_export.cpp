/*
 * Checks the three workstation exports against the rows ExportFixture adds: plain text, an SQLite
 * database (plain or encrypted) and an xlsx workbook. Text is compared byte for byte with a stored
 * fixture. The database is reopened through Database, and the workbook is read by a Python script
 * whose output is compared line by line. Other cases cover the format chosen from a file name, and
 * a failed, cancelled or successful export over an earlier file of the same name. Also covered: a
 * missing folder and the source recordset's current row.
 */
#include "ExportFixture.h"

#include "platform/db/Database.h"
#include "questionnaire/Catalogue.h"
#include "utilities/Export.h"

#include <QProcess>

using namespace desklab;

namespace {

QVector<CatalogueItem> catalogue()
{
    QVector<CatalogueItem> items;
    // Errors are ignored; an unreadable catalogue shows up in the column checks that follow.
    Catalogue::readAll(&items, nullptr);
    return items;
}

QList<DbRow> rowsOf(const QString& path, const QString& password, QStringList* columns = nullptr)
{
    Database db;
    DbError error;
    QList<DbRow> rows;
    // On failure it only logs a warning and returns the rows read so far, usually none, so the
    // caller's size check fails.
    if (!db.open(path, password, Database::Access::ReadOnly, &error) ||
        !db.query("SELECT * FROM RESPUESTAS", {}, &rows, columns, &error)) {
        qWarning() << error.description;
    }
    return rows;
}

QString readWorkbook(const QString& path)
{
    QProcess p;
    p.start("/usr/bin/python3", {DESKLAB_TEST_DATA "/export/read_xlsx.py", path});
    p.waitForFinished(60000);
    // Standard error is appended so a Python failure appears in the failed comparison.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void textMatchesFixtureByteForByte()
    {
        ExportFixture f;
        f.addStandardRows();
        const Outcome outcome = Export::ExportToText(f.session.Workstations, f.path("OUT.txt"));
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QCOMPARE(readAll(f.path("OUT.txt")), readAll(DESKLAB_TEST_DATA "/export/expected.txt"));
        // strayFiles must find nothing but OUT.txt, so no temporary file is left.
        QVERIFY(strayFiles(f.dir, {"OUT.txt"}).isEmpty());
    }

    void emptyFileGivesEmptyExports()
    {
        ExportFixture f;
        QVERIFY(Export::ExportToText(f.session.Workstations, f.path("E.txt")).ok());
        QVERIFY(QFileInfo::exists(f.path("E.txt")));
        // No workstations gives a file that exists but is zero bytes long.
        QCOMPARE(QFileInfo(f.path("E.txt")).size(), 0);
        QVERIFY(
            Export::ExportToAccess(f.session.Workstations, catalogue(), f.path("E.db"), "E.db", "")
                .ok());
        QStringList columns;
        QCOMPARE(rowsOf(f.path("E.db"), "", &columns).size(), 0);
        // Even empty, the table has all 86 columns: 5 fixed and 81 answers.
        QCOMPARE(columns.size(), 86);
        QVERIFY(
            Export::ExportToWorkbook(f.session.Workstations, catalogue(), f.path("E.xlsx")).ok());
        // Size 1 by 86: only the header row.
        QVERIFY(readWorkbook(f.path("E.xlsx")).contains("size 1 86"));
    }

    void databaseTableAndRows()
    {
        ExportFixture f;
        f.addStandardRows();
        const QVector<CatalogueItem> items = catalogue();
        const Outcome outcome = Export::ExportToAccess(f.session.Workstations, items,
                                                       f.path("DATOS.db"), "DATOS.db", "");
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QVERIFY(Database::isPlainSqliteFile(f.path("DATOS.db")));
        QStringList columns;
        const QList<DbRow> rows = rowsOf(f.path("DATOS.db"), "", &columns);
        QCOMPARE(columns.mid(0, 5),
                 QStringList({"num_p", "puesto", "grupo", "entidad", "FEC_EVALUA"}));
        QCOMPARE(columns.size(), 5 + 81);
        QCOMPARE(columns.at(5), QStringLiteral("P_1"));
        // Index 36 is the 32nd answer column.
        QCOMPARE(columns.at(5 + 31), QStringLiteral("P_31a")); // position 32
        QCOMPARE(columns.last(), QStringLiteral("P_70c"));
        // Rows in the recordset's order, the last one included.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].mid(0, 5),
                 DbRow({"7", "Caja, \"uno\"", "1", QStringLiteral("Niño € Ω"), "2026-03-01"}));
        QCOMPARE(rows[0].at(5).toString(), QStringLiteral("S"));
        // An unanswered position is exported as one blank, not NULL or an empty string.
        QCOMPARE(rows[0].at(7).toString(), QStringLiteral(" ")); // unanswered: one blank
        QCOMPARE(rows[0].at(85).toString(), QStringLiteral("N"));
        // A missing answer string and a missing name stay missing.
        QVERIFY(rows[1].at(1).isNull());
        // The second fixture row has no answer string, so every answer column is NULL.
        for (int c = 5; c < 86; ++c) {
            QVERIFY(rows[1].at(c).isNull());
        }
        // A short answer string reads as unanswered beyond its end.
        QCOMPARE(rows[2].at(0).toString(), QStringLiteral("10"));
        QCOMPARE(rows[2].at(5).toString(), QStringLiteral("S"));
        // The third row's answer string is shorter than the item list, so every later column reads
        // as a blank.
        QCOMPARE(rows[2].at(6).toString(), QStringLiteral(" "));

        // The primary key over group and number, named after the file; the sizes hold.
        Database db;
        QVERIFY(db.open(f.path("DATOS.db"), "", Database::Access::ReadWrite, nullptr));
        const QString sql =
            db.scalar("SELECT sql FROM sqlite_master WHERE name='RESPUESTAS'").toString();
        // The key is named after the file: "I" followed by "DATOS".
        QVERIFY(sql.contains("CONSTRAINT \"IDATOS\" PRIMARY KEY (grupo, num_p)"));
        QList<DbRow> info;
        db.query("PRAGMA table_info(RESPUESTAS)", {}, &info, nullptr, nullptr);
        // Column 5 of table_info is the key position: grupo first, num_p second.
        QCOMPARE(info[2].at(5).toInt(), 1); // grupo
        QCOMPARE(info[0].at(5).toInt(), 2); // num_p
        DbError error;
        // Collides with the first fixture row, num_p 7 in grupo 1.
        QVERIFY(!db.exec("INSERT INTO RESPUESTAS (num_p, grupo) VALUES ('7', '1')", {}, &error));
        QCOMPARE(error.number, DbError::DuplicateKey);
        // A ten-character num_p is longer than the column allows.
        QVERIFY(!db.exec("INSERT INTO RESPUESTAS (num_p, grupo) VALUES ('0123456789', '1')", {},
                         &error));
        QCOMPARE(error.number, DbError::ValueTooLong);
        // An empty answer is refused too.
        QVERIFY(!db.exec("INSERT INTO RESPUESTAS (num_p, grupo, P_1) VALUES ('9', '1', '')", {},
                         &error));
    }

    void encryptedDatabaseOpensOnlyWithItsPassword()
    {
        ExportFixture f;
        f.addStandardRows();
        QVERIFY(Export::ExportToAccess(f.session.Workstations, catalogue(), f.path("S.db"), "S.db",
                                       "secreta")
                    .ok());
        // An encrypted file must not be plain SQLite, nor show row text in its bytes.
        QVERIFY(!Database::isPlainSqliteFile(f.path("S.db")));
        QVERIFY(!readAll(f.path("S.db")).contains("Caja"));
        // No password, a different case and another word are all refused.
        for (const QString& wrong :
             {QString(), QStringLiteral("Secreta"), QStringLiteral("clave")}) {
            Database db;
            QVERIFY(!db.open(f.path("S.db"), wrong, Database::Access::ReadOnly, nullptr));
        }
        QCOMPARE(rowsOf(f.path("S.db"), "secreta").size(), 3);
    }

    void workbookReadBack()
    {
        ExportFixture f;
        f.addStandardRows();
        const Outcome outcome =
            Export::ExportToWorkbook(f.session.Workstations, catalogue(), f.path("L.xlsx"));
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        const QStringList lines = readWorkbook(f.path("L.xlsx")).split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("sheets ['RESPUESTAS']"));
        QCOMPARE(lines.value(1), QStringLiteral("freeze A2"));
        // Column CH is the 86th (3 x 26 + 8), and row 4 is the header plus three data rows.
        QCOMPARE(lines.value(2), QStringLiteral("filter A1:CH4"));
        QCOMPARE(lines.value(3), QStringLiteral("size 4 86"));
        const QStringList header = lines.value(4).split('|');
        QCOMPARE(header.mid(0, 6),
                 QStringList({"num_p", "puesto", "grupo", "entidad", "FEC_EVALUA", "P_1"}));
        QCOMPARE(header.value(36), QStringLiteral("P_31a"));
        const QStringList first = lines.value(5).split('|');
        QCOMPARE(first.mid(0, 9),
                 QStringList({"7", "Caja, \"uno\"", "1", QStringLiteral("Niño € Ω"),
                              "2026-03-01 dd/mm/yyyy", "S", "N", "", "S"}));
        QCOMPARE(first.value(85), QStringLiteral("N"));
        const QStringList second = lines.value(6).split('|');
        // The second row's missing name and answers come out as empty cells.
        QCOMPARE(second.mid(0, 6), QStringList({"8", "", "1", "", "", ""}));
        QCOMPARE(lines.value(7).split('|').mid(0, 7),
                 QStringList({"10", QStringLiteral("Último"), "2", "X", "", "S", ""}));
    }

    void formatFollowsExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::addRow("db") << "a.db" << int(Export::Format::Database);
        // The extension is matched regardless of case.
        QTest::addRow("xlsx") << "a.XLSX" << int(Export::Format::Workbook);
        QTest::addRow("txt") << "a.txt" << int(Export::Format::Text);
        // An unknown extension falls back to the database format.
        QTest::addRow("other") << "a.mdb" << int(Export::Format::Database);
    }

    void formatFollowsExtension()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QCOMPARE(int(Export::formatOf(name)), format);
    }

    // A failure or a cancel part-way leaves the earlier file of that name as it was and no
    // temporary file behind.
    void failureLeavesEarlierFileIntact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cancel");
        QTest::addRow("db cancelled") << "OUT.db" << true;
        QTest::addRow("xlsx cancelled") << "OUT.xlsx" << true;
        QTest::addRow("txt cancelled") << "OUT.txt" << true;
        QTest::addRow("db bad row") << "OUT.db" << false;
    }

    void failureLeavesEarlierFileIntact()
    {
        QFETCH(QString, name);
        QFETCH(bool, cancel);
        ExportFixture f;
        f.addStandardRows();
        // A source whose last row does not fit the export's sizes: a foreign table read as
        // the workstations.
        Database loose;
        QVERIFY(loose.open(f.path("loose.sqlite"), "", Database::Access::Create, nullptr));
        // A table with no size limits, so it can hold a 31-character puesto that the export must
        // refuse.
        loose.exec("CREATE TABLE RESPUESTAS (num_p, puesto, grupo, entidad, Preguntas, "
                   "FEC_EVALUA, Buscar, USUARIO)");
        loose.exec("INSERT INTO RESPUESTAS (num_p, grupo) VALUES ('1', '1')");
        loose.exec("INSERT INTO RESPUESTAS (num_p, grupo, puesto) VALUES ('2', '1', ?)",
                   {QString(31, 'x')});
        Recordset looseRows;
        QVERIFY(looseRows.open(&loose, "RESPUESTAS", {}, {}, "num_p"));
        // Cancelling uses the sound fixture rows. The failing case uses the loose rows, which fail
        // on the oversized row.
        const Recordset& rows = cancel ? f.session.Workstations : looseRows;

        const QByteArray earlier("an earlier file the user keeps");
        writeAll(f.path(name), earlier);
        int calls = 0;
        // The first progress call returns true; the second returns false and cancels, so part of
        // the output exists before the cancel.
        const Progress progress = [&](qint64, qint64) { return !cancel || ++calls < 2; };
        Outcome outcome;
        switch (Export::formatOf(name)) {
        case Export::Format::Database:
            outcome = Export::ExportToAccess(rows, catalogue(), f.path(name), name, "", progress);
            break;
        case Export::Format::Workbook:
            outcome = Export::ExportToWorkbook(rows, catalogue(), f.path(name), progress);
            break;
        case Export::Format::Text:
            outcome = Export::ExportToText(rows, f.path(name), progress);
            break;
        }
        QCOMPARE(int(outcome.kind), int(cancel ? Outcome::Kind::Cancelled : Outcome::Kind::Failed));
        if (!cancel) {
            // The failure must name the puesto column that did not fit.
            QVERIFY2(outcome.error.contains("puesto"), qPrintable(outcome.error));
        }
        // Neither cancel nor failure may replace the earlier file or leave a temporary next to it.
        QCOMPARE(readAll(f.path(name)), earlier);
        QCOMPARE(strayFiles(f.dir, {name, "loose.sqlite"}), QStringList());
    }

    void missingFolderIsReported()
    {
        ExportFixture f;
        // The folder does not exist, so no output file can be created.
        const Outcome outcome =
            Export::ExportToText(f.session.Workstations, f.path("no/such/folder/OUT.txt"));
        QCOMPARE(int(outcome.kind), int(Outcome::Kind::Failed));
        QVERIFY(outcome.error.contains("No se puede crear un archivo en la carpeta"));
    }

    void successReplacesEarlierFile()
    {
        ExportFixture f;
        f.addStandardRows();
        writeAll(f.path("OUT.txt"), "old");
        QVERIFY(Export::ExportToText(f.session.Workstations, f.path("OUT.txt")).ok());
        QCOMPARE(readAll(f.path("OUT.txt")), readAll(DESKLAB_TEST_DATA "/export/expected.txt"));
    }

    void exportLeavesCurrentRowAlone()
    {
        ExportFixture f;
        f.addStandardRows();
        // Export reads every row, but must give back the recordset at the position it had before.
        f.session.Workstations.setAbsolutePosition(2);
        QVERIFY(Export::ExportToText(f.session.Workstations, f.path("OUT.txt")).ok());
        QCOMPARE(f.session.Workstations.absolutePosition(), 2);
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"

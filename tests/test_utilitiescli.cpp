/*
 * Drives the command-line utility end to end through runCli, which takes the arguments plus the
 * text fed to standard input. It returns a CliResult whose code, out and err the tests check. Each
 * test works in its own temporary folder, and the export tests first build an answers file with
 * makeAnswersFile, whose key is given on standard input. Across the tests, exit code 0 means
 * success, 1 a refused or failed operation, and 2 a usage error such as a missing path or an
 * unknown option.
 */
#include "CliRunner.h"

#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Missing or unreadable files read as an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An answers file with two workstations, made through the command line itself.
QString makeAnswersFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("CLI.pue");
    // The results are not checked here; a failed step shows up in the caller's later counts and
    // contents.
    runCli({"create", path}, "clave\n");
    runCli({"add", path, "--grupo", "1", "--num", "7", "--puesto", "Caja"}, "clave\n");
    // The second workstation is added without --puesto, so only the first row carries a name.
    runCli({"add", path, "--grupo", "2", "--num", "3"}, "clave\n");
    return path;
}

} // namespace

class TestUtilitiesCli : public QObject
{
    Q_OBJECT

private slots:
    void exportEachFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("start");
        // Each format is recognised by its first bytes. The text export starts with the first
        // workstation's quoted number and name, the database with SQLite's header string, and the
        // workbook with a zip archive's "PK" signature.
        QTest::addRow("text") << "OUT.txt" << QByteArray("clave\n") << QByteArray("\"7\",\"Caja\"");
        // The second input line is left empty; exportEncryptedDatabase shows that this line sets
        // the key of the exported database.
        QTest::addRow("plain db") << "OUT.db" << QByteArray("clave\n\n")
                                  << QByteArray("SQLite format 3");
        QTest::addRow("workbook") << "OUT.xlsx" << QByteArray("clave\n") << QByteArray("PK");
    }

    void exportEachFormat()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, start);
        QTemporaryDir dir;
        const QString file = makeAnswersFile(dir);
        const CliResult r = runCli({"export", file, dir.filePath(name)}, input);
        QCOMPARE(r.code, 0);
        // Both rows from makeAnswersFile are exported, and the summary line reports the count.
        QVERIFY(r.out.contains("2 puestos exportados"));
        QVERIFY(readAll(dir.filePath(name)).startsWith(start));
    }

    void exportEncryptedDatabase()
    {
        QTemporaryDir dir;
        const QString file = makeAnswersFile(dir);
        QCOMPARE(runCli({"export", file, dir.filePath("S.db")}, "clave\nsecreta\n").code, 0);
        Database db;
        // With "secreta" as the second input line, opening without a key fails and only "secreta"
        // opens the copy. The copy still holds both rows.
        QVERIFY(!db.open(dir.filePath("S.db"), "", Database::Access::ReadOnly, nullptr));
        QVERIFY(db.open(dir.filePath("S.db"), "secreta", Database::Access::ReadOnly, nullptr));
        QCOMPARE(db.scalar("SELECT count(*) FROM RESPUESTAS").toInt(), 2);
    }

    void exportRefusals()
    {
        QTemporaryDir dir;
        const QString file = makeAnswersFile(dir);
        QFile earlier(dir.filePath("OUT.txt"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        // An existing target is refused with exit 1. The message names --replace, and the earlier
        // contents survive.
        CliResult r = runCli({"export", file, dir.filePath("OUT.txt")}, "clave\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("--replace"));
        QCOMPARE(readAll(dir.filePath("OUT.txt")), QByteArray("earlier"));
        r = runCli({"export", file, dir.filePath("OUT.txt"), "--replace"}, "clave\n");
        QCOMPARE(r.code, 0);
        QVERIFY(readAll(dir.filePath("OUT.txt")).startsWith("\"7\""));
        // An unsupported extension fails with exit 1 and leaves no file behind.
        r = runCli({"export", file, dir.filePath("OUT.csv")}, "clave\n");
        QCOMPARE(r.code, 1);
        QVERIFY(!QFileInfo::exists(dir.filePath("OUT.csv")));
        r = runCli({"export", file, dir.filePath("W.txt")}, "mala\n");
        QCOMPARE(r.code, 0); // a user key exports only its own rows: none here
        QCOMPARE(readAll(dir.filePath("W.txt")), QByteArray());
        // The command stops with exit 2 when the target path is missing or an option is unknown.
        QCOMPARE(runCli({"export", file}, "clave\n").code, 2);
        QCOMPARE(runCli({"export", file, dir.filePath("X.txt"), "--force"}, "clave\n").code, 2);
    }

    void importCommand()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("N.pue");
        const QString pto = DESKLAB_TEST_DATA "/pto/oficina.PTO";
        // The key has a trailing space. The later list with the same input sees all three imported
        // rows, one line each.
        CliResult r = runCli({"import", pto, out}, "abc \n");
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("3 puestos importados"));
        r = runCli({"list", out}, "abc \n");
        QCOMPARE(r.out.count('\n'), 3);
        // An existing file needs --replace; a failure exits 1 with the message and creates
        // nothing.
        QCOMPARE(runCli({"import", pto, out}, "abc\n").code, 1);
        // A file that fails to import exits 1 with the "No se ha podido Importar Archivo:" prefix.
        // Neither D.pue nor D.key is left behind.
        r = runCli({"import", DESKLAB_TEST_DATA "/pto/duplicate.PTO", dir.filePath("D.pue")},
                   "x\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.startsWith("No se ha podido Importar Archivo:"));
        QVERIFY(!QFileInfo::exists(dir.filePath("D.pue")));
        QVERIFY(!QFileInfo::exists(dir.filePath("D.key")));
        // With --replace, the file is rebuilt under the new key "otra", which then lists all three
        // rows.
        QCOMPARE(runCli({"import", pto, out, "--replace"}, "otra\n").code, 0);
        QCOMPARE(runCli({"list", out}, "otra\n").out.count('\n'), 3);
        // An import without an output path is a usage error.
        QCOMPARE(runCli({"import", pto}, "x\n").code, 2);
    }

    // --codepage: auto picks the code page that reads as Spanish and refuses a table where
    // both do; a named code page is obeyed; any other value is a usage error.
    void importCodePage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name"); // the first workstation's name, or the error's words
        // The two unmarked sample files decode to "Recepción" whether auto is named or the option
        // is left out. ambiguous.PTO reads as a different letter under each code page, so auto
        // refuses it with exit 1.
        QTest::addRow("1252 without mark, auto") << "spanish1252.PTO"
                                                 << "auto" << 0 << "Recepción";
        QTest::addRow("850 without mark, default") << "spanish850.PTO"
                                                   << "" << 0 << "Recepción";
        QTest::addRow("ambiguous, auto") << "ambiguous.PTO"
                                         << "auto" << 1 << "Elija el juego de caracteres";
        QTest::addRow("ambiguous, 850") << "ambiguous.PTO"
                                        << "850" << 0 << "Zona Ó";
        QTest::addRow("ambiguous, 1252") << "ambiguous.PTO"
                                         << "1252" << 0 << "Zona à";
        // Code page 437 decodes spanish850.PTO's name the same way 850 does. 65001 is rejected as
        // a usage error whose message mentions --codepage.
        QTest::addRow("437") << "spanish850.PTO"
                             << "437" << 0 << "Recepción";
        QTest::addRow("unknown code page") << "spanish850.PTO"
                                           << "65001" << 2 << "--codepage";
    }

    void importCodePage()
    {
        QFETCH(QString, file);
        QFETCH(QString, codePage);
        QFETCH(int, code);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString out = dir.filePath("N.pue");
        QStringList args = {"import", DESKLAB_TEST_DATA "/pto/" + file, out};
        // An empty codePage leaves the option out, so the default is tested.
        if (!codePage.isEmpty()) {
            args << "--codepage" << codePage;
        }
        const CliResult r = runCli(args, "abc\n");
        QCOMPARE(r.code, code);
        // On failure, the error must carry the expected words and no output file may exist. Only a
        // successful import is listed to look for the name.
        if (code != 0) {
            QVERIFY2(r.err.contains(name), qPrintable(r.err));
            QVERIFY(!QFileInfo::exists(out));
            return;
        }
        QVERIFY2(runCli({"list", out}, "abc\n").out.contains(name), qPrintable(r.err));
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestUtilitiesCli)
#include "test_utilitiescli.moc"

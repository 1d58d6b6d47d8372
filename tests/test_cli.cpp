/*
 * Drives the command-line tool end to end through runCli. Each run feeds the typed key on standard
 * input, then checks the exit code, standard output and standard error. Exit code 0 marks success,
 * 1 a refused or failed operation, and 2 a usage error. Every slot works inside one temporary
 * directory shared by the whole class, so each slot uses its own file names. Within a slot, later
 * runs depend on the files left by earlier ones.
 */
#include "CliRunner.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Result = CliResult;

// Wraps runCli so callers may leave out the standard input and the temporary folder; both default
// to empty.
Result cli(const QStringList& args, const QByteArray& input = {}, const QString& tmp = {})
{
    return runCli(args, input, tmp);
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void keyWriteAndRead()
    {
        const QString key = m_dir.filePath("k.key");
        QCOMPARE(cli({"key", "write", key}, "señor\n").code, 0);
        const Result read = cli({"key", "read", key});
        QCOMPARE(read.code, 0);
        QCOMPARE(read.out, QStringLiteral("señor\n"));
        // A second write to the same path, with a different text, ends with exit code 1.
        QCOMPARE(cli({"key", "write", key}, "quince-letras-x\n").code, 1);
        // Cutting the file down to two bytes leaves a key that can no longer be read, which must
        // give exit code 1 and a message on standard error.
        QFile::resize(key, 2);
        const Result bad = cli({"key", "read", key});
        QCOMPARE(bad.code, 1);
        QVERIFY(!bad.err.isEmpty());
    }

    void createAndList()
    {
        const QString file = m_dir.filePath("LISTA.pue");
        QCOMPARE(cli({"create", file}, "clave\n").code, 0);
        // Creating a .pue file also writes a key file with the same base name beside it.
        QVERIFY(QFile::exists(m_dir.filePath("LISTA.key")));
        const Result again = cli({"create", file}, "clave\n");
        QCOMPARE(again.code, 1);
        const Result list = cli({"list", file}, "clave\n");
        QCOMPARE(list.code, 0);
        // A freshly created file has no workstations, so the list prints nothing.
        QCOMPARE(list.out, QString());
        QCOMPARE(cli({"list", m_dir.filePath("NADA.pue")}, "clave\n").code, 1);
    }

    void registerCommands()
    {
        const QString file = m_dir.filePath("REG.pue");
        QCOMPARE(cli({"create", file}, "clave\n").code, 0);
        QCOMPARE(cli({"add", file, "--grupo", "1", "--num", "7", "--puesto", "Caja"}, "clave\n").code, 0);
        const Result dup = cli({"add", file, "--grupo", "1", "--num", "7"}, "clave\n");
        QCOMPARE(dup.code, 1);
        QCOMPARE(dup.err.trimmed(), QStringLiteral("Este puesto ya está introducido"));
        QCOMPARE(cli({"add", file, "--grupo", "1", "--num", ""}, "clave\n").err.trimmed(),
                 QStringLiteral("Debe rellenar el número de puesto por lo menos"));
        // This workstation is added under the key "ana", which the list output later shows in its
        // last column.
        QCOMPARE(cli({"add", file, "--grupo", "2", "--num", "1"}, "ana\n").code, 0);
        // Ninety answer characters in all: "S", "N" and 88 blanks.
        const QString answers = "SN" + QString(88, ' ');
        QCOMPARE(cli({"set-answers", file, "--grupo", "1", "--num", "7", "--answers", answers,
                      "--date", "2026-12-01"}, "clave\n").code, 0);
        QCOMPARE(cli({"modify", file, "--grupo", "1", "--num", "7", "--new-num", "8"}, "clave\n").code, 0);
        // Each row is tab-separated: number, name, group, an empty field, the 90 answers, the date
        // and the key used to add it. The unanswered workstation lists 90 blanks and no date, and
        // number 8 has replaced 7.
        QCOMPARE(cli({"list", file}, "clave\n").out,
                 "8\tCaja\t1\t\t" + answers + "\t2026-12-01\tclave\n1\t\t2\t\t" + QString(90, ' ') + "\t\tana\n");
        QCOMPARE(cli({"list", file}, "ana\n").out.count('\n'), 1); // restricted view
        // After the renumbering, 7 no longer exists, so deleting it fails and only 8 can be
        // removed.
        QCOMPARE(cli({"delete", file, "--grupo", "1", "--num", "7"}, "clave\n").code, 1);
        QCOMPARE(cli({"delete", file, "--grupo", "1", "--num", "8"}, "clave\n").code, 0);
        QCOMPARE(cli({"list", file}, "clave\n").out.count('\n'), 1);
    }

    void evaluateAndReport()
    {
        const QString file = m_dir.filePath("EVAL.pue");
        QCOMPARE(cli({"create", file}, "clave\n").code, 0);
        QCOMPARE(cli({"add", file, "--grupo", "1", "--num", "23"}, "clave\n").code, 0);
        QCOMPARE(cli({"add", file, "--grupo", "12", "--num", "3"}, "clave\n").code, 0);
        // Only item 31 is answered, with "N".
        QCOMPARE(cli({"set-answers", file, "--grupo", "12", "--num", "3", "--answers",
                      QString(30, ' ') + "N"}, "clave\n").code, 0);
        const Result all = cli({"evaluate", file}, "clave\n");
        QCOMPARE(all.code, 0);
        // Standard output holds one JSON line per workstation, followed by one collective line.
        const QStringList lines = all.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("{\"grupo\":\"1\",\"num_p\":\"23\",\"rd\":[0,0,0,0"));
        QVERIFY(lines[1].contains("\"rd\":[0,0,0,3,0,3,0,0,0,0,0,3]")); // item 31 counts 3
        QVERIFY(lines[2].startsWith("{\"workstations\":2,\"section_rd\":[0,1,0,0,0]"));
        const Result collective = cli({"evaluate", file, "--collective-only"}, "clave\n");
        // With --collective-only, just that last collective line is printed.
        QCOMPARE(collective.out.trimmed(), lines[2]);

        QTemporaryDir tmp;
        const QString pdf = m_dir.filePath("completo.pdf");
        // The report gets its own temporary folder so the test can check afterwards what was left
        // there.
        const Result report = cli({"report", "puesto-completo", file, "--grupo", "12", "--num",
                                   "3", "--pdf", pdf},
                                  "clave\n", tmp.path());
        QCOMPARE(report.code, 0);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(QDir(tmp.path()).entryList({"P_V*"}).isEmpty()); // no work database left
        // A workstation that does not exist makes the report fail with exit code 1, while an
        // unknown report name is a usage error with exit code 2.
        QCOMPARE(cli({"report", "puesto-resumen", file, "--grupo", "9", "--num", "9", "--pdf",
                      pdf}, "clave\n").code, 1);
        QCOMPARE(cli({"report", "otro", file, "--pdf", pdf}, "clave\n").code, 2);
    }

    // Argument lists that must each be rejected as usage errors: none at all, an unknown command,
    // a command without its file, and one file too many.
    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addRow("nothing") << QStringList{};
        QTest::addRow("unknown") << QStringList{"fly"};
        QTest::addRow("missing file") << QStringList{"list"};
        QTest::addRow("extra file") << QStringList{"create", "a.pue", "b.pue"};
    }

    void usage()
    {
        QFETCH(QStringList, args);
        // No standard input is given, yet each case must end with exit code 2 and the usage text
        // on standard error.
        const Result r = cli(args);
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("uso"));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"

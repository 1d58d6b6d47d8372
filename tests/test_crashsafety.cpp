#include "CliRunner.h"
#include "PairFixture.h"

#include "utilities/PasswordChange.h"

#include <QTemporaryDir>

using namespace desklab;
using namespace pairfixture;

namespace {

const QString Old = "vieja";
const QString New = "nueva";
constexpr int Rows = 25;
constexpr int MaxCalls = 2000;

struct ShimRun
{
    bool killed = false;
    int code = 0;
    QString err;
    int calls = -1; // the calls the shim saw, when the process ended by itself
};

// Runs desklab-cli with the shim preloaded: killed at the Nth call, or with the Nth write
// failing as on a full disk.
ShimRun runShim(const QStringList& args, const QByteArray& input, int n, bool enospc,
                const QString& folder)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString countFile = folder + "/calls.txt";
    QFile::remove(countFile);
    env.insert("LD_PRELOAD", DESKLAB_CRASH_SHIM);
    // A sanitizer build wants its own runtime first; the shim only wraps a few calls.
    env.insert("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
    env.insert("DESKLAB_CRASH_AT", QString::number(n));
    env.insert("DESKLAB_CRASH_COUNT", countFile);
    if (enospc) {
        env.insert("DESKLAB_CRASH_MODE", "enospc");
    }
    p.setProcessEnvironment(env);
    p.start(DESKLAB_BIN_DIR "/desklab-cli", args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    ShimRun r;
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.code = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    QFile count(countFile);
    if (count.open(QIODevice::ReadOnly)) {
        r.calls = count.readAll().trimmed().toInt();
    }
    return r;
}

// A fresh folder for one run: the answers file (password Old, rows of three user keys), a
// second file in the same folder and a source to merge. The files are built once and copied
// for each run.
struct Scene
{
    QTemporaryDir dir;
    QString path;
    QString source;
    QStringList rowsBefore;

    Scene()
    {
        static const Scene* master = new Scene(true);
        for (const QString& name : QDir(master->dir.path()).entryList(QDir::Files)) {
            QFile::copy(master->dir.filePath(name), dir.filePath(name));
        }
        setPaths();
        rowsBefore = master->rowsBefore;
    }

private:
    explicit Scene(bool)
    {
        setPaths();
        QList<Row> rows = numbered("1", Rows - 2, Old);
        rows << Row{"2", "1", "ana"} << Row{"2", "2", ""};
        makeFile(path, Old, rows);
        makeFile(source, "fuente", numbered("3", 10, "luis"));
        makeFile(dir.filePath("OTRO.pue"), "otra", numbered("1", 1, ""));
        Opened o(path);
        rowsBefore = o.rows();
    }
    void setPaths()
    {
        path = dir.filePath("OFICINA.pue");
        source = dir.filePath("FUENTE.pue");
    }
};

QStringList withUser(QStringList rows, const QString& from, const QString& to)
{
    for (QString& row : rows) {
        if (row.endsWith('|' + from)) {
            row = row.left(row.size() - from.size()) + to;
        }
    }
    return rows;
}

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void cliCommands()
    {
        Scene s;
        const CliResult restricted = runCli({"merge", s.path, s.source}, "ana\nfuente\n");
        QCOMPARE(restricted.code, 1);
        QVERIFY(restricted.err.contains("acceso completo"));
        const CliResult wrong = runCli({"merge", s.path, s.source}, (Old + "\nmala\n").toUtf8());
        QCOMPARE(wrong.code, 1);
        QVERIFY(wrong.err.startsWith("Error al abrir Archivo " + s.source + "\r\n"));
        const CliResult merged = runCli({"merge", s.path, s.source}, (Old + "\nfuente\n").toUtf8());
        QCOMPARE(merged.code, 0);
        QCOMPARE(merged.out.trimmed(), QStringLiteral("10"));
        const CliResult again = runCli({"merge", s.path, s.source}, (Old + "\nfuente\n").toUtf8());
        QCOMPARE(again.code, 1);
        // The second merge of the same ten rows names the first five and counts the rest.
        QCOMPARE(again.err.trimmed(), "Error Combinando el Archivo " + s.source +
                                          "\r\nCompruebe que no existe ningún GRUPO-PUESTO "
                                          "coincidente con el Archivo destino\r\nYa existen en "
                                          "el archivo destino: grupo 3, puesto 1; grupo 3, "
                                          "puesto 2; grupo 3, puesto 3; grupo 3, puesto 4; "
                                          "grupo 3, puesto 5 y 5 más.");
        QCOMPARE(runCli({"merge", s.path}, {}).code, 2);

        const CliResult mismatch = runCli({"passwd", s.path}, (Old + "\nx\nX\n").toUtf8());
        QCOMPARE(mismatch.code, 1);
        QCOMPARE(mismatch.err.trimmed(), QStringLiteral("No coincide la Nueva contraseña"));
        QCOMPARE(runCli({"passwd", s.path}, (Old + "\n" + New + "\n" + New + "\n").toUtf8()).code,
                 0);
        Opened o(s.path);
        QCOMPARE(o.password(), New);
        QCOMPARE(o.rows().size(), Rows + 10);
    }

    // The command-line companion holds its shared lock too: a change from another process
    // fails while a file is open here, and the open file waits for nothing.
    void cliChangeRefusedWhileOpenElsewhere()
    {
        Scene s;
        Opened here(s.path);
        QVERIFY(here.ok);
        const CliResult r =
            runCli({"passwd", s.path}, (Old + "\n" + New + "\n" + New + "\n").toUtf8());
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), PasswordChange::stageMessage(1));
        QCOMPARE(temporaryFiles(s.dir.path()), QStringList());
    }

    // Kill the change at every write, flush, rename and delete: the pair always opens with
    // the old or the new password, with every row, and passes the integrity check.
    void passwordChangeKilledAtEveryStep()
    {
        const QByteArray input = (Old + "\n" + New + "\n" + New + "\n").toUtf8();
        int oldSeen = 0;
        int newSeen = 0;
        for (int n = 1; n < MaxCalls; ++n) {
            Scene s;
            const ShimRun run = runShim({"passwd", s.path}, input, n, false, s.dir.path());
            Opened o(s.path);
            QVERIFY2(o.ok, qPrintable(QString("kill at call %1").arg(n)));
            QCOMPARE(o.integrity(), QStringLiteral("ok"));
            if (o.password() == Old) {
                ++oldSeen;
                QCOMPARE(o.rows(), s.rowsBefore);
            } else {
                ++newSeen;
                QCOMPARE(o.password(), New);
                QCOMPARE(o.rows(), withUser(s.rowsBefore, Old, New));
            }
            if (!run.killed) {
                QCOMPARE(run.code, 0);
                QCOMPARE(o.password(), New);
                QCOMPARE(temporaryFiles(s.dir.path()), QStringList());
                QVERIFY(n > run.calls);
                qInfo("password change: %d calls, killed %d times (%d old, %d new)", run.calls,
                      n - 1, oldSeen, newSeen - 1);
                QVERIFY(oldSeen > 0 && newSeen > 1);
                return;
            }
            // Whatever was left over, the next change in the folder goes through.
            if (o.password() == Old) {
                o.session.close();
                QVERIFY(PasswordChange::run({s.path, Old, "otra2", "otra2"}).changed);
            }
        }
        QFAIL("the change never completed");
    }

    // Kill the merge at every step: the destination holds its rows and either all the
    // source's rows or none.
    void mergeKilledAtEveryStep()
    {
        const QByteArray input = (Old + "\nfuente\n").toUtf8();
        int none = 0;
        int all = 0;
        for (int n = 1; n < MaxCalls; ++n) {
            Scene s;
            const ShimRun run = runShim({"merge", s.path, s.source}, input, n, false, s.dir.path());
            Opened o(s.path);
            QVERIFY2(o.ok, qPrintable(QString("kill at call %1").arg(n)));
            QCOMPARE(o.integrity(), QStringLiteral("ok"));
            QCOMPARE(o.password(), Old);
            const QStringList rows = o.rows();
            if (rows == s.rowsBefore) {
                ++none;
            } else {
                ++all;
                QCOMPARE(rows.size(), Rows + 10);
                for (const QString& row : s.rowsBefore) {
                    QVERIFY(rows.contains(row));
                }
            }
            Opened src(s.source);
            QCOMPARE(src.rows().size(), 10);
            if (!run.killed) {
                QCOMPARE(run.code, 0);
                QCOMPARE(rows.size(), Rows + 10);
                qInfo("merge: %d calls, killed %d times (%d before, %d after)", run.calls, n - 1,
                      none, all - 1);
                QVERIFY(none > 0);
                return;
            }
        }
        QFAIL("the merge never completed");
    }

    // A full disk at any write: a refusal with the stage's message, or success; the file
    // is whole and no temporary file stays.
    void fullDiskAtEveryWrite_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::addRow("password change") << false;
        QTest::addRow("merge") << true;
    }

    void fullDiskAtEveryWrite()
    {
        QFETCH(bool, merge);
        QStringList expected;
        for (int stage = 0; stage <= 4; ++stage) {
            expected << PasswordChange::stageMessage(stage);
        }
        expected << "No se puede registrar la clave\nNo se puede crear Fichero Temporal";
        int refused = 0;
        QSet<QString> seen;
        for (int n = 1; n < MaxCalls; ++n) {
            Scene s;
            const QStringList args =
                merge ? QStringList{"merge", s.path, s.source} : QStringList{"passwd", s.path};
            const QByteArray input =
                (merge ? Old + "\nfuente\n" : Old + "\n" + New + "\n" + New + "\n").toUtf8();
            const ShimRun run = runShim(args, input, n, true, s.dir.path());
            QVERIFY(!run.killed);
            Opened o(s.path);
            QVERIFY2(o.ok, qPrintable(QString("full disk at write %1").arg(n)));
            QCOMPARE(o.integrity(), QStringLiteral("ok"));
            QCOMPARE(temporaryFiles(s.dir.path()), QStringList());
            if (run.code != 0) {
                ++refused;
                seen << QString(run.err).replace(s.source, "ORIGEN");
                QCOMPARE(run.code, 1);
                QCOMPARE(o.password(), Old);
                QCOMPARE(o.rows(), s.rowsBefore);
                if (merge) {
                    QVERIFY2(run.err.startsWith("Error Combinando el Archivo " + s.source) ||
                                 run.err.startsWith("Error combinando el Archivo " + s.source),
                             qPrintable(run.err));
                } else {
                    const QString head = run.err.section("\r\n", 0, 0);
                    QVERIFY2(expected.contains(run.err) || expected.contains(head),
                             qPrintable(run.err));
                }
            }
            if (run.calls >= 0 && n > run.calls) {
                QCOMPARE(run.code, 0);
                qInfo("%s: %d writes, %d refused; messages: %s", merge ? "merge" : "change",
                      run.calls, refused, qPrintable(QStringList(seen.values()).join(" / ")));
                QVERIFY(refused > 0);
                return;
            }
        }
        QFAIL("the operation never completed");
    }
};

QTEST_MAIN(TestCrashSafety)
#include "test_crashsafety.moc"

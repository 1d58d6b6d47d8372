// Faults that lost data or locked a user out of a file: a password change stopped half-way
// whose new key another change threw away, an import stopped between its two renames, file
// names with unusual blanks, import destinations that shared or overwrote key files, passwords
// with blanks around them, a key read just before a change finished, and control characters
// brought in by an import. Most run the real desklab-cli, some stopped at every file-system
// call by the preloaded crash shim.
#include "CliRunner.h"
#include "PairFixture.h"

#include "platform/db/FileLock.h"
#include "utilities/PasswordChange.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

using namespace desklab;
using namespace pairfixture;

namespace {

constexpr int MaxCalls = 2000;
const QString Pto = QStringLiteral(DESKLAB_TEST_DATA "/pto/oficina.PTO");

struct ShimRun
{
    bool killed = false;
    int code = 0;
    QString err;
};

// Runs desklab-cli with the crash shim preloaded, killed at its Nth call that changes a file.
ShimRun runKilledAt(const QStringList& args, const QByteArray& input, int n)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", DESKLAB_CRASH_SHIM);
    // A sanitizer build wants its own runtime first; the shim only wraps a few calls.
    env.insert("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
    env.insert("DESKLAB_CRASH_AT", QString::number(n));
    p.setProcessEnvironment(env);
    p.start(DESKLAB_BIN_DIR "/desklab-cli", args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::CrashExit, p.exitCode(),
            QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

QByteArray digest(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList withUser(QStringList rows, const QString& from, const QString& to)
{
    for (QString& row : rows) {
        if (row.endsWith('|' + from)) {
            row = row.left(row.size() - from.size()) + to;
        }
    }
    return rows;
}

// Two answers files in one folder, A with rows of its password and of a user key, B with a
// few rows; built once and copied for each run.
struct TwoFiles
{
    QTemporaryDir dir;
    QString a;
    QString b;
    QStringList rowsA;

    TwoFiles()
    {
        static const TwoFiles* master = new TwoFiles(true);
        for (const QString& name : filesIn(master->dir.path())) {
            QFile::copy(master->dir.filePath(name), dir.filePath(name));
        }
        setPaths();
        rowsA = master->rowsA;
    }

private:
    explicit TwoFiles(bool)
    {
        setPaths();
        QList<Row> rows = numbered("1", 6, "viejaA");
        rows << Row{"2", "1", "ana"};
        makeFile(a, "viejaA", rows);
        makeFile(b, "viejaB", numbered("1", 3, "viejaB"));
        Opened o(a);
        rowsA = o.rows();
    }
    void setPaths()
    {
        a = dir.filePath("A.pue");
        b = dir.filePath("B.pue");
    }
};

// A version-1 file with control characters in two records: a tab in a workstation name and
// an escape in another.
QString ptoWithControlCharacters(const QString& folder)
{
    QFile in(Pto);
    in.open(QIODevice::ReadOnly);
    QByteArray bytes = in.readAll();
    bytes[bytes.indexOf("Almac") + 2] = '\t';
    bytes[bytes.indexOf("Caja") + 2] = '\x1b';
    const QString path = QDir(folder).filePath("CONTROL.PTO");
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    return path;
}

} // namespace

class TestLockouts : public QObject
{
    Q_OBJECT

private slots:
    // A change of A killed at every step, then a change of B in the same folder while another
    // program holds A open: B never throws away the new key that A may still need (it is
    // refused, saying why, when it would have to), and A then opens with its old or its new
    // password with every row.
    void changeStoppedHalfWayKeepsItsKey()
    {
        const QByteArray inputA = "viejaA\nnuevaA\nnuevaA\n";
        int blocked = 0;
        for (int n = 1; n < MaxCalls; ++n) {
            TwoFiles f;
            const ShimRun run = runKilledAt({"passwd", f.a}, inputA, n);
            CliResult other;
            {
                FileLock held; // another program has A open
                QVERIFY(held.lock(f.a, FileLock::Mode::Shared));
                other = runCli({"passwd", f.b}, "viejaB\nnuevaB\nnuevaB\n");
            }
            if (other.code != 0) {
                QVERIFY2(other.err.contains("tiene un cambio de contraseña sin terminar"),
                         qPrintable(other.err));
                ++blocked;
            }
            {
                Opened a(f.a);
                QVERIFY2(a.ok, qPrintable(QString("kill at call %1").arg(n)));
                QCOMPARE(a.integrity(), QStringLiteral("ok"));
                if (a.password() == "viejaA") {
                    QCOMPARE(a.rows(), f.rowsA);
                } else {
                    QCOMPARE(a.password(), QStringLiteral("nuevaA"));
                    QCOMPARE(a.rows(), withUser(f.rowsA, "viejaA", "nuevaA"));
                }
                Opened b(f.b);
                QVERIFY(b.ok);
                QCOMPARE(b.password(), other.code == 0 ? QString("nuevaB") : QString("viejaB"));
                QCOMPARE(b.rows().size(), 3);
            }
            if (!run.killed) {
                QCOMPARE(run.code, 0);
                qInfo("change of A killed at %d points, change of B refused %d times", n - 1,
                      blocked);
                QVERIFY(blocked > 0); // the kills did stop A between its two renames
                return;
            }
        }
        QFAIL("the change never completed");
    }

    // An import killed at every step, over an existing answers file or to a new name: the
    // destination always opens with its old pair or the new one (a switch stopped half-way is
    // finished by the open), and the next import there goes through and leaves nothing else.
    void importKilledAtEveryStep_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addRow("replacing a file") << true;
        QTest::addRow("new file") << false;
    }

    void importKilledAtEveryStep()
    {
        QFETCH(bool, replace);
        int before = 0;
        int after = 0;
        for (int n = 1; n < MaxCalls; ++n) {
            QTemporaryDir dir;
            const QString path = dir.filePath("OFICINA.pue");
            QStringList rowsBefore;
            if (replace) {
                QVERIFY(makeFile(path, "vieja", numbered("1", 4, "vieja")));
                Opened o(path);
                rowsBefore = o.rows();
            }
            const ShimRun run = runKilledAt({"import", Pto, path, "--replace"}, "nueva\n", n);
            if (QFile::exists(path)) {
                Opened o(path);
                QVERIFY2(o.ok, qPrintable(QString("kill at call %1").arg(n)));
                QCOMPARE(o.integrity(), QStringLiteral("ok"));
                if (o.password() == "vieja") {
                    QCOMPARE(o.rows(), rowsBefore);
                    ++before;
                } else {
                    QCOMPARE(o.password(), QStringLiteral("nueva"));
                    QCOMPARE(o.rows().size(), 3);
                    ++after;
                }
            } else {
                QVERIFY(!replace);
                QVERIFY(!QFile::exists(dir.filePath("OFICINA.key")));
                ++before;
            }
            const CliResult again = runCli({"import", Pto, path, "--replace"}, "otra\n");
            QVERIFY2(again.code == 0, qPrintable(again.err));
            QCOMPARE(filesIn(dir.path()), QStringList({"OFICINA.key", "OFICINA.pue"}));
            if (!run.killed) {
                QCOMPARE(run.code, 0);
                qInfo("import killed at %d points (%d before, %d after)", n - 1, before,
                      after - 1);
                QVERIFY(before > 0 && after > 1);
                return;
            }
        }
        QFAIL("the import never completed");
    }

    // File names with two blanks in a row, a tab, a line end or a no-break space work end to
    // end: create, the register, list, merge, password change, export and import.
    void unusualNamesWorkEndToEnd_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addRow("one blank") << "Ofi 2";
        QTest::addRow("two blanks") << "Ofi  2";
        QTest::addRow("tab") << "Ofi\t2";
        QTest::addRow("line end") << "Ofi\n2";
        QTest::addRow("no-break space") << QString("Ofi") + QChar(0xA0) + "2";
        QTest::addRow("blanks around") << " Ofi 2 ";
    }

    void unusualNamesWorkEndToEnd()
    {
        QFETCH(QString, stem);
        QTemporaryDir dir;
        const QString file = dir.filePath(stem + ".pue");
        const QString source = dir.filePath("Fuente" + stem + ".pue");
        QCOMPARE(runCli({"create", file}, "clave\n").code, 0);
        QCOMPARE(runCli({"add", file, "--grupo", "1", "--num", "1"}, "clave\n").code, 0);
        CliResult r = runCli({"list", file}, "clave\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.count('\n'), 1);
        QCOMPARE(runCli({"create", source}, "f\n").code, 0);
        QCOMPARE(runCli({"add", source, "--grupo", "2", "--num", "1"}, "f\n").code, 0);
        r = runCli({"merge", file, source}, "clave\nf\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runCli({"passwd", file}, "clave\nnueva\nnueva\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runCli({"list", file}, "nueva\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.count('\n'), 2);
        r = runCli({"export", file, dir.filePath("salida.txt")}, "nueva\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString imported = dir.filePath("Imp" + stem + ".pue");
        r = runCli({"import", Pto, imported}, "abc\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runCli({"list", imported}, "abc\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.count('\n'), 3);
    }

    // The import's destination must be an answers file name, and no key file that belongs to
    // another answers file, or to none, is written over; a refusal touches nothing.
    void importDestinationNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("message"); // empty: imported
        QTest::addRow("database extension") << "x1.db" << false << "debe terminar en .pue";
        QTest::addRow("another database extension") << "x2.db" << false
                                                    << "debe terminar en .pue";
        QTest::addRow("over a key file") << "E.key" << true << "debe terminar en .pue";
        QTest::addRow("no extension") << "NUEVO" << false << "debe terminar en .pue";
        QTest::addRow("the key of another file") << "E.Pue" << false << "es también el de";
        QTest::addRow("a key file of no answers file") << "SUELTA.pue" << false
                                                       << "Ya existe el archivo de claves";
        QTest::addRow("an existing file without --replace") << "E.pue" << false
                                                            << "ya existe";
        QTest::addRow("capital extension") << "NUEVO.PUE" << false << "";
        QTest::addRow("replacing its own pair") << "E.pue" << true << "";
    }

    void importDestinationNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, replace);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QCOMPARE(runCli({"create", dir.filePath("E.pue")}, "clave\n").code, 0);
        QCOMPARE(runCli({"create", dir.filePath("x.pue")}, "equis\n").code, 0);
        QCOMPARE(runCli({"key", "write", dir.filePath("SUELTA.key")}, "suelta\n").code, 0);
        QMap<QString, QByteArray> before;
        for (const QString& f : filesIn(dir.path())) {
            before[f] = digest(dir.filePath(f));
        }
        QStringList args{"import", Pto, dir.filePath(name)};
        if (replace) {
            args << "--replace";
        }
        const CliResult r = runCli(args, "otra\n");
        if (!message.isEmpty()) {
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(message), qPrintable(r.err));
            QCOMPARE(filesIn(dir.path()), before.keys());
            for (const QString& f : before.keys()) {
                QCOMPARE(digest(dir.filePath(f)), before[f]);
            }
        } else {
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QCOMPARE(runCli({"list", dir.filePath(name)}, "otra\n").out.count('\n'), 3);
        }
        if (name != "E.pue") {
            QCOMPARE(runCli({"list", dir.filePath("E.pue")}, "clave\n").code, 0);
        }
        QCOMPARE(runCli({"list", dir.filePath("x.pue")}, "equis\n").code, 0);
        QCOMPARE(runCli({"key", "read", dir.filePath("SUELTA.key")}, {}).out.trimmed(),
                 QStringLiteral("suelta"));
    }

    // What the key file holds is what opens the file, compared exactly; a new password with
    // blanks around it is refused with a message that says so.
    void passwordsComparedExactly_data()
    {
        QTest::addColumn<bool>("imported"); // made by an import with "abc ", else created "vieja"
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message"); // empty: changed
        QTest::addColumn<QString>("opensWith");
        const QString blanks = MODKEY::edgeBlankMessage();
        QTest::addRow("imported with a trailing blank")
            << true << QByteArray("abc \nxyz\nxyz\n") << "" << "xyz";
        QTest::addRow("the imported password without its blank")
            << true << QByteArray("abc\nxyz\nxyz\n") << "Contraseña errónea" << "abc ";
        QTest::addRow("current typed with a trailing blank")
            << false << QByteArray("vieja \nnueva\nnueva\n") << "Contraseña errónea" << "vieja";
        QTest::addRow("new with a leading blank")
            << false << QByteArray("vieja\n nueva\n nueva\n") << blanks << "vieja";
        QTest::addRow("new with a trailing blank")
            << false << QByteArray("vieja\nnueva \nnueva \n") << blanks << "vieja";
        QTest::addRow("new with a trailing tab")
            << false << QByteArray("vieja\nnueva\t\nnueva\t\n") << blanks << "vieja";
        QTest::addRow("new with a blank inside")
            << false << QByteArray("vieja\nnue va\nnue va\n") << "" << "nue va";
    }

    void passwordsComparedExactly()
    {
        QFETCH(bool, imported);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        QFETCH(QString, opensWith);
        QTemporaryDir dir;
        const QString file = dir.filePath("F.pue");
        int rows = 3;
        if (imported) {
            QCOMPARE(runCli({"import", Pto, file}, "abc \n").code, 0);
        } else {
            QCOMPARE(runCli({"create", file}, "vieja\n").code, 0);
            QCOMPARE(runCli({"add", file, "--grupo", "1", "--num", "1"}, "vieja\n").code, 0);
            rows = 1;
        }
        const CliResult r = runCli({"passwd", file}, input);
        QCOMPARE(r.code, message.isEmpty() ? 0 : 1);
        QCOMPARE(r.err.trimmed(), message);
        QCOMPARE(runCli({"key", "read", dir.filePath("F.key")}, {}).out.chopped(1), opensWith);
        // The password opens the file in full access: every row is listed.
        const CliResult list = runCli({"list", file}, (opensWith + "\n").toUtf8());
        QCOMPARE(list.code, 0);
        QCOMPARE(list.out.count('\n'), rows);
    }

    void createRefusesBlanksAroundThePassword_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addRow("trailing blank") << QByteArray("clave \n");
        QTest::addRow("leading blank") << QByteArray(" clave\n");
        QTest::addRow("blanks only") << QByteArray("   \n");
    }

    void createRefusesBlanksAroundThePassword()
    {
        QFETCH(QByteArray, input);
        QTemporaryDir dir;
        const CliResult r = runCli({"create", dir.filePath("F.pue")}, input);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), MODKEY::edgeBlankMessage());
        QCOMPARE(filesIn(dir.path()), QStringList());
    }

    // A prompt that read the key file just before a password change finished: a user key
    // still opens its own rows; the old password is refused with the true reason instead of
    // "not valid" or an empty restricted view.
    void keyReadJustBeforeAChangeFinished_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addRow("user key") << "ana" << true;
        QTest::addRow("the password a moment ago") << "clave" << false;
    }

    void keyReadJustBeforeAChangeFinished()
    {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const QString path = dir.filePath("OFICINA.pue");
        QVERIFY(makeFile(path, "clave", {{"1", "1", "clave"}, {"1", "2", "ana"}}));
        AnswersSession reader;
        QVERIFY(reader.readKey(path, typed));
        QVERIFY(PasswordChange::run({path, "clave", "nueva", "nueva"}).changed);
        DbError error;
        QCOMPARE(reader.open(&error), opens);
        if (opens) {
            QVERIFY(!reader.fullAccess());
            QCOMPARE(reader.Workstations.recordCount(), 1);
            QCOMPARE(reader.Workstations.text("USUARIO"), QStringLiteral("ana"));
        } else {
            QVERIFY2(error.description.contains("acaba de cambiar"), qPrintable(error.description));
        }
    }

    // Control characters in a version-1 record become blanks and the import says how many: the
    // listing keeps its columns and the rows can be modified afterwards.
    void importReplacesControlCharacters()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("C.pue");
        const CliResult r = runCli({"import", ptoWithControlCharacters(dir.path()), file}, "abc\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.err.trimmed(),
                 QStringLiteral("Se han sustituido por espacios 2 caracteres de control (saltos "
                                "de línea, tabuladores o secuencias de escape) en 2 registros."));
        const CliResult list = runCli({"list", file}, "abc\n");
        const QStringList lines = list.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        for (const QString& line : lines) {
            QCOMPARE(line.count('\t'), 6);
            QVERIFY(!line.contains(QChar(0x1b)));
        }
        QVERIFY(list.out.contains("Al ac"));
        QVERIFY(list.out.contains("Ca a"));
        const CliResult modified =
            runCli({"modify", file, "--grupo", "2", "--num", "10", "--entidad", "Nueva"}, "abc\n");
        QVERIFY2(modified.code == 0, qPrintable(modified.err));
    }
};

QTEST_GUILESS_MAIN(TestLockouts)
#include "test_lockouts.moc"

// Bad input from the command line and from the files: each case must give its message, and
// neither the answers file nor its key file may change by a single byte.
#include "answers/CrearX.h"
#include "answers/KeyFile.h"
#include "cli/Cli.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "register/WorkstationRegister.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace desklab;

namespace {

// Outcome of one in-process command: the exit status and the full text it wrote to standard output
// and to standard error.
struct Run
{
    int code;
    QString out;
    QString err;
};

// Runs cli::run in-process on string-backed streams, with input served as standard input (for
// example a password line). Both output streams are flushed before their strings are read, because
// QTextStream buffers and unflushed text would be missing from the result.
Run runCommand(const QStringList& args, const QString& input)
{
    QString in = input, out, err;
    QTextStream inStream(&in), outStream(&out), errStream(&err);
    const int code = cli::run(args, inStream, outStream, errStream);
    outStream.flush();
    errStream.flush();
    return {code, out, err};
}

// Fingerprint used to prove a path untouched: SHA-256 of a regular file's bytes, fixed marker
// texts for a non-regular entry or a missing path, and an empty array if the file cannot be read.
// Checking isFile first keeps a named pipe from being opened and read, and comparing markers still
// catches a file deleted or replaced.
QByteArray digest(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        return QFileInfo::exists(path) ? "not a regular file" : "missing";
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs one SQL statement on a file opened read-write with an empty password, as every caller's
// file was created with. Any failure aborts the whole run, since a half-built fixture would make
// the case meaningless.
void exec(const QString& path, const QString& sql)
{
    Database db;
    DbError error;
    if (!db.open(path, QString(), Database::Access::ReadWrite, &error) ||
        !db.exec(sql, {}, &error)) {
        qFatal("fixture: %s", qPrintable(error.description));
    }
}

// Overwrites bytes in place at the given offset; the file is not truncated. A short write or a
// failed seek aborts the run.
void patch(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(at) || f.write(bytes) != bytes.size()) {
        qFatal("fixture: cannot patch %s", qPrintable(path));
    }
}

} // namespace

class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    // Per row: setup names how the fresh file is damaged (empty leaves it intact), FILE and LONG
    // are placeholders, input is fed as standard input, code is the expected exit status (1 for
    // refused input, 2 for usage errors here) and message is text expected in standard error.
    void refusedAndUnchanged_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("args"); // FILE stands for the answers file
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        // Group 1, number 1 is the workstation each case adds before running its command, so
        // modify and set-answers reach a real row.
        const QStringList one{"--grupo", "1", "--num", "1"};
        QTest::addRow("answers file is a pipe")
            << "fifo" << QStringList{"list", "FILE"} << "" << 1 << "no es un archivo normal";
        QTest::addRow("key file is a pipe")
            << "keyfifo" << QStringList{"list", "FILE"} << "" << 1 << "El archivo de claves";
        QTest::addRow("key file missing")
            << "nokey" << QStringList{"list", "FILE"} << "" << 1 << "Falta el archivo de claves";
        QTest::addRow("partial unique index") << "partial" << QStringList{"list", "FILE"} << "" << 1
                                              << "no es un archivo de respuestas";
        QTest::addRow("index with binary collation") << "binary" << QStringList{"list", "FILE"}
                                                     << "" << 1 << "no es un archivo de respuestas";
        // This row's input is the password, because its setup creates the file with password
        // "clave"; the other rows use an empty one.
        QTest::addRow("truncated encrypted file")
            << "truncated" << QStringList{"list", "FILE"} << "clave" << 1 << "está dañado";
        QTest::addRow("flipped bytes")
            << "flipped" << QStringList{"list", "FILE"} << "" << 1 << "está dañado";
        // Adding a new workstation 1/2 is a write that would succeed were the header accepted.
        QTest::addRow("header of a later version")
            << "header" << QStringList{"add", "FILE", "--grupo", "1", "--num", "2"} << "" << 1
            << "cabecera está dañada";
        QTest::addRow("newline in a name")
            << "" << QStringList{"add", "FILE", "--grupo", "1", "--num", "2", "--puesto", "a\nb"}
            << "" << 1 << WorkstationRegister::ControlCharacterMessage;
        QTest::addRow("tab in a group name")
            << "" << QStringList{"add", "FILE", "--grupo", "1", "--num", "2", "--entidad", "a\tb"}
            << "" << 1 << WorkstationRegister::ControlCharacterMessage;
        QTest::addRow("escape sequence in a number")
            << "" << QStringList{"add", "FILE", "--grupo", "1", "--num", "\x1b[2J"} << "" << 1
            << WorkstationRegister::ControlCharacterMessage;
        QTest::addRow("control character on modify")
            << "" << (QStringList{"modify", "FILE"} + one + QStringList{"--puesto", "x\ry"}) << ""
            << 1 << WorkstationRegister::ControlCharacterMessage;
        QTest::addRow("answer other than S, N, blank")
            << "" << (QStringList{"set-answers", "FILE"} + one + QStringList{"--answers", "SNx"})
            << "" << 1 << "solo admite S, N y blancos";
        QTest::addRow("lower-case answer")
            << "" << (QStringList{"set-answers", "FILE"} + one + QStringList{"--answers", "s"})
            << "" << 1 << "solo admite S, N y blancos";
        QTest::addRow("date with a time")
            << ""
            << (QStringList{"set-answers", "FILE"} + one +
                QStringList{"--answers", "S", "--date", "2026-02-03T10:00:00"})
            << "" << 1 << "Fecha no válida";
        QTest::addRow("date with trailing blank")
            << ""
            << (QStringList{"set-answers", "FILE"} + one +
                QStringList{"--answers", "S", "--date", "2026-02-03 "})
            << "" << 1 << "Fecha no válida";
        QTest::addRow("misspelt option")
            << "" << (QStringList{"set-answers", "FILE"} + one + QStringList{"--answer", "S"}) << ""
            << 2 << "uso:";
        QTest::addRow("report without --pdf")
            << "" << QStringList{"report", "puesto-resumen", "FILE", "--grupo", "1", "--num", "1"}
            << "" << 2 << "uso:";
        // LONG becomes a name of 240 letters plus ".pue"; create must refuse it and leave the
        // existing file and key alone.
        QTest::addRow("name too long")
            << "" << QStringList{"create", "LONG"} << "" << 1 << "demasiado largo";
    }

    void refusedAndUnchanged()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, args);
        QFETCH(QString, input);
        QFETCH(int, code);
        QFETCH(QString, message);

        QTemporaryDir dir;
        const QString file = dir.filePath("BAD.pue");
        const QString key = dir.filePath("BAD.key");
        // Only the truncated case is made with a password, so its cut lands in a
        // password-protected file.
        const QString password = setup == "truncated" ? "clave" : "";
        QString tag;
        QCOMPARE(CrearX(password, file, "BAD.pue", &tag, nullptr), CreateResult::Created);
        QCOMPARE(runCommand({"add", file, "--grupo", "1", "--num", "1"}, password).code, 0);
        // Named pipes (mode 0600) take the place of the answers or key file; digest then reports
        // the same marker before and after.
        if (setup == "fifo") {
            QVERIFY(QFile::remove(file));
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (setup == "keyfifo") {
            QVERIFY(QFile::remove(key));
            QCOMPARE(::mkfifo(QFile::encodeName(key).constData(), 0600), 0);
        } else if (setup == "nokey") {
            QVERIFY(QFile::remove(key));
        } else if (setup == "partial") {
            // Index IBAD is replaced by a partial or binary-collation variant of the same columns;
            // the program must then reject the file as not an answers file.
            exec(file, "DROP INDEX IBAD");
            exec(file, "CREATE UNIQUE INDEX IBAD ON RESPUESTAS (grupo, num_p) WHERE 0");
        } else if (setup == "binary") {
            exec(file, "DROP INDEX IBAD");
            exec(file, "CREATE UNIQUE INDEX IBAD ON RESPUESTAS (grupo COLLATE BINARY, num_p)");
        } else if (setup == "truncated") {
            // Drops the last 100 bytes.
            QVERIFY(QFile::resize(file, QFileInfo(file).size() - 100));
        } else if (setup == "header") {
            patch(file, 18, QByteArray("\x03", 1)); // a write format this engine cannot write
        } else if (setup == "flipped") {
            // The second page holds the table's rows: the schema still reads, the rows do not.
            patch(file, 4096 + 8, QByteArray(64, '\xA5'));
        }
        // Placeholders are filled in after setup, so they may appear anywhere among the arguments.
        for (QString& a : args) {
            if (a == "FILE") {
                a = file;
            } else if (a == "LONG") {
                a = dir.filePath(QString(240, 'n') + ".pue");
            }
        }
        // Snapshots are taken after the setup damage, so only changes made by the command under
        // test are detected.
        const QByteArray fileBefore = digest(file);
        const QByteArray keyBefore = digest(key);

        // A newline is appended so each row's input arrives as one whole line, an empty line for
        // rows with no input.
        const Run r = runCommand(args, input + "\n");
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.code, code);
        QCOMPARE(digest(file), fileBefore);
        QCOMPARE(digest(key), keyBefore);
        // The error must be the program's own message, not one starting with the raw "database
        // disk image" error text.
        QVERIFY2(!r.err.startsWith("database disk image"), qPrintable(r.err));
    }

    // A name that fits but leaves no room for the journal beside it: the file opens and every
    // write says why it fails.
    void nameTooLongForItsJournal()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("CORTO.pue");
        QString tag;
        QCOMPARE(CrearX("", file, "CORTO.pue", &tag, nullptr), CreateResult::Created);
        // 250 letters plus ".pue" is 254 characters: the name itself is accepted, but the
        // journal's longer name beside it is not.
        const QString stem = QString(250, 'l');
        const QString longFile = dir.filePath(stem + ".pue");
        QVERIFY(QFile::rename(file, longFile));
        // The key file is renamed to the same stem, so only the length of the name differs from a
        // working file.
        QVERIFY(QFile::rename(dir.filePath("CORTO.key"), dir.filePath(stem + ".key")));
        const Run r = runCommand({"add", longFile, "--grupo", "1", "--num", "1"}, "\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("demasiado largo"), qPrintable(r.err));
        // Reading still works on the same file, with exit status 0.
        QCOMPARE(runCommand({"list", longFile}, "\n").code, 0);
    }

    // Files ANALYZE has been through keep working: the engine's statistics tables are its own.
    void analyzedFileOpens()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("STATS.pue");
        QString tag;
        QCOMPARE(CrearX("", file, "STATS.pue", &tag, nullptr), CreateResult::Created);
        QCOMPARE(runCommand({"add", file, "--grupo", "1", "--num", "1"}, "\n").code, 0);
        exec(file, "ANALYZE");
        const Run r = runCommand({"list", file}, "\n");
        QCOMPARE(r.code, 0);
        // The one workstation added is listed with its group 1 as the first field.
        QVERIFY(r.out.startsWith("1\t"));
    }

    // Without --date the answers are dated today, by the program's clock.
    void setAnswersDatesToday()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("HOY.pue");
        QString tag;
        QCOMPARE(CrearX("", file, "HOY.pue", &tag, nullptr), CreateResult::Created);
        QCOMPARE(runCommand({"add", file, "--grupo", "1", "--num", "1"}, "\n").code, 0);
        // Today is fixed for the command, then cleared with an empty date before any check, so a
        // failing comparison cannot leave later tests with a fixed clock.
        Clock::setToday(QDate(2026, 3, 14));
        const Run set = runCommand(
            {"set-answers", file, "--grupo", "1", "--num", "1", "--answers", "SN"}, "\n");
        Clock::setToday(QDate());
        QCOMPARE(set.code, 0);
        const Run list = runCommand({"list", file}, "\n");
        // Field 5 of the tab-split output is the date; the split covers the whole output, which
        // lists only one workstation here.
        QCOMPARE(list.out.split('\t').value(5), QStringLiteral("2026-03-14"));
    }

    // A password typed at a terminal: the prompt is shown, the password is not.
    void secretNotEchoedAtATerminal()
    {
        QTemporaryDir dir;
        const QByteArray key = QFile::encodeName(dir.filePath("TERMINAL.key"));
        int master = -1;
        // forkpty gives the child a pseudo-terminal, so the real binary reads its password from a
        // terminal; master is the parent's end of it.
        const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
        QVERIFY(child >= 0);
        // The child runs the built program; _exit(127) is reached only if execl fails, and that
        // exit status fails the check below.
        if (child == 0) {
            ::execl(DESKLAB_BIN_DIR "/desklab-cli", "desklab-cli", "key", "write", key.constData(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        QByteArray seen;
        // Waits up to timeoutMs for output on master and appends it to seen; returns false on
        // timeout, read error or end of output, which ends the loops below.
        auto readSome = [&](int timeoutMs) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) {
                return false;
            }
            char buffer[256];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            seen.append(buffer, n);
            return true;
        };
        while (!seen.contains("Contraseña: ") && readSome(20000)) {
        }
        QVERIFY2(seen.contains("Contraseña: "), seen.constData());
        // After the password is typed, output is drained until 5 s of silence or its end, so any
        // echo of it would be in seen.
        QCOMPARE(::write(master, "secreto\n", 8), ssize_t(8));
        while (readSome(5000)) {
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(master);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        // The password must not appear in anything shown at the terminal, yet ReadKeyFile must
        // return it from the key file; "?" stands for nothing read, so a missing key file fails
        // the comparison.
        QVERIFY2(!seen.contains("secreto"), seen.constData());
        QCOMPARE(MODKEY::ReadKeyFile(QFile::decodeName(key)).value_or("?"),
                 QStringLiteral("secreto"));
    }
};

QTEST_GUILESS_MAIN(TestBadInput)
#include "test_badinput.moc"

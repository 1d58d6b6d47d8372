// Faults that lost or mixed up data: a report written over the answers file or its key, two
// creates of one name at once, a create that overwrote a key file, and a create killed half
// way. Each runs the real desklab-cli.
#include "CliRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

QString cliPath()
{
    return QStringLiteral(DESKLAB_BIN_DIR "/desklab-cli");
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray digest(const QString& path)
{
    return QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256);
}

// Everything in the folder but the given names: what a create must not leave behind.
QStringList othersIn(const QString& folder, const QStringList& expected)
{
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : expected) {
        left.removeAll(name);
    }
    return left;
}

QProcess* startCli(const QStringList& args, const QByteArray& input,
                   const QProcessEnvironment& env = {}, bool closeInput = true)
{
    auto* p = new QProcess;
    p->setProcessEnvironment(env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env);
    p->start(cliPath(), args);
    p->waitForStarted();
    if (closeInput) {
        p->write(input);
        p->closeWriteChannel();
    }
    return p;
}

} // namespace

class TestDataLoss : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QByteArray m_realPdf;

    // Files that look like, or are, what a command writes: web pages with a picture inside, a
    // file that starts like a PNG, a real report PDF in the folder "fuera" and copies of it
    // under other extensions, a link to it and a link that leads nowhere.
    void writeFiles(const QTemporaryDir& dir, const QString& answers)
    {
        const QByteArray page = "<!DOCTYPE html>\n<html><body><p>Plano</p>"
                                "<svg width=\"10\" height=\"10\"></svg></body></html>\n";
        for (const char* name : {"pagina.html", "pagina.svg"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(page);
        }
        {
            QFile f(dir.filePath("falso.png"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\x89PNG\r\n\x1a\n y nada más");
        }
        QVERIFY(QDir(dir.path()).mkpath("fuera"));
        const QString real = dir.filePath("fuera/real.pdf");
        const CliResult made = runCli({"report", "puesto-resumen", answers, "--grupo", "1", "--num",
                                       "1", "--pdf", real},
                                      "clave\n", dir.path());
        QVERIFY2(made.code == 0, qPrintable(made.err));
        m_realPdf = digest(real);
        QVERIFY(QFile::copy(real, dir.filePath("real.txt")));
        QVERIFY(QFile::copy(real, dir.filePath("real.html")));
        QVERIFY(QFile::link(real, dir.filePath("fuera.pdf")));
        QVERIFY(QFile::link(dir.filePath("fuera/nada.pdf"), dir.filePath("roto.pdf")));
    }

private slots:
    void reportNeverWritesOverAnotherFile_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // A workstation report (--pdf) or a chart (--png, --svg).
        QTest::addRow("the answers file") << "--pdf" << "o.pue" << "es el archivo de respuestas";
        QTest::addRow("its key file") << "--pdf" << "o.key" << "es el archivo de respuestas";
        QTest::addRow("the answers file by another name") << "--pdf" << "enlace.pdf"
                                                          << "es el archivo de respuestas";
        QTest::addRow("a text file") << "--pdf" << "notas.txt" << "no es un archivo PDF";
        QTest::addRow("a text file named .pdf") << "--pdf" << "notas.pdf" << "no es un archivo PDF";
        QTest::addRow("a folder") << "--pdf" << "carpeta" << "no es un archivo PDF";
        QTest::addRow("chart over the answers file") << "--png" << "o.pue"
                                                     << "es el archivo de respuestas";
        QTest::addRow("chart over its key file") << "--svg" << "o.key"
                                                 << "es el archivo de respuestas";
        QTest::addRow("chart over a text file") << "--svg" << "notas.txt" << "no es un archivo SVG";
        QTest::addRow("PNG chart over a PDF") << "--png" << "informe.pdf" << "no es un archivo PNG";
        // Only a whole file of the kind, under the kind's extension, is written over.
        QTest::addRow("SVG chart over a web page") << "--svg" << "pagina.html"
                                                   << "no es un archivo SVG";
        QTest::addRow("SVG chart over a web page named .svg") << "--svg" << "pagina.svg"
                                                              << "no es un archivo SVG";
        QTest::addRow("over a file that only starts like a PDF") << "--pdf" << "informe.pdf"
                                                                  << "no es un archivo PDF";
        QTest::addRow("chart over a file that only starts like a PNG") << "--png" << "falso.png"
                                                                       << "no es un archivo PNG";
        QTest::addRow("over a real PDF named .txt") << "--pdf" << "real.txt"
                                                    << "no es un archivo PDF";
        QTest::addRow("PDF chart over a real PDF named .html") << "--pdf" << "real.html"
                                                               << "no es un archivo PDF";
        // Never through a symbolic link out of the folder named.
        QTest::addRow("through a link to a PDF elsewhere") << "--pdf" << "fuera.pdf"
                                                           << "enlace simbólico";
        QTest::addRow("chart through a link to a PDF elsewhere") << "--pdf" << "fuera.pdf"
                                                                 << "enlace simbólico";
        QTest::addRow("through a link that leads nowhere") << "--pdf" << "roto.pdf"
                                                           << "enlace simbólico";
    }

    void reportNeverWritesOverAnotherFile()
    {
        QFETCH(QString, option);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath("o.pue");
        QCOMPARE(runCli({"create", file}, "clave\n").code, 0);
        QCOMPARE(runCli({"add", file, "--grupo", "1", "--num", "1"}, "clave\n").code, 0);
        QVERIFY(QFile::link(file, dir.filePath("enlace.pdf")));
        for (const char* name : {"notas.txt", "notas.pdf"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("apuntes del evaluador\n");
        }
        QVERIFY(QDir(dir.path()).mkdir("carpeta"));
        {
            QFile pdf(dir.filePath("informe.pdf"));
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            pdf.write("%PDF-1.4\n");
        }
        writeFiles(dir, file);
        const QString out = dir.filePath(target);
        const QByteArray before = digest(out);
        const QByteArray answersBefore = digest(file);
        const QByteArray keyBefore = digest(dir.filePath("o.key"));

        const bool chart = option != "--pdf" || QString(QTest::currentDataTag()).startsWith("chart") ||
                           QString(QTest::currentDataTag()).startsWith("PDF chart");
        const QStringList args =
            !chart
                ? QStringList{"report", "puesto-resumen", file, "--grupo", "1", "--num", "1",
                              "--pdf", out}
                : QStringList{"chart", "porcentajes", file, option, out};
        const CliResult r = runCli(args, "clave\n", dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(digest(out), before);
        QCOMPARE(digest(file), answersBefore);
        QCOMPARE(digest(dir.filePath("o.key")), keyBefore);
        QCOMPARE(digest(dir.filePath("fuera/real.pdf")), m_realPdf);
        QVERIFY(!QFileInfo::exists(dir.filePath("fuera/nada.pdf")));
        QCOMPARE(runCli({"list", file}, "clave\n").code, 0);
    }

    // Every report and chart of a group the file does not hold is refused (exit 1) and
    // writes nothing; none gives an empty report as if the group had no findings.
    void missingGroupRefused_data()
    {
        QTest::addColumn<QStringList>("args"); // FILE and OUT stand for the file and the output
        QTest::addColumn<QString>("message");
        const QString noData = "No hay datos a tratar";
        QTest::addRow("plan of a group") << QStringList{"report", "plan", "FILE", "--grupo", "9",
                                                        "--pdf", "OUT.pdf"}
                                         << "No existe el grupo 9";
        QTest::addRow("plan of a workstation")
            << QStringList{"report", "plan", "FILE", "--grupo", "9", "--num", "1", "--pdf",
                           "OUT.pdf"}
            << "No existe el puesto 1 del grupo 9";
        QTest::addRow("workstation report") << QStringList{"report", "puesto-resumen", "FILE",
                                                           "--grupo", "9", "--num", "1", "--pdf",
                                                           "OUT.pdf"}
                                            << "No existe el puesto 1 del grupo 9";
        QTest::addRow("every workstation") << QStringList{"report", "puesto-completo", "FILE",
                                                          "--all", "--grupo", "9", "--pdf",
                                                          "OUT.pdf"}
                                           << noData;
        QTest::addRow("one file each") << QStringList{"report", "puesto-resumen", "FILE", "--all",
                                                      "--grupo", "9", "--pdf-dir", "OUT"}
                                       << noData;
        for (const char* kind : {"colectivo-resumen", "colectivo-completo", "incumplen-items",
                                 "listado-grupos"}) {
            QTest::addRow("%s", kind)
                << QStringList{"report", kind, "FILE", "--grupo", "9", "--pdf", "OUT.pdf"}
                << noData;
        }
        QTest::addRow("incumplen-item") << QStringList{"report", "incumplen-item", "FILE",
                                                       "--item", "1", "--grupo", "9", "--pdf",
                                                       "OUT.pdf"}
                                        << noData;
        QTest::addRow("chart") << QStringList{"chart", "porcentajes", "FILE", "--grupo", "9",
                                              "--png", "OUT.png"}
                               << noData;
        QTest::addRow("chart data") << QStringList{"chart-data", "equipo", "FILE", "--grupo", "9"}
                                    << noData;
    }

    void missingGroupRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath("o.pue");
        QCOMPARE(runCli({"create", file}, "clave\n").code, 0);
        QCOMPARE(runCli({"add", file, "--grupo", "1", "--num", "1"}, "clave\n").code, 0);
        for (QString& a : args) {
            a = a == "FILE" ? file : a.startsWith("OUT") ? dir.filePath(a) : a;
        }
        const CliResult r = runCli(args, "clave\n", dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QCOMPARE(othersIn(dir.path(), {"o.pue", "o.key"}), QStringList());
    }

    // The batch report into a folder replaces earlier reports there, but never writes through
    // a link to a PDF elsewhere, nor through a link that leads nowhere.
    void batchReportNeverWritesThroughLinks_data()
    {
        QTest::addColumn<QString>("target"); // what "Resumen grupo 1 puesto 1.pdf" links to
        QTest::addRow("a PDF outside") << "fuera/real.pdf";
        QTest::addRow("nothing") << "fuera/nada.pdf";
    }

    void batchReportNeverWritesThroughLinks()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        const QString file = dir.filePath("o.pue");
        QCOMPARE(runCli({"create", file}, "clave\n").code, 0);
        QCOMPARE(runCli({"add", file, "--grupo", "1", "--num", "1"}, "clave\n").code, 0);
        writeFiles(dir, file);
        QVERIFY(QDir(dir.path()).mkdir("D"));
        QVERIFY(QFile::link(dir.filePath(target), dir.filePath("D/Resumen grupo 1 puesto 1.pdf")));
        const CliResult r = runCli({"report", "puesto-resumen", file, "--all", "--pdf-dir",
                                    dir.filePath("D"), "--replace"},
                                   "clave\n", dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("enlace simbólico"), qPrintable(r.err));
        QCOMPARE(digest(dir.filePath("fuera/real.pdf")), m_realPdf);
        QVERIFY(!QFileInfo::exists(dir.filePath("fuera/nada.pdf")));
    }

    void reportReplacesAnEarlierFileOfItsKind_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("signature");
        QTest::addRow("report")
            << QStringList{"report", "puesto-resumen", "--grupo", "1", "--num", "1", "--pdf"}
            << "informe.pdf" << QByteArray("%PDF-");
        QTest::addRow("PNG chart") << QStringList{"chart", "porcentajes", "--png"}
                                   << "grafico.png" << QByteArray("\x89PNG");
        QTest::addRow("SVG chart") << QStringList{"chart", "porcentajes", "--svg"}
                                   << "grafico.svg" << QByteArray("<?xml");
        QTest::addRow("PDF chart") << QStringList{"chart", "porcentajes", "--pdf"}
                                   << "grafico.pdf" << QByteArray("%PDF-");
    }

    void reportReplacesAnEarlierFileOfItsKind()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, name);
        QFETCH(QByteArray, signature);
        QTemporaryDir dir;
        const QString file = dir.filePath("o.pue");
        QCOMPARE(runCli({"create", file}, "clave\n").code, 0);
        QCOMPARE(runCli({"add", file, "--grupo", "1", "--num", "1"}, "clave\n").code, 0);
        const QString out = dir.filePath(name);
        QStringList args = command;
        args.insert(2, file);
        args << out;
        const CliResult first = runCli(args, "clave\n", dir.path());
        QVERIFY2(first.code == 0, qPrintable(first.err));
        const CliResult again = runCli(args, "clave\n", dir.path());
        QCOMPARE(again.code, 0);
        QCOMPARE(again.err, QString()); // standard error is the program's own
        QVERIFY(bytesOf(out).startsWith(signature));
    }

    // Two creates of one new name at once, with different passwords: exactly one wins, and
    // the key file beside the answers file holds the winner's password.
    void concurrentCreatesLeaveOneMatchingPair()
    {
        for (int round = 0; round < 40; ++round) {
            QTemporaryDir dir;
            const QString file = dir.filePath("CARRERA.pue");
            // Both wait for their password on standard input; given at once, they create at
            // the same moment.
            std::unique_ptr<QProcess> a(startCli({"create", file}, {}, jitterEnvironment(), false));
            std::unique_ptr<QProcess> b(startCli({"create", file}, {}, jitterEnvironment(), false));
            QThread::msleep(150);
            a->write("primera\n");
            b->write("segunda\n");
            a->waitForBytesWritten(5000);
            b->waitForBytesWritten(5000);
            a->closeWriteChannel();
            b->closeWriteChannel();
            QVERIFY(a->waitForFinished(60000));
            QVERIFY(b->waitForFinished(60000));
            const int wins = (a->exitCode() == 0) + (b->exitCode() == 0);
            QVERIFY2(wins == 1,
                     qPrintable(QStringLiteral("round %1: %2 winners").arg(round).arg(wins)));
            const QString winner = a->exitCode() == 0 ? "primera" : "segunda";
            const CliResult key = runCli({"key", "read", dir.filePath("CARRERA.key")}, {});
            QCOMPARE(key.out.trimmed(), winner);
            QCOMPARE(
                runCli({"add", file, "--grupo", "1", "--num", "1"}, (winner + "\n").toUtf8()).code,
                0);
            QCOMPARE(othersIn(dir.path(), {"CARRERA.pue", "CARRERA.key"}), QStringList());
        }
    }

    // Two password changes of different files in one folder at once share the folder's
    // temporary names: the second waits for the first, both change their files, and every
    // file then opens with its new password, its rows intact and nothing left over.
    void concurrentPasswordChangesInOneFolderLoseNothing()
    {
        for (int round = 0; round < 15; ++round) {
            QTemporaryDir dir;
            const QStringList names{"A.pue", "B.pue"};
            const QStringList olds{"vieja1", "vieja2"};
            const QStringList news{"nueva1", "nueva2"};
            for (int i = 0; i < 2; ++i) {
                const QString file = dir.filePath(names[i]);
                const QByteArray old = (olds[i] + "\n").toUtf8();
                QCOMPARE(runCli({"create", file}, old).code, 0);
                QCOMPARE(runCli({"add", file, "--grupo", "1", "--num", QString::number(i + 1)},
                                old)
                             .code,
                         0);
            }
            std::unique_ptr<QProcess> changes[2];
            for (int i = 0; i < 2; ++i) {
                changes[i].reset(startCli({"passwd", dir.filePath(names[i])}, {},
                                          jitterEnvironment(), false));
            }
            QThread::msleep(150);
            for (int i = 0; i < 2; ++i) {
                // The second starts a little later each round, so that across the rounds it
                // meets the first at every step of its change.
                if (i == 1) {
                    QThread::msleep(round * 25);
                }
                changes[i]->write(QStringLiteral("%1\n%2\n%2\n").arg(olds[i], news[i]).toUtf8());
                changes[i]->waitForBytesWritten(5000);
                changes[i]->closeWriteChannel();
            }
            for (int i = 0; i < 2; ++i) {
                QVERIFY(changes[i]->waitForFinished(60000));
                QVERIFY2(changes[i]->exitCode() == 0,
                         qPrintable(QStringLiteral("round %1, %2: %3")
                                        .arg(round)
                                        .arg(names[i],
                                             QString::fromUtf8(changes[i]->readAllStandardError()))));
                const CliResult list =
                    runCli({"list", dir.filePath(names[i])}, (news[i] + "\n").toUtf8());
                QVERIFY2(list.code == 0, qPrintable(list.err));
                QVERIFY(list.out.startsWith(QString::number(i + 1) + "\t"));
            }
            QCOMPARE(othersIn(dir.path(), {"A.pue", "A.key", "B.pue", "B.key"}), QStringList());
        }
    }

    void createNeverOverwritesAKeyFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addRow("same name in capitals") << "O.PUE"
                                               << "Ya existe el archivo de claves";
        QTest::addRow("no extension") << "sub1/abc"
                                      << "debe terminar en .pue";
        QTest::addRow("other extension") << "O.txt"
                                         << "debe terminar en .pue";
        QTest::addRow("existing answers file") << "O.pue"
                                               << "Ya existe un archivo";
        QTest::addRow("orphan key file") << "SUELTA.pue"
                                         << "Ya existe el archivo de claves";
    }

    void createNeverOverwritesAKeyFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QCOMPARE(runCli({"create", dir.filePath("O.pue")}, "clave\n").code, 0);
        QCOMPARE(runCli({"create", dir.filePath("sub1.pue")}, "clave\n").code, 0);
        QVERIFY(QDir(dir.path()).mkdir("sub1"));
        QCOMPARE(runCli({"key", "write", dir.filePath("SUELTA.key")}, "suelta\n").code, 0);
        const QStringList keys{"O.key", "sub1.key", "SUELTA.key"};
        QMap<QString, QByteArray> before;
        for (const QString& k : keys) {
            before[k] = digest(dir.filePath(k));
        }
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::AllEntries);

        const CliResult r = runCli({"create", dir.filePath(name)}, "otra\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        for (const QString& k : keys) {
            QCOMPARE(digest(dir.filePath(k)), before[k]);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries), filesBefore);
        QVERIFY(QDir(dir.filePath("sub1")).isEmpty());
        QCOMPARE(runCli({"list", dir.filePath("O.pue")}, "clave\n").code, 0);
        QCOMPARE(runCli({"list", dir.filePath("sub1.pue")}, "clave\n").code, 0);
    }

    // A refused create must touch nothing at any moment: killed right after its first write,
    // rename or link, it leaves the existing key file as it was.
    void refusedCreateTouchesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("EXISTE.pue");
        QCOMPARE(runCli({"create", file}, "clave\n").code, 0);
        const QByteArray key = digest(dir.filePath("EXISTE.key"));
        std::unique_ptr<QProcess> p(startCli({"create", file}, "otra\n", shimEnvironment(1)));
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 1);
        QCOMPARE(digest(dir.filePath("EXISTE.key")), key);
        QCOMPARE(runCli({"list", file}, "clave\n").code, 0);
    }

    // A create killed after each of its file-system steps in turn: the next create of that
    // name, or the next open when the file got its name, clears what was left, and the files
    // that remain belong together.
    void killedCreateIsClearedByTheNext()
    {
        int step = 1;
        for (;; ++step) {
            QVERIFY2(step < 400, "the create never finished");
            QTemporaryDir dir;
            const QString file = dir.filePath("MUERTO.pue");
            std::unique_ptr<QProcess> p(
                startCli({"create", file}, "clave\n", shimEnvironment(step)));
            QVERIFY(p->waitForFinished(60000));
            const bool finished = p->exitStatus() == QProcess::NormalExit;
            if (finished) {
                QCOMPARE(p->exitCode(), 0);
            }
            if (QFile::exists(file)) {
                // The answers file has its name only after its key file.
                QCOMPARE(runCli({"list", file}, "clave\n").code, 0);
            } else {
                const CliResult again = runCli({"create", file}, "nueva\n");
                QVERIFY2(again.code == 0,
                         qPrintable(QStringLiteral("step %1: %2").arg(step).arg(again.err)));
                QCOMPARE(runCli({"key", "read", dir.filePath("MUERTO.key")}, {}).out.trimmed(),
                         QStringLiteral("nueva"));
            }
            QVERIFY2(
                othersIn(dir.path(), {"MUERTO.pue", "MUERTO.key"}).isEmpty(),
                qPrintable(QStringLiteral("step %1 left %2")
                               .arg(step)
                               .arg(othersIn(dir.path(), {"MUERTO.pue", "MUERTO.key"}).join(' '))));
            if (finished) {
                break;
            }
        }
        QVERIFY(step > 3); // the kill points covered the key file and the database
    }

    // An export, a chart and a report killed after each of their file-system steps in turn
    // leave hidden temporary files and work databases behind; the next run in that folder
    // (and, for the work database, in that temporary folder) removes every one of them.
    void killedWritersLeftoversRemovedByTheNext_data()
    {
        QTest::addColumn<QStringList>("args"); // FILE and OUT stand for the file and the output
        QTest::addColumn<QString>("out");
        QTest::addColumn<bool>("destinationFolder"); // whether its folder is checked too
        QTest::addRow("database export")
            << QStringList{"export", "FILE", "OUT", "--replace"} << "OUT.db" << true;
        QTest::addRow("text export") << QStringList{"export", "FILE", "OUT", "--replace"}
                                     << "OUT.txt" << true;
        QTest::addRow("chart") << QStringList{"chart", "porcentajes", "FILE", "--png", "OUT"}
                               << "OUT.png" << true;
        // The work database; the report's PDF itself goes through the report engine.
        QTest::addRow("complete report")
            << QStringList{"report", "puesto-completo", "FILE", "--grupo", "1", "--num", "1",
                           "--pdf", "OUT"}
            << "OUT.pdf" << false;
    }

    void killedWritersLeftoversRemovedByTheNext()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(bool, destinationFolder);
        QTemporaryDir dir;
        const QString file = dir.filePath("o.pue");
        QCOMPARE(runCli({"create", file}, "clave\n").code, 0);
        QCOMPARE(runCli({"add", file, "--grupo", "1", "--num", "1"}, "clave\n").code, 0);
        QVERIFY(QDir(dir.path()).mkdir("tmp"));
        for (QString& a : args) {
            a = a == "FILE" ? file : a == "OUT" ? dir.filePath(out) : a;
        }
        const QByteArray input = "clave\n\n"; // the answers file's password, a blank export one
        int step = 1;
        for (;; ++step) {
            QVERIFY2(step < 600, "the command never finished");
            QProcessEnvironment env = shimEnvironment(step);
            env.insert("TMPDIR", dir.filePath("tmp"));
            std::unique_ptr<QProcess> p(startCli(args, input, env));
            QVERIFY(p->waitForFinished(60000));
            if (p->exitStatus() == QProcess::NormalExit) {
                QCOMPARE(p->exitCode(), 0);
                break;
            }
        }
        QVERIFY(step > 3);
        // The run that finished cleared what the killed ones left in the destination folder;
        // the next start clears the work databases of the temporary folder.
        if (destinationFolder) {
            QCOMPARE(othersIn(dir.path(), {"o.pue", "o.key", out}).join(' '), QString());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", dir.filePath("tmp"));
        std::unique_ptr<QProcess> next(startCli(args, input, env));
        QVERIFY(next->waitForFinished(60000));
        QCOMPARE(next->exitCode(), 0);
        if (destinationFolder) {
            QCOMPARE(othersIn(dir.path(), {"o.pue", "o.key", out}).join(' '), QString());
        }
        QCOMPARE(QDir(dir.filePath("tmp"))
                     .entryList({"P_V*", "desklab-*"}, QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot)
                     .join(' '),
                 QString());
    }

private:
    // Random pauses after each file step, as on a busy machine.
    static QProcessEnvironment jitterEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", QStringLiteral(DESKLAB_KILL_SHIM));
        env.insert("DESKLAB_JITTER_MS", "15");
        env.insert("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
        return env;
    }

    static QProcessEnvironment shimEnvironment(int killAfter)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", QStringLiteral(DESKLAB_KILL_SHIM));
        env.insert("DESKLAB_KILL_AFTER", QString::number(killAfter));
        // A sanitizer build wants its own runtime first; the shim only wraps a few calls.
        env.insert("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
        return env;
    }
};

QTEST_GUILESS_MAIN(TestDataLoss)
#include "test_dataloss.moc"

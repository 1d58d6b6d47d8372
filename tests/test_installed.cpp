/*
 * Checks the behaviour that depends on where the program runs and on what the desktop knows about
 * its files. It covers data and start-folder lookup for build and installed layouts, picking the
 * file argument from the command line, and opening a given answers file, version-1 file or missing
 * file. It also checks that the version text is the same in both programs and the About box, and
 * how file types are detected. initTestCase builds a private MIME database in m_mime and points
 * XDG_DATA_DIRS at it. fileTypes relies on that database and is skipped when m_haveTypes is false.
 * m_dir holds the files that the other cases create.
 */
#include "GuiTestKit.h"

#include "answers/CrearX.h"
#include "app/FormAbout.h"
#include "app/FormDesklab.h"
#include "app/ModMain.h"
#include "platform/db/Database.h"
#include "platform/Paths.h"
#include "platform/Version.h"
#include "CliRunner.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// Creates an answers file with the given password through CrearX. The tag and error it fills are
// not examined, and the path is returned either way.
QString newAnswersFile(const QTemporaryDir& dir, const QString& name, const QString& password)
{
    QString tag;
    DbError error;
    CrearX(password, dir.filePath(name), name, &tag, &error);
    return dir.filePath(name);
}

// Creates any missing parent folders, then an empty file. The result is false if either step
// fails; the file closes when the QFile goes out of scope.
bool touch(const QString& path)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly);
}

// QFile::copy does not overwrite an existing file, so the target is removed first; an empty string
// signals failure to the caller.
QString copied(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to) ? to : QString();
}

} // namespace

class TestInstalled : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Holds the compiled MIME database for the whole test case, since XDG_DATA_DIRS keeps pointing
    // at it.
    QTemporaryDir m_mime;
    // False when the system's shared-mime-info package file is absent; fileTypes then skips.
    bool m_haveTypes = false;

private slots:
    // The program's file types are compiled together with the system's, as on an installed
    // system, into a database of this test's own: the types then compete by their priorities.
    void initTestCase()
    {
        const QString system = "/usr/share/mime/packages/freedesktop.org.xml";
        m_haveTypes = QFileInfo::exists(system);
        if (!m_haveTypes) {
            return;
        }
        const QString packages = m_mime.filePath("mime/packages");
        QVERIFY(QDir().mkpath(packages));
        QVERIFY(QFile::copy(system, packages + "/freedesktop.org.xml"));
        QVERIFY(QFile::copy(DESKLAB_SOURCE_DIR "/packaging/desklab-mime.xml",
                            packages + "/desklab.xml"));
        // When update-mime-database is not found, the two package files are only copied and not
        // compiled.
        const QString update = QStandardPaths::findExecutable("update-mime-database");
        if (!update.isEmpty()) {
            QCOMPARE(QProcess::execute(update, {m_mime.filePath("mime")}), 0);
        }
        // XDG_DATA_DIRS is replaced, not extended, so type lookups here see only the system's
        // types and the program's own. It is set in initTestCase, before any case builds a
        // QMimeDatabase.
        qputenv("XDG_DATA_DIRS", m_mime.path().toUtf8());
    }

    void init()
    {
        scriptSeams();
        // Clears any program-folder override, so each case starts from the default lookup;
        // dataLookup sets one at its end.
        setProgramFolder(QString());
    }

    // Run from the build folder, the data lies beside the program; installed, in the data
    // folder of the prefix, and the file dialogs start in the user's own folders.
    void dataLookup()
    {
        QTemporaryDir root;
        const QString build = root.filePath("build/bin");
        // A DESKLAB.pre beside the program marks a build folder, and both the data and the program
        // folder are that folder.
        QVERIFY(touch(build + "/DESKLAB.pre"));
        QCOMPARE(dataFolderFor(build), build);
        QCOMPARE(programFolderFor(build), build);

        const QString bin = root.filePath("usr/bin");
        QVERIFY(QDir().mkpath(bin));
        // Without the marker, data comes from share/desklab under the prefix: root/usr/bin gives
        // root/usr/share/desklab.
        QCOMPARE(dataFolderFor(bin), root.filePath("usr/share/desklab"));
        const QString start = programFolderFor(bin);
        // Both results are accepted, since the documents location may be missing or may be the
        // home folder itself.
        QVERIFY(start == QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) ||
                start == QDir::homePath());

        // This test runs from the build folder, where the data lies beside it.
        QCOMPARE(dataFolder(), QStringLiteral(DESKLAB_BIN_DIR));
        QVERIFY(QFileInfo::exists(JoinPath(dataFolder(), "DESKLAB.pre")));
        // The override replaces both the data folder and the program folder.
        setProgramFolder(root.path());
        QCOMPARE(dataFolder(), root.path());
        QCOMPARE(programFolder(), root.path());
    }

    void fileArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        // The first entry is the program itself; an entry starting with "--" is passed over; the
        // first remaining one wins, and none gives an empty string.
        QTest::addRow("none") << QStringList{"desklab"} << "";
        QTest::addRow("answers file") << QStringList{"desklab", "/a/OFICINA.pue"}
                                      << "/a/OFICINA.pue";
        QTest::addRow("after an option") << QStringList{"desklab", "--x", "b.PTO"} << "b.PTO";
        QTest::addRow("the first of two") << QStringList{"desklab", "a.pue", "b.pue"} << "a.pue";
    }

    void fileArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QCOMPARE(desklab::fileArgument(arguments), file);
    }

    // A file given on the command line opens through the password prompt, and the open
    // dialog that comes up by itself after a while does not come up as well.
    void answersFileOpensWithPrompt()
    {
        const QString path = newAnswersFile(m_dir, "DADO.pue", "clave");
        FormDesklab w;
        w.show();
        // After show the window's timer is running; opening a given file must stop it so the open
        // dialog does not also appear.
        QVERIFY(w.timer()->isActive());
        bool prompted = false;
        onDialog("FormClaveA", [&](QDialog* d) {
            prompted = true;
            type(d, "TxtClave", "clave");
            click(d, "CmdOk");
        });
        w.openGivenFile(path);
        QVERIFY(prompted);
        QVERIFY(!w.timer()->isActive());
        QVERIFY(w.isGridShown());
        // The paths are compared as QFileInfo rather than as strings.
        QCOMPARE(QFileInfo(w.session().CurrentFile), QFileInfo(path));
        QVERIFY(MessageSeam::shownTexts().isEmpty());
    }

    // A version-1 file opens the import window with the file already chosen, in any case of
    // its extension; nothing is opened in the main window.
    void versionOneFileOpensImport_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("upper case") << "oficina.PTO";
        QTest::addRow("lower case") << "oficina.pto";
    }

    void versionOneFileOpensImport()
    {
        QFETCH(QString, name);
        // The sample is copied under a name in the case under test, so both .PTO and .pto have to
        // be recognised.
        const QString path =
            copied(QStringLiteral(DESKLAB_TEST_DATA "/pto/oficina.PTO"), m_dir.filePath(name));
        QVERIFY(!path.isEmpty());
        FormDesklab w;
        w.show();
        QString chosen;
        onDialog("FormImp", [&](QDialog* d) {
            chosen = d->findChild<QLabel*>("lblOld")->text();
            d->reject();
        });
        w.openGivenFile(path);
        // The import dialog shows the absolute path, and the main window neither shows its grid
        // nor opens a file.
        QCOMPARE(chosen, QFileInfo(path).absoluteFilePath());
        QVERIFY(!w.isGridShown());
        QVERIFY(w.session().CurrentFile.isEmpty());
    }

    void missingFileIsRefused()
    {
        FormDesklab w;
        w.show();
        const QString path = m_dir.filePath("NOESTA.pue");
        w.openGivenFile(path);
        // The refusal names the full path, no file is created, and the grid stays hidden.
        QCOMPARE(MessageSeam::shownTexts(), QStringList{"No se encuentra el archivo " + path});
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!w.isGridShown());
    }

    // Both programs and the About box name the same version; --version needs no display.
    void versions()
    {
        // Both programs print the program version followed by the package version in parentheses.
        const QString expected = programVersion() + " (" + packageVersion() + ")";
        QCOMPARE(programVersion(), FormAbout::versionText(DESKLAB_VERSION_MAJOR,
                                                          DESKLAB_VERSION_MINOR,
                                                          DESKLAB_VERSION_PATCH));
        const CliResult cli = runCli({"--version"}, {});
        QCOMPARE(cli.code, 0);
        QCOMPARE(cli.out, "desklab-cli " + expected + "\n");

        QProcess gui;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no display variables and the xcb platform forced, a GUI start could not connect, so
        // exit code 0 shows --version is answered before any window is needed.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");
        gui.setProcessEnvironment(env);
        gui.start(QStringLiteral(DESKLAB_BIN_DIR "/desklab"), {"--version"});
        // Allows the GUI process up to 30 seconds to finish.
        QVERIFY(gui.waitForFinished(30000));
        QCOMPARE(gui.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(gui.readAllStandardOutput()), "desklab " + expected + "\n");

        FormAbout about;
        QCOMPARE(about.findChild<QLabel*>("lblVersion")->text(), programVersion());
    }

    // Answers files are known by their name; a blank-password one also by its contents, and
    // a plain SQLite file is never taken for one.
    void fileTypes_data()
    {
        // kind says how the file is made, name the name it ends up with, and byContentOnly whether
        // detection ignores the name.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("byContentOnly");
        QTest::addColumn<QString>("expected");
        const QString answers = "application/x-desklab-respuestas";
        QTest::addRow("encrypted, by name") << "encrypted" << "a.pue" << false << answers;
        QTest::addRow("blank password, by name") << "blank" << "b.pue" << false << answers;
        // A blank-password file under an unknown extension is still found as an answers file; a
        // plain SQLite file renamed the same way is not.
        QTest::addRow("blank password, renamed") << "blank" << "b.respaldo" << false << answers;
        QTest::addRow("blank password, contents") << "blank" << "b.respaldo" << true << answers;
        QTest::addRow("plain SQLite, renamed") << "sqlite" << "c.respaldo" << false
                                               << "application/vnd.sqlite3";
        QTest::addRow("plain SQLite, contents") << "sqlite" << "c.respaldo" << true
                                                << "application/vnd.sqlite3";
        QTest::addRow("version 1") << "pto" << "d.PTO" << false
                                   << "application/x-desklab-version1";
    }

    void fileTypes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, byContentOnly);
        QFETCH(QString, expected);
        if (!m_haveTypes) {
            QSKIP("the system's file types (shared-mime-info) are not installed");
        }
        QTemporaryDir dir;
        QString made;
        if (kind == "encrypted" || kind == "blank") {
            // Only the blank kind gets an empty password; the encrypted kind uses "clave".
            made = newAnswersFile(dir, "made.pue", kind == "blank" ? "" : "clave");
        } else if (kind == "sqlite") {
            // A plain SQLite database with a RESPUESTAS table, made without the program's
            // answers-file creation.
            made = dir.filePath("made.sqlite3");
            Database db;
            QVERIFY(db.open(made, {}, Database::Access::Create, nullptr));
            QVERIFY(db.exec("CREATE TABLE RESPUESTAS (num_p TEXT, grupo TEXT)"));
        } else {
            made = copied(QStringLiteral(DESKLAB_TEST_DATA "/pto/oficina.PTO"),
                          dir.filePath("made.PTO"));
        }
        const QString path = dir.filePath(name);
        // No rename is needed when the file was made under the wanted name; otherwise, for
        // example, made.pue becomes a.pue.
        QVERIFY(made == path || QFile::rename(made, path));
        const QMimeDatabase types;
        // MatchContent looks only at the bytes; MatchDefault weighs the name as well.
        const QMimeType type = types.mimeTypeForFile(
            path, byContentOnly ? QMimeDatabase::MatchContent : QMimeDatabase::MatchDefault);
        QCOMPARE(type.name(), expected);
    }
};

QTEST_MAIN(TestInstalled)
#include "test_installed.moc"

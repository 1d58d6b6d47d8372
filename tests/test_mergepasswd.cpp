/*
 * Tests two operations: merging one answers file into the session's open file, and changing a
 * file's password on disk. Each is tested first through Merge::run or PasswordChange::run
 * directly, then through the main window's dialogs with queued file choices and captured messages.
 * Each test makes its files in a temporary directory with makeFile, and most start from Fixture,
 * whose destination holds rows 1/1 and 1/2 under "clave". Merge checks cover ok, stage, message
 * and added, and whether a refused merge left the destination's dump as it was. Password checks
 * reopen the file to read its password, rows and index, and check that no temporary files remain.
 */
#include "GuiTestKit.h"
#include "PairFixture.h"

#include "answers/InterruptedChange.h"
#include "app/FormDesklab.h"
#include "utilities/Confirmation.h"
#include "utilities/Merge.h"
#include "utilities/Import.h"
#include "utilities/PasswordChange.h"

#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace desklab;
using namespace desklab::testkit;
using namespace pairfixture;

namespace {

// Tail that follows the source path in every refusal at the copying stage; collision cases append
// the named workstations after it.
const QString CopyingFailed = "\r\nCompruebe que no existe ningún GRUPO-PUESTO coincidente con "
                              "el Archivo destino";

// A main window with DEST.pue (password "clave", rows 1/1 and 1/2 and any `held`) open in
// full access, or with no file open.
struct Fixture
{
    // Owns every file a test makes; QTemporaryDir removes the folder when the fixture is
    // destroyed.
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first and lets go of DEST.pue before the folder is
    // removed.
    FormDesklab window;
    QString dest;

    // With open set, the key is read before the session opens, and the grid is refreshed last so
    // it shows the records; with open false the window has no file.
    explicit Fixture(bool open = true, const QList<Row>& held = {})
    {
        dest = dir.filePath("DEST.pue");
        // Two numbered rows plus `held` are why shown() starts at 2 + held.size() before any
        // merge.
        makeFile(dest, "clave", numbered("1", 2, "clave") + held);
        if (open) {
            window.session().readKey(dest, "clave");
            window.session().open(nullptr);
            window.setMenuState(FormDesklab::MenuState::FullAccess);
            window.refreshData();
        }
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    // Counts what the session's view holds, which merge compares with 2 + held + added.
    int shown() { return window.session().Workstations.recordCount(); }
};

// Packs the four texts in the order PasswordChange::run takes them: path, current password, new
// password, confirmation.
PasswordChange::Result change(const QString& path, const QString& current, const QString& next,
                              const QString& confirmation)
{
    return PasswordChange::run({path, current, next, confirmation});
}

// Records what any progress window shows while it lives: its range and the highest value.
struct ProgressWatch : QObject
{
    // Taken from the bar on each value change, so it holds the range of the last progress window
    // that moved.
    int maximum = 0;
    // Only raised, never lowered, so a reset of the bar after the work ends does not hide how far
    // it got.
    int value = 0;

    // Filters at the application level so it sees progress windows created deep inside a
    // dispatched command, not only those it knows of.
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        // Connects when the dialog is shown, since that is when its bar exists and the work is
        // about to report.
        if (dialog && event->type() == QEvent::Show) {
            auto* bar = dialog->findChild<QProgressBar*>();
            QObject::connect(bar, &QProgressBar::valueChanged, this, [this, bar](int v) {
                maximum = bar->maximum();
                value = std::max(value, v);
            });
        }
        // Only observes: returning false lets every event reach its object as usual.
        return false;
    }
};

} // namespace

class TestMergePasswd : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function, so each one starts from scriptSeams.
    void init() { scriptSeams(); }

    // ---- merge, core ----

    void merge_data()
    {
        QTest::addColumn<QList<Row>>("held"); // in the destination besides 1/1 and 1/2
        QTest::addColumn<QList<Row>>("source");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("message"); // after the source path; empty when it merges

        const QList<Row> none;
        // Nine rows of group 2 and then 1/2, which collides with the destination's 1/2 only on the
        // tenth row; the whole merge is still refused.
        QList<Row> tenth = numbered("2", 9, "x");
        tenth << Row{"1", "2", "x"};
        // The "otro" row shows a user key that is neither password also merges.
        QTest::addRow("all rows") << none << QList<Row>{{"2", "1", "otro"}, {"2", "2", "clave"}}
                                  << "fuente" << 2 << "";
        // Expected text when the one collision is the destination's 1/2.
        const QString named = "\r\nYa existen en el archivo destino: grupo 1, puesto 2.";
        // Builds the expected refusal for one collision, naming grupo and puesto as the source row
        // spells them, e.g. held("aB", "X7") names "aB"/"X7", not the destination's "Ab"/"x7".
        const auto held = [](const QString& grupo, const QString& numP) {
            return CopyingFailed + "\r\nYa existen en el archivo destino: grupo " + grupo +
                   ", puesto " + numP + ".";
        };
        QTest::addRow("tenth row collides")
            << none << tenth << "fuente" << 0 << CopyingFailed + named;
        // The second row is 1/2 with a blank user key; the collision is on grupo and puesto alone,
        // so the differing key does not let it in.
        QTest::addRow("collision in other case")
            << none << QList<Row>{{"2", "1", ""}, {"1", "2", ""}} << "fuente" << 0
            << CopyingFailed + named;
        // "aB"/"X7" against the destination's "Ab"/"x7": equal ignoring A-Z case, so refused.
        QTest::addRow("collision differing in A-Z case")
            << QList<Row>{{"Ab", "x7", ""}} << QList<Row>{{"2", "1", ""}, {"aB", "X7", ""}}
            << "fuente" << 0 << held("aB", "X7");
        // Pairs equal beyond A-Z ("Ñu"/"ñu") are one workstation, as the register holds them.
        QTest::addRow("collision beyond A-Z")
            << none << QList<Row>{{"Ñu", "1", ""}, {"ñu", "1", ""}} << "fuente" << 0
            << held("ñu", "1");
        // Here the collision is between a source row and the destination, not between two source
        // rows.
        QTest::addRow("collision beyond A-Z with the destination")
            << QList<Row>{{"Ñu", "Ü1", ""}} << QList<Row>{{"ñu", "ü1", ""}} << "fuente" << 0
            << held("ñu", "ü1");
        // Every letter of both fields differs only in case beyond A-Z, and the pair still counts
        // as one workstation.
        QTest::addRow("long collision beyond A-Z")
            << none << QList<Row>{{"ÑÑÑ", "ÁÉÍÓÚ", ""}, {"ñññ", "áéíóú", ""}} << "fuente" << 0
            << held("ñññ", "áéíóú");
        // The Kelvin sign folds to "k" and "ß" to "ss": equal to a plain-ASCII pair the file's
        // index takes as another, whichever of the two comes first.
        const QString kelvin = QString(QChar(0x212A));
        // The destination holds plain "k"; the source's Kelvin sign folds to it, and the message
        // names the Kelvin sign.
        QTest::addRow("Kelvin sign, ASCII in the destination")
            << QList<Row>{{"k", "1", ""}} << QList<Row>{{kelvin, "1", ""}} << "fuente" << 0
            << held(kelvin, "1");
        // The reverse: Kelvin sign already in the destination, and the source's "K" is refused.
        QTest::addRow("Kelvin sign in the destination")
            << QList<Row>{{kelvin, "1", ""}} << QList<Row>{{"2", "1", ""}, {"K", "1", ""}}
            << "fuente" << 0 << held("K", "1");
        // Two source rows collide with each other; the later one, "k", is the one named.
        QTest::addRow("Kelvin sign, then ASCII in the source")
            << none << QList<Row>{{kelvin, "9", ""}, {"k", "9", ""}} << "fuente" << 0
            << held("k", "9");
        // "1"/Kelvin+"9" is a distinct pair and passes; the last row repeats "K"/"9" from three
        // rows before and is the one named.
        QTest::addRow("ASCII, then Kelvin sign in the source")
            << none << QList<Row>{{"K", "9", ""}, {"2", "9", ""}, {"1", kelvin + "9", ""},
                                  {kelvin, "9", ""}}
            << "fuente" << 0 << held(kelvin, "9");
        // "ß" in the number folds to "ss" and so matches the destination's "SS".
        QTest::addRow("sharp s in the number")
            << QList<Row>{{"1", "SS", ""}} << QList<Row>{{"1", "ß", ""}} << "fuente" << 0
            << held("1", "ß");
        // Same folded group but different numbers, so both rows are added.
        QTest::addRow("Kelvin sign, other numbers")
            << QList<Row>{{"k", "1", ""}} << QList<Row>{{kelvin, "2", ""}, {"K", "3", ""}}
            << "fuente" << 2 << "";
        // Large sources are written many rows at a time: a repeat inside a full batch, and a
        // search of the index that must see rows read but not yet written.
        QTest::addRow("collision in a full batch")
            << QList<Row>{{"AB", "50", ""}} << numbered("ab", 150, "") << "fuente" << 0
            << held("ab", "50");
        // 130 rows of group K and then Kelvin/120, which repeats K/120 from earlier in the same
        // source.
        QTest::addRow("Kelvin sign after rows not yet written")
            << none << numbered("K", 130, "") + QList<Row>{{kelvin, "120", ""}} << "fuente" << 0
            << held(kelvin, "120");
        // 250 rows, more than one batch; none match the destination's Kelvin/7, so all are added.
        QTest::addRow("full batches merged")
            << QList<Row>{{kelvin, "7", ""}} << numbered("ab", 250, "") << "fuente" << 250 << "";
        // Repeats the destination already holds are not the merge's to refuse.
        QTest::addRow("destination holding a repeat")
            << QList<Row>{{"k", "5", ""}, {kelvin, "5", ""}} << QList<Row>{{"2", "1", ""}}
            << "fuente" << 1 << "";
        // "Ñu" and "ñu" fold together but carry numbers 1 and 2, both unlike the destination's 3.
        QTest::addRow("other numbers beyond A-Z")
            << QList<Row>{{"Ñu", "3", ""}} << QList<Row>{{"Ñu", "1", ""}, {"ñu", "2", ""}}
            << "fuente" << 2 << "";
        // An empty source succeeds with nothing added, so its message is empty and ok is expected.
        QTest::addRow("empty source") << none << QList<Row>{} << "fuente" << 0 << "";
        // Failure at the opening stage; merge() picks the opening head from r.stage.
        QTest::addRow("wrong password") << none << QList<Row>{{"2", "1", ""}} << "mala" << 0
                                        << "\r\nLa contraseña no es válida o el archivo no es "
                                           "una base de datos de DESKLAB.";
        // The leading blank is not trimmed, so " fuente" does not open a file whose password is
        // "fuente".
        QTest::addRow("password with blanks")
            << none << QList<Row>{{"2", "1", ""}} << " fuente" << 0
            << "\r\nLa contraseña no es válida o el archivo no es una base de datos de DESKLAB.";
    }

    void merge()
    {
        QFETCH(QList<Row>, held);
        QFETCH(QList<Row>, source);
        QFETCH(QString, password);
        QFETCH(int, added);
        QFETCH(QString, message);
        // Destination gets the case's extra `held` rows besides 1/1 and 1/2.
        Fixture f(true, held);
        const QString src = f.file("SRC.pue");
        QVERIFY(makeFile(src, "fuente", source));
        // Snapshot of the destination's rows, compared after a refusal.
        const QStringList before = dump(f.window.session().FileConnection);
        const Merge::Result r = Merge::run(f.window.session(), src, password);
        // Expected ok exactly when the table gives no message.
        QCOMPARE(r.ok, message.isEmpty());
        if (!message.isEmpty()) {
            // The head depends on the stage the merge stopped at, so the table holds only the text
            // after the path.
            const QString head = r.stage == Merge::Stage::Opening ? "Error al abrir Archivo "
                                                                  : "Error Combinando el Archivo ";
            QCOMPARE(r.message, head + src + message);
            // All or none: a refused merge leaves the destination's rows exactly as they were.
            QCOMPARE(dump(f.window.session().FileConnection), before);
        }
        QCOMPARE(r.added, added);
        // The view grows by `added` alone; on refusal `added` is 0, so the view is unchanged too.
        QCOMPARE(f.shown(), 2 + int(held.size()) + added);
        // The destination stays open whether the merge succeeded or not.
        QCOMPARE(f.window.session().FileConnection.isOpen(), true);
    }

    // The first five colliding workstations are named, the others counted.
    void mergeNamesTheFirstCollisions()
    {
        QTemporaryDir dir;
        const QString dest = dir.filePath("D.pue");
        // Destination rows 1/1 to 1/8.
        QVERIFY(makeFile(dest, "clave", numbered("1", 8, "clave")));
        const QString src = dir.filePath("S.pue");
        // 9/1 comes first and collides with nothing, then the eight rows all collide.
        QList<Row> rows = {{"9", "1", ""}};
        rows << numbered("1", 8, "");
        QVERIFY(makeFile(src, "fuente", rows));
        // A bare AnswersSession, with no window, is enough for Merge::run.
        AnswersSession s;
        QVERIFY(s.readKey(dest, "clave"));
        QVERIFY(s.open(nullptr));
        const Merge::Result r = Merge::run(s, src, "fuente");
        QVERIFY(!r.ok);
        // Five collisions are named and the other three counted: 8 - 5 = 3 gives "y 3 más".
        QCOMPARE(r.message, "Error Combinando el Archivo " + src + CopyingFailed +
                                "\r\nYa existen en el archivo destino: grupo 1, puesto 1; grupo "
                                "1, puesto 2; grupo 1, puesto 3; grupo 1, puesto 4; grupo 1, "
                                "puesto 5 y 3 más.");
        // Still 8: the free 9/1 row was not added either.
        QCOMPARE(s.Workstations.recordCount(), 8);
    }

    void mergeCopiesFieldsAsRead_data()
    {
        QTest::addColumn<int>("following"); // rows of the source's password after the first
        QTest::addRow("one row") << 0;
        // With the first row, 200 rows in all.
        QTest::addRow("in a full batch") << 199;
    }

    void mergeCopiesFieldsAsRead()
    {
        QFETCH(int, following);
        Fixture f;
        const QString src = f.file("SRC.pue");
        // Made empty and filled by hand below, so odd values reach the file without makeFile
        // shaping them.
        QVERIFY(makeFile(src, "fuente", {}));
        {
            // Scoped so this connection closes before the merge opens the source.
            Database db;
            QVERIFY(AnswersFile::open(&db, src, "fuente", nullptr));
            // A group with a leading blank and a never-answered row: the search key joins
            // the values as read, and the empty date stays empty.
            QVERIFY(db.exec("INSERT INTO RESPUESTAS VALUES ('7 ', 'Caja', ' 3', 'Tienda', "
                            "'SS', NULL, 'viejo', 'ana')"));
            // Rows of the source's password, their search key stale.
            QVERIFY(db.begin());
            // Each row has user key "fuente", the source's password, and Buscar "x", which no
            // longer matches its group and number.
            for (const Row& r : numbered("9", following, "fuente")) {
                QVERIFY(db.exec("INSERT INTO RESPUESTAS (num_p, puesto, grupo, entidad, "
                                "Preguntas, FEC_EVALUA, Buscar, USUARIO) VALUES (?, 'P', ?, "
                                "'G', 'SN', '2026-03-01', 'x', ?)",
                                {r.numP, r.grupo, r.usuario}));
            }
            // One transaction keeps the 199 inserts quick.
            QVERIFY(db.commit());
        }
        QVERIFY(Merge::run(f.window.session(), src, "fuente").ok);
        Database db;
        QVERIFY(AnswersFile::open(&db, f.dest, "clave", nullptr));
        // num_p "7 " and grupo " 3" kept as typed, Buscar rebuilt from them as " 3" + "7 " = " 37
        // " instead of the stored "viejo", and the NULL date kept as null.
        QCOMPARE(dump(db).first(), QStringLiteral(" 3|7 |Caja|SS|<null>| 37 |ana"));
        QCOMPARE(db.scalar("SELECT entidad FROM RESPUESTAS WHERE grupo = ' 3'").toString(),
                 QStringLiteral("Tienda"));
        // The source's password passes to the destination's in every row.
        QCOMPARE(db.scalar("SELECT count(*) FROM RESPUESTAS WHERE grupo = '9' AND "
                           "USUARIO = 'clave' AND Buscar = '9' || num_p").toInt(),
                 following);
    }

    void mergeWithItselfAddsNothing()
    {
        Fixture f;
        // Opening succeeds with the file's own password; the copy is then refused because both
        // rows are already there.
        const Merge::Result r = Merge::run(f.window.session(), f.dest, "clave");
        QVERIFY(!r.ok);
        QCOMPARE(r.stage, Merge::Stage::Copying);
        QCOMPARE(r.message, "Error Combinando el Archivo " + f.dest + CopyingFailed +
                                "\r\nYa existen en el archivo destino: grupo 1, puesto 1; "
                                "grupo 1, puesto 2.");
        QCOMPARE(f.shown(), 2);
    }

    void mergeForeignSource()
    {
        Fixture f;
        const QString text = f.file("texto.pue");
        // A text file, not a database, so the merge stops at the opening stage.
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no es una base de datos\n");
        file.close();
        const Merge::Result r = Merge::run(f.window.session(), text, "x");
        QCOMPARE(r.stage, Merge::Stage::Opening);
        QVERIFY(r.message.startsWith("Error al abrir Archivo " + text + "\r\n"));
        QCOMPARE(f.shown(), 2);
    }

    // Copying another file's rows needs its password; a user key is refused even where it
    // opens the source (an unencrypted one), and nothing arrives.
    void mergeNeedsSourcePassword_data()
    {
        QTest::addColumn<QString>("sourcePassword");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("merges");

        // An unencrypted source opens with a blank password, which is the only text that merges
        // it.
        QTest::addRow("plain, blank") << "" << "" << true;
        QTest::addRow("plain, user key") << "" << "luis" << false;
        // A single space is not blank: no trimming.
        QTest::addRow("plain, blank typed as a space") << "" << " " << false;
        // The destination's password does not stand in for the source's.
        QTest::addRow("plain, destination password") << "" << "clave" << false;
        QTest::addRow("encrypted, password") << "fuente" << "fuente" << true;
        QTest::addRow("encrypted, user key") << "fuente" << "luis" << false;
        // Passwords are compared with their case.
        QTest::addRow("encrypted, other case") << "fuente" << "FUENTE" << false;
        QTest::addRow("encrypted, trailing blank") << "fuente" << "fuente " << false;
        QTest::addRow("encrypted, blank") << "fuente" << "" << false;
    }

    void mergeNeedsSourcePassword()
    {
        QFETCH(QString, sourcePassword);
        QFETCH(QString, typed);
        QFETCH(bool, merges);
        Fixture f;
        const QString src = f.file("SRC.pue");
        // The first row's user key is the source's password, and the other two are user keys, so a
        // user key typed as the password would match a row.
        QVERIFY(makeFile(src, sourcePassword,
                         {{"2", "1", sourcePassword}, {"2", "2", "luis"}, {"2", "3", "ana"}}));
        const QStringList before = dump(f.window.session().FileConnection);
        const Merge::Result r = Merge::run(f.window.session(), src, typed);
        QCOMPARE(r.ok, merges);
        // All three rows arrive on success, none otherwise.
        QCOMPARE(r.added, merges ? 3 : 0);
        if (!merges) {
            // Every refusal here happens at opening, before any row is read.
            QCOMPARE(r.stage, Merge::Stage::Opening);
            QVERIFY(r.message.startsWith("Error al abrir Archivo " + src + "\r\n"));
            QCOMPARE(dump(f.window.session().FileConnection), before);
        }
    }

    // Rows written with the source's password (blank for an unencrypted source) pass to the
    // destination's password; user keys stay, and the source's password is nowhere in the
    // destination.
    void mergeHandsPasswordRowsOver_data()
    {
        QTest::addColumn<QString>("sourcePassword");
        QTest::addColumn<QStringList>("users"); // of rows 2/1, 2/2, 2/3 after the merge

        // 2/1 carried "fuente" and becomes "clave"; 2/2 keeps its user key; 2/3 stays blank, since
        // blank is not this source's password.
        QTest::addRow("encrypted") << "fuente" << QStringList{"clave", "luis", ""};
        // A plain source's password is blank, so both 2/1 and 2/3, written blank, pass to "clave".
        QTest::addRow("plain") << "" << QStringList{"clave", "luis", "clave"};
    }

    void mergeHandsPasswordRowsOver()
    {
        QFETCH(QString, sourcePassword);
        QFETCH(QStringList, users);
        Fixture f;
        const QString src = f.file("SRC.pue");
        QVERIFY(makeFile(src, sourcePassword,
                         {{"2", "1", sourcePassword}, {"2", "2", "luis"}, {"2", "3", ""}}));
        QVERIFY(Merge::run(f.window.session(), src, sourcePassword).ok);
        Database db;
        QVERIFY(AnswersFile::open(&db, f.dest, "clave", nullptr));
        QStringList found;
        // USUARIO of rows 2/1, 2/2 and 2/3, in that order, to compare with `users`.
        for (const char* n : {"1", "2", "3"}) {
            found << db.scalar("SELECT USUARIO FROM RESPUESTAS WHERE grupo = '2' AND num_p = ?",
                               {n})
                         .toString();
        }
        QCOMPARE(found, users);
        // A plain source has no password to look for, so only the encrypted case checks none is
        // left.
        if (!sourcePassword.isEmpty()) {
            QCOMPARE(db.scalar("SELECT count(*) FROM RESPUESTAS WHERE USUARIO = ?",
                               {sourcePassword})
                         .toInt(),
                     0);
        }
    }

    // The merged rows that a restricted view shows are those of its own user key.
    void mergeIntoRestrictedView()
    {
        // Opened below with a key that is not the password, so no destination row, all under
        // "clave", is shown.
        Fixture f(false);
        AnswersSession& s = f.window.session();
        s.readKey(f.dest, "ana");
        QVERIFY(s.open(nullptr));
        QCOMPARE(s.Workstations.recordCount(), 0);
        const QString src = f.file("SRC.pue");
        QVERIFY(makeFile(src, "fuente", {{"2", "1", "ana"}, {"2", "2", "luis"}}));
        QVERIFY(Merge::run(s, src, "fuente").ok);
        // Of the two merged rows, only the one whose user key opened the view shows.
        QCOMPARE(s.Workstations.recordCount(), 1);
        QCOMPARE(s.Workstations.text("USUARIO"), QStringLiteral("ana"));
    }

    // ---- merge, dialog through the main window ----

    void mergeDialogCancelledFirst()
    {
        Fixture f;
        // An empty name stands for the file chooser being cancelled.
        DialogService::queueFileName(QString());
        f.window.dispatch("Combinar");
        QCOMPARE(MessageSeam::shownTexts(), QStringList());
        // The queued name was used, and the cancelled choice ends the command with no message.
        QCOMPARE(DialogService::pendingFileNames(), 0);
        QCOMPARE(f.shown(), 2);
    }

    void mergeDialogWithoutOpenFile()
    {
        Fixture f(false);
        DialogService::queueFileName(f.dest);
        f.window.dispatch("Combinar");
        // The command refuses before any merge when no file is open.
        QCOMPARE(MessageSeam::shownTexts(), QStringList{"No hay Archivos abiertos"});
    }

    void mergeDialogWrongPasswordKeepsText()
    {
        Fixture f;
        const QString src = f.file("SRC.pue");
        // Four rows of group 3 under the destination's password.
        QVERIFY(makeFile(src, "fuente", numbered("3", 4, "clave")));
        DialogService::queueFileName(src);
        bool done = false;
        // Runs when FormComb is shown, inside the dispatch below.
        onDialog("FormComb", [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Combinar archivos de Desklab"));
            // The label shows the file picked before the dialog opened.
            QCOMPARE(d->findChild<QLabel*>("lblComb")->text(), src);
            auto* box = d->findChild<QLineEdit*>("TxtClave");
            // Same limit and masking as the password dialog's boxes.
            QCOMPARE(box->maxLength(), 14);
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            type(d, "TxtClave", "mala");
            click(d, "CmdOk");
            // A failed open leaves the dialog up with the typed text, so the user can try again.
            QVERIFY(d->isVisible());
            QCOMPARE(box->text(), QStringLiteral("mala"));
            QCOMPARE(MessageSeam::shownTexts().size(), 1);
            QVERIFY(MessageSeam::shownTexts().first().startsWith("Error al abrir Archivo " + src +
                                                                 "\r\n"));
            QCOMPARE(MessageSeam::shown().first().title, QStringLiteral("Error"));
            // Enter in the password box, the last field, runs the merge.
            type(d, "TxtClave", "fuente");
            // Return in the last field acts as OK.
            QTest::keyClick(box, Qt::Key_Return);
            done = true;
        });
        f.window.dispatch("Combinar");
        QTRY_VERIFY(done);
        // 2 + 4 merged rows.
        QCOMPARE(f.shown(), 6);
        // The grid caption's total follows the merge.
        QVERIFY(f.window.gridCaption().endsWith("/ 6"));
    }

    void mergeDialogChooseAgain()
    {
        Fixture f;
        const QString first = f.file("UNO.pue");
        const QString second = f.file("DOS.pue");
        QVERIFY(makeFile(first, "uno", numbered("3", 1, "")));
        QVERIFY(makeFile(second, "dos", numbered("4", 3, "")));
        DialogService::queueFileName(first);
        bool done = false;
        onDialog("FormComb", [&](QDialog* d) {
            // Choosing again and cancelling keeps the first choice in the label.
            DialogService::queueFileName(QString());
            click(d, "CmdComb"); // cancelled: the first choice stays
            QCOMPARE(d->findChild<QLabel*>("lblComb")->text(), first);
            DialogService::queueFileName(second);
            click(d, "CmdComb");
            QCOMPARE(d->findChild<QLabel*>("lblComb")->text(), second);
            type(d, "TxtClave", "dos");
            click(d, "CmdOk");
            done = true;
        });
        f.window.dispatch("Combinar");
        QTRY_VERIFY(done);
        // 2 + the second file's 3 rows; the first file's row never arrived.
        QCOMPARE(f.shown(), 5);
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"Se han añadido 3 puestos de " + second + "."}));
    }

    // A large source goes through the progress window; the hourglass is gone afterwards.
    void mergeDialogLargeSource()
    {
        Fixture f;
        const QString src = f.file("GRANDE.pue");
        // 1500 rows, enough to bring up the progress window.
        QVERIFY(makeFile(src, "fuente", numbered("5", 1500, "clave")));
        DialogService::queueFileName(src);
        bool done = false;
        onDialog("FormComb", [&](QDialog* d) {
            type(d, "TxtClave", "fuente");
            click(d, "CmdOk");
            done = true;
        });
        f.window.dispatch("Combinar");
        QTRY_VERIFY(done);
        // 2 + 1500.
        QCOMPARE(f.shown(), 1502);
        // The busy cursor pushed for the merge has been popped again.
        QVERIFY(!QApplication::overrideCursor());
        // The progress window is gone once the merge ends.
        QVERIFY(!f.window.findChild<QProgressDialog*>());
    }

    // "Cancelar" in the merge's progress window: all or none, so the open file keeps exactly
    // the rows it had, and the dialog stays for another try.
    void mergeDialogCancelled()
    {
        Fixture f;
        const QString src = f.file("GRANDE.pue");
        // 3000 rows, so the merge is still running when the poll cancels it.
        QVERIFY(makeFile(src, "fuente", numbered("5", 3000, "clave")));
        const QStringList before = dump(f.window.session().FileConnection);
        DialogService::queueFileName(src);
        QString cancelButton;
        // No parent: it is deleted by hand once dispatch returns, after the lambdas using it have
        // run.
        auto* poll = new QTimer;
        // Fires from the event loop the progress window keeps running during the merge.
        poll->setInterval(1);
        QObject::connect(poll, &QTimer::timeout, [&] {
            auto* progress = f.window.findChild<QProgressDialog*>("Progreso");
            // Waits until some rows have been processed, so the cancel has real work to undo.
            if (progress && progress->isVisible() && progress->value() > 0) {
                auto* button = progress->findChild<QPushButton*>();
                cancelButton = button ? button->text() : QString();
                // Cancels as the user's button would, after recording the button's text.
                progress->cancel();
                // Stops after one cancel; later ticks would find no window or cancel nothing.
                poll->stop();
            }
        });
        bool stayed = false;
        onDialog("FormComb", [&](QDialog* d) {
            type(d, "TxtClave", "fuente");
            // Started only now, so it can only catch this merge's progress window.
            poll->start();
            click(d, "CmdOk");
            // Read before closing: a cancelled merge must leave the dialog up.
            stayed = d->isVisible();
            // Closes the dialog so dispatch returns.
            click(d, "CmdCancel");
        });
        f.window.dispatch("Combinar");
        delete poll;
        QVERIFY(stayed);
        QCOMPARE(cancelButton, QStringLiteral("&Cancelar"));
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"Combinación cancelada: no se ha añadido ningún puesto."}));
        // Rows read before the cancel were all withdrawn.
        QCOMPARE(dump(f.window.session().FileConnection), before);
        QCOMPARE(f.shown(), 2);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A large file's password change shows its progress, counting every row.
    void changeDialogShowsProgress()
    {
        // No open file, since the password change refuses to run while one is open.
        Fixture f(false);
        const QString big = f.file("GRANDE.pue");
        QVERIFY(makeFile(big, "vieja", numbered("5", 2500, "")));
        // Installed before dispatch so it sees the progress window when it first shows.
        ProgressWatch watch;
        onDialog("FormNew", [&](QDialog* d) {
            // Queued inside the callback, just before CmdFile opens the chooser.
            DialogService::queueFileName(big);
            click(d, "CmdFile");
            type(d, "TxtClave", "vieja");
            type(d, "TxtNew", "nueva");
            type(d, "TxtConf", "nueva");
            click(d, "CmdOk");
        });
        f.window.dispatch(QString::fromUtf8("seña"));
        // The bar's range is the number of rows.
        QCOMPARE(watch.maximum, 2500);
        // The highest value seen reached at least 2400 of 2500.
        QVERIFY(watch.value >= 2400);
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"Se ha cambiado la contraseña de " + big + "."}));
        Opened o(big);
        // Opened reads the key file, so this checks the new password is what now opens it.
        QCOMPARE(o.password(), QStringLiteral("nueva"));
    }

    // ---- password change, core ----

    void passwordChange_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("corruptKey");
        QTest::addColumn<QStringList>("messages"); // empty: changed

        QTest::addRow("changed") << "clave"
                                 << "nueva"
                                 << "nueva" << false << QStringList();
        QTest::addRow("confirmation differs in case")
            << "clave"
            << "Nueva"
            << "nueva" << false << QStringList{"No coincide la Nueva contraseña"};
        // With a corrupt key and the new password equal to the old, only the mismatch is reported,
        // so confirmation is checked before either.
        QTest::addRow("confirmation checked first")
            << "clave"
            << "clave"
            << "otra" << true << QStringList{"No coincide la Nueva contraseña"};
        // Refused before anything is written; the file keeps "clave".
        QTest::addRow("same as old")
            << "clave"
            << "clave"
            << "clave" << false << QStringList{"Clave anterior es igual a la nueva"};
        // The test truncates the key file for this case.
        QTest::addRow("corrupt key file") << "clave"
                                          << "nueva"
                                          << "nueva" << true << QStringList{"Archivo corrupto"};
        QTest::addRow("wrong current") << "otra"
                                       << "nueva"
                                       << "nueva" << false << QStringList{"Contraseña errónea"};
        QTest::addRow("current in other case")
            << "CLAVE"
            << "nueva"
            << "nueva" << false << QStringList{"Contraseña errónea"};
        // The current password is compared exactly with the key file: blanks around it make
        // it wrong, and the refusal says so.
        QTest::addRow("current with blanks") << " clave "
                                             << "nueva"
                                             << "nueva" << false
                                             << QStringList{"Contraseña errónea"};
        QTest::addRow("current with a trailing blank")
            << "clave "
            << "nueva"
            << "nueva" << false << QStringList{"Contraseña errónea"};
        // An empty new password is accepted and leaves a plain, unencrypted file.
        QTest::addRow("empty new password") << "clave"
                                            << ""
                                            << "" << false << QStringList();
        // A new password with blanks around it is refused, never trimmed silently.
        QTest::addRow("new password with blanks") << "clave"
                                                  << " nueva "
                                                  << " nueva " << false
                                                  << QStringList{MODKEY::edgeBlankMessage()};
        // A tab counts as a blank, like a space.
        QTest::addRow("new password with a trailing tab")
            << "clave"
            << "nueva\t"
            << "nueva\t" << false << QStringList{MODKEY::edgeBlankMessage()};
        // Blanks inside the password are kept and accepted.
        QTest::addRow("new password with blanks inside") << "clave"
                                                         << "nue va"
                                                         << "nue va" << false << QStringList();
    }

    void passwordChange()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirmation);
        QFETCH(bool, corruptKey);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        const QString path = dir.filePath("OFICINA.pue");
        // One row under the password, one with a user key, one blank.
        QVERIFY(makeFile(path, "clave", {{"1", "1", "clave"}, {"1", "2", "ana"}, {"2", "1", ""}}));
        if (corruptKey) {
            // Two bytes are left, not enough for a readable key file.
            QFile::resize(MODKEY::keyFilePath(path), 2);
        }
        const PasswordChange::Result r = change(path, current, next, confirmation);
        QCOMPARE(r.messages, messages);
        QCOMPARE(r.changed, messages.isEmpty());
        // Neither success nor refusal leaves temporary files in the folder.
        QCOMPARE(temporaryFiles(dir.path()), QStringList());
        if (corruptKey) {
            // The remaining checks reopen the file through its key, which this case has truncated.
            return;
        }
        Opened o(path);
        QVERIFY(o.ok);
        QCOMPARE(o.integrity(), QStringLiteral("ok"));
        // The new password on success, otherwise the original "clave".
        const QString now = messages.isEmpty() ? next : QStringLiteral("clave");
        QCOMPARE(o.password(), now);
        // The file is plain SQLite exactly when its password is empty.
        QCOMPARE(Database::isPlainSqliteFile(path), now.isEmpty());
        // The rows of the old password pass to the new one; other keys stay.
        QCOMPARE(o.rows(), QStringList({"1|1|P1|SN" + QString(88, ' ') + "|2026-03-01|11|" + now,
                                        "1|2|P2|SN" + QString(88, ' ') + "|2026-03-01|12|ana",
                                        "2|1|P1|SN" + QString(88, ' ') + "|2026-03-01|21|"}));
        // The index keeps the file's own name.
        QCOMPARE(
            o.session.FileConnection.scalar("SELECT name FROM sqlite_master WHERE type = 'index'")
                .toString(),
            QStringLiteral("IOFICINA"));
        // The index, built once the rows are in, refuses a repeated workstation as before.
        DbError error;
        // num_p '2', grupo '1' repeats row 1/2, so the rebuilt unique index must refuse it.
        QVERIFY(!o.session.FileConnection.exec(
            "INSERT INTO RESPUESTAS (num_p, grupo, Buscar) VALUES ('2', '1', '12')", {}, &error));
        QCOMPARE(error.number, DbError::DuplicateKey);
    }

    void leftoverTemporaryFilesRemovedFirst()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("OFICINA.pue");
        QVERIFY(makeFile(path, "clave", numbered("1", 3, "clave")));
        // Names of the kind a stopped change leaves, with junk content that would break a change
        // reusing them.
        for (const char* name :
             {"T_M_P_X_68YT.TMP", "T_M_P_X_68YT.key", "T_M_P_X_68YT.TMP-journal"}) {
            QFile junk(dir.filePath(name));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("resto de un fallo anterior");
        }
        QVERIFY(change(path, "clave", "nueva", "nueva").changed);
        QCOMPARE(temporaryFiles(dir.path()), QStringList());
        Opened o(path);
        QVERIFY(o.ok);
        QCOMPARE(o.password(), QStringLiteral("nueva"));
        QCOMPARE(o.rows().size(), 3);
    }

    // A file another program has open keeps its password.
    void changeRefusedWhileFileIsOpen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("OFICINA.pue");
        QVERIFY(makeFile(path, "clave", numbered("1", 3, "clave")));
        {
            // Keeps the file open while the change is tried.
            Opened other(path);
            QVERIFY(other.ok);
            const PasswordChange::Result r = change(path, "clave", "nueva", "nueva");
            QVERIFY(!r.changed);
            // Refused at its first stage, with nothing replaced on disk.
            QCOMPARE(r.stage, 1);
            QCOMPARE(r.messages,
                     QStringList{"Error al abrir archivo. Por favor verifique que no "
                                 "existe ningún otro usuario compartiendo el archivo."});
            QCOMPARE(temporaryFiles(dir.path()), QStringList());
            QCOMPARE(other.rows().size(), 3); // the open file is still the one on disk
        }
        // Once `other` is closed at the end of its scope, the same change succeeds.
        QVERIFY(change(path, "clave", "nueva", "nueva").changed);
    }

    // A change stopped after the database was renamed but before its key file was: the next
    // open puts the new key in place and says so; another change in the folder does too.
    void interruptedChangeFinishedOnOpen_data()
    {
        QTest::addColumn<bool>("byAnotherChange");
        QTest::addRow("open") << false;
        QTest::addRow("change of another file") << true;
    }

    void interruptedChangeFinishedOnOpen()
    {
        QFETCH(bool, byAnotherChange);
        QTemporaryDir dir;
        const QString path = dir.filePath("OFICINA.pue");
        const QString other = dir.filePath("OTRO.pue");
        QVERIFY(makeFile(path, "clave", numbered("1", 3, "clave")));
        QVERIFY(makeFile(other, "otra", numbered("1", 1, "")));
        // Where a change puts the new database before renaming it over the file.
        const QString tempDb = InterruptedChange::temporaryDatabasePath(dir.path());
        // A copy of the file under "nueva", with its rows handed to that password.
        QVERIFY(makeFile(tempDb, "nueva", numbered("1", 3, "nueva")));
        // Removing the file and renaming the copy over it leaves the state just after the database
        // rename.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(tempDb, path));
        // The new key is still at the temporary key path, not yet moved next to the file.
        QVERIFY(QFile::exists(InterruptedChange::temporaryKeyPath(dir.path())));
        if (byAnotherChange) {
            // A change of another file in the same folder first puts the pending key in place.
            QVERIFY(change(other, "otra", "x", "x").changed);
            // The key file next to OFICINA.pue already holds the new password.
            QCOMPARE(MODKEY::ReadKeyFile(MODKEY::keyFilePath(path)), QString("nueva"));
        }
        // The evaluator types the new password at the prompt, where the old key file still
        // lies: the open puts the new one in place, and the typed text gives full access.
        AnswersSession s;
        // The old key file may still be in place here; the open must finish the move before
        // checking the typed text.
        QVERIFY(s.readKey(path, "nueva"));
        QVERIFY(s.open(nullptr));
        QCOMPARE(s.DatabasePassword, QStringLiteral("nueva"));
        // The typed text matched the database password, so access is full.
        QVERIFY(s.fullAccess());
        QCOMPARE(s.Workstations.recordCount(), 3);
        // A note appears only when this open did the recovery; after another change there is
        // nothing left to recover.
        QCOMPARE(s.recoveryNote().isEmpty(), byAnotherChange);
        // The temporary key is gone after either route.
        QCOMPARE(temporaryFiles(dir.path()), QStringList());
    }

    // ---- password change, dialog through the main window ----

    void changeDialogRefusedWithFileOpen()
    {
        Fixture f;
        // The change is refused while the window has a file open.
        f.window.dispatch(QString::fromUtf8("seña"));
        QCOMPARE(MessageSeam::shownTexts(), QStringList{"Por favor, cierre el archivo actual"});
    }

    void changeDialog()
    {
        Fixture f(false);
        bool done = false;
        onDialog("FormNew", [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Cambiar contraseña"));
            for (const char* box : {"TxtClave", "TxtNew", "TxtConf"}) {
                // All three boxes take at most 14 characters and hide what is typed.
                QCOMPARE(d->findChild<QLineEdit*>(box)->maxLength(), 14);
                QCOMPARE(d->findChild<QLineEdit*>(box)->echoMode(), QLineEdit::Password);
            }
            // OK before a file is chosen is ignored, with no message.
            click(d, "CmdOk"); // no file chosen: nothing happens
            QCOMPARE(MessageSeam::shownTexts(), QStringList());
            DialogService::queueFileName(f.dest);
            click(d, "CmdFile");
            QCOMPARE(d->findChild<QLabel*>("lblFile")->text(), f.dest);
            type(d, "TxtClave", "clave");
            // Return in the current-password box moves focus to the next box rather than
            // submitting.
            QTest::keyClick(d->findChild<QLineEdit*>("TxtClave"), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("TxtNew"));
            type(d, "TxtNew", "nueva");
            // Differs only in case, which the check does not forgive.
            type(d, "TxtConf", "Nueva");
            click(d, "CmdOk");
            // The dialog stays with the new password still typed.
            QVERIFY(d->isVisible());
            QCOMPARE(MessageSeam::shownTexts(), QStringList{"No coincide la Nueva contraseña"});
            QCOMPARE(d->findChild<QLineEdit*>("TxtNew")->text(), QStringLiteral("nueva"));
            type(d, "TxtConf", "nueva");
            click(d, "CmdOk");
            done = true;
        });
        f.window.dispatch(QString::fromUtf8("seña"));
        QTRY_VERIFY(done);
        // The mismatch message first, then the confirmation of the second try.
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"No coincide la Nueva contraseña",
                              "Se ha cambiado la contraseña de " + f.dest + "."}));
        Opened o(f.dest);
        QVERIFY(o.ok);
        QCOMPARE(o.password(), QStringLiteral("nueva"));
        // Both fixture rows survive the change.
        QCOMPARE(o.rows().size(), 2);
        QCOMPARE(temporaryFiles(f.dir.path()), QStringList());
    }

    // What the key file holds is what opens the file: a file whose password ends in a blank
    // (as an import keeps it) takes that password exactly, and a new password with blanks
    // around it is refused with a message that says so, the dialog keeping what was typed.
    void changeDialogComparesPasswordsExactly()
    {
        Fixture f(false);
        const QString path = f.dir.filePath("IMPORTADO.pue");
        // Imported with password "abc " ending in a blank, as the import keeps it.
        QVERIFY(Import::ImportVersion1(DESKLAB_TEST_DATA "/pto/oficina.PTO", path, "abc ", false)
                    .ok());
        bool done = false;
        onDialog("FormNew", [&](QDialog* d) {
            DialogService::queueFileName(path);
            click(d, "CmdFile");
            // "abc" without the blank is refused as wrong.
            type(d, "TxtClave", "abc");
            type(d, "TxtNew", "nueva");
            type(d, "TxtConf", "nueva");
            click(d, "CmdOk");
            // The exact old password passes, but the new one ends in a blank and is refused.
            type(d, "TxtClave", "abc ");
            type(d, "TxtNew", "nueva ");
            type(d, "TxtConf", "nueva ");
            click(d, "CmdOk");
            QVERIFY(d->isVisible());
            // The refused new password stays in its box.
            QCOMPARE(d->findChild<QLineEdit*>("TxtNew")->text(), QStringLiteral("nueva "));
            type(d, "TxtNew", "nueva");
            type(d, "TxtConf", "nueva");
            click(d, "CmdOk");
            done = true;
        });
        f.window.dispatch(QString::fromUtf8("seña"));
        QTRY_VERIFY(done);
        // One message per attempt, in order: wrong password, blank edges, then success.
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"Contraseña errónea", MODKEY::edgeBlankMessage(),
                              Confirmation::passwordChanged(path)}));
        Opened o(path);
        QVERIFY(o.ok);
        QCOMPARE(o.password(), QStringLiteral("nueva"));
        QCOMPARE(o.rows().size(), 3);
        for (const QString& row : o.rows()) {
            // All rows, written under "abc ", now carry "nueva".
            QVERIFY(row.endsWith("|nueva")); // the rows of "abc " passed to the new password
        }
    }

    void changeDialogCancel()
    {
        Fixture f(false);
        bool done = false;
        onDialog("FormNew", [&](QDialog* d) {
            click(d, "CmdCancel");
            done = true;
        });
        f.window.dispatch(QString::fromUtf8("seña"));
        QTRY_VERIFY(done);
        // Cancel leaves the key file with the old password.
        QCOMPARE(MODKEY::ReadKeyFile(MODKEY::keyFilePath(f.dest)), QString("clave"));
    }
};

// Creates the application QtTest needs for the widgets and runs every private slot as a test.
QTEST_MAIN(TestMergePasswd)
#include "test_mergepasswd.moc"

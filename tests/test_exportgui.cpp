/*
 * Drives the two export windows, FormExport and FormTexto, through scripted file dialogs and
 * message boxes, and checks what they show, which messages they raise and what they leave on disk.
 * Each test builds an ExportFixture and a FakeMainWindow over its session, and queues the name
 * that the save dialog opened with the window will return. It then runs the window modally through
 * runForm, whose callback acts on it once the destination label is filled. Message boxes take
 * their answers from a queue and are recorded, so tests queue Yes or No before running and compare
 * the recorded texts after the window has closed.
 */
#include "ExportFixture.h"
#include "FakeMainWindow.h"
#include "GuiTestKit.h"

#include "answers/CrearX.h"
#include "app/FormDesklab.h"
#include "platform/db/Database.h"
#include "platform/Paths.h"
#include "utilities/FormExport.h"
#include "utilities/FormTexto.h"

#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>

#include <unistd.h>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// Opens the window, lets `act` work on it once it is shown, and answers whether the window
// closed by itself afterwards.
template <typename Form> int runForm(FakeMainWindow* main, std::function<void(QDialog*)> act)
{
    // The handler is registered by object name before exec, so it is in place when the modal loop
    // shows the window. Without act nothing touches the window, so the call returns only if the
    // window closes by itself, as it does when the opening file dialog is cancelled.
    Form form(main);
    if (act) {
        onDialog(form.objectName(), [act](QDialog* d) {
            // The file dialog shown on opening has been answered by then.
            [&] {
                // QTRY_VERIFY and the checks inside act return from the function they run in when
                // they fail. Running them in this immediately called lambda makes a failure return
                // from it alone, so the cleanup below still runs instead of leaving exec waiting.
                QTRY_VERIFY(!d->findChild<QLabel*>("lblArchivo")->text().isEmpty());
                act(d);
            }();
            // A failed check leaves the window open: close it so the test ends.
            if (QTest::currentTestFailed() && d->isVisible()) {
                d->reject();
            }
        });
    }
    // The int returned is QDialog::Accepted or QDialog::Rejected, which the tests compare after
    // the modal loop ends.
    return form.exec();
}

// Expected text when the password and its confirmation disagree, compared as the whole list of
// recorded messages.
const QString Mismatch = QStringLiteral("Clave incorrecta vuelva a teclearla");

} // namespace

class TestExportGui : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test: the seams are scripted afresh and the program folder is set back to
    // the build directory, which failureIsShownAndKeepsEarlierFile points at an empty folder
    // without restoring it.
    void init()
    {
        scriptSeams();
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
    }

    // One row per window; texto selects FormTexto instead of FormExport.
    void cancellingTheFirstFileDialogClosesAtOnce_data()
    {
        QTest::addColumn<bool>("texto");
        QTest::addRow("FormExport") << false;
        QTest::addRow("FormTexto") << true;
    }

    void cancellingTheFirstFileDialogClosesAtOnce()
    {
        QFETCH(bool, texto);
        ExportFixture f;
        FakeMainWindow main(&f.session);
        // An empty name answers the opening save dialog as a cancel, so the window must close at
        // once, rejected, with the queued name consumed and no message shown.
        DialogService::queueFileName(QString());
        const int result = texto ? runForm<FormTexto>(&main, {}) : runForm<FormExport>(&main, {});
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(DialogService::pendingFileNames(), 0);
        QVERIFY(MessageSeam::shown().isEmpty());
    }

    void formExportControls()
    {
        ExportFixture f;
        FakeMainWindow main(&f.session);
        // The chosen .db name only fills the label; since the window is cancelled at the end, no
        // file of that name may exist afterwards.
        DialogService::queueFileName(f.path("X.db"));
        bool seen = false;
        runForm<FormExport>(&main, [&](QDialog* d) {
            QCOMPARE(d->windowTitle(),
                     QStringLiteral("Exportar a base de datos (SQLite) o libro de Excel"));
            QCOMPARE(d->findChild<QGroupBox*>()->title(), QStringLiteral(" Archivo de destino: "));
            QVERIFY(d->findChild<QGroupBox*>()->font().bold());
            QCOMPARE(d->findChild<QLabel*>("lblArchivo")->text(), f.path("X.db"));
            // Both password boxes mask what is typed and accept at most 14 characters.
            for (const char* name : {"TxtClave", "TxtConf"}) {
                auto* box = d->findChild<QLineEdit*>(name);
                QCOMPARE(box->echoMode(), QLineEdit::Password);
                QCOMPARE(box->maxLength(), 14);
            }
            QCOMPARE(d->findChild<QPushButton*>("CmdExport")->text(), QStringLiteral("&Aceptar"));
            QCOMPARE(d->findChild<QPushButton*>("CmdExport2")->text(), QStringLiteral("&Cancelar"));
            // Enter moves on like Tab and presses nothing.
            d->findChild<QLineEdit*>("TxtClave")->setFocus();
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            QCOMPARE(d->focusWidget()->objectName(), QStringLiteral("TxtConf"));
            QVERIFY(d->isVisible());
            // The picture button chooses again; cancelling keeps the earlier choice.
            DialogService::queueFileName(QString());
            click(d, "CmdArchivo");
            QCOMPARE(d->findChild<QLabel*>("lblArchivo")->text(), f.path("X.db"));
            seen = true;
            // CmdExport2 is the Cancelar button, so the window closes without exporting.
            click(d, "CmdExport2");
        });
        QVERIFY(seen);
        QVERIFY(!QFileInfo::exists(f.path("X.db")));
    }

    void passwordsMustAgreeThenEncrypt()
    {
        ExportFixture f;
        f.addStandardRows();
        FakeMainWindow main(&f.session);
        DialogService::queueFileName(f.path("S.db"));
        const int result = runForm<FormExport>(&main, [&](QDialog* d) {
            type(d, "TxtClave", "secreta");
            type(d, "TxtConf", "otra");
            // The two texts differ, so Aceptar must show only the mismatch message, keep the
            // window open and put the focus back in TxtClave.
            click(d, "CmdExport");
            QCOMPARE(MessageSeam::shownTexts(), QStringList({Mismatch}));
            QVERIFY(d->isVisible());
            QCOMPARE(d->focusWidget()->objectName(), QStringLiteral("TxtClave"));
            // Blanks around either text do not count.
            type(d, "TxtClave", " secreta");
            type(d, "TxtConf", "secreta ");
            click(d, "CmdExport");
        });
        // " secreta" and "secreta " trim to the same text, so the export goes through and the
        // window closes accepted.
        QCOMPARE(result, int(QDialog::Accepted));
        // An encrypted database is not a plain SQLite file; it opens read-only with the trimmed
        // password and holds the three rows addStandardRows added.
        QVERIFY(!Database::isPlainSqliteFile(f.path("S.db")));
        Database db;
        QVERIFY(db.open(f.path("S.db"), "secreta", Database::Access::ReadOnly, nullptr));
        QCOMPARE(db.scalar("SELECT count(*) FROM RESPUESTAS").toInt(), 3);
    }

    void workbookRefusesAPassword()
    {
        ExportFixture f;
        f.addStandardRows();
        FakeMainWindow main(&f.session);
        DialogService::queueFileName(f.path("L.xlsx"));
        const int result = runForm<FormExport>(&main, [&](QDialog* d) {
            type(d, "TxtClave", "clave");
            type(d, "TxtConf", "clave");
            // A workbook cannot carry a password: the window refuses with WorkbookPasswordMessage,
            // stays open and writes nothing until both boxes are emptied.
            click(d, "CmdExport");
            QCOMPARE(MessageSeam::shownTexts(), QStringList({FormExport::WorkbookPasswordMessage}));
            QVERIFY(d->isVisible());
            QVERIFY(!QFileInfo::exists(f.path("L.xlsx")));
            d->findChild<QLineEdit*>("TxtClave")->clear();
            d->findChild<QLineEdit*>("TxtConf")->clear();
            click(d, "CmdExport");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // An .xlsx workbook is a zip package, so the written file begins with the zip signature
        // "PK".
        QVERIFY(readAll(f.path("L.xlsx")).startsWith("PK"));
    }

    // An existing destination: No closes the window and keeps the file; Yes replaces it.
    void existingFileQuestion_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addRow("no") << false;
        QTest::addRow("yes") << true;
    }

    void existingFileQuestion()
    {
        QFETCH(bool, replace);
        ExportFixture f;
        f.addStandardRows();
        FakeMainWindow main(&f.session);
        writeAll(f.path("OUT.txt"), "earlier");
        DialogService::queueFileName(f.path("OUT.txt"));
        // The queued answer replies to the replace question; the result is Accepted for No as well
        // as for Yes.
        MessageSeam::queueAnswer(replace ? MsgAnswer::Yes : MsgAnswer::No);
        const int result = runForm<FormTexto>(&main, [&](QDialog* d) { click(d, "CmdExport"); });
        QCOMPARE(result, int(QDialog::Accepted));
        QStringList shown = {f.path("OUT.txt") +
                             QStringLiteral(" ya existe. ¿Reemplazar Archivo?")};
        // Only a replacement confirms the export; its message counts the three standard rows and
        // the one character Windows-1252 lacks.
        if (replace) {
            shown << "Se han exportado 3 puestos a " + f.path("OUT.txt") +
                         ".\n1 carácter que no existe en Windows-1252 se ha escrito como \"?\".";
        }
        QCOMPARE(MessageSeam::shownTexts(), shown);
        // Replaced, the file must match the expected text byte for byte; kept, it still holds the
        // "earlier" marker.
        QCOMPARE(readAll(f.path("OUT.txt")), replace
                                                 ? readAll(DESKLAB_TEST_DATA "/export/expected.txt")
                                                 : QByteArray("earlier"));
    }

    // The open answers file and its key file are never a destination, under any name: the
    // window says so, stays open and both files keep every byte.
    void openFileAndKeyRefused_data()
    {
        QTest::addColumn<bool>("texto");
        QTest::addColumn<QString>("target"); // the open file's or key file's name
        QTest::addColumn<QString>("chosen"); // the name chosen in the file dialog

        // Each window gets five rows: each file by its own name, each by a hard link with the
        // window's extension, and the answers file by a symbolic link.
        for (const bool texto : {false, true}) {
            const QString form = texto ? "FormTexto" : "FormExport";
            const QString ext = texto ? ".txt" : ".db";
            QTest::addRow("%s, answers file", qPrintable(form)) << texto << "ORIGEN.pue"
                                                                << "ORIGEN.pue";
            QTest::addRow("%s, key file", qPrintable(form)) << texto << "ORIGEN.key"
                                                            << "ORIGEN.key";
            QTest::addRow("%s, answers file by a hard link", qPrintable(form))
                << texto << "ORIGEN.pue" << "DURO" + ext;
            QTest::addRow("%s, key file by a hard link", qPrintable(form))
                << texto << "ORIGEN.key" << "CLAVE" + ext;
            QTest::addRow("%s, answers file by a symbolic link", qPrintable(form))
                << texto << "ORIGEN.pue" << "ENLACE" + ext;
        }
    }

    void openFileAndKeyRefused()
    {
        QFETCH(bool, texto);
        QFETCH(QString, target);
        QFETCH(QString, chosen);
        ExportFixture f;
        f.addStandardRows();
        FakeMainWindow main(&f.session);
        // ENLACE rows get a symbolic link through QFile::link. Other rows whose name differs from
        // the target get a hard link through POSIX link, which returns 0 on success. The refusal
        // therefore has to see through both kinds of link.
        if (chosen.startsWith("ENLACE")) {
            QVERIFY(QFile::link(f.path(target), f.path(chosen)));
        } else if (chosen != target) {
            QCOMPARE(::link(QFile::encodeName(f.path(target)).constData(),
                            QFile::encodeName(f.path(chosen)).constData()),
                     0);
        }
        // Both files are read before the attempt so every byte can be compared after it.
        const QByteArray answers = readAll(f.path("ORIGEN.pue"));
        const QByteArray key = readAll(f.path("ORIGEN.key"));
        DialogService::queueFileName(f.path(chosen));
        MessageSeam::queueAnswer(MsgAnswer::Yes); // were the replace question asked
        bool stayed = false;
        auto act = [&](QDialog* d) {
            click(d, "CmdExport");
            // Still visible after Aceptar means the refusal kept the window open; Cancelar then
            // closes it rejected.
            stayed = d->isVisible();
            click(d, "CmdExport2");
        };
        const int result = texto ? runForm<FormTexto>(&main, act) : runForm<FormExport>(&main, act);
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(stayed);
        const QList<ShownMessage> shown = MessageSeam::shown();
        // A single error message shows the replace question was never asked, even though the
        // chosen name already exists for the linked rows.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, MsgIcon::Error);
        QCOMPARE(shown[0].text, "No se ha podido exportar el archivo:\r\n" + f.path(chosen) +
                                    " es el archivo de respuestas abierto o su archivo de claves; "
                                    "elija otro archivo de destino.");
        QCOMPARE(readAll(f.path("ORIGEN.pue")), answers);
        QCOMPARE(readAll(f.path("ORIGEN.key")), key);
        // The chosen name is left in place, not removed by the refused export.
        QVERIFY(QFileInfo(f.path(chosen)).exists());
    }

    void failureIsShownAndKeepsEarlierFile()
    {
        ExportFixture f;
        f.addStandardRows();
        FakeMainWindow main(&f.session);
        writeAll(f.path("OUT.db"), "earlier");
        // An empty program folder gives the export no question catalogue to read, so it fails
        // after the destination was chosen.
        QTemporaryDir noCatalogue;
        setProgramFolder(noCatalogue.path());
        DialogService::queueFileName(f.path("OUT.db"));
        // Yes answers the replace question for the existing OUT.db, which becomes the first
        // recorded message; the failure is the second.
        MessageSeam::queueAnswer(MsgAnswer::Yes);
        bool stayed = false;
        runForm<FormExport>(&main, [&](QDialog* d) {
            click(d, "CmdExport");
            const QList<ShownMessage> shown = MessageSeam::shown();
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown[1].icon, MsgIcon::Error);
            QVERIFY2(shown[1].text.startsWith("No se ha podido exportar el archivo:\r\n"
                                              "No se puede leer el catálogo de preguntas"),
                     qPrintable(shown[1].text));
            stayed = d->isVisible();
            click(d, "CmdExport2");
        });
        QVERIFY(stayed);
        // The failed export must leave the earlier OUT.db with its original bytes.
        QCOMPARE(readAll(f.path("OUT.db")), QByteArray("earlier"));
        QCOMPARE(strayFiles(f.dir, {"OUT.db"}), QStringList());
    }

    // A CSV reader (Python's csv module, as spreadsheets read the file) gets back the values
    // written, quotes and commas inside names included; the confirmation counts the
    // workstations and the characters Windows-1252 lacks.
    void textFileReadsBackInACsvReader()
    {
        ExportFixture f;
        // The first row carries quotes and a comma in its names and the text SN; the second
        // carries characters outside Windows-1252 and a null value in the same place.
        f.add("1", "7", QStringLiteral("Sala \"B\", planta 2"), QStringLiteral("\"Ñ\""),
              QStringLiteral("SN"));
        f.add("1", "8", QStringLiteral("Łukasz"), QStringLiteral("Zoë ő"), QVariant());
        FakeMainWindow main(&f.session);
        DialogService::queueFileName(f.path("CSV.txt"));
        const int result = runForm<FormTexto>(&main, [&](QDialog* d) { click(d, "CmdExport"); });
        QCOMPARE(result, int(QDialog::Accepted));
        // Two characters are counted: Ł and ő have no Windows-1252 form while ë has one, so
        // "Łukasz" becomes "?ukasz" and "Zoë ő" becomes "Zoë ?".
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"Se han exportado 2 puestos a " + f.path("CSV.txt") +
                              ".\n2 caracteres que no existen en Windows-1252 se han escrito "
                              "como \"?\"."}));
        QProcess python;
        // The file is read as cp1252 with newline='', and the parsed rows come back as JSON on
        // standard output.
        python.start("/usr/bin/python3",
                     {"-c",
                      "import csv, json, sys\n"
                      "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                      "    print(json.dumps(list(csv.reader(f))))",
                      f.path("CSV.txt")});
        // The reader gets up to sixty seconds; an interpreter that fails to start or a timeout
        // fails the check here.
        QVERIFY(python.waitForFinished(60000));
        const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        QCOMPARE(rows.size(), 2);
        // Each row parses to 85 columns, so the quoted comma did not split a field.
        QCOMPARE(rows[0].toArray().size(), 85);
        QCOMPARE(rows[1].toArray().size(), 85);
        QCOMPARE(rows[0].toArray()[1].toString(), QStringLiteral("Sala \"B\", planta 2"));
        QCOMPARE(rows[0].toArray()[3].toString(), QStringLiteral("\"Ñ\""));
        // The text SN spreads one letter per column, with S in column 4 and N in column 5.
        QCOMPARE(rows[0].toArray()[4].toString(), QStringLiteral("S"));
        QCOMPARE(rows[0].toArray()[5].toString(), QStringLiteral("N"));
        QCOMPARE(rows[1].toArray()[1].toString(), QStringLiteral("?ukasz"));
        QCOMPARE(rows[1].toArray()[3].toString(), QStringLiteral("Zoë ?"));
        // The null given for the second row comes out as #NULL# in its last column.
        QCOMPARE(rows[1].toArray()[84].toString(), QStringLiteral("#NULL#"));
    }

    // The save dialog starts in the answers file's folder, proposing its name with the
    // export's extension.
    void saveDialogStartsBesideTheAnswersFile_data()
    {
        QTest::addColumn<bool>("texto");
        QTest::addColumn<QString>("proposed");
        QTest::addRow("FormExport") << false << "ORIGEN.db";
        QTest::addRow("FormTexto") << true << "ORIGEN.txt";
    }

    void saveDialogStartsBesideTheAnswersFile()
    {
        QFETCH(bool, texto);
        QFETCH(QString, proposed);
        ExportFixture f;
        FakeMainWindow main(&f.session);
        // The dialog is cancelled; only the path it was opened with is checked.
        DialogService::queueFileName(QString());
        texto ? runForm<FormTexto>(&main, {}) : runForm<FormExport>(&main, {});
        // Exactly one initial path is recorded: the answers file's folder and base name with the
        // window's extension, so ORIGEN.pue gives ORIGEN.db or ORIGEN.txt.
        QCOMPARE(DialogService::initialPaths(), QStringList({f.path(proposed)}));
    }

    // The main window's commands open the two windows.
    void commandsOfTheMainWindow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("VENTANA.pue");
        QString tag;
        CrearX("clave", path, "VENTANA.pue", &tag, nullptr);
        FormDesklab window;
        window.session().readKey(path, "clave");
        window.session().open(nullptr);
        window.setMenuState(FormDesklab::MenuState::FullAccess);
        DialogService::queueFileName(dir.filePath("T.txt"));
        // Handlers are registered before dispatch opens each window modally. FormTexto is answered
        // with Aceptar at once; FormExport is answered after its label is filled, as runForm
        // waits.
        onDialog("FormTexto", [](QDialog* d) { click(d, "CmdExport"); });
        window.dispatch("Texto");
        QVERIFY(QFileInfo::exists(dir.filePath("T.txt")));
        DialogService::queueFileName(dir.filePath("A.db"));
        onDialog("FormExport", [](QDialog* d) {
            QTRY_VERIFY(!d->findChild<QLabel*>("lblArchivo")->text().isEmpty());
            click(d, "CmdExport");
        });
        window.dispatch("Access");
        // Without a password the database is written as a plain SQLite file.
        QVERIFY(Database::isPlainSqliteFile(dir.filePath("A.db")));
        // Each export says what it wrote, and where.
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"Se han exportado 0 puestos a " + dir.filePath("T.txt") + ".",
                              "Se han exportado 0 puestos a " + dir.filePath("A.db") + "."}));
        QCOMPARE(MessageSeam::shown().constLast().title, QStringLiteral("Información"));
    }
};

QTEST_MAIN(TestExportGui)
#include "test_exportgui.moc"

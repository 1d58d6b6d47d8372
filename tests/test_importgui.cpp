/*
 * Exercises the import dialog that turns a version-1 workstation table into a new answers file. It
 * checks the dialog's fixed texts, mismatched and accepted passwords, overwrite refusal, failed
 * imports, protection of the main window's open file, the main-window command and the code-page
 * chooser. Every case except the main-window one goes through runImport. runImport opens FormImp
 * over an ExportFixture session, queues the two file names consumed by the CmdOld and CmdNew
 * picture buttons, and then runs the case's own steps. Cases read results through MessageSeam, the
 * files written into the fixture folder, and sessions opened on the new file.
 */
#include "ExportFixture.h"
#include "FakeMainWindow.h"
#include "GuiTestKit.h"

#include "answers/KeyFile.h"
#include "app/FormDesklab.h"
#include "utilities/FormImp.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// Builds the path of a version-1 sample under the test data folder's pto subfolder.
QString fixture(const QString& name)
{
    return QStringLiteral(DESKLAB_TEST_DATA "/pto/") + name;
}

// Opens FormImp over the fixture's session, chooses the two files through the picture
// buttons and lets `act` go on; answers whether the dialog closed by accepting.
int runImport(ExportFixture& f, const QString& old, const QString& out,
              std::function<void(QDialog*)> act)
{
    // The fake main window wraps the fixture's own session, so theOpenFileIsNotReplaced can aim
    // the import at that session's CurrentFile.
    FakeMainWindow main(&f.session);
    FormImp form(&main);
    // The queued names are taken in order: the first by CmdOld for the source table, the second by
    // CmdNew for the answers file to create.
    onDialog("FormImp", [&](QDialog* d) {
        // The block runs in its own immediately called lambda, so an early return inside it still
        // reaches the visibility check below.
        [&] {
            DialogService::queueFileName(old);
            click(d, "CmdOld");
            DialogService::queueFileName(out);
            click(d, "CmdNew");
            act(d);
        }();
        // A dialog the case left open is rejected, so exec() below returns Rejected instead of
        // waiting for input.
        if (d->isVisible()) {
            d->reject();
        }
    });
    // exec() returns only after the handler above has run and the dialog has closed, giving
    // QDialog::Accepted or QDialog::Rejected.
    return form.exec();
}

} // namespace

class TestImportGui : public QObject
{
    Q_OBJECT

private slots:
    void init() { scriptSeams(); }

    // Nothing is accepted here, so the dialog is rejected at the end and the answers file is never
    // written.
    void controls()
    {
        ExportFixture f;
        runImport(f, fixture("oficina.PTO"), f.path("N.pue"), [&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Importar archivo desklab"));
            QCOMPARE(d->findChild<QLabel*>("Label1")->text(),
                     QStringLiteral("Archivo DESKLAB versión 1:"));
            QCOMPARE(d->findChild<QGroupBox*>("Frame1")->title(),
                     QStringLiteral(" Archivo DESKLAB: "));
            QCOMPARE(d->findChild<QLabel*>("lblOld")->text(), fixture("oficina.PTO"));
            QCOMPARE(d->findChild<QLabel*>("lblNew")->text(), f.path("N.pue"));
            // Both password fields hide their text and take at most 14 characters.
            for (const char* name : {"TxtClave", "TxtConf"}) {
                QCOMPARE(d->findChild<QLineEdit*>(name)->echoMode(), QLineEdit::Password);
                QCOMPARE(d->findChild<QLineEdit*>(name)->maxLength(), 14);
            }
            QCOMPARE(d->findChild<QPushButton*>("CmdOK")->text(), QStringLiteral("&Aceptar"));
            // Cancelling a file dialog keeps the earlier choice.
            DialogService::queueFileName(QString());
            click(d, "CmdOld");
            QCOMPARE(d->findChild<QLabel*>("lblOld")->text(), fixture("oficina.PTO"));
            // Return in the password field moves focus on to the confirmation field rather than
            // pressing a button.
            d->findChild<QLineEdit*>("TxtClave")->setFocus();
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            QCOMPARE(d->focusWidget()->objectName(), QStringLiteral("TxtConf"));
        });
        QVERIFY(!QFileInfo::exists(f.path("N.pue")));
    }

    // A wrong confirmation gives one message, sends focus back to TxtClave and leaves the dialog
    // open, so runImport rejects it and no file appears.
    void mismatchedPasswordsStay()
    {
        ExportFixture f;
        const int result = runImport(f, fixture("oficina.PTO"), f.path("N.pue"), [&](QDialog* d) {
            type(d, "TxtClave", "uno");
            type(d, "TxtConf", "dos");
            click(d, "CmdOK");
            QCOMPARE(MessageSeam::shownTexts(),
                     QStringList({QStringLiteral("Clave incorrecta vuelva a teclearla")}));
            QCOMPARE(d->focusWidget()->objectName(), QStringLiteral("TxtClave"));
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!QFileInfo::exists(f.path("N.pue")));
    }

    // A trailing blank the confirmation lacks is accepted and kept; success closes the
    // dialog and the main window's own file stays open.
    void successKeepsTypedPasswordAndMainFile()
    {
        ExportFixture f;
        // Kept so the case can show the import leaves the main session pointed at the same file.
        const QString before = f.session.CurrentFile;
        const int result = runImport(f, fixture("oficina.PTO"), f.path("N.pue"), [&](QDialog* d) {
            type(d, "TxtClave", "abc ");
            type(d, "TxtConf", "abc");
            click(d, "CmdOK");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // oficina.PTO holds three workstations, hence the plural wording and the count of 3.
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"Se han importado 3 puestos de " + fixture("oficina.PTO") + " a " +
                              f.path("N.pue") + "."}));
        // The key file beside N.pue keeps the password exactly as typed in TxtClave, trailing
        // blank included.
        QCOMPARE(MODKEY::ReadKeyFile(MODKEY::keyFilePath(f.path("N.pue"))),
                 std::optional<QString>("abc "));
        QVERIFY(f.session.isOpen());
        QCOMPARE(f.session.CurrentFile, before);
        // A separate session opened with "abc " proves the new file is keyed with that password;
        // its USUARIO field holds the same text.
        AnswersSession imported;
        QVERIFY(imported.readKey(f.path("N.pue"), "abc "));
        QVERIFY(imported.open(nullptr));
        QCOMPARE(imported.Workstations.recordCount(), 3);
        QCOMPARE(imported.Workstations.text("USUARIO"), QStringLiteral("abc "));
    }

    void existingFileAnsweredNo()
    {
        ExportFixture f;
        // The target already exists and the replace question is answered No, so the dialog must
        // stay open and leave the file as it was.
        writeAll(f.path("N.pue"), "earlier");
        MessageSeam::queueAnswer(MsgAnswer::No);
        bool stayed = false;
        runImport(f, fixture("oficina.PTO"), f.path("N.pue"), [&](QDialog* d) {
            click(d, "CmdOK");
            QCOMPARE(MessageSeam::shownTexts(),
                     QStringList(
                         {f.path("N.pue") + QStringLiteral(" ya existe. ¿Reemplazar Archivo?")}));
            stayed = d->isVisible();
        });
        QVERIFY(stayed);
        QCOMPARE(readAll(f.path("N.pue")), QByteArray("earlier"));
        // No key file is written beside N.pue either.
        QVERIFY(!QFileInfo::exists(f.path("N.key")));
    }

    void failureIsShownAndLeavesNothing()
    {
        ExportFixture f;
        bool stayed = false;
        // duplicate.PTO fails on its third record; the error names that record on a second line
        // after "\r\n".
        runImport(f, fixture("duplicate.PTO"), f.path("N.pue"), [&](QDialog* d) {
            click(d, "CmdOK");
            const QList<ShownMessage> shown = MessageSeam::shown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].icon, MsgIcon::Error);
            QVERIFY(shown[0].text.startsWith("No se ha podido Importar Archivo:\r\nRegistro 3"));
            stayed = d->isVisible();
        });
        QVERIFY(stayed);
        // strayFiles is given an empty list of expected names and must report nothing left behind
        // in the fixture folder.
        QCOMPARE(strayFiles(f.dir, {}), QStringList());
    }

    void theOpenFileIsNotReplaced()
    {
        ExportFixture f;
        // Aiming the new file at the session's own open file gives one message and no import.
        runImport(f, fixture("oficina.PTO"), f.session.CurrentFile, [&](QDialog* d) {
            click(d, "CmdOK");
            QCOMPARE(MessageSeam::shown().size(), 1);
            QVERIFY(MessageSeam::shown()[0].text.contains("es el archivo abierto"));
        });
        // The open session still has its zero workstations and can be requeried, so its file was
        // not replaced.
        QCOMPARE(f.session.Workstations.recordCount(), 0);
        QVERIFY(f.session.requery(nullptr));
    }

    void commandOfTheMainWindow()
    {
        ExportFixture f;
        FormDesklab window;
        // The window opens the dialog itself, so both names are queued before dispatch; the
        // handler then presses the two picture buttons and OK.
        DialogService::queueFileName(fixture("cp1252.PTO"));
        DialogService::queueFileName(f.path("M.pue"));
        onDialog("FormImp", [](QDialog* d) {
            click(d, "CmdOld");
            click(d, "CmdNew");
            click(d, "CmdOK");
        });
        window.dispatch("Importar");
        QVERIFY(QFileInfo::exists(f.path("M.pue")));
        // cp1252.PTO holds one workstation, so the message uses the singular wording.
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"Se ha importado 1 puesto de " + fixture("cp1252.PTO") + " a " +
                              f.path("M.pue") + "."}));
    }

    // The window shows the first records' names before importing, read with the code page
    // "Automático" chooses; a table that reads as Spanish both ways is not imported until a
    // code page is chosen, and the names then follow the choice.
    void codePageChoiceInTheWindow()
    {
        ExportFixture f;
        const int result =
            runImport(f, fixture("spanish1252.PTO"), f.path("N.pue"), [&](QDialog* d) {
                auto* combo = d->findChild<QComboBox*>("cmbJuego");
                auto* preview = d->findChild<QListWidget*>("lstMuestra");
                auto* guess = d->findChild<QLabel*>("lblJuego");
                QStringList items;
                for (int i = 0; i < combo->count(); ++i) {
                    items << combo->itemText(i);
                }
                // "Automático" comes first and is preselected; the other entries are the three
                // code pages the window offers.
                QCOMPARE(items, QStringList({"Automático", "850", "437", "1252"}));
                QCOMPARE(combo->currentText(), QStringLiteral("Automático"));
                QCOMPARE(guess->text(), QStringLiteral("Automático: se usará 1252."));
                // The preview shows one line per record of this two-record sample, as group,
                // number and name.
                QCOMPARE(preview->count(), 2);
                QCOMPARE(preview->item(0)->text(),
                         QStringLiteral("grupo ÁRE, puesto 1: Recepción"));
                // A table written in 850 reads right as well.
                DialogService::queueFileName(fixture("spanish850.PTO"));
                click(d, "CmdOld");
                QCOMPARE(guess->text(), QStringLiteral("Automático: se usará 850."));
                QCOMPARE(preview->item(1)->text(), QStringLiteral("grupo ÁRE, puesto 2: Almacén"));
                // Both readings plausible: the window asks for a choice instead of importing.
                DialogService::queueFileName(fixture("ambiguous.PTO"));
                click(d, "CmdOld");
                QCOMPARE(guess->text(),
                         QStringLiteral("Automático: no se puede decidir; elija 850 o 1252."));
                // With the ambiguous table, OK shows one message, keeps the dialog open, writes
                // nothing and puts focus on the code-page box.
                click(d, "CmdOK");
                QCOMPARE(MessageSeam::shown().size(), 1);
                QVERIFY2(MessageSeam::shown()[0].text.contains("Elija el juego de caracteres"),
                         qPrintable(MessageSeam::shown()[0].text));
                QVERIFY(d->isVisible());
                QVERIFY(!QFileInfo::exists(f.path("N.pue")));
                QCOMPARE(d->focusWidget(), combo);
                // Each choice re-reads the same bytes, so the same name shows a different letter
                // under 850 and under 1252.
                combo->setCurrentIndex(combo->findText("850"));
                QCOMPARE(preview->item(0)->text(), QStringLiteral("grupo 1, puesto 1: Zona Ó"));
                combo->setCurrentIndex(combo->findText("1252"));
                QCOMPARE(preview->item(0)->text(), QStringLiteral("grupo 1, puesto 1: Zona à"));
                // A page chosen by hand clears the guess label.
                QVERIFY(guess->text().isEmpty());
                MessageSeam::clear();
                click(d, "CmdOK");
            });
        QCOMPARE(result, int(QDialog::Accepted));
        AnswersSession imported;
        // The ambiguous table is imported with an empty password; the stored name follows the 1252
        // reading chosen last.
        QVERIFY(imported.readKey(f.path("N.pue"), ""));
        QVERIFY(imported.open(nullptr));
        QCOMPARE(imported.Workstations.text("puesto"), QStringLiteral("Zona à"));
    }
};

QTEST_MAIN(TestImportGui)
#include "test_importgui.moc"

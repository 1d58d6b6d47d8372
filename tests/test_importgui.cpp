#include "ExportFixture.h"
#include "FakeMainWindow.h"
#include "GuiTestKit.h"

#include "answers/KeyFile.h"
#include "app/FormDesklab.h"
#include "utilities/FormImp.h"

#include <QGroupBox>
#include <QLabel>

using namespace desklab;
using namespace desklab::testkit;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(DESKLAB_TEST_DATA "/pto/") + name;
}

// Opens FormImp over the fixture's session, chooses the two files through the picture
// buttons and lets `act` go on; answers whether the dialog closed by accepting.
int runImport(ExportFixture& f, const QString& old, const QString& out,
              std::function<void(QDialog*)> act)
{
    FakeMainWindow main(&f.session);
    FormImp form(&main);
    onDialog("FormImp", [&](QDialog* d) {
        [&] {
            DialogService::queueFileName(old);
            click(d, "CmdOld");
            DialogService::queueFileName(out);
            click(d, "CmdNew");
            act(d);
        }();
        if (d->isVisible()) {
            d->reject();
        }
    });
    return form.exec();
}

} // namespace

class TestImportGui : public QObject
{
    Q_OBJECT

private slots:
    void init() { scriptSeams(); }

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
            for (const char* name : {"TxtClave", "TxtConf"}) {
                QCOMPARE(d->findChild<QLineEdit*>(name)->echoMode(), QLineEdit::Password);
                QCOMPARE(d->findChild<QLineEdit*>(name)->maxLength(), 14);
            }
            QCOMPARE(d->findChild<QPushButton*>("CmdOK")->text(), QStringLiteral("&Aceptar"));
            // Cancelling a file dialog keeps the earlier choice.
            DialogService::queueFileName(QString());
            click(d, "CmdOld");
            QCOMPARE(d->findChild<QLabel*>("lblOld")->text(), fixture("oficina.PTO"));
            d->findChild<QLineEdit*>("TxtClave")->setFocus();
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            QCOMPARE(d->focusWidget()->objectName(), QStringLiteral("TxtConf"));
        });
        QVERIFY(!QFileInfo::exists(f.path("N.pue")));
    }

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
        const QString before = f.session.CurrentFile;
        const int result = runImport(f, fixture("oficina.PTO"), f.path("N.pue"), [&](QDialog* d) {
            type(d, "TxtClave", "abc ");
            type(d, "TxtConf", "abc");
            click(d, "CmdOK");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(MessageSeam::shown().isEmpty());
        QCOMPARE(MODKEY::ReadKeyFile(MODKEY::keyFilePath(f.path("N.pue"))),
                 std::optional<QString>("abc "));
        QVERIFY(f.session.isOpen());
        QCOMPARE(f.session.CurrentFile, before);
        AnswersSession imported;
        QVERIFY(imported.readKey(f.path("N.pue"), "abc "));
        QVERIFY(imported.open(nullptr));
        QCOMPARE(imported.Workstations.recordCount(), 3);
        QCOMPARE(imported.Workstations.text("USUARIO"), QStringLiteral("abc "));
    }

    void existingFileAnsweredNo()
    {
        ExportFixture f;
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
        QVERIFY(!QFileInfo::exists(f.path("N.key")));
    }

    void failureIsShownAndLeavesNothing()
    {
        ExportFixture f;
        bool stayed = false;
        runImport(f, fixture("duplicate.PTO"), f.path("N.pue"), [&](QDialog* d) {
            click(d, "CmdOK");
            const QList<ShownMessage> shown = MessageSeam::shown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].icon, MsgIcon::Error);
            QVERIFY(shown[0].text.startsWith("No se ha podido Importar Archivo:\r\nRegistro 3"));
            stayed = d->isVisible();
        });
        QVERIFY(stayed);
        QCOMPARE(strayFiles(f.dir, {}), QStringList());
    }

    void theOpenFileIsNotReplaced()
    {
        ExportFixture f;
        runImport(f, fixture("oficina.PTO"), f.session.CurrentFile, [&](QDialog* d) {
            click(d, "CmdOK");
            QCOMPARE(MessageSeam::shown().size(), 1);
            QVERIFY(MessageSeam::shown()[0].text.contains("es el archivo abierto"));
        });
        QCOMPARE(f.session.Workstations.recordCount(), 0);
        QVERIFY(f.session.requery(nullptr));
    }

    void commandOfTheMainWindow()
    {
        ExportFixture f;
        FormDesklab window;
        DialogService::queueFileName(fixture("cp1252.PTO"));
        DialogService::queueFileName(f.path("M.pue"));
        onDialog("FormImp", [](QDialog* d) {
            click(d, "CmdOld");
            click(d, "CmdNew");
            click(d, "CmdOK");
        });
        window.dispatch("Importar");
        QVERIFY(QFileInfo::exists(f.path("M.pue")));
        QVERIFY(MessageSeam::shown().isEmpty());
    }
};

QTEST_MAIN(TestImportGui)
#include "test_importgui.moc"

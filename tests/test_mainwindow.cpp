#include "GuiTestKit.h"

#include "answers/AnswersFile.h"
#include "answers/CrearX.h"
#include "answers/KeyFile.h"
#include "app/FormDesklab.h"
#include "app/ModMain.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/CommandError.h"
#include "platform/Paths.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTranslator>

using namespace desklab;
using namespace desklab::testkit;

Q_DECLARE_METATYPE(desklab::FormDesklab::MenuState)

namespace {

QString newFile(const QTemporaryDir& dir, const QString& name, const QString& password)
{
    QString tag;
    DbError error;
    CrearX(password, dir.filePath(name), name, &tag, &error);
    return dir.filePath(name);
}

void addWorkstation(const QString& path, const QString& password, const QString& grupo,
                    const QString& numP, const QString& user)
{
    AnswersSession s;
    s.readKey(path, password);
    QVERIFY(s.open(nullptr));
    s.Workstations.addNew();
    s.Workstations.setValue("grupo", grupo);
    s.Workstations.setValue("num_p", numP);
    s.Workstations.setValue("USUARIO", user);
    QVERIFY(s.Workstations.update());
}

// Opens an existing file through the real prompt, typing the given text.
void openWithPrompt(FormDesklab& w, const QString& path, const QString& typed)
{
    DialogService::queueFileName(path);
    bool done = false;
    onDialog("FormClaveA", [&](QDialog* d) {
        type(d, "TxtClave", typed);
        click(d, "CmdOk");
        done = true;
    });
    w.dispatch("Abrir");
    QVERIFY(done);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void init() { scriptSeams(); }

    void menuStates_data()
    {
        QTest::addColumn<FormDesklab::MenuState>("state");
        QTest::addColumn<QString>("expected"); // toolbar, then the eight tools, as 0/1
        QTest::addRow("no file") << FormDesklab::MenuState::NoFile << "0 101 1001";
        QTest::addRow("open failed") << FormDesklab::MenuState::OpenFailed << "0 101 0000";
        QTest::addRow("full access") << FormDesklab::MenuState::FullAccess << "1 010 0110";
        QTest::addRow("restricted") << FormDesklab::MenuState::Restricted << "1 010 0000";
    }

    void menuStates()
    {
        QFETCH(FormDesklab::MenuState, state);
        QFETCH(QString, expected);
        FormDesklab w;
        w.show();
        w.setMenuState(state);
        CommandBar* bar = w.bar();
        QString seen = bar->isToolBarVisible() ? "1 " : "0 ";
        for (const char* key : {"Abrir", "CerrarArchivo", "Salir"}) {
            seen += bar->isEnabled(key) ? "1" : "0";
        }
        seen += " ";
        // "Datos" stands with the utilities' state only to keep the table short: check it
        // against the close-file tool, which always agrees with it.
        QCOMPARE(bar->isEnabled("Datos"), bar->isEnabled("CerrarArchivo"));
        for (const QString& key : {QString("Importar"), QString("Exportar"), QString("Combinar"),
                                   QString::fromUtf8("seña")}) {
            seen += bar->isEnabled(key) ? "1" : "0";
        }
        QCOMPARE(seen, expected);
        QVERIFY(bar->isEnabled("confimp"));
        QVERIFY(bar->isEnabled("contenido"));
        // Tools addressed by position keep their places.
        QCOMPARE(bar->toolAt("MnuBand1", 1)->objectName(), QStringLiteral("Datos"));
        QCOMPARE(bar->toolAt("mnuUtil", 3)->objectName(), QString::fromUtf8("seña"));
    }

    // Alt and the underlined letter of a toolbar button run it as a click would, before the
    // menu bar's letter; with the toolbar hidden the key is left to the menus.
    void toolBarAccessKeys_data()
    {
        QTest::addColumn<bool>("toolBarShown");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("runs");
        QTest::addRow("C&errar Archivo") << true << int(Qt::Key_E) << "Salir2";
        QTest::addRow("Añad&ir") << true << int(Qt::Key_I) << "Anyadir";
        QTest::addRow("&Borrar") << true << int(Qt::Key_B) << "Borrar";
        QTest::addRow("&Modificar") << true << int(Qt::Key_M) << "Modificar";
        QTest::addRow("&Cuestionario") << true << int(Qt::Key_C) << "Cuestionario";
        QTest::addRow("&Resultados") << true << int(Qt::Key_R) << "Resultados";
        QTest::addRow("U&tilidades") << true << int(Qt::Key_T) << "Utili";
        QTest::addRow("no letter of the toolbar") << true << int(Qt::Key_Z) << "";
        QTest::addRow("toolbar hidden") << false << int(Qt::Key_B) << "";
    }

    void toolBarAccessKeys()
    {
        QFETCH(bool, toolBarShown);
        QFETCH(int, key);
        QFETCH(QString, runs);
        FormDesklab w;
        w.timer()->stop();
        QStringList ran;
        for (const char* k :
             {"Salir2", "Anyadir", "Borrar", "Modificar", "Cuestionario", "Resultados", "Utili"}) {
            w.setCommand(k, [&ran, k] { ran << k; });
        }
        w.setMenuState(toolBarShown ? FormDesklab::MenuState::FullAccess
                                    : FormDesklab::MenuState::NoFile);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
        QTest::keyClick(focus, Qt::Key(key), Qt::AltModifier);
        QCOMPARE(ran, runs.isEmpty() ? QStringList() : QStringList{runs});
        QVERIFY(!QApplication::activePopupWidget()); // no menu opened as well
    }

    // No toolbar letter shadows a menu's: with the toolbar shown, Alt+A and Alt+U still open
    // the "Archivo" and "Utilidades" menus and run no button.
    void menuLettersWinWithTheToolBarShown_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::addRow("&Archivo") << int(Qt::Key_A) << "mnuArchivo";
        QTest::addRow("&Datos") << int(Qt::Key_D) << "mnuDatos";
        QTest::addRow("&Utilidades") << int(Qt::Key_U) << "mnuUtil";
        QTest::addRow("A&yuda") << int(Qt::Key_Y) << "mnuAyuda";
    }

    void menuLettersWinWithTheToolBarShown()
    {
        QFETCH(int, key);
        QFETCH(QString, menu);
        FormDesklab w;
        w.timer()->stop();
        QStringList ran;
        for (QAction* action : w.bar()->toolBar()->actions()) {
            const QString k = action->objectName();
            w.setCommand(k, [&ran, k] { ran << k; });
            const QKeySequence access = QKeySequence::mnemonic(action->text());
            const QList<int> menuLetters{Qt::Key_A, Qt::Key_D, Qt::Key_U, Qt::Key_Y};
            QVERIFY(access.isEmpty() || !menuLetters.contains(access[0].key()));
        }
        w.setMenuState(FormDesklab::MenuState::FullAccess);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
        QTest::keyClick(focus, Qt::Key(key), Qt::AltModifier);
        QCOMPARE(ran, QStringList());
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget()->objectName(), menu);
        QApplication::activePopupWidget()->close();
    }

    void createOpensAtOnceInFullAccess()
    {
        FormDesklab w;
        w.show();
        const QString path = m_dir.filePath("NUEVO.pue");
        DialogService::queueFileName(path);
        MessageSeam::queueAnswer(MsgAnswer::Yes);
        bool done = false;
        onDialog("FormClave", [&](QDialog* d) {
            type(d, "TxtClave", "clave");
            type(d, "TxtConfirma", "otra");
            click(d, "CmdOk"); // mismatch: the dialog stays
            type(d, "TxtClave", "clave");
            type(d, "TxtConfirma", "clave");
            click(d, "CmdOk");
            done = true;
        });
        w.dispatch("Abrir");
        QVERIFY(done);
        QCOMPARE(MessageSeam::shownTexts(), QStringList({"¿Desea crear la base de datos?",
                                                         "Clave incorrecta vuelva a teclearla"}));
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::exists(m_dir.filePath("NUEVO.key")));
        QCOMPARE(w.Tag, QStringLiteral("3"));
        QVERIFY(w.isGridShown());
        QVERIFY(w.bar()->isToolBarVisible());
        QVERIFY(w.session().fullAccess());
        QCOMPARE(w.gridCaption(), path + QString(8, ' ') + " 0/ 0");
        QStringList headers;
        for (int c = 0; c < w.grid()->model()->columnCount(); ++c) {
            headers << w.grid()->model()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(headers, QStringList({"PUESTO ", "DENOMINACIÓN DEL PUESTO", "GRUPO ",
                                       "DENOMINACIÓN DEL GRUPO"}));
        w.close(); // closes the file only
        QVERIFY(w.isVisible());
    }

    // Enter on a question whose Yes deletes or leaves data unprotected answers No; on the
    // others it answers Yes.
    void questionDefaults_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("defaultAnswer");
        QTest::addRow("delete a workstation") << "¿Está seguro?" << int(MsgAnswer::No);
        QTest::addRow("create without a password")
            << "El archivo no tendrá contraseña y sus datos no estarán cifrados. ¿Continuar?"
            << int(MsgAnswer::No);
        QTest::addRow("create the file") << "¿Desea crear la base de datos?" << int(MsgAnswer::Yes);
    }

    void questionDefaults()
    {
        QFETCH(QString, question);
        QFETCH(int, defaultAnswer);
        QTemporaryDir dir;
        FormDesklab w;
        w.show();
        // Create a file without a password through the dialogs, add a workstation, delete it.
        DialogService::queueFileName(dir.filePath("SINCLAVE.pue"));
        MessageSeam::queueAnswer(MsgAnswer::Yes); // create the file
        MessageSeam::queueAnswer(MsgAnswer::Yes); // without a password
        onDialog("FormClave", [&](QDialog* d) { click(d, "CmdOk"); });
        w.dispatch("Abrir");
        QVERIFY(w.isGridShown());
        onDialog("FormAnyadir", [&](QDialog* d) {
            type(d, "Text1", "1");
            click(d, "CmdOk");
        });
        w.dispatch("Anyadir");
        MessageSeam::queueAnswer(MsgAnswer::Yes);
        onDialog("FormBorrar", [&](QDialog* d) { click(d, "CmdOk"); });
        w.dispatch("Borrar");
        QCOMPARE(w.session().Workstations.recordCount(), 0);
        const QList<ShownMessage> shown = MessageSeam::shown();
        auto asked = std::find_if(shown.begin(), shown.end(),
                                  [&](const ShownMessage& m) { return m.text == question; });
        QVERIFY(asked != shown.end());
        QCOMPARE(int(asked->defaultAnswer), defaultAnswer);

        // The real box presses that button on Enter.
        MessageSeam::setScripted(false);
        QString pressed;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box) {
                pressed = box->defaultButton() ? box->defaultButton()->text() : "none";
                box->done(0);
            }
        });
        ModMsg::AskYesNo(question, MsgAnswer(defaultAnswer));
        MessageSeam::setScripted(true);
        QCOMPARE(pressed, defaultAnswer == int(MsgAnswer::No) ? "&No" : "&Sí");
        w.dispatch("CerrarArchivo");
    }

    // A password left empty is asked about first; "No" leaves the dialog open and creates
    // nothing.
    void emptyPasswordIsAskedAbout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ABIERTO.pue");
        FormDesklab w;
        DialogService::queueFileName(path);
        MessageSeam::queueAnswer(MsgAnswer::Yes); // create the file
        MessageSeam::queueAnswer(MsgAnswer::No);  // not without a password
        bool stayed = false;
        bool createdMeanwhile = true;
        onDialog("FormClave", [&](QDialog* d) {
            click(d, "CmdOk");
            stayed = d->isVisible();
            createdMeanwhile = QFile::exists(path);
            type(d, "TxtClave", "clave");
            type(d, "TxtConfirma", "clave");
            click(d, "CmdOk"); // with a password nothing is asked
        });
        w.dispatch("Abrir");
        QVERIFY(stayed);
        QVERIFY(!createdMeanwhile);
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"¿Desea crear la base de datos?",
                              "El archivo no tendrá contraseña y sus datos no estarán cifrados. "
                              "¿Continuar?"}));
        QVERIFY(w.isGridShown());
        QVERIFY(w.session().fullAccess());
        w.dispatch("CerrarArchivo");
    }

    // The password is kept exactly as typed: with blanks around it the create is refused with a
    // message that says so, nothing is made, and the dialog stays open; without them it goes.
    void passwordWithBlanksAroundIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("BLANCOS.pue");
        FormDesklab w;
        DialogService::queueFileName(path);
        MessageSeam::queueAnswer(MsgAnswer::Yes); // create the file
        bool stayed = false;
        bool createdMeanwhile = true;
        onDialog("FormClave", [&](QDialog* d) {
            type(d, "TxtClave", "clave ");
            type(d, "TxtConfirma", "clave ");
            click(d, "CmdOk");
            stayed = d->isVisible();
            createdMeanwhile = QFile::exists(path) || QFile::exists(dir.filePath("BLANCOS.key"));
            type(d, "TxtClave", "cla ve");
            type(d, "TxtConfirma", "cla ve");
            click(d, "CmdOk");
        });
        w.dispatch("Abrir");
        QVERIFY(stayed);
        QVERIFY(!createdMeanwhile);
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"¿Desea crear la base de datos?", MODKEY::edgeBlankMessage()}));
        QVERIFY(w.isGridShown());
        QVERIFY(w.session().fullAccess());
        QCOMPARE(MODKEY::ReadKeyFile(dir.filePath("BLANCOS.key")), QString("cla ve"));
        w.dispatch("CerrarArchivo");
    }

    // Something already where the key file would go: it is never written over, the create is
    // refused with the reason, the dialog stays open and no answers file is made.
    void keyFileNotWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("NOKEY.pue");
        QVERIFY(QDir(dir.path()).mkdir("NOKEY.key")); // a folder where the key file would go
        FormDesklab w;
        DialogService::queueFileName(path);
        MessageSeam::queueAnswer(MsgAnswer::Yes);
        bool stayed = false;
        QString tag;
        onDialog("FormClave", [&](QDialog* d) {
            type(d, "TxtClave", "clave");
            type(d, "TxtConfirma", "clave");
            click(d, "CmdOk");
            stayed = d->isVisible();
            tag = w.Tag;
            click(d, "CmdCancel");
        });
        w.dispatch("Abrir");
        QVERIFY(stayed);
        QCOMPARE(tag, QStringLiteral("False"));
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"¿Desea crear la base de datos?",
                              "No se puede crear la base de datos:\r\nYa existe el archivo de "
                              "claves " +
                                  dir.filePath("NOKEY.key") + "; no se sobrescribe."}));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(w.Tag, QStringLiteral("2"));
        QVERIFY(!w.isGridShown());
    }

    // Qt's standard dialogs speak Spanish once its translations are loaded at start-up.
    void qtDialogsInSpanish()
    {
        std::unique_ptr<QTranslator> spanish(installQtSpanish());
        QVERIFY(spanish);
        QMessageBox box;
        const QString ok = box.addButton(QMessageBox::Ok)->text().remove('&');
        const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
        QCoreApplication::removeTranslator(spanish.get());
        QCOMPARE(ok, QStringLiteral("Aceptar"));
        QCOMPARE(lookIn, QStringLiteral("Ver en:"));
    }

    void noToCreateOpensNothing()
    {
        FormDesklab w;
        DialogService::queueFileName(m_dir.filePath("NO.pue"));
        MessageSeam::queueAnswer(MsgAnswer::No);
        w.dispatch("Abrir");
        QCOMPARE(w.Tag, QStringLiteral("2"));
        QVERIFY(!QFile::exists(m_dir.filePath("NO.pue")));
        QVERIFY(!w.isGridShown());
        DialogService::queueFileName(QString()); // cancelled file dialog: nothing changes
        w.dispatch("Abrir");
        QCOMPARE(w.Tag, QStringLiteral("2"));
    }

    void openingExistingFiles()
    {
        const QString path = newFile(m_dir, "EXISTE.pue", "clave");
        addWorkstation(path, "clave", "1", "7", "clave");
        FormDesklab w;
        w.show();
        openWithPrompt(w, path, "clave");
        QVERIFY(w.session().fullAccess());
        QCOMPARE(w.gridCaption(), path + "         1/ 1");
        QVERIFY(w.bar()->isEnabled("Exportar"));
        w.dispatch("CerrarArchivo");
        QVERIFY(w.session().CurrentFile.isEmpty());
        QVERIFY(!w.isGridShown());

        QCOMPARE(w.windowTitle(), QStringLiteral("DESKLAB"));

        MessageSeam::queueAnswer(MsgAnswer::Yes); // open with a key no workstation carries
        openWithPrompt(w, path, "clave "); // trailing blank: restricted, no rows of its own
        QVERIFY(!w.session().fullAccess());
        QCOMPARE(MessageSeam::shownTexts().size(), 1);
        MessageSeam::clear();
        // The empty grid says that it is a restricted view, not a file without data.
        QCOMPARE(w.windowTitle(), QStringLiteral("DESKLAB - Acceso restringido"));
        QVERIFY(!w.bar()->isEnabled("Exportar"));
        QVERIFY(w.bar()->isToolBarVisible());
        QCOMPARE(w.session().Workstations.recordCount(), 0);
        QCOMPARE(w.gridCaption(), path + QString(8, ' ') + " 0/ 0");
        w.dispatch("Salir2");
        QCOMPARE(w.windowTitle(), QStringLiteral("DESKLAB"));
        QVERIFY(MessageSeam::shownTexts().isEmpty());
        // The open dialog starts in the program's folder, then where a file was last chosen.
        QCOMPARE(DialogService::initialPaths(), QStringList({JoinPath(programFolder(), "*.pue"),
                                                             JoinPath(m_dir.path(), "*.pue")}));
    }

    // A user key that no workstation carries may be a mistyped password: it is asked about
    // first, "No" by default, and "No" brings the prompt back. A known user key opens at once.
    void unknownUserKeyIsAskedAbout()
    {
        const QString path = newFile(m_dir, "CLAVES.pue", "clave");
        addWorkstation(path, "clave", "1", "7", "ana");
        FormDesklab w;
        w.show();
        openWithPrompt(w, path, "ana"); // a known user key: no question
        QVERIFY(!w.session().fullAccess());
        QCOMPARE(w.session().Workstations.recordCount(), 1);
        QVERIFY(MessageSeam::shownTexts().isEmpty());
        w.dispatch("CerrarArchivo");

        // A mistyped password: "No" brings the prompt back, where the password opens the file.
        DialogService::queueFileName(path);
        MessageSeam::queueAnswer(MsgAnswer::No);
        QStringList typed{"clavee", "clave"};
        int prompts = 0;
        std::function<void(QDialog*)> answer = [&](QDialog* d) {
            QVERIFY(d->findChild<QLineEdit*>("TxtClave")->text().isEmpty());
            type(d, "TxtClave", typed.value(prompts++));
            if (prompts < typed.size()) {
                onDialog("FormClaveA", answer);
            }
            QTest::keyClick(d->findChild<QLineEdit*>("TxtClave"), Qt::Key_Return);
        };
        onDialog("FormClaveA", answer);
        w.dispatch("Abrir");
        QCOMPARE(prompts, 2);
        QVERIFY(w.session().fullAccess());
        QCOMPARE(w.session().Workstations.recordCount(), 1);
        const QList<ShownMessage> shown = MessageSeam::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QStringLiteral("Ningún puesto de este archivo tiene esta clave de usuario. Si es "
                                "la contraseña, revísela. ¿Abrir en acceso restringido con esta "
                                "clave?"));
        QCOMPARE(shown[0].buttons, MsgButtons::YesNo);
        QCOMPARE(shown[0].defaultAnswer, MsgAnswer::No);
        w.dispatch("CerrarArchivo");
        MessageSeam::clear();

        // "Sí" opens the empty restricted view of a new evaluator.
        MessageSeam::queueAnswer(MsgAnswer::Yes);
        openWithPrompt(w, path, "nueva");
        QVERIFY(!w.session().fullAccess());
        QCOMPARE(w.session().Workstations.recordCount(), 0);
        QCOMPARE(w.windowTitle(), QStringLiteral("DESKLAB - Acceso restringido"));
        QCOMPARE(MessageSeam::shownTexts().size(), 1);
    }

    // A key file that gives no password is reported with its path and why; the prompt stays
    // open, and once the key file is back the same prompt opens the file.
    void unreadableKeyFileKeepsThePromptOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addRow("missing") << "missing"
                                 << "El archivo no existe.";
        QTest::addRow("corrupt")
            << "corrupt"
            << "El archivo está dañado o no es un archivo de claves de DESKLAB.";
        QTest::addRow("too short")
            << "short"
            << "El archivo está dañado o no es un archivo de claves de DESKLAB.";
        QTest::addRow("not a file") << "folder"
                                    << "El archivo no se puede abrir.";
    }

    void unreadableKeyFileKeepsThePromptOpen()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = newFile(dir, "SINCLAVE.pue", "clave");
        const QString keyPath = dir.filePath("SINCLAVE.key");
        QFile key(keyPath);
        QVERIFY(key.open(QIODevice::ReadOnly));
        const QByteArray goodKey = key.readAll();
        key.close();
        QVERIFY(QFile::remove(keyPath));
        if (kind == "corrupt" || kind == "short") {
            QVERIFY(key.open(QIODevice::WriteOnly));
            key.write(kind == "short" ? QByteArray("ab") : QByteArray(16, '\x55'));
            key.close();
        } else if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("SINCLAVE.key"));
        }
        FormDesklab w;
        w.show();
        DialogService::queueFileName(path);
        bool stayed = false;
        QString tagWhileOpen;
        QStringList shown;
        onDialog("FormClaveA", [&](QDialog* d) {
            type(d, "TxtClave", "clave");
            click(d, "CmdOk");
            stayed = d->isVisible();
            tagWhileOpen = w.Tag;
            shown = MessageSeam::shownTexts();
            QDir(dir.path()).rmdir("SINCLAVE.key");
            QFile::remove(keyPath);
            QFile back(keyPath);
            if (back.open(QIODevice::WriteOnly)) {
                back.write(goodKey);
            }
            back.close();
            click(d, "CmdOk");
            if (d->isVisible()) {
                click(d, "CmdCancel");
            }
        });
        w.dispatch("Abrir");
        QVERIFY(stayed);
        QCOMPARE(tagWhileOpen, QStringLiteral("1"));
        QCOMPARE(shown, QStringList{"No se puede leer el archivo de claves " +
                                    QDir::toNativeSeparators(keyPath) + "\n" + reason});
        QCOMPARE(MessageSeam::shown().first().title, QStringLiteral("Error"));
        QCOMPARE(MessageSeam::shown().size(), 1);
        QVERIFY(w.isGridShown()); // the second try with the key file back opened the file
        QVERIFY(w.session().fullAccess());
        w.dispatch("CerrarArchivo");
    }

    void foreignFileFailsToOpen()
    {
        const QString path = m_dir.filePath("AJENO.pue");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
        f.close();
        QFile::copy(newFile(m_dir, "PAR.pue", "clave").replace(".pue", ".key"),
                    m_dir.filePath("AJENO.key"));
        FormDesklab w;
        w.show();
        openWithPrompt(w, path, "clave");
        QCOMPARE(MessageSeam::shownTexts(), QStringList{"Error al abrir el archivo"});
        QVERIFY(!w.isGridShown());
        QVERIFY(!w.bar()->isEnabled("Importar"));
        QVERIFY(w.bar()->isEnabled("Abrir"));
        // The next close request closes the failed file first, then ends the program.
        w.close();
        QVERIFY(w.isVisible());
        QVERIFY(w.session().CurrentFile.isEmpty());
        QVERIFY(w.bar()->isEnabled("Importar"));
        w.close();
        QVERIFY(!w.isVisible());
    }

    void dispatcherErrorHandler_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("shown");
        QTest::addRow("reported") << 3043 << QStringList{" 3043 Disco lleno"};
        QTest::addRow("ignored 19") << 19 << QStringList{};
        QTest::addRow("ignored 91") << 91 << QStringList{};
        QTest::addRow("dialog cancelled") << 32755 << QStringList{};
    }

    void dispatcherErrorHandler()
    {
        QFETCH(int, number);
        QFETCH(QStringList, shown);
        FormDesklab w;
        w.setCommand("prueba", [number] { throw CommandError{number, "Disco lleno"}; });
        w.dispatch("prueba");
        w.dispatch("NoSuchKey"); // unknown keys do nothing
        w.dispatch("Archivo");   // a tool that only opens a sub-band
        QCOMPARE(MessageSeam::shownTexts(), shown);
        if (!shown.isEmpty()) {
            QCOMPARE(MessageSeam::shown().first().title, QStringLiteral("DESKLAB"));
        }
    }

    void promptOpensByItselfUnlessACommandWasGiven()
    {
        FormDesklab w;
        w.show();
        QVERIFY(w.timer()->isActive());
        QCOMPARE(w.timer()->interval(), 5000);
        QVERIFY(w.timer()->isSingleShot());
        DialogService::queueFileName(QString());
        w.timer()->start(1); // fire now rather than in five seconds
        QTRY_COMPARE(DialogService::pendingFileNames(), 0);
        QVERIFY(!w.timer()->isActive());
        FormDesklab other;
        other.show();
        emit other.bar()->band("mnuArchivo")->aboutToShow();
        QVERIFY(!other.timer()->isActive());
        // Nor after a command given by its shortcut, which opens no menu.
        FormDesklab third;
        third.show();
        QVERIFY(third.timer()->isActive());
        third.dispatch("Archivo");
        QVERIFY(!third.timer()->isActive());
    }

    void helpAndAbout()
    {
        FormDesklab w;
        w.dispatch("Aclara");
        w.dispatch("contenido");
        const auto requests = DialogService::helpRequests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].command, 1);
        QCOMPARE(requests[0].context, 33);
        QCOMPARE(requests[1].command, 11);
        bool closed = false;
        onDialog("FormAbout", [&](QDialog* d) {
            QCOMPARE(d->findChild<QLabel*>("lblVersion")->text(), QStringLiteral("2.01a"));
            QVERIFY(d->findChild<QLabel*>("lblDL")->text().startsWith(": "));
            click(d, "CmdOk");
            closed = true;
        });
        w.dispatch("acerca");
        QVERIFY(closed);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            // Without a printer the set-up says so in the words of every printing command.
            w.dispatch("confimp");
            QCOMPARE(MessageSeam::shownTexts(),
                     QStringList({"Opción no disponible\nNo hay ninguna impresora instalada."}));
        } else {
            DialogService::queuePrinterAnswer(false); // a cancelled printer set-up is silent
            w.dispatch("confimp");
            QVERIFY(MessageSeam::shownTexts().isEmpty());
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"

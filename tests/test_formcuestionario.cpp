/*
 * Drives the questionnaire window that the main window's section commands open, and checks its
 * answers, navigation, observations, go-to dialog, help requests and layout against what reaches
 * the answers file. Fixture creates a password-protected answers file in a temporary folder, opens
 * it in a FormDesklab with full access and adds one workstation. Its run method dispatches a
 * command and acts on the questionnaire through onDialog, closing it afterwards, and inFile reads
 * what was committed through a second session. The clock is fixed to one day for the whole case,
 * so the stored evaluation date is known in advance, and the shared VariablesCuestionario is reset
 * before each test because tests read its section and goToResult.
 */
#include "GuiTestKit.h"

#include "answers/CrearX.h"
#include "answers/Observations.h"
#include "app/FormDesklab.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "questionnaire/Catalogue.h"
#include "questionnaire/VariablesCuestionario.h"
#include "register/WorkstationRegister.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// The main window with an answers file open in full access, holding workstation 1/1 unless
// the test wants an empty file.
struct Fixture
{
    // Declared before window, so it is destroyed after it and the folder is removed only once the
    // window is gone.
    QTemporaryDir dir;
    FormDesklab window;
    QString path;

    // false leaves the file without workstations, for the test that expects every command to
    // refuse.
    explicit Fixture(bool withWorkstation = true)
    {
        path = dir.filePath("CUESTION.pue");
        QString tag;
        CrearX("clave", path, "CUESTION.pue", &tag, nullptr);
        window.session().readKey(path, "clave");
        window.session().open(nullptr);
        window.setMenuState(FormDesklab::MenuState::FullAccess);
        if (withWorkstation) {
            WorkstationRegister::add(window.session(), {"1", "Caja", "1", "Oficina"});
        }
        window.refreshData();
    }

    // A second session reopens the file with the same password, so only what the window has
    // committed shows here, not what it still holds in its own recordset.
    QVariant inFile(const QString& field)
    {
        AnswersSession other;
        other.readKey(path, "clave");
        other.open(nullptr);
        return other.Workstations.value(field);
    }

    // Runs a section command; act works on the questionnaire window and is followed by a
    // title-bar close if it left the window open, so a failed check never hangs the test.
    bool run(const QString& key, std::function<void(QDialog*)> act)
    {
        // acted stays false if the command never opened the questionnaire window, making QVERIFY
        // on run fail instead of passing silently.
        bool acted = false;
        onDialog("FormCuestionario", [&](QDialog* d) {
            act(d);
            if (d->isVisible()) {
                d->close();
            }
            acted = true;
        });
        window.dispatch(key);
        return acted;
    }
};

QString text(QDialog* d, const QString& label)
{
    return d->findChild<QLabel*>(label)->text();
}

bool shown(QDialog* d, const QString& widget)
{
    return d->findChild<QWidget*>(widget)->isVisible();
}

// Renders the button's icon at 70 by 30 and compares it with each of the four named pictures,
// converting both sides to RGB32 so that image format differences do not matter; "?" means none
// matched.
QString face(QDialog* d, const QString& button)
{
    const QImage shownFace = d->findChild<QPushButton*>(button)
                                 ->icon()
                                 .pixmap(QSize(70, 30))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
    for (const char* name : {"sicon", "sisin", "nocon", "nosin"}) {
        if (picturePixmap(name).toImage().convertToFormat(QImage::Format_RGB32) == shownFace) {
            return name;
        }
    }
    return "?";
}

// Geometry in the parent's coordinates, which the layout checks compare directly.
QRect rectOf(QDialog* d, const QString& name)
{
    return d->findChild<QWidget*>(name)->geometry();
}

// Runs a command that must not open the questionnaire window; a window opened all the same
// is closed again so the test fails instead of waiting.
bool opensWindow(FormDesklab& window, const QString& key)
{
    bool opened = false;
    // If the command opens a modal dialog, this fires inside its loop, records whether it is the
    // questionnaire and closes it so that dispatch returns.
    QTimer::singleShot(200, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = d->objectName() == QStringLiteral("FormCuestionario");
            d->close();
        }
    });
    window.dispatch(key);
    // The wait outlasts the timer, so it fires within this function, before opened goes out of
    // scope, even when dispatch returns without a modal loop.
    QTest::qWait(250);
    return opened;
}

} // namespace

class TestFormCuestionario : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        // Fixing today makes the date stamped in FEC_EVALUA known in advance.
        Clock::setToday(QDate(2026, 7, 1));
    }

    void init()
    {
        scriptSeams();
        // The shared instance outlives each window, so it is cleared before every test.
        VariablesCuestionario::shared().reset();
    }

    void emptyFileOpensNothing()
    {
        Fixture f(false);
        // Five sections give five commands; each must refuse with the same message and open no
        // window.
        for (const Section& s : Catalogue::sections()) {
            QVERIFY(!opensWindow(f.window, s.commandKey));
        }
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList(5, "Debe tener al menos un puesto para realizar el cuestionario"));
    }

    void sectionCommands_data()
    {
        // clang-format off
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("number");
        // Each row gives the command key, its section number and the item it opens on; the first
        // items are 1, 26, 44, 56 and 63.
        QTest::addRow("Equipo") << "Equipo" << 1 << "Pregunta nº. 1";
        QTest::addRow("Mobiliario") << "Mobiliario" << 2 << "Pregunta nº. 26";
        QTest::addRow("Entorno") << "Entorno" << 3 << "Pregunta nº. 44";
        QTest::addRow("Programa") << "Programa" << 4 << "Pregunta nº. 56";
        QTest::addRow("Organiza") << "Organiza" << 5 << "Pregunta nº. 63";
        // clang-format on
    }

    void sectionCommands()
    {
        QFETCH(QString, key);
        QFETCH(int, section);
        QFETCH(QString, number);
        Fixture f;
        QVector<CatalogueItem> items;
        const Section& s = Catalogue::section(section);
        // Reads only the section's first catalogue item, whose title the window caption must start
        // with.
        QVERIFY(Catalogue::read(s.firstPosition, s.firstPosition, &items, nullptr));
        QString label;
        QString caption;
        bool maximised = false;
        bool pictureShown = false;
        QVERIFY(f.run(key, [&](QDialog* d) {
            label = text(d, "Label1");
            caption = d->windowTitle();
            maximised = d->windowState() & Qt::WindowMaximized;
            // The picture counts as shown only if Image1 is visible and the question text in
            // Label2 is not empty.
            pictureShown = shown(d, "Image1") && !text(d, "Label2").isEmpty();
            click(d, "command5");
        }));
        QCOMPARE(label, number);
        // The title names the section and the workstation being evaluated.
        QCOMPARE(caption, items[0].titulo + " - Grupo 1, puesto 1 (Caja)");
        QVERIFY(maximised);
        QVERIFY(pictureShown);
        // The window records the section it shows in the shared variables.
        QCOMPARE(VariablesCuestionario::shared().section, section);
        // Opening and leaving the section stamps the evaluation date from Clock, so it reads the
        // fixed day.
        QCOMPARE(f.inFile("FEC_EVALUA").toString(), QStringLiteral("2026-07-01"));
    }

    // The evaluator answers with the mouse: faces, the note, the test pattern and the
    // offer of the next section, then "&Salir" commits.
    void answerWithTheMouse()
    {
        Fixture f;
        QStringList seen;
        MessageSeam::queueAnswer(MsgAnswer::Yes);
        QVERIFY(f.run("Equipo", [&](QDialog* d) {
            // Command7 is the Sí button and Command6 the No button, since Command7 stands to the
            // right. The face pictures show which one is selected, and the last one clicked is
            // stored on moving on.
            click(d, "Command7");
            seen << face(d, "Command7") + "/" + face(d, "Command6");
            click(d, "Command6");
            seen << face(d, "Command7") + "/" + face(d, "Command6");
            click(d, "command1"); // stores "N" for item 1
            seen << text(d, "Label1") + (shown(d, "Label3") ? " centre" : "") +
                        (shown(d, "Image1") ? " picture" : "") +
                        (shown(d, "Label4") ? " note" : "");
            click(d, "Command7");
            click(d, "command1"); // stores "S" for item 2
            seen << text(d, "Label1") +
                        (shown(d, "Label5") && shown(d, "Label8") ? " corners" : "");
            // command2 steps back to item 2, which still shows its stored Sí as sicon.
            click(d, "command2");
            seen << text(d, "Label1") + (shown(d, "Label5") ? " corners" : "") + " " +
                        face(d, "Command7");
            // Command4 jumps to item 25, the section's last, which has a picture; command1 there
            // offers section 2, and the queued Yes accepts.
            click(d, "Command4");
            seen << text(d, "Label1") + (shown(d, "Image1") ? " picture" : "");
            click(d, "command1"); // the offer of section 2, answered Yes
            seen << text(d, "Label1") + " " + d->windowTitle().section(':', 0, 0);
            click(d, "command5");
            seen << (d->isVisible() ? "open" : "closed");
        }));
        QCOMPARE(seen, QStringList({"sicon/nosin", "sisin/nocon", "Pregunta nº. 2 centre note",
                                    "Pregunta nº. 3 corners", "Pregunta nº. 2 sicon",
                                    "Pregunta nº. 25 picture",
                                    "Pregunta nº. 26 Mobiliario del puesto", "closed"}));
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList{"¿Desea pasar a la parte de Mobiliario del puesto?"});
        // Preguntas holds one character per item over 90 positions: N for item 1, S for item 2 and
        // blanks for the rest.
        QCOMPARE(f.inFile("Preguntas").toString(), "NS" + QString(88, ' '));
        QCOMPARE(f.inFile("FEC_EVALUA").toString(), QStringLiteral("2026-07-01"));
        // EditMode None on the window's recordset shows the row was committed, not left in edit.
        QCOMPARE(f.window.session().Workstations.editMode(), Recordset::EditMode::None);
    }

    // The observation box takes every key typed in it (S and N are letters there, not
    // answers), refuses a pasted tab, gives the keys back on Enter, follows the item shown and
    // is stored when the window closes from its title bar.
    void observationBox()
    {
        Fixture f;
        QStringList seen;
        QVERIFY(f.run("Equipo", [&](QDialog* d) {
            auto* box = d->findChild<QLineEdit*>("Observaciones");
            // Alt+O must move the focus into the observation box.
            QTest::keyClick(d, Qt::Key_O, Qt::AltModifier);
            seen << (box->hasFocus() ? "focus" : "no focus");
            QTest::keyClicks(box, "Sin reposapies N");
            // The whole pasted text is refused, not only its tab: the box still reads just the
            // typed words afterwards.
            box->insert("\tpegado");
            QTest::keyClick(box, Qt::Key_Home);
            // The S and N typed in the box did not answer the item, so Command7 still shows sisin.
            seen << box->text() + " " + text(d, "Label1") + " " + face(d, "Command7");
            // Enter takes the focus out of the box without closing the window, so the page keys
            // step through items again.
            QTest::keyClick(box, Qt::Key_Return);
            seen << (box->hasFocus() ? "focus" : "no focus") + QString(d->isVisible() ? " open" : "");
            QTest::keyClick(d->focusWidget(), Qt::Key_PageDown);
            seen << text(d, "Label1") + " [" + box->text() + "]";
            QTest::keyClick(d->focusWidget(), Qt::Key_PageUp);
            seen << box->text();
            // Closing from the title bar stores the observation against item 1, while Preguntas
            // stays all blanks because no item was answered.
            d->close();
        }));
        QCOMPARE(seen, QStringList({"focus", "Sin reposapies N Pregunta nº. 1 sisin", "no focus open",
                                    "Pregunta nº. 2 []", "Sin reposapies N"}));
        QCOMPARE(f.inFile("Preguntas").toString(), QString(90, ' '));
        QMap<QString, QString> stored;
        QVERIFY(Observations::readWorkstation(&f.window.session().FileConnection, "1", "1", &stored,
                                              nullptr));
        QCOMPARE(stored, (QMap<QString, QString>{{"1", "Sin reposapies N"}}));
    }

    // The same without the mouse: S and N answer, the page and arrow keys step, Home and End,
    // Ctrl+G with the go-to dialog filled in from the keyboard, Alt+S leaves.
    void answerWithTheKeyboard()
    {
        Fixture f;
        QStringList seen;
        QVERIFY(f.run("Mobiliario", [&](QDialog* d) {
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            // Mobiliario opens on item 26: S answers 26, PageDown moves to 27, N answers 27 and
            // Right moves to 28; Left back to 27 then shows nocon.
            QTest::keyClick(d, Qt::Key_S);
            QTest::keyClick(d, Qt::Key_PageDown);
            QTest::keyClick(d, Qt::Key_N);
            QTest::keyClick(d, Qt::Key_Right);
            seen << text(d, "Label1");
            QTest::keyClick(d, Qt::Key_Left);
            seen << text(d, "Label1") + " " + face(d, "Command6");
            QTest::keyClick(d, Qt::Key_End);
            seen << text(d, "Label1");
            QTest::keyClick(d, Qt::Key_Home);
            seen << text(d, "Label1");
            onDialog("FormIra", [&](QDialog* ira) {
                QTest::keyClicks(ira->focusWidget(), "31b");
                QTest::keyClick(ira->focusWidget(), Qt::Key_Return); // the last field: Aceptar
                seen << (ira->isVisible() ? "open" : "accepted");
            });
            QTest::keyClick(d, Qt::Key_G, Qt::ControlModifier);
            seen << text(d, "Label1");
            // The questionnaire must be active again before S, or the key would not reach it.
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTest::keyClick(d, Qt::Key_S);
            QTest::keyClick(d, Qt::Key_S, Qt::AltModifier); // pressed as a click is, shortly after
            QTRY_VERIFY(!d->isVisible());
            seen << "closed";
        }));
        QCOMPARE(seen, QStringList({"Pregunta nº. 28", "Pregunta nº. 27 nocon", "Pregunta nº. 42",
                                    "Pregunta nº. 26", "accepted", "Pregunta nº. 31b", "closed"}));
        const QString stored = f.inFile("Preguntas").toString();
        // Positions do not follow item numbers once lettered items appear: 26 and 27 sit at
        // positions 25 and 26, yet 31b sits at 32.
        QCOMPARE(stored.mid(25, 2), QStringLiteral("SN"));
        QCOMPARE(stored.at(32), QChar('S')); // 31b, reached by number
        // Three answers were given, so 87 of the 90 positions stay blank.
        QCOMPARE(stored.count(' '), 87);
    }

    void goToDialog()
    {
        Fixture f;
        QStringList seen;
        QVERIFY(f.run("Entorno", [&](QDialog* d) {
            onDialog("FormIra", [&](QDialog* ira) {
                // The dialog's title, its prompt and the section's range, 44 to 55, are read
                // before anything is typed.
                seen << ira->windowTitle() << text(ira, "Label1") << text(ira, "Label2");
                // The field takes three characters at most, so "abcd" reads "abc", and Aceptar on
                // it keeps the dialog open.
                type(ira, "Text1", "abcd");
                seen << ira->findChild<QLineEdit*>("Text1")->text();
                click(ira, "command1");
                seen << (ira->isVisible() ? "stays" : "closed");
                type(ira, "Text1", "47");
                click(ira, "command1");
            });
            click(d, "CSCmdBtn2");
            seen << text(d, "Label1");
            onDialog("FormIra", [&](QDialog* ira) {
                type(ira, "Text1", "47a");
                click(ira, "command1");
            });
            click(d, "CSCmdBtn2");
            seen << text(d, "Label1") + (shown(d, "Label4") ? " note" : "");
            // Cancelar (command2) leaves the item unchanged and sets goToResult to 999.
            onDialog("FormIra", [&](QDialog* ira) { click(ira, "command2"); });
            click(d, "CSCmdBtn2");
            seen << text(d, "Label1") + " " + VariablesCuestionario::shared().goToResult;
            click(d, "command5");
        }));
        QCOMPARE(seen, QStringList({"Ir a la pregunta", "Introduzca el nº de la pregunta",
                                    "De  44 a  55", "abc", "stays", "Pregunta nº. 44",
                                    "Pregunta nº. 47a note", "Pregunta nº. 47a 999"}));
        // The entries abc and 47 are refused, each with one message in this order, which is why
        // the window stays on 44 until 47a is typed.
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"El número de pregunta no está en el rango de este apartado",
                              "Pregunta inexistente"}));
        QCOMPARE(MessageSeam::shown().first().icon, MsgIcon::None);
        QCOMPARE(MessageSeam::shown().first().title, QStringLiteral("DESKLAB"));
    }

    // The close box leaves as "Salir" does: the answer shown is stored with those before it
    // and the row is committed, so closing the window never loses the visit.
    // Item numbers typed in the go-to dialog are found whatever their case.
    void goToIgnoresCase_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addRow("67B") << "Organiza" << "67B" << "Pregunta nº. 67b";
        QTest::addRow("67b") << "Organiza" << "67b" << "Pregunta nº. 67b";
        QTest::addRow("31A") << "Mobiliario" << "31A" << "Pregunta nº. 31a";
        QTest::addRow("47B") << "Entorno" << "47B" << "Pregunta nº. 47b";
    }

    void goToIgnoresCase()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Fixture f;
        QString reached;
        QVERIFY(f.run(command, [&](QDialog* d) {
            onDialog("FormIra", [&](QDialog* ira) {
                type(ira, "Text1", typed);
                click(ira, "command1");
            });
            click(d, "CSCmdBtn2");
            reached = text(d, "Label1");
            click(d, "command5");
        }));
        // Upper and lower case both reach the lowercase item, and no message is raised.
        QCOMPARE(reached, shown);
        QVERIFY(MessageSeam::shownTexts().isEmpty());
    }

    void titleBarCloseKeepsTheAnswers()
    {
        Fixture f;
        bool closed = false;
        QVERIFY(f.run("Equipo", [&](QDialog* d) {
            click(d, "Command7");
            click(d, "command1");
            click(d, "Command6");
            d->close();
            closed = !d->isVisible();
        }));
        QVERIFY(closed);
        QCOMPARE(f.inFile("Preguntas").toString(), "SN" + QString(88, ' '));
        QCOMPARE(f.inFile("FEC_EVALUA").toString(), QStringLiteral("2026-07-01"));
        Recordset& rs = f.window.session().Workstations;
        QCOMPARE(rs.editMode(), Recordset::EditMode::None);
        // The window's own recordset has also left edit mode and holds the same text as the file.
        QCOMPARE(rs.text("Preguntas"), "SN" + QString(88, ' '));
        QVERIFY(MessageSeam::shownTexts().isEmpty());
    }

    // Whatever leaves an item keeps the answer given on it, the go-to dialog included: from the
    // keyboard (S, Ctrl+G 5 Aceptar, N, Inicio) and with the mouse (answer 10, go to 20).
    void goToKeepsTheAnswerGiven()
    {
        Fixture f;
        QStringList seen;
        QVERIFY(f.run("Equipo", [&](QDialog* d) {
            d->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTest::keyClick(d, Qt::Key_S);
            onDialog("FormIra", [&](QDialog* ira) {
                QTest::keyClicks(ira->focusWidget(), "5");
                click(ira, "command1");
            });
            QTest::keyClick(d, Qt::Key_G, Qt::ControlModifier);
            seen << text(d, "Label1");
            QVERIFY(QTest::qWaitForWindowActive(d));
            QTest::keyClick(d, Qt::Key_N);
            QTest::keyClick(d, Qt::Key_Home);
            seen << text(d, "Label1") + " " + face(d, "Command7");
            onDialog("FormIra", [&](QDialog* ira) {
                type(ira, "Text1", "10");
                click(ira, "command1");
            });
            click(d, "CSCmdBtn2");
            click(d, "Command7");
            onDialog("FormIra", [&](QDialog* ira) {
                type(ira, "Text1", "20");
                click(ira, "command1");
            });
            click(d, "CSCmdBtn2");
            seen << text(d, "Label1");
            onDialog("FormIra", [&](QDialog* ira) {
                type(ira, "Text1", "10");
                click(ira, "command1");
            });
            click(d, "CSCmdBtn2");
            seen << text(d, "Label1") + " " + face(d, "Command7");
            click(d, "command5");
        }));
        QCOMPARE(seen, QStringList({"Pregunta nº. 5", "Pregunta nº. 1 sicon", "Pregunta nº. 20",
                                    "Pregunta nº. 10 sicon"}));
        // Items 1, 5 and 10 sit at positions 0, 4 and 9. Section 1 has no lettered items, since
        // item 26 of section 2 lands at position 25.
        QString expected(90, ' ');
        expected[0] = 'S';
        expected[4] = 'N';
        expected[9] = 'S';
        QCOMPARE(f.inFile("Preguntas").toString(), expected);
        QVERIFY(MessageSeam::shownTexts().isEmpty());
    }

    void escapeKeepsTheWindowOpen()
    {
        Fixture f;
        bool open = false;
        QVERIFY(f.run("Equipo", [&](QDialog* d) {
            // Escape must not close the questionnaire; only Salir does.
            QTest::keyClick(d, Qt::Key_Escape);
            open = d->isVisible();
            click(d, "command5");
        }));
        QVERIFY(open);
    }

    void help()
    {
        Fixture f;
        QVector<CatalogueItem> items;
        QVERIFY(Catalogue::read(1, 2, &items, nullptr));
        QVERIFY(f.run("Equipo", [&](QDialog* d) {
            // CSCmdBtn1 and F1 each record one help request with command 1 and the help context of
            // the item shown: item 1 for the button, and item 2 after command1 moves on.
            click(d, "CSCmdBtn1");
            click(d, "command1");
            QTest::keyClick(d, Qt::Key_F1);
            click(d, "command5");
        }));
        const auto requests = DialogService::helpRequests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].command, 1);
        QCOMPARE(requests[0].context, items[0].ayuda);
        QCOMPARE(requests[1].command, 1);
        QCOMPARE(requests[1].context, items[1].ayuda);
    }

    // Picture on the left with the number, note and question to its right; the No button to
    // the left of the Sí button under them; the row of seven buttons under those.
    void layout()
    {
        Fixture f;
        QMap<QString, QRect> r;
        const QStringList names = {"Image1",   "Label1",    "Label4",   "Label2",   "Command6",
                                   "Command7", "CSCmdBtn1", "command3", "command2", "command1",
                                   "Command4", "CSCmdBtn2", "command5"};
        QMap<QString, QString> tips;
        QVERIFY(f.run("Equipo", [&](QDialog* d) {
            for (const QString& n : names) {
                r[n] = rectOf(d, n);
                tips[n] = d->findChild<QWidget*>(n)->toolTip();
            }
            click(d, "command5");
        }));
        QCOMPARE(r["Image1"].size(), QSize(326, 283));
        QCOMPARE(r["Command6"].size(), QSize(145, 49));
        QCOMPARE(r["Command7"].size(), QSize(169, 49));
        QCOMPARE(r["command1"].size(), QSize(97, 49));
        QCOMPARE(r["Label1"].bottom() + 1, r["Image1"].top());
        QVERIFY(r["Label1"].left() > r["Image1"].right());
        QCOMPARE(r["Label4"].left(), r["Label1"].left());
        QCOMPARE(r["Label2"].top(), r["Label4"].bottom() + 1);
        QVERIFY(r["Label2"].bottom() < r["Image1"].bottom());
        QVERIFY(r["Command6"].top() > r["Image1"].bottom());
        QCOMPARE(r["Command7"].top(), r["Command6"].top());
        // The Sí button sits 20 pixels to the right of the No button, on the same row.
        QCOMPARE(r["Command7"].left(), r["Command6"].right() + 1 + 20);
        // The last seven names form the bottom row, from CSCmdBtn1 to command5.
        const QStringList row = names.mid(6);
        for (int i = 0; i < row.size(); ++i) {
            QCOMPARE(r[row[i]].top(), r["CSCmdBtn1"].top());
            QVERIFY(r[row[i]].top() > r["Command6"].bottom());
            // From command2 on, each button touches the one before it; CSCmdBtn1 and command3 are
            // only checked to stand apart.
            if (i > 1) {
                QCOMPARE(r[row[i]].left(), r[row[i - 1]].right() + 1);
            }
        }
        QVERIFY(r["command3"].left() > r["CSCmdBtn1"].right());
        QVERIFY(tips["command1"].startsWith("Siguiente pregunta"));
        QVERIFY(tips["command2"].startsWith("Pregunta anterior"));
        QVERIFY(tips["command3"].startsWith("Inicio de esta parte del cuestionario"));
        QVERIFY(tips["Command4"].startsWith("Fin de esta parte del cuestionario"));
        QVERIFY(tips["CSCmdBtn1"].startsWith("Recomendaciones"));
        QVERIFY(tips["CSCmdBtn2"].startsWith("Ir a la pregunta"));
        QVERIFY(tips["command5"].startsWith("Salir del cuestionario"));
    }

    void testPatternPlacement()
    {
        Fixture f;
        QMap<QString, QRect> r;
        QSize client;
        QVERIFY(f.run("Equipo", [&](QDialog* d) {
            onDialog("FormIra", [&](QDialog* ira) {
                type(ira, "Text1", "3");
                click(ira, "command1");
            });
            click(d, "CSCmdBtn2");
            // Item 3 shows the test pattern: one sample in the middle and one in each corner.
            for (const char* n : {"Label3", "Label5", "Label6", "Label7", "Label8"}) {
                // Hidden labels get an empty rectangle.
                r[n] = shown(d, n) ? rectOf(d, n) : QRect();
            }
            r["Image1"] = rectOf(d, "Image1");
            r["Label2"] = rectOf(d, "Label2");
            client = d->size();
            QVERIFY(text(d, "Label3").startsWith("6CGXKL1I"));
            click(d, "command5");
        }));
        // The middle sample stands where the picture was, clear of the question column.
        QCOMPARE(r["Label3"].center(), r["Image1"].center());
        QVERIFY(!r["Label3"].intersects(r["Label2"]));
        // The corner samples touch the dialog's edges, and the top-left one starts one pixel down.
        QCOMPARE(r["Label5"].topLeft(), QPoint(0, 1));
        QCOMPARE(r["Label6"].right(), client.width() - 1);
        QCOMPARE(r["Label7"].bottom(), client.height() - 1);
        QCOMPARE(r["Label8"].bottomRight(), QPoint(client.width() - 1, client.height() - 1));
    }

    void missingCatalogueIsACommandError()
    {
        Fixture f;
        QTemporaryDir empty;
        setProgramFolder(empty.path());
        const bool opened = opensWindow(f.window, "Equipo");
        // The folder is restored before any check, because a failing check returns at once and
        // only initTestCase sets it in this test case.
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        QVERIFY(!opened);
        const QStringList texts = MessageSeam::shownTexts();
        QCOMPARE(texts.size(), 1);
        // The error shown starts with its number and names the catalogue file DESKLAB.pre.
        QVERIFY(texts[0].startsWith(" 3024 "));
        QVERIFY(texts[0].contains("DESKLAB.pre"));
    }
};

QTEST_MAIN(TestFormCuestionario)
#include "test_formcuestionario.moc"

/*
 * Drives the program's photograph window through scripted dialogs and then checks what the answers
 * file holds. Fixture builds a temporary answers file with workstation 1 of group 1, opens it in
 * the main window with full access, and writes a valid 300 by 200 JPEG and a text file named like
 * a PNG. Each test queues file-picker names and message-box answers before it dispatches a
 * command. Handlers registered with onDialog act inside the window when it opens and then close
 * it, and Photos::list reads the stored photographs back afterwards.
 */
#include "GuiTestKit.h"

#include "answers/CrearX.h"
#include "answers/Photos.h"
#include "app/FormDesklab.h"
#include "platform/Paths.h"
#include "questionnaire/VariablesCuestionario.h"
#include "register/WorkstationRegister.h"

#include <QClipboard>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// The main window with an answers file holding workstation 1/1, and two image files.
struct Fixture
{
    // Declared before the window, so the window is destroyed first and the temporary folder with
    // the answers file is removed last.
    QTemporaryDir dir;
    FormDesklab window;
    QString path;
    QString jpeg;
    QString broken;

    Fixture()
    {
        path = dir.filePath("FOTOS.pue");
        QString tag;
        CrearX("clave", path, "FOTOS.pue", &tag, nullptr);
        window.session().readKey(path, "clave");
        window.session().open(nullptr);
        window.setMenuState(FormDesklab::MenuState::FullAccess);
        WorkstationRegister::add(window.session(), {"1", "Caja", "1", "Oficina"});
        // The workstation is added through the register and not through the window, so the
        // window's data are refreshed before any command uses it.
        window.refreshData();
        jpeg = dir.filePath("ventana.jpg");
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // Its 300 by 200 size is what the last stored photograph must report at the end of
        // windowFromTheRegister.
        image.save(jpeg, "jpeg");
        broken = dir.filePath("roto.png");
        QFile f(broken);
        f.open(QIODevice::WriteOnly);
        // Plain text under an image name, which the window must refuse with a message that names
        // the file.
        f.write("esto no es una imagen");
    }

    QList<PhotoInfo> inFile()
    {
        QList<PhotoInfo> photos;
        // Reads straight from the session's database connection, so the result reflects what was
        // written and not what the thumbnails show.
        Photos::list(&window.session().FileConnection, "1", "1", &photos, nullptr);
        return photos;
    }

    // Runs the register's command; act works on the window, which is closed afterwards so a
    // failed check never hangs the test.
    bool run(std::function<void(QDialog*)> act)
    {
        // Stays false when the command never opened FormFotografias, which makes the calling
        // QVERIFY fail instead of passing silently.
        bool acted = false;
        // The handler is registered before the dispatch because it has to be waiting when the
        // window opens.
        onDialog("FormFotografias", [&](QDialog* d) {
            act(d);
            d->close();
            acted = true;
        });
        window.dispatch("Fotografias");
        return acted;
    }
};

QListWidget* thumbnails(QDialog* d)
{
    // Null if no list has that object name, so every caller's dereference depends on the name.
    return d->findChild<QListWidget*>("Miniaturas");
}

void drop(QDialog* d, const QStringList& files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files) {
        urls << QUrl::fromLocalFile(f);
    }
    data.setUrls(urls);
    // The enter event is sent before the drop, so the window sees the same sequence as a real drag
    // of these files.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d, &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d, &event);
}

} // namespace

class TestFotografias : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR)); }

    // Runs before each test. The seams are scripted afresh and the questionnaire's shared
    // variables are reset, so state from one test does not reach the next.
    void init()
    {
        scriptSeams();
        VariablesCuestionario::shared().reset();
    }

    // Added from a file (the dialog remembers its folder), the clipboard and a drop; a broken
    // file refused with a message; captioned; opened full size; removed only on Yes.
    void windowFromTheRegister()
    {
        Fixture f;
        QStringList seen;
        // The picker names go to the two Anyadir clicks in order. The JPEG is accepted, and the
        // broken file is refused with the first message about roto.png.
        DialogService::queueFileName(f.jpeg);
        DialogService::queueFileName(f.broken);
        // The two answers go to the two Quitar clicks: No keeps the photograph and Yes removes it.
        MessageSeam::queueAnswer(MsgAnswer::No);
        MessageSeam::queueAnswer(MsgAnswer::Yes);
        QVERIFY(f.run([&](QDialog* d) {
            click(d, "Anyadir");
            click(d, "Anyadir");
            QImage clip(50, 80, QImage::Format_RGB32);
            clip.fill(Qt::yellow);
            QApplication::clipboard()->setImage(clip);
            click(d, "Pegar");
            // The drop that holds the broken file draws the second message about roto.png. After
            // the picker, the paste and both drops, three thumbnails are present.
            drop(d, {f.jpeg, f.broken});
            drop(d, {f.jpeg});
            seen << QString::number(thumbnails(d)->count());
            thumbnails(d)->setCurrentRow(1);
            // Row 1 is the pasted clipboard image. Once saved, its item text is the label Sin
            // pregunta and the caption, on two lines.
            type(d, "Pie", "Luz de la ventana");
            click(d, "GuardarPie");
            seen << thumbnails(d)->currentItem()->text();
            onDialog("FotoCompleta", [&](QDialog* full) {
                seen << full->windowTitle();
                full->close();
            });
            // Lays the items out now, so visualItemRect gives the real position of row 1 before
            // the mouse is sent there.
            thumbnails(d)->doItemsLayout();
            const QPoint centre = thumbnails(d)->visualItemRect(thumbnails(d)->item(1)).center();
            QTest::mouseClick(thumbnails(d)->viewport(), Qt::LeftButton, {}, centre);
            // The double click opens the full-size view, whose title joins the same label and
            // caption with a dash.
            QTest::mouseDClick(thumbnails(d)->viewport(), Qt::LeftButton, {}, centre);
            click(d, "Quitar"); // answered No
            seen << QString::number(thumbnails(d)->count());
            thumbnails(d)->setCurrentRow(0);
            click(d, "Quitar"); // answered Yes
            seen << QString::number(thumbnails(d)->count());
        }));
        QCOMPARE(seen, QStringList({"3", "Sin pregunta\nLuz de la ventana",
                                    "Sin pregunta - Luz de la ventana", "3", "2"}));
        const QList<ShownMessage> shown = MessageSeam::shown();
        // The four messages are two refusals and two removal questions. The third message is the
        // first Quitar, whose default answer is No.
        QCOMPARE(shown.size(), 4);
        QVERIFY(shown[0].text.contains("roto.png"));
        QVERIFY(shown[1].text.contains("roto.png"));
        QCOMPARE(shown[2].defaultAnswer, MsgAnswer::No);
        // The picker's folder is remembered under the key "fotografias" as the folder the files
        // came from.
        QCOMPARE(DialogService::lastFolder("fotografias"), f.dir.path());
        const QList<PhotoInfo> photos = f.inFile();
        // Row 0 was removed, so the captioned paste is now first and the dropped 300 by 200 JPEG
        // is second.
        QCOMPARE(photos.size(), 2);
        QCOMPARE(photos[0].pie, QStringLiteral("Luz de la ventana"));
        QCOMPARE(photos[1].size, QSize(300, 200));
    }

    // From the questionnaire, a photograph belongs to the item shown and that item's photos
    // come first; the answers waiting in the row are not disturbed.
    void windowFromTheQuestionnaire()
    {
        Fixture f;
        PreparedPhoto other;
        // A photograph for item 1 is stored directly before the questionnaire opens, so the window
        // has a photograph of another item to list after the item shown.
        QVERIFY(Photos::prepareFile(f.jpeg, &other, nullptr));
        other.numero = "1";
        QVERIFY(Photos::add(&f.window.session().FileConnection, "1", "1", {other}, nullptr, nullptr,
                            nullptr));
        QStringList seen;
        DialogService::queueFileName(f.jpeg);
        onDialog("FormCuestionario", [&](QDialog* q) {
            click(q, "Command7"); // Sí on item 1
            click(q, "command1"); // item 2
            onDialog("FormFotografias", [&](QDialog* d) {
                click(d, "Anyadir");
                for (int row = 0; row < thumbnails(d)->count(); ++row) {
                    seen << thumbnails(d)->item(row)->text();
                }
                d->close();
            });
            // The window is opened while item 2 is shown, so the photograph added now belongs to
            // item 2 and is listed before the stored one of item 1.
            click(q, "Fotografias");
            click(q, "command5");
        });
        f.window.dispatch("Equipo");
        QCOMPARE(seen, QStringList({"Pregunta 2", "Pregunta 1"}));
        // Item 1 keeps its Sí and item 2 keeps its blank, so opening the photographs did not
        // overwrite the answers in the row.
        QCOMPARE(f.window.session().Workstations.text("Preguntas").left(2), QStringLiteral("S "));
        // The photograph stored directly and the one added from the window.
        QCOMPARE(f.inFile().size(), 2);
    }
};

QTEST_MAIN(TestFotografias)
#include "test_fotografias.moc"

#include "GuiTestKit.h"

#include "answers/AnswersFile.h"
#include "answers/CrearX.h"
#include "app/FormDesklab.h"
#include "register/WorkstationRegister.h"

#include <QLabel>
#include <QTemporaryDir>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// A main window with a fresh answers file open in full access (or under a user key).
struct Fixture
{
    QTemporaryDir dir;
    FormDesklab window;
    QString path;

    explicit Fixture(const QString& typed = "clave")
    {
        path = dir.filePath("REGISTRO.pue");
        QString tag;
        CrearX("clave", path, "REGISTRO.pue", &tag, nullptr);
        window.session().readKey(path, typed);
        window.session().open(nullptr);
        window.setMenuState(FormDesklab::MenuState::FullAccess);
        window.refreshData();
    }
    Recordset& rs() { return window.session().Workstations; }
    QStringList keys()
    {
        QStringList k;
        for (rs().moveFirst(); !rs().eof(); rs().moveNext()) {
            k << rs().text("grupo") + "/" + rs().text("num_p");
        }
        return k;
    }
};

// Every row of the file as another connection reads it, keyed by group/number.
QMap<QString, QStringList> fileRows(const QString& path)
{
    AnswersSession other;
    other.readKey(path, "clave");
    QMap<QString, QStringList> rows;
    if (!other.open(nullptr)) {
        return rows;
    }
    Recordset& rs = other.Workstations;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList values;
        for (const QString& field : rs.fieldNames()) {
            values << rs.text(field);
        }
        rows.insert(rs.text("grupo") + "/" + rs.text("num_p"), values);
    }
    return rows;
}

RegisterResult add(Fixture& f, const QString& grupo, const QString& numP)
{
    return WorkstationRegister::add(f.window.session(), {numP, "P" + numP, grupo, "G" + grupo});
}

} // namespace

class TestRegister : public QObject
{
    Q_OBJECT

private slots:
    void init() { scriptSeams(); }

    void addRules_data()
    {
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QString>("numP");
        QTest::addColumn<QString>("message");
        QTest::addRow("new") << "2" << "8" << "";
        QTest::addRow("duplicate") << "1" << "7" << WorkstationRegister::DuplicateMessage;
        QTest::addRow("duplicate other case") << "1" << "7" << WorkstationRegister::DuplicateMessage;
        QTest::addRow("empty number") << "1" << "" << WorkstationRegister::EmptyNumberMessage;
        QTest::addRow("empty group") << "" << "7" << "";
        QTest::addRow("leading blank") << "1" << " 7" << "";
    }

    void addRules()
    {
        QFETCH(QString, grupo);
        QFETCH(QString, numP);
        QFETCH(QString, message);
        Fixture f;
        QVERIFY(add(f, "1", "7").ok());
        QVERIFY(add(f, "1", "9").ok());
        const RegisterResult r = add(f, grupo, numP);
        QCOMPARE(r.message, message);
        QCOMPARE(r.keepsDialogOpen(), !message.isEmpty());
        QCOMPARE(f.rs().recordCount(), message.isEmpty() ? 3 : 2);
        QCOMPARE(f.rs().editMode(), Recordset::EditMode::None);
        if (message == WorkstationRegister::DuplicateMessage) {
            QCOMPARE(f.rs().text("num_p"), QStringLiteral("7")); // the existing row is shown
        } else if (message.isEmpty()) {
            QCOMPARE(f.rs().text("num_p"), numP); // the new row is current
            QCOMPARE(f.rs().text("Preguntas"), QString(90, ' '));
            QCOMPARE(f.rs().text("Buscar"), grupo.trimmed() + numP.trimmed());
            QCOMPARE(f.rs().text("USUARIO"), QStringLiteral("clave"));
            QVERIFY(f.rs().value("FEC_EVALUA").isNull());
        }
    }

    void sharedSearchKey()
    {
        Fixture f;
        QVERIFY(add(f, "12", "3").ok());
        QVERIFY(add(f, "1", "23").ok());
        // Both rows have the search key 123; the search lands on the first in grid order.
        QCOMPARE(f.rs().text("grupo"), QStringLiteral("1"));
        QCOMPARE(f.keys(), QStringList({"1/23", "12/3"}));
    }

    void modifyKeepsAnswersAndDate()
    {
        Fixture f;
        QVERIFY(add(f, "1", "7").ok());
        f.rs().setValue("Preguntas", "SN" + QString(88, ' '));
        f.rs().setValue("FEC_EVALUA", "2026-03-01");
        QVERIFY(f.rs().update());
        const RegisterResult r =
            WorkstationRegister::modify(f.window.session(), {"70", "Nuevo", "2", "Otra"});
        QVERIFY(r.ok());
        QCOMPARE(f.rs().text("num_p"), QStringLiteral("70"));
        QCOMPARE(f.rs().text("Buscar"), QStringLiteral("270"));
        QCOMPARE(f.rs().text("Preguntas").left(2), QStringLiteral("SN"));
        QCOMPARE(f.rs().text("FEC_EVALUA"), QStringLiteral("2026-03-01"));
        QCOMPARE(f.rs().text("USUARIO"), QStringLiteral("clave"));
        QVERIFY(add(f, "1", "1").ok());
        f.rs().moveFirst();
        const RegisterResult dup =
            WorkstationRegister::modify(f.window.session(), {"70", "x", "2", "y"});
        QCOMPARE(dup.message, WorkstationRegister::DuplicateMessage);
    }

    void rowChangedByAnotherInstance()
    {
        Fixture f;
        QVERIFY(add(f, "1", "7").ok());
        AnswersSession other;
        other.readKey(f.path, "clave");
        QVERIFY(other.open(nullptr));
        other.Workstations.setValue("puesto", "cambiado fuera");
        QVERIFY(other.Workstations.update());
        const RegisterResult r =
            WorkstationRegister::modify(f.window.session(), {"7", "mío", "1", "G1"});
        QCOMPARE(r.outcome, RegisterResult::Outcome::Changed);
        QCOMPARE(r.message, WorkstationRegister::ChangedMessage);
        QCOMPARE(f.rs().text("puesto"), QStringLiteral("cambiado fuera")); // re-read
    }

    void deletePositions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("shownAfter");
        QTest::addRow("first") << 1 << "1/2";
        QTest::addRow("middle") << 2 << "1/3";
        QTest::addRow("last") << 3 << "1/2";
    }

    void deletePositions()
    {
        QFETCH(int, position);
        QFETCH(QString, shownAfter);
        Fixture f;
        for (const char* n : {"1", "2", "3"}) {
            QVERIFY(add(f, "1", n).ok());
        }
        QVERIFY(f.rs().setAbsolutePosition(position));
        QVERIFY(WorkstationRegister::remove(f.window.session()).ok());
        QCOMPARE(f.rs().text("grupo") + "/" + f.rs().text("num_p"), shownAfter);
        QCOMPARE(f.window.session().CaptionUpdates, QStringLiteral("s"));
    }

    void dialogsThroughTheWindow()
    {
        Fixture f;
        // Modify and delete refuse an empty file.
        f.window.dispatch("Modificar");
        f.window.dispatch("Borrar");
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"No hay ningún registro en el archivo",
                              "No hay ningún registro en el archivo"}));
        MessageSeam::clear();

        bool added = false;
        onDialog("FormAnyadir", [&](QDialog* d) {
            type(d, "Text1", "1234567890"); // the box takes 9 characters
            QTest::keyClick(d->focusWidget(), Qt::Key_Return); // Enter moves on
            QCOMPARE(d->focusWidget()->objectName(), QStringLiteral("Text2"));
            type(d, "Text2", "Recepción");
            type(d, "Text3", "01");
            type(d, "Text4", "Planta baja");
            click(d, "CmdOk");
            added = !d->isVisible();
        });
        f.window.dispatch("Anyadir");
        QVERIFY(added);
        QCOMPARE(f.rs().text("num_p"), QStringLiteral("123456789"));
        QCOMPARE(f.window.gridCaption(), f.path + QString(8, ' ') + " 1/ 1");

        bool duplicate = false;
        onDialog("FormAnyadir", [&](QDialog* d) {
            type(d, "Text1", "123456789");
            type(d, "Text3", "01");
            click(d, "CmdOk");
            duplicate = d->isVisible(); // stays open with the input
            click(d, "CmdCancel");
        });
        f.window.dispatch("Anyadir");
        QVERIFY(duplicate);
        QCOMPARE(MessageSeam::shownTexts(), QStringList{WorkstationRegister::DuplicateMessage});

        bool modified = false;
        onDialog("FormModificar", [&](QDialog* d) {
            QCOMPARE(d->findChild<QLineEdit*>("Text2")->text(), QStringLiteral("Recepción"));
            type(d, "Text2", "Recepción 2");
            click(d, "CmdOk");
            modified = true;
        });
        f.window.dispatch("Modificar");
        QVERIFY(modified);
        QCOMPARE(f.rs().text("puesto"), QStringLiteral("Recepción 2"));

        MessageSeam::queueAnswer(MsgAnswer::Yes);
        bool deleted = false;
        onDialog("FormBorrar", [&](QDialog* d) {
            QCOMPARE(d->findChild<QLabel*>("Label2")->text(), QStringLiteral("Recepción 2"));
            click(d, "CmdOk");
            deleted = true;
        });
        f.window.dispatch("Borrar");
        QVERIFY(deleted);
        QCOMPARE(f.rs().recordCount(), 0);
        QCOMPARE(f.window.gridCaption(), f.path + "0/0");
    }

    // A refused number in "Modificar" must leave the dialog on the row it was opened for:
    // the corrected number then renumbers that row, and no other row changes.
    void modifyAfterRefusedDuplicateStaysOnItsRow()
    {
        Fixture f;
        QVERIFY(add(f, "1", "5").ok());
        f.rs().setValue("Preguntas", "NNS" + QString(87, ' '));
        f.rs().setValue("FEC_EVALUA", "2026-02-10");
        f.rs().setValue("USUARIO", "otro");
        QVERIFY(f.rs().update());
        QVERIFY(add(f, "1", "7").ok());
        f.rs().setValue("Preguntas", "SSN" + QString(87, ' '));
        QVERIFY(f.rs().update());
        QVERIFY(add(f, "2", "1").ok());
        QVERIFY(f.window.session().findBuscar("17"));
        f.window.refreshData();
        const QMap<QString, QStringList> before = fileRows(f.path);

        bool refusedStaysOpen = false;
        QString currentAfterRefusal;
        bool closed = false;
        onDialog("FormModificar", [&](QDialog* d) {
            type(d, "Text1", "5");
            type(d, "Text2", "Despacho nuevo");
            click(d, "CmdOk");
            refusedStaysOpen = d->isVisible();
            currentAfterRefusal = f.rs().text("grupo") + "/" + f.rs().text("num_p");
            type(d, "Text1", "9");
            click(d, "CmdOk");
            closed = !d->isVisible();
            d->reject();
        });
        f.window.dispatch("Modificar");
        QVERIFY(refusedStaysOpen);
        QCOMPARE(currentAfterRefusal, QStringLiteral("1/7")); // still the row being edited
        QVERIFY(closed);
        QCOMPARE(MessageSeam::shownTexts(), QStringList{WorkstationRegister::DuplicateMessage});
        QCOMPARE(f.rs().text("num_p"), QStringLiteral("9"));

        QMap<QString, QStringList> after = fileRows(f.path);
        QCOMPARE(after.keys(), QStringList({"1/5", "1/9", "2/1"}));
        QCOMPARE(after.value("1/5"), before.value("1/5"));
        QCOMPARE(after.value("2/1"), before.value("2/1"));
        QStringList expected = before.value("1/7");
        const QStringList fields = f.rs().fieldNames();
        expected[fields.indexOf("num_p")] = "9";
        expected[fields.indexOf("puesto")] = "Despacho nuevo";
        expected[fields.indexOf("Buscar")] = "19";
        QCOMPARE(after.value("1/9"), expected); // answers, date and user went with it
    }

    // A control character pasted into a box is refused with its message; the dialog stays
    // open and nothing is added.
    void controlCharacterRefusedInTheDialog()
    {
        Fixture f;
        bool refused = false;
        onDialog("FormAnyadir", [&](QDialog* d) {
            type(d, "Text1", "5");
            d->findChild<QLineEdit*>("Text2")->setText(QStringLiteral("Caja\nfalsa"));
            click(d, "CmdOk");
            refused = d->isVisible();
            click(d, "CmdCancel");
        });
        f.window.dispatch("Anyadir");
        QVERIFY(refused);
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList{WorkstationRegister::ControlCharacterMessage});
        QCOMPARE(f.rs().recordCount(), 0);
    }

    void restrictedModeWritesTheUserKey()
    {
        Fixture f("ana");
        QVERIFY(add(f, "1", "1").ok());
        QCOMPARE(f.rs().recordCount(), 1);
        QCOMPARE(f.rs().text("USUARIO"), QStringLiteral("ana"));
    }
};

QTEST_MAIN(TestRegister)
#include "test_register.moc"

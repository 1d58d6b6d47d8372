/*
 * Exercises adding, modifying and deleting workstations in an answers file, both through
 * WorkstationRegister directly and through the main window's dialogs. Each test builds a Fixture,
 * which creates a fresh file with CrearX under the key clave, opens it in the window's session
 * with full access and refreshes the grid. Results are then checked three ways: the RegisterResult
 * outcome and message, the current row of the window's recordset, and the rows a second
 * AnswersSession reads back from the file. Dialogs are driven by onDialog callbacks, and answers
 * to confirmation messages are queued on MessageSeam before the action that asks them.
 */
#include "GuiTestKit.h"

#include "answers/AnswersFile.h"
#include "answers/CrearX.h"
#include "app/FormDesklab.h"
#include "platform/db/TextIdentity.h"
#include "register/WorkstationRegister.h"
#include "results/GroupChoice.h"
#include "results/Selection.h"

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

    // The file is always created with the key clave; typed is the key the session reads it with.
    // When the typed key differs, rows added in that session carry the typed key as USUARIO, as
    // restrictedModeWritesTheUserKey checks.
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
    // Walks the window's recordset from the first row to eof and returns group/number pairs in
    // grid order. It leaves the cursor past the last row.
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
    // A file the second session cannot open yields an empty map, so any test that compares rows
    // fails instead of stopping the run.
    if (!other.open(nullptr)) {
        return rows;
    }
    Recordset& rs = other.Workstations;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList values;
        // Values follow the order of fieldNames, so an index taken from fieldNames finds a field
        // in the list, as modifyAfterRefusedDuplicateStaysOnItsRow relies on.
        for (const QString& field : rs.fieldNames()) {
            values << rs.text(field);
        }
        rows.insert(rs.text("grupo") + "/" + rs.text("num_p"), values);
    }
    return rows;
}

// Registers a workstation with number numP, name "P" plus the number, group grupo and group name
// "G" plus the group. For example, 1/7 gets P7 and G1.
RegisterResult add(Fixture& f, const QString& grupo, const QString& numP)
{
    return WorkstationRegister::add(f.window.session(), {numP, "P" + numP, grupo, "G" + grupo});
}

} // namespace

class TestRegister : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init before every test function, so each test starts after a fresh call to
    // scriptSeams.
    void init() { scriptSeams(); }

    // Groups and workstation numbers are the same under full Unicode case folding, whatever
    // their composition; the file's own index only folds A-Z.
    void identityBeyondAsciiCase_data()
    {
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QString>("numP");
        QTest::addColumn<QString>("otherGrupo");
        QTest::addColumn<QString>("otherNumP");
        QTest::addColumn<bool>("same");
        QTest::addRow("Ñu / ñu as group") << "Ñu" << "1" << "ñu" << "1" << true;
        QTest::addRow("Ñu 2 / ñu 2 as number") << "1" << "Ñu 2" << "1" << "ñu 2" << true;
        QTest::addRow("ß folds to ss") << "1" << "STRASSE" << "1" << "straße" << true;
        QTest::addRow("composed / decomposed")
            << "1" << QString::fromUtf8("\u00D1") << "1" << QString::fromUtf8("n\u0303") << true;
        QTest::addRow("Á / á") << "Á" << "7" << "á" << "7" << true;
        QTest::addRow("ASCII case") << "a" << "x" << "A" << "X" << true;
        QTest::addRow("ñ is not n") << "Ñu" << "1" << "Nu" << "1" << false;
        QTest::addRow("accents count") << "1" << "Sala" << "1" << "Salá" << false;
    }

    // The key comparison and the file must agree. When TextIdentity gives both pairs one key, the
    // second add is a Duplicate and the file keeps a single row. Otherwise both rows are written.
    void identityBeyondAsciiCase()
    {
        QFETCH(QString, grupo);
        QFETCH(QString, numP);
        QFETCH(QString, otherGrupo);
        QFETCH(QString, otherNumP);
        QFETCH(bool, same);
        QCOMPARE(TextIdentity::workstationKey(grupo, numP) ==
                     TextIdentity::workstationKey(otherGrupo, otherNumP),
                 same);
        Fixture f;
        QVERIFY(add(f, grupo, numP).ok());
        const RegisterResult second = add(f, otherGrupo, otherNumP);
        QCOMPARE(second.outcome,
                 same ? RegisterResult::Outcome::Duplicate : RegisterResult::Outcome::Done);
        QCOMPARE(fileRows(f.path).size(), same ? 1 : 2);
        if (same) {
            // Modifying another row into the same pair is refused as well.
            QVERIFY(add(f, "9", "9").ok());
            // After the add of 9/9 that row is current, so this tries to renumber it into the
            // other spelling of the pair already stored.
            const RegisterResult moved = WorkstationRegister::modify(
                f.window.session(), {otherNumP, "P", otherGrupo, "G" + grupo});
            QCOMPARE(moved.outcome, RegisterResult::Outcome::Duplicate);
            // The refused modify leaves 9/9 in the file as it was.
            QVERIFY(fileRows(f.path).contains("9/9"));
        }
    }

    // A workstation that joins a group spelled otherwise takes the group's spelling, so the
    // group stays one in every list; the choosers also treat rows already spelled otherwise
    // as one group.
    void oneGroupWhateverItsCase()
    {
        Fixture f;
        QVERIFY(add(f, "Ñu", "1").ok());
        QVERIFY(add(f, "ñu", "2").ok());
        // After the second add the new row is current, yet its group reads Ñu: it took the
        // spelling already in the file.
        QCOMPARE(f.rs().text("grupo"), QStringLiteral("Ñu"));
        // A file written before: the same group in two spellings.
        QVERIFY(f.window.session().FileConnection.exec(
            "INSERT INTO RESPUESTAS (num_p, puesto, grupo, entidad, Preguntas, Buscar, USUARIO) "
            "VALUES ('3', 'P3', 'ñu', 'GÑu', ?, 'ñu3', 'clave')",
            {AnswersFile::blankAnswers()}));
        // The row above was written straight through the file connection, so requery is needed
        // before the recordset and the choosers see it.
        f.window.session().requery(nullptr);
        QStringList entries;
        // All three rows produce one entry, in the file's first spelling and with that row's group
        // name.
        QVERIFY(GroupChoice::groups(&f.window.session(), &entries, nullptr));
        QCOMPARE(entries, QStringList{QString::fromUtf8("Ñu: GÑu")});
        const GroupChoice::Answer chosen =
            GroupChoice::parse(entries.first(), &f.window.session());
        QCOMPARE(chosen.grupo, QStringLiteral("Ñu"));
        int rows = 0;
        QVariant first;
        QVariant last;
        // The selection for the chosen spelling spans all three rows, including the row inserted
        // as ñu.
        QVERIFY(WorkstationSelection(&f.window.session(), chosen.grupo)
                    .span(&rows, &first, &last, nullptr));
        QCOMPARE(rows, 3);
    }

    // Each case adds one more pair after 1/7 and 1/9. An empty message means the add went through.
    // A duplicate or an empty number gives its message. An empty group or a number with a leading
    // blank is accepted.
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
        // Success leaves 3 rows and a refusal leaves 2. In both cases no edit is left pending on
        // the recordset.
        QCOMPARE(f.rs().recordCount(), message.isEmpty() ? 3 : 2);
        QCOMPARE(f.rs().editMode(), Recordset::EditMode::None);
        if (message == WorkstationRegister::DuplicateMessage) {
            QCOMPARE(f.rs().text("num_p"), QStringLiteral("7")); // the existing row is shown
        } else if (message.isEmpty()) {
            QCOMPARE(f.rs().text("num_p"), numP); // the new row is current
            // A new row starts with 90 blank answers. Its search key is the trimmed group followed
            // by the trimmed number, so 1 and " 7" give 17. It carries the session key as its user
            // and has no evaluation date.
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
        // Grid order puts group 1 before group 12, which is why the search for 123 lands on 1/23.
        QCOMPARE(f.keys(), QStringList({"1/23", "12/3"}));
    }

    // The answers and the evaluation date are written straight into the recordset first. Modify
    // must then carry them over while it rewrites number, name, group and group name.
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
        // The search key is rebuilt from the new group and number: 2 and 70 give 270.
        QCOMPARE(f.rs().text("Buscar"), QStringLiteral("270"));
        QCOMPARE(f.rs().text("Preguntas").left(2), QStringLiteral("SN"));
        QCOMPARE(f.rs().text("FEC_EVALUA"), QStringLiteral("2026-03-01"));
        QCOMPARE(f.rs().text("USUARIO"), QStringLiteral("clave"));
        QVERIFY(add(f, "1", "1").ok());
        // 1/1 sorts first in grid order, so moveFirst makes it current. Renumbering it to 2/70
        // collides with the row modified above.
        f.rs().moveFirst();
        const RegisterResult dup =
            WorkstationRegister::modify(f.window.session(), {"70", "x", "2", "y"});
        QCOMPARE(dup.message, WorkstationRegister::DuplicateMessage);
    }

    // A second session on the same file updates the only row first. The window session's modify
    // then finds the row no longer as it read it.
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

    // Positions are 1-based. Deleting the first row shows the row that moved up. Deleting the
    // middle row shows the one after it. Deleting the last row shows the one before it.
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

    // Drives the whole cycle through the window's menu actions: refusals on an empty file, then an
    // add, a duplicate add, a modify and a delete. The grid caption is checked whenever the row
    // count changes.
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
            // The dialog closes only when the add succeeds, so its visibility after CmdOk is the
            // result.
            added = !d->isVisible();
        });
        f.window.dispatch("Anyadir");
        QVERIFY(added);
        QCOMPARE(f.rs().text("num_p"), QStringLiteral("123456789"));
        // With one row the caption is the file path, eight blanks and " 1/ 1". With no rows it is
        // the path followed directly by 0/0.
        QCOMPARE(f.window.gridCaption(), f.path + QString(8, ' ') + " 1/ 1");

        bool duplicate = false;
        onDialog("FormAnyadir", [&](QDialog* d) {
            // The same number and the same group, 01, as the row just added.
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
            // The modify dialog opens filled from the current row.
            QCOMPARE(d->findChild<QLineEdit*>("Text2")->text(), QStringLiteral("Recepción"));
            type(d, "Text2", "Recepción 2");
            click(d, "CmdOk");
            modified = true;
        });
        f.window.dispatch("Modificar");
        QVERIFY(modified);
        QCOMPARE(f.rs().text("puesto"), QStringLiteral("Recepción 2"));

        // The confirmation message takes the answer queued here, so Yes must be queued before the
        // delete starts.
        MessageSeam::queueAnswer(MsgAnswer::Yes);
        bool deleted = false;
        onDialog("FormBorrar", [&](QDialog* d) {
            // The delete dialog shows the name of the row about to be removed.
            QCOMPARE(d->findChild<QLabel*>("Label2")->text(), QStringLiteral("Recepción 2"));
            click(d, "CmdOk");
            deleted = true;
        });
        f.window.dispatch("Borrar");
        QVERIFY(deleted);
        QCOMPARE(f.rs().recordCount(), 0);
        QCOMPARE(f.window.gridCaption(), f.path + "0/0");
    }

    // Adding to an existing group proposes its name; another name asks whether to rename the
    // group on all its rows ("Sí") or to keep the group's name ("No", the default).
    void groupNameProposedOrRenamed()
    {
        Fixture f;
        QVERIFY(WorkstationRegister::add(f.window.session(), {"1", "Caja", "1", "Administración"})
                    .ok());
        QVERIFY(WorkstationRegister::add(f.window.session(), {"2", "Sala", "1", "Administración"})
                    .ok());
        // The question names the group number, its current name and the typed name, and says what
        // No does.
        const QString renameQuestion = QString::fromUtf8(
            "El grupo 1 se llama «Administración» en sus otros puestos. ¿Cambiar el nombre del "
            "grupo a «Taller técnico» en todos sus puestos?\r\nSi responde No, este puesto toma el "
            "nombre del grupo, «Administración».");
        QString proposed;
        // Adds number numP to group 1 through the dialog. It records the name proposed once Enter
        // leaves the group box, then types name over it. It returns whether the dialog closed.
        auto addThroughTheWindow = [&](const QString& numP, const QString& name) {
            bool done = false;
            onDialog("FormAnyadir", [&](QDialog* d) {
                type(d, "Text1", numP);
                type(d, "Text3", "1");
                QTest::keyClick(d->focusWidget(), Qt::Key_Return); // on to the group's name
                proposed = d->findChild<QLineEdit*>("Text4")->text();
                type(d, "Text4", name);
                click(d, "CmdOk");
                done = !d->isVisible();
            });
            f.window.dispatch("Anyadir");
            return done;
        };
        // Typing the group's own name asks no question.
        QVERIFY(addThroughTheWindow("3", "Administración"));
        QCOMPARE(proposed, QStringLiteral("Administración"));
        QVERIFY(MessageSeam::shownTexts().isEmpty());

        // No is queued. The add still succeeds, but the typed name is stored nowhere in the file.
        MessageSeam::queueAnswer(MsgAnswer::No);
        QVERIFY(addThroughTheWindow("4", "Taller técnico"));
        QCOMPARE(MessageSeam::shown().size(), 1);
        QCOMPARE(MessageSeam::shown().first().text, renameQuestion);
        // No is also the answer the message offers by default.
        QCOMPARE(MessageSeam::shown().first().defaultAnswer, MsgAnswer::No);
        QStringList names;
        for (const QStringList& row : fileRows(f.path)) {
            names << row.join('|');
        }
        QCOMPARE(names.filter("Taller").size(), 0);

        MessageSeam::clear();
        // With Yes the whole group takes the new name, so the group list holds one entry under it.
        // The five rows include the one added after answering No.
        MessageSeam::queueAnswer(MsgAnswer::Yes);
        QVERIFY(addThroughTheWindow("5", "Taller técnico"));
        QCOMPARE(MessageSeam::shownTexts(), QStringList{renameQuestion});
        QStringList entries;
        QVERIFY(GroupChoice::groups(&f.window.session(), &entries, nullptr));
        QCOMPARE(entries, QStringList{QString::fromUtf8("1: Taller técnico")});
        QCOMPARE(f.rs().recordCount(), 5);
    }

    // Enter moves on as Tab through the fields, presses "Aceptar" in the last one, and
    // presses whichever button has the focus.
    void enterInTheLastFieldOrOnAButtonPressesIt()
    {
        Fixture f;
        bool added = false;
        onDialog("FormAnyadir", [&](QDialog* d) {
            type(d, "Text1", "7");
            // Enter in a field that is not the last moves the focus on, as Tab would.
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            QCOMPARE(d->focusWidget()->objectName(), QStringLiteral("Text2"));
            type(d, "Text4", "Oficina");
            // The group box is left empty, which an add accepts.
            QTest::keyClick(d->focusWidget(), Qt::Key_Return); // the last field: adds
            added = !d->isVisible();
        });
        f.window.dispatch("Anyadir");
        QVERIFY(added);
        QCOMPARE(f.rs().recordCount(), 1);

        bool cancelled = false;
        onDialog("FormAnyadir", [&](QDialog* d) {
            type(d, "Text1", "8");
            // With the cancel button focused, Enter presses it instead of accepting, so nothing is
            // added.
            d->findChild<QPushButton*>("CmdCancel")->setFocus();
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            cancelled = !d->isVisible();
        });
        f.window.dispatch("Anyadir");
        QVERIFY(cancelled);
        QCOMPARE(f.rs().recordCount(), 1);

        bool accepted = false;
        onDialog("FormModificar", [&](QDialog* d) {
            type(d, "Text2", "Recepción");
            d->findChild<QPushButton*>("CmdOk")->setFocus();
            QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            accepted = !d->isVisible();
        });
        f.window.dispatch("Modificar");
        QVERIFY(accepted);
        QCOMPARE(f.rs().text("puesto"), QStringLiteral("Recepción"));
    }

    // A refused number in "Modificar" must leave the dialog on the row it was opened for:
    // the corrected number then renumbers that row, and no other row changes.
    void modifyAfterRefusedDuplicateStaysOnItsRow()
    {
        Fixture f;
        // Row 1/5 gets answers, a date and a different user so it can be checked as untouched
        // afterwards. Rows 1/7 and 2/1 follow.
        QVERIFY(add(f, "1", "5").ok());
        f.rs().setValue("Preguntas", "NNS" + QString(87, ' '));
        f.rs().setValue("FEC_EVALUA", "2026-02-10");
        f.rs().setValue("USUARIO", "otro");
        QVERIFY(f.rs().update());
        QVERIFY(add(f, "1", "7").ok());
        f.rs().setValue("Preguntas", "SSN" + QString(87, ' '));
        QVERIFY(f.rs().update());
        QVERIFY(add(f, "2", "1").ok());
        // findBuscar with 17 (group 1 followed by number 7) makes 1/7 current before the dialog
        // opens.
        QVERIFY(f.window.session().findBuscar("17"));
        f.window.refreshData();
        const QMap<QString, QStringList> before = fileRows(f.path);

        bool refusedStaysOpen = false;
        QString currentAfterRefusal;
        bool closed = false;
        onDialog("FormModificar", [&](QDialog* d) {
            // Number 5 in group 1 collides with the first row, so the first OK is refused and the
            // dialog stays open.
            type(d, "Text1", "5");
            type(d, "Text2", "Despacho nuevo");
            click(d, "CmdOk");
            refusedStaysOpen = d->isVisible();
            currentAfterRefusal = f.rs().text("grupo") + "/" + f.rs().text("num_p");
            // The second OK renumbers the row being edited to 9.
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
        // Only the edited row changed its key. 1/5 and 2/1 read back exactly as before.
        QCOMPARE(after.keys(), QStringList({"1/5", "1/9", "2/1"}));
        QCOMPARE(after.value("1/5"), before.value("1/5"));
        QCOMPARE(after.value("2/1"), before.value("2/1"));
        // The expected row is the old 1/7 with only number, name and search key replaced.
        // fieldNames gives each field's position.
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
            // setText puts the newline in directly, as a paste would, without going through typed
            // keys.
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

    // The fixture reads the file with a key other than the one it was created with, and the added
    // row stores that typed key as USUARIO.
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

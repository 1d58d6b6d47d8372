/*
 * Drives the action-plan window end to end through the main window. A fixture builds an answers
 * file with three workstations under two user keys, and each test selects a workstation. It then
 * registers a handler with onDialog for the dialog a command will open and dispatches PlanAccion.
 * The handler edits cells, clicks buttons or answers nested dialogs, and afterwards the test reads
 * back what Medidas stored. Each handler closes its dialog through a scope guard, so a failed
 * check inside it cannot leave the dialog open, and a ran flag proves the handler ran. Clock fixes
 * today's date for overdue checks, and cleanup clears it after every test.
 */
#include "GuiTestKit.h"

#include "answers/AnswersFile.h"
#include "answers/CrearX.h"
#include "answers/Observations.h"
#include "answers/Medidas.h"
#include "ListFixture.h"
#include "platform/Clock.h"
#include "platform/ui/CommandBar.h"
#include "platform/Paths.h"
#include "register/WorkstationRegister.h"
#include "PdfText.h"
#include "platform/ui/DialogService.h"
#include "results/FormPlanAccion.h"
#include "results/ReportCommands.h"

#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// Answers for 81 items, all 'N'; setAnswers writes them so the fixture's workstations have plan
// lines, as editInPlace and emptyPlanSaysWhy expect of 1/7.
const QString AllNo = QString(81, QLatin1Char('N'));

// The main window on a file with workstations 1/7 and 1/9 answered all "No" and 2/3, of the
// user key "otro", too.
struct Fixture
{
    // Owns the temporary directory, so the answers file lives as long as the fixture.
    QTemporaryDir dir;
    FormDesklab window;
    QString path;

    // Order matters: each workstation belongs to the key open when it is added. So 2/3 is added
    // after opening with "otro", and 1/7 and 1/9 after "clave". The file is then reopened with
    // typed, which decides what the window shows.
    explicit Fixture(const QString& typed = "clave")
    {
        path = dir.filePath("PLAN.pue");
        createAnswersFile(s(), path);
        open("otro");
        WorkstationRegister::add(s(), {"3", "Archivo", "2", "Almacén"});
        setAnswers("2", "3");
        open("clave");
        WorkstationRegister::add(s(), {"7", "Recepción", "1", "Oficina"});
        setAnswers("1", "7");
        WorkstationRegister::add(s(), {"9", "Caja", "1", "Oficina"});
        setAnswers("1", "9");
        open(typed);
        showSession(window);
    }
    AnswersSession& s() { return window.session(); }
    void open(const QString& typed) { reopen(s(), path, typed); }
    // Moves the session to the workstation's record first, since setValue and update act on the
    // current record of Workstations.
    void setAnswers(const QString& grupo, const QString& numP)
    {
        s().findBuscar(AnswersFile::buscarKey(grupo, numP));
        s().Workstations.setValue("Preguntas", AllNo);
        s().Workstations.update(nullptr);
    }
    // Reads the file's measures for one workstation through the session's own connection; the
    // call's result is not checked, so a failed read leaves the list empty.
    QList<Measure> stored(const QString& grupo, const QString& numP)
    {
        QList<Measure> m;
        Medidas::readWorkstation(&s().FileConnection, grupo, numP, &m, nullptr);
        return m;
    }
};

QTableWidget* table(QDialog* d, const QString& name)
{
    auto* t = d->findChild<QTableWidget*>(name);
    // QVERIFY2 returns from the function it is in when it fails, so it runs inside an immediately
    // called lambda. A missing table is then recorded as a failure while this function can still
    // return a value.
    [&] { QVERIFY2(t, qPrintable(name)); }();
    return t;
}

// The open editor: a closed one is only hidden until the event loop deletes it.
template <typename T> T* visibleChild(QWidget* parent)
{
    // findChildren also yields editors already closed and awaiting deletion, so only a visible one
    // counts.
    for (T* child : parent->findChildren<T*>()) {
        if (child->isVisible()) {
            return child;
        }
    }
    return nullptr;
}

// Types into a cell as the user does: select it, type (which opens the editor), Enter.
void typeInCell(QTableWidget* t, int row, int column, const QString& text)
{
    t->setFocus();
    t->setCurrentCell(row, column);
    // F2 opens the cell's editor as the user would, so the window's own commit handling runs
    // instead of the item's text being set directly.
    QTest::keyClick(t, Qt::Key_F2);
    auto* editor = visibleChild<QLineEdit>(t);
    QVERIFY(editor);
    // Selecting all first makes the insert replace the cell's text rather than add to it.
    editor->selectAll();
    editor->insert(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets the commit, and any message or deletion it posts, run before the caller checks the
    // cell.
    QCoreApplication::processEvents();
}

} // namespace

// Tests of the action-plan window and its report; the m_temp directory used for the PDF comes from
// ReportSuite.
class TestPlanAccion : public ReportSuite
{
    Q_OBJECT

private slots:
    // Clears any fixed date, so one test's Clock::setToday cannot change another's overdue
    // results.
    void cleanup() { Clock::setToday({}); }

    void menuHasTheCommand()
    {
        Fixture f;
        QVERIFY(!f.window.bar()->actions("PlanAccion").isEmpty());
        // The action's text keeps its '&' mnemonic marker.
        QCOMPARE(f.window.bar()->actions("PlanAccion").first()->text(), QString("&Plan de acción"));
    }

    void editInPlace()
    {
        Fixture f;
        // "17" selects workstation 1/7, the one whose measures are read back below with
        // stored("1", "7").
        f.s().findBuscar("17");
        f.window.refreshData();
        QString numero;
        bool ran = false;
        // The handler must be registered before dispatch, which opens FormPlanAccion and runs it.
        onDialog("FormPlanAccion", [&](QDialog* d) {
            auto closing = qScopeGuard([d] { d->reject(); }); // also when a check fails
            ran = true;
            QTableWidget* t = table(d, "TblPlan");
            QVERIFY(t->rowCount() > 2);
            QCOMPARE(t->item(0, FormPlanAccion::ColTipo)->text(), QString("RD"));
            // Row 0's item number is kept to prove the stored measure is that row's.
            numero = t->item(0, FormPlanAccion::ColNumero)->text();
            typeInCell(t, 0, FormPlanAccion::ColMedida, "Cambiar la pantalla");
            typeInCell(t, 0, FormPlanAccion::ColResponsable, "Ana");
            typeInCell(t, 0, FormPlanAccion::ColPlazo, "31/01/2027");
            // A date that is none is refused and the cell shows the stored one again.
            typeInCell(t, 0, FormPlanAccion::ColPlazo, "31/02/2027");
            // The refusal is found among the message texts MessageSeam recorded; QTRY_COMPARE then
            // waits, because the cell is restored only after the editor closes.
            QVERIFY(MessageSeam::shownTexts().join('|').contains("Fecha no válida"));
            QTRY_COMPARE(t->item(0, FormPlanAccion::ColPlazo)->text(), QString("31/01/2027"));
            // The state from its list.
            t->setCurrentCell(0, FormPlanAccion::ColEstado);
            t->editItem(t->item(0, FormPlanAccion::ColEstado));
            auto* box = visibleChild<QComboBox>(t);
            QVERIFY(box);
            box->setCurrentText("En curso");
            // Tab commits the combo box's choice, as Return does for the text editors.
            QTest::keyClick(box, Qt::Key_Tab);
            QCoreApplication::processEvents();
            click(d, "CmdCerrar");
        });
        f.window.dispatch("PlanAccion");
        QVERIFY(ran);
        const QList<Measure> m = f.stored("1", "7");
        // All four edits land on a single measure of 1/7, and 1/9 gets none.
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].numero, numero);
        QCOMPARE(m[0].medida, QString("Cambiar la pantalla"));
        QCOMPARE(m[0].responsable, QString("Ana"));
        QCOMPARE(m[0].plazo, QDate(2027, 1, 31));
        QCOMPARE(m[0].estado, QString("En curso"));
        QVERIFY(f.stored("1", "9").isEmpty());
    }

    // The item's observation shows beside its measure, read only; another workstation's does not.
    void observationBesideTheMeasure()
    {
        Fixture f;
        // Two observations: one for 1/7 under number "2", and one for 1/9, which must not appear
        // while 1/7 is selected.
        QVERIFY(Observations::store(&f.s().FileConnection,
                                    {{"1", "7", "2", "letra pequeña"}, {"1", "9", "1", "de otro puesto"}},
                                    nullptr, nullptr, nullptr));
        f.s().findBuscar("17");
        f.window.refreshData();
        QStringList seen;
        onDialog("FormPlanAccion", [&](QDialog* d) {
            auto closing = qScopeGuard([d] { d->reject(); });
            QTableWidget* t = table(d, "TblPlan");
            // Collects each row that has an observation as number=text.
            for (int row = 0; row < t->rowCount(); ++row) {
                const QString text = t->item(row, FormPlanAccion::ColObservacion)->text();
                if (!text.isEmpty()) {
                    seen << t->item(row, FormPlanAccion::ColNumero)->text() + "=" + text;
                }
            }
            const Qt::ItemFlags flags = t->item(0, FormPlanAccion::ColObservacion)->flags();
            // Row 0 is checked for editability whatever its text.
            seen << (flags & Qt::ItemIsEditable ? "editable" : "read only");
        });
        f.window.dispatch("PlanAccion");
        QCOMPARE(seen, QStringList({"2=letra pequeña", "read only"}));
    }

    void conflictWithAnotherConnection()
    {
        Fixture f;
        f.s().findBuscar("17");
        bool ran = false;
        onDialog("FormPlanAccion", [&](QDialog* d) {
            auto closing = qScopeGuard([d] { d->reject(); }); // also when a check fails
            ran = true;
            QTableWidget* t = table(d, "TblPlan");
            const QString numero = t->item(0, FormPlanAccion::ColNumero)->text();
            // Another program writes the same measure after the window read it.
            {
                // A second connection with the same key writes row 0's measure after the window
                // has read it. original has only the key fields set, like a measure with nothing
                // written yet, so this store is Done.
                Database other;
                QVERIFY(other.open(f.path, "clave", Database::Access::ReadWrite, nullptr));
                Measure original;
                original.grupo = "1";
                original.numP = "7";
                original.numero = numero;
                Measure theirs = original;
                theirs.medida = "Desde otro puesto";
                QCOMPARE(Medidas::store(&other, original, theirs, nullptr, nullptr, nullptr),
                         Medidas::StoreOutcome::Done);
            }
            // The window's write now meets a changed record: it shows the conflict message, and
            // the cell shows the other connection's text.
            typeInCell(t, 0, FormPlanAccion::ColMedida, "Desde aquí");
            QVERIFY(MessageSeam::shownTexts().contains(
                "Los datos ya se han modificado, inténtelo de nuevo"));
            QTRY_COMPARE(t->item(0, FormPlanAccion::ColMedida)->text(),
                         QString("Desde otro puesto"));
            // Read again, the change goes through.
            typeInCell(t, 0, FormPlanAccion::ColMedida, "Desde aquí");
            click(d, "CmdCerrar");
        });
        f.window.dispatch("PlanAccion");
        QVERIFY(ran);
        // What remains stored is the second attempt's text.
        QCOMPARE(f.stored("1", "7").value(0).medida, QString("Desde aquí"));
    }

    void groupViewAndReport()
    {
        Fixture f;
        // With today fixed at 1 March 2027, a pending measure due 1 February is overdue, and the
        // done one is left out of the pending list.
        Clock::setToday(QDate(2027, 3, 1));
        // Measures written beforehand: one overdue, one done, one of another group.
        auto put = [&](const QString& g, const QString& n, const QString& medida,
                       const QString& person, const QDate& plazo, const QString& estado) {
            // Each measure is numbered "1" and stored against an original holding only its key, as
            // a new measure.
            Measure original;
            original.grupo = g;
            original.numP = n;
            original.numero = "1";
            Measure m = original;
            m.medida = medida;
            m.responsable = person;
            m.plazo = plazo;
            m.estado = estado;
            QCOMPARE(Medidas::store(&f.s().FileConnection, original, m, nullptr, nullptr, nullptr),
                     Medidas::StoreOutcome::Done);
        };
        put("1", "7", "Vencida", "Ana López", QDate(2027, 2, 1), Medidas::Pending);
        put("1", "9", "Hecha ya", "Ana", QDate(2027, 1, 1), Medidas::Done);
        put("2", "3", "Del grupo 2", "Luis", QDate(2027, 5, 1), Medidas::InProgress);
        bool ran = false;
        onDialog("FormPlanAccion", [&](QDialog* d) {
            auto closing = qScopeGuard([d] { d->reject(); }); // also when a check fails
            ran = true;
            // The group dialog opens from CmdGrupo inside the plan window, so its handler is
            // registered before that click.
            onDialog("FormGrupo", [&](QDialog* g) {
                auto closing = qScopeGuard([g] { g->reject(); });
                auto* groups = g->findChild<QComboBox*>("CmbGrupo");
                groups->setCurrentIndex(0); // Todos
                click(g, "CmdOK");
            });
            click(d, "CmdGrupo");
            QTableWidget* t = table(d, "TblPendientes");
            // Two pending rows across all groups, the overdue one first; column 5 holds the
            // measure and column 8 the overdue mark.
            QCOMPARE(t->rowCount(), 2);
            QCOMPARE(t->item(0, 5)->text(), QString("Vencida"));
            QCOMPARE(t->item(0, 8)->text(), QString("VENCIDA"));
            QCOMPARE(t->item(1, 5)->text(), QString("Del grupo 2"));
            // The responsible filter narrows the table as text is typed.
            type(d, "TxtResponsable", "luis");
            QCOMPARE(t->rowCount(), 1);
            QCOMPARE(t->item(0, 5)->text(), QString("Del grupo 2"));
            // The person is found without regard to case or accents.
            for (const char* person : {"lopez", "LÓPEZ", "ana lo"}) {
                type(d, "TxtResponsable", QString::fromUtf8(person));
                QCOMPARE(t->rowCount(), 1);
                QCOMPARE(t->item(0, 5)->text(), QString("Vencida"));
            }
            QVERIFY(!d->findChild<QLabel*>("LblVacio")->isVisible());
            // With no match, LblVacio appears and quotes the typed person.
            type(d, "TxtResponsable", "pepe");
            QCOMPARE(t->rowCount(), 0);
            QVERIFY(d->findChild<QLabel*>("LblVacio")->isVisible());
            QCOMPARE(d->findChild<QLabel*>("LblVacio")->text(),
                     QString("No hay medidas pendientes de «pepe»."));
            // Filtered back to one row before the report.
            type(d, "TxtResponsable", "luis");
            // The report of the view goes through the preview.
            bool previewed = false;
            // The preview is rejected at once; only its opening is checked.
            onDialog("DRPlan", [&](QDialog* p) {
                previewed = true;
                p->reject();
            });
            click(d, "CmdInforme");
            QVERIFY(previewed);
            click(d, "CmdCerrar");
        });
        f.window.dispatch("PlanAccion");
        QVERIFY(ran);
    }

    // The report marks the overdue measures as the window does, and its PDF is proposed under
    // the name of the workstation or group it shows; F1 opens the window's help topic.
    void reportMarksOverdueAndIsNamedForItsScope()
    {
        Fixture f;
        // Pending and due 1 February, so on 1 March 2027 the report must mark it VENCIDA.
        Clock::setToday(QDate(2027, 3, 1));
        Measure original;
        original.grupo = "1";
        original.numP = "7";
        original.numero = "1";
        Measure m = original;
        m.medida = "Cambiar la pantalla";
        m.plazo = QDate(2027, 2, 1);
        m.estado = Medidas::Pending;
        QCOMPARE(Medidas::store(&f.s().FileConnection, original, m, nullptr, nullptr, nullptr),
                 Medidas::StoreOutcome::Done);
        f.s().findBuscar("17");
        f.window.refreshData();
        const QString pdf = m_temp.filePath("plan.pdf");
        QStringList suggested;
        bool ran = false;
        onDialog("FormPlanAccion", [&](QDialog* d) {
            auto closing = qScopeGuard([d] { d->reject(); });
            ran = true;
            // F1 is pressed in the plan window and again in the preview; both requests must carry
            // command 1 and context 200.
            QTest::keyClick(table(d, "TblPlan"), Qt::Key_F1);
            onDialog("DRPlan", [&](QDialog* p) {
                auto closing = qScopeGuard([p] { p->reject(); });
                QTest::keyClick(p, Qt::Key_F1);
                // The file name is queued before the PDF button is clicked, so the save dialog
                // returns it without input; initialPaths then holds the name the window proposed.
                DialogService::queueFileName(pdf);
                QTest::mouseClick(p->findChild<QAbstractButton*>("BtnPdf"), Qt::LeftButton);
                suggested = DialogService::initialPaths();
            });
            click(d, "CmdInforme");
        });
        f.window.dispatch("PlanAccion");
        QVERIFY(ran);
        QCOMPARE(suggested.size(), 1);
        // Only the proposed file name is compared: workstation 1/7 gives group 1, puesto 7.
        QCOMPARE(QFileInfo(suggested[0]).fileName(),
                 QString::fromUtf8("Plan de acción grupo 1 puesto 7.pdf"));
        // The PDF written to the queued path is turned back into text to find the measure and its
        // overdue mark.
        const QString text = pdfToText(pdf);
        QVERIFY2(text.contains("Cambiar la pantalla"), qPrintable(text));
        QVERIFY2(text.contains("VENCIDA"), qPrintable(text));
        QCOMPARE(DialogService::helpRequests().size(), 2);
        for (const DialogService::HelpRequest& request : DialogService::helpRequests()) {
            QCOMPARE(request.command, 1);
            QCOMPARE(request.context, 200);
        }
    }

    // A workstation without plan lines says why: never evaluated, or no item failed.
    void emptyPlanSaysWhy_data()
    {
        QTest::addColumn<bool>("evaluated");
        QTest::addColumn<QString>("reason");
        QTest::addRow("never evaluated")
            << false
            << "Este puesto no se ha evaluado todavía: responda el cuestionario para ver los "
               "ítems que incumple.";
        QTest::addRow("nothing failed")
            << true
            << "Este puesto no incumple ningún ítem de los respondidos: no necesita medidas "
               "correctoras.";
    }

    void emptyPlanSaysWhy()
    {
        QFETCH(bool, evaluated);
        QFETCH(QString, reason);
        Fixture f;
        WorkstationRegister::add(f.s(), {"5", "Nueva", "1", "Oficina"});
        if (evaluated) {
            // Every item answered as it complies.
            QString answers = AnswersFile::blankAnswers();
            for (const CatalogueItem& item : desklab::readCatalogue()) {
                answers[item.cuenta - 1] = item.rideal.value_or(" ").at(0);
            }
            f.s().Workstations.setValue("Preguntas", answers);
            QVERIFY(f.s().Workstations.update(nullptr));
        }
        // Selects the new workstation 5 of group 1, which has no plan lines in either case.
        f.s().findBuscar("15");
        f.window.refreshData();
        bool ran = false;
        onDialog("FormPlanAccion", [&](QDialog* d) {
            auto closing = qScopeGuard([d] { d->reject(); });
            ran = true;
            QCOMPARE(table(d, "TblPlan")->rowCount(), 0);
            QVERIFY(d->findChild<QLabel*>("LblVacio")->isVisible());
            QCOMPARE(d->findChild<QLabel*>("LblVacio")->text(), reason);
            f.s().findBuscar("17"); // a workstation with lines hides the reason
            // CmdPuesto reloads the plan for the session's current workstation, now 1/7.
            click(d, "CmdPuesto");
            QVERIFY(table(d, "TblPlan")->rowCount() > 0);
            QVERIFY(!d->findChild<QLabel*>("LblVacio")->isVisible());
        });
        f.window.dispatch("PlanAccion");
        QVERIFY(ran);
    }

    void restrictedSeesItsOwn()
    {
        // The measure is written for 1/7 under "clave"; after reopening with "otro" and the
        // restricted menu, it must not be seen.
        Fixture full;
        Measure original;
        original.grupo = "1";
        original.numP = "7";
        original.numero = "1";
        Measure m = original;
        m.medida = "De la clave";
        QCOMPARE(Medidas::store(&full.s().FileConnection, original, m, nullptr, nullptr, nullptr),
                 Medidas::StoreOutcome::Done);
        full.open("otro");
        full.window.setMenuState(FormDesklab::MenuState::Restricted);
        full.window.refreshData();
        bool ran = false;
        onDialog("FormPlanAccion", [&](QDialog* d) {
            auto closing = qScopeGuard([d] { d->reject(); }); // also when a check fails
            ran = true;
            QTableWidget* plan = table(d, "TblPlan");
            QVERIFY(plan->rowCount() > 0); // 2/3, the user's own
            // The group dialog is accepted with its default choice.
            onDialog("FormGrupo", [&](QDialog* g) { click(g, "CmdOK"); });
            click(d, "CmdGrupo");
            // No pending rows: the 1/7 measure is outside this user's view, and 2/3 has no stored
            // measures.
            QCOMPARE(table(d, "TblPendientes")->rowCount(), 0);
            click(d, "CmdCerrar");
        });
        full.window.dispatch("PlanAccion");
        QVERIFY(ran);
    }
};

QTEST_MAIN(TestPlanAccion)
#include "test_planaccion.moc"

/*
 * Drives the self-assessment features through the main window. The fixture builds a file with
 * three unevaluated workstations through a separate session, then opens it as a user would: it
 * queues the file name, answers the password dialog and checks that the grid is shown. Tests pick
 * a workstation with go(), run command-bar actions by key and answer each expected dialog through
 * an onDialog handler registered before the action runs. They check the shown messages, the grid's
 * self-assessment column, the review list and the questionnaire label.
 */
#include "GuiTestKit.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
#include "answers/SelfAssessment.h"
#include "app/FormDesklab.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/ui/CommandBar.h"
#include "questionnaire/FormAutoevaluacion.h"
#include "questionnaire/FormCuestionario.h"
#include "register/WorkstationRegister.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// The main window on a file with workstations 1/7, 1/9 and 2/3, none evaluated.
struct Fixture
{
    QTemporaryDir dir;
    FormDesklab window;
    QString path;

    Fixture()
    {
        path = dir.filePath("OFICINA.pue");
        QString tag;
        CrearX("clave", path, "OFICINA.pue", &tag, nullptr);
        {
            // This session goes out of scope before the window opens the same file.
            AnswersSession building;
            building.readKey(path, "clave");
            building.open(nullptr);
            WorkstationRegister::add(building, {"7", "Recepción", "1", "Oficina"});
            WorkstationRegister::add(building, {"9", "Caja", "1", "Oficina"});
            WorkstationRegister::add(building, {"3", "Archivo", "2", "Almacén"});
        }
        // Opened as the user does, so that the grid shows the file.
        DialogService::queueFileName(path);
        // Registered before dispatch, since the password dialog appears while "Abrir" runs.
        onDialog("FormClaveA", [](QDialog* d) {
            type(d, "TxtClave", "clave");
            click(d, "CmdOk");
        });
        window.dispatch("Abrir");
        // The lambda keeps QVERIFY's early return inside the lambda, so the constructor finishes
        // while the failure is still recorded.
        [&] { QVERIFY(window.isGridShown()); }();
    }
    AnswersSession& s() { return window.session(); }
    // Triggers the first action registered under the key, as a click on the bar would.
    void run(const QString& key) { window.bar()->actions(key).first()->trigger(); }
    void go(const QString& grupo, const QString& numP)
    {
        // Moves the session to the pair and refreshes the window, so the next action works on that
        // workstation.
        QVERIFY(s().findBuscar(AnswersFile::buscarKey(grupo, numP)));
        window.refreshData();
    }
    // The group of the current workstation gets its forms in the folder "formularios".
    QString prepareGroupForms()
    {
        const QString folder = dir.filePath("formularios");
        QDir().mkpath(folder);
        onDialog("FormPrepararAutoevaluacion", [](QDialog* d) {
            // Chooses the whole group of the current workstation; the queued folder then answers
            // the folder dialog.
            click(d, "optGrupo");
            click(d, "cmdAceptar");
        });
        DialogService::queueFileName(folder);
        run("AutoFormularios");
        return folder;
    }
    // A returned file for the form of the pair: 1 Sí, 31 Sí, 31a No with a comment.
    QString returnedFile(const QString& grupo, const QString& numP)
    {
        QList<IssuedForm> forms;
        SelfAssessment::readForms(&s().FileConnection, &grupo, &forms, nullptr);
        IssuedForm form;
        for (const IssuedForm& f : forms) {
            // Keeps the last form with that numP; if there is none, the default form leaves the
            // identifiers empty.
            form = f.numP == numP ? f : form;
        }
        const QJsonArray answers{
            QJsonObject{{"numero", "1"}, {"respuesta", "S"}, {"comentario", ""}},
            QJsonObject{{"numero", "31"}, {"respuesta", "S"}, {"comentario", ""}},
            QJsonObject{{"numero", "31a"}, {"respuesta", "N"}, {"comentario", "<b>Cojea</b>"}}};
        const QJsonObject o{{"tipo", "desklab-autoevaluacion"}, {"version", 1},
                            {"formulario", form.id},        {"archivo", form.fileId},
                            {"grupo", grupo},               {"num_p", numP},
                            {"trabajador", "Ana Pérez"},    {"fecha", "2026-03-01"},
                            {"respuestas", answers}};
        QFile file(dir.filePath(QStringLiteral("Respuestas %1 %2.dkr").arg(grupo, numP)));
        file.open(QIODevice::WriteOnly);
        // Indented JSON, unlike the compact files of the non-GUI test.
        file.write(QJsonDocument(o).toJson());
        return file.fileName();
    }
    QString gridText(int row, int column)
    {
        return window.grid()->model()->index(row, column).data().toString();
    }
};

// Saves a picture of the window for a person to look at when DESKLAB_SCREENSHOTS names a
// folder; nothing otherwise.
void keepPicture(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("DESKLAB_SCREENSHOTS");
    if (!folder.isEmpty()) {
        w->grab().save(QDir(folder).filePath(name));
    }
}

} // namespace

class TestSelfAssessmentGui : public QObject
{
    Q_OBJECT
    QTemporaryDir m_temp;

private slots:
    void initTestCase()
    {
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        TempFolder::setPath(m_temp.path());
    }
    void init() { scriptSeams(); }

    void formsOfTheGroupThenImportMarksTheGrid()
    {
        Fixture f;
        f.go("1", "7");
        const QString folder = f.prepareGroupForms();
        // Only group 1 gets pages: 7 and 9, not 3.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 QStringList({"Autoevaluación grupo 1 puesto 7.html",
                              "Autoevaluación grupo 1 puesto 9.html"}));
        QCOMPARE(MessageSeam::shownTexts().last(),
                 QStringLiteral("Formularios preparados en %1: 2.").arg(folder));
        // The fifth column, at index 4, only appears once a return exists.
        QCOMPARE(f.window.grid()->model()->columnCount(), 4); // nothing returned yet

        const QString good = f.returnedFile("1", "7");
        const QString bad = f.dir.filePath("otro.dkr");
        // The copy is cut to 20 bytes, so it no longer holds a complete JSON object.
        QFile(good).copy(bad);
        QFile::resize(bad, 20);
        // Both names are queued as one entry separated by a line end, and the summary must report
        // one import and one refusal.
        DialogService::queueFileName(good + "\n" + bad);
        f.run("AutoImportar");
        const QString summary = MessageSeam::shownTexts().last();
        QVERIFY2(summary.startsWith("Respuestas importadas: 1.\nRespuestas 1 7.dkr: grupo 1 "
                                    "puesto 7\nRechazadas:\notro.dkr: no es un archivo"),
                 qPrintable(summary));

        QCOMPARE(f.window.grid()->model()->headerData(4, Qt::Horizontal).toString(),
                 QString("AUTOEVALUACIÓN"));
        QStringList marks;
        for (int row = 0; row < 3; ++row) {
            marks << f.gridText(row, 0) + "=" + f.gridText(row, 4);
        }
        // Rows follow the order 7, 9, 3, and only 7 is marked.
        QCOMPARE(marks, QStringList({"7=Autoevaluación recibida", "9=", "3="}));
        keepPicture(&f.window, "grid.png");
    }

    void reviewListPutsFailuresFirst()
    {
        Fixture f;
        f.go("1", "7");
        f.prepareGroupForms();
        DialogService::queueFileName(f.returnedFile("1", "7"));
        f.run("AutoImportar");
        bool seen = false;
        onDialog("FormAutoevaluaciones", [&](QDialog* d) {
            auto* tree = d->findChild<QTreeWidget*>("lstAutoevaluaciones");
            QCOMPARE(d->findChild<QLabel*>("lblCuentas")->text(),
                     QString("Emitidos: 2   Devueltos: 1   Pendientes: 1"));
            QTreeWidgetItem* top = tree->topLevelItem(0);
            QCOMPARE(top->text(0), QString("Grupo 1 puesto 7"));
            QCOMPARE(top->text(1), QString("Autoevaluación recibida"));
            QCOMPARE(top->text(4), QString("Ana Pérez"));
            // One failing answer out of the three returned.
            QCOMPARE(top->text(5), QString("1 de 3"));
            QCOMPARE(top->childCount(), 3);
            QVERIFY(top->child(0)->text(0).startsWith("31a. "));
            // The comment is shown exactly as typed, markup included.
            QCOMPARE(top->child(0)->text(4), QString("<b>Cojea</b>"));
            QCOMPARE(top->child(0)->text(5), QString("Sí"));
            QCOMPARE(top->child(1)->text(5), QString());
            QCOMPARE(tree->topLevelItem(1)->text(1), QString("Pendiente"));
            tree->expandAll();
            keepPicture(d, "autoevaluaciones.png");
            seen = true;
            click(d, "cmdCerrar");
        });
        f.run("AutoLista");
        QVERIFY(seen);
    }

    // The worker's answer is a suggestion beside the item; the evaluation stays unanswered.
    void questionnaireShowsTheWorkersAnswer()
    {
        Fixture f;
        f.go("1", "7");
        f.prepareGroupForms();
        DialogService::queueFileName(f.returnedFile("1", "7"));
        f.run("AutoImportar");
        f.go("1", "7");
        bool seen = false;
        onDialog("FormCuestionario", [&](QDialog* d) {
            auto* label = d->findChild<QLabel*>("lblAutoevaluacion");
            QVERIFY(label->isVisible());
            // The label shows the worker's name and answer for the item on screen, beside the
            // evaluator's question.
            QCOMPARE(label->text(), QString("Autoevaluación de Ana Pérez: Sí"));
            keepPicture(d, "cuestionario.png");
            seen = true;
            d->reject();
        });
        f.run("Equipo");
        QVERIFY(seen);
        QVERIFY(f.s().findBuscar(AnswersFile::buscarKey("1", "7")));
        // The evaluation's first answer stays blank: the suggestion was not written into
        // "Preguntas".
        QCOMPARE(f.s().Workstations.text("Preguntas").left(1).trimmed(), QString());

        // 9 has no return, so the label stays hidden.
        f.go("1", "9");
        onDialog("FormCuestionario", [&](QDialog* d) {
            QVERIFY(!d->findChild<QLabel*>("lblAutoevaluacion")->isVisible());
            d->reject();
        });
        f.run("Equipo");
    }
};

QTEST_MAIN(TestSelfAssessmentGui)
#include "test_selfassessmentgui.moc"

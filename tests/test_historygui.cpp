#include "GuiTestKit.h"

#include "answers/AnswersFile.h"
#include "answers/CrearX.h"
#include "answers/History.h"
#include "app/FormDesklab.h"
#include "platform/Clock.h"
#include "register/WorkstationRegister.h"

#include <QComboBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// The main window on a file with workstation 1/7 evaluated on 2025-03-01 and 1/9 never
// evaluated; today is 2026-05-05.
struct Fixture
{
    QTemporaryDir dir;
    FormDesklab window;
    QString path;

    Fixture()
    {
        scriptSeams();
        Clock::setToday(QDate(2026, 5, 5));
        path = dir.filePath("VISITAS.pue");
        QString tag;
        CrearX("clave", path, "VISITAS.pue", &tag, nullptr);
        s().readKey(path, "clave");
        s().open(nullptr);
        WorkstationRegister::add(s(), {"7", "Recepción", "1", "Oficina"});
        WorkstationRegister::add(s(), {"9", "Caja", "1", "Oficina"});
        s().FileConnection.exec("UPDATE RESPUESTAS SET Preguntas = 'SSNN', FEC_EVALUA = "
                                "'2025-03-01' WHERE num_p = '7'");
        s().requery(nullptr);
        s().findBuscar(AnswersFile::buscarKey("1", "7"));
        window.setMenuState(FormDesklab::MenuState::FullAccess);
        window.refreshData();
    }
    ~Fixture() { Clock::setToday({}); }
    AnswersSession& s() { return window.session(); }
    QStringList history()
    {
        QList<Evaluation> list;
        History::read(&s().FileConnection, "1", "7", nullptr, &list, nullptr);
        QStringList out;
        for (const Evaluation& e : list) {
            out << QStringList{e.fecha.toString(Qt::ISODate), e.motivo, e.evaluador, e.preguntas}
                       .join('|');
        }
        return out;
    }
};

// Closes the questionnaire whenever it opens while the watch lives, and counts how often.
struct QuestionnaireWatch
{
    QTimer poll;
    int opened = 0;
    QuestionnaireWatch()
    {
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (d && d->objectName() == "FormCuestionario" && d->isVisible()) {
                ++opened;
                d->close();
            }
        });
        poll.start();
    }
};

// Fills in the new-visit dialog and presses Aceptar or Cancelar.
void answerNewVisit(const QString& reason, const QString& evaluator, bool previous, bool ok)
{
    onDialog("FormNuevaEvaluacion", [=](QDialog* d) {
        auto* box = d->findChild<QComboBox*>("Motivo");
        QVERIFY(box);
        box->setCurrentText(reason);
        type(d, "Evaluador", evaluator);
        d->findChild<QRadioButton*>(previous ? "Anteriores" : "EnBlanco")->setChecked(true);
        click(d, ok ? "CmdOk" : "CmdCancel");
    });
}

} // namespace

class TestHistoryGui : public QObject
{
    Q_OBJECT

private slots:
    // "Nueva evaluación": the evaluation moves into the history with the reason it was made
    // with, the questionnaire opens on the previous answers or blank; Cancelar moves nothing.
    void newVisit_data()
    {
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("expected");
        // The questionnaire dates the answers today as it opens and closes.
        QTest::newRow("previous answers")
            << true << true
            << QStringList{"2025-03-01|Inicial||SSNN",
                           "2026-05-05|Molestias del trabajador|Eva|SSNN"};
        QTest::newRow("blank") << false << true
                               << QStringList{"2025-03-01|Inicial||SSNN",
                                              "2026-05-05|Molestias del trabajador|Eva|" +
                                                  QString(90, ' ')};
        QTest::newRow("cancelled") << true << false << QStringList{"2025-03-01|Inicial||SSNN"};
    }
    void newVisit()
    {
        QFETCH(bool, previous);
        QFETCH(bool, ok);
        QFETCH(QStringList, expected);
        Fixture f;
        QuestionnaireWatch questionnaire;
        answerNewVisit("Molestias del trabajador", "Eva", previous, ok);
        f.window.dispatch("NuevaEval");
        QCOMPARE(questionnaire.opened, ok ? 1 : 0);
        QCOMPARE(f.history(), expected);
        QCOMPARE(History::pastCount(&f.s().FileConnection, "1", "7"), ok ? 1 : 0);
    }

    // A workstation never evaluated has nothing to move: refused with a message.
    void newVisitRefusedWithoutEvaluation()
    {
        Fixture f;
        f.s().findBuscar(AnswersFile::buscarKey("1", "9"));
        f.window.dispatch("NuevaEval");
        QVERIFY(MessageSeam::shownTexts().join('\n').contains(
            "no tiene una evaluación guardada con fecha"));
        QCOMPARE(History::pastCount(&f.s().FileConnection, "1", "9"), 0);
    }

    // Opening the questionnaire over an evaluation of another day asks whether this is a new
    // visit: Sí starts one, No goes on over the stored evaluation.
    void questionnaireAsksAboutNewVisit_data()
    {
        QTest::addColumn<bool>("newVisit");
        QTest::newRow("a new visit") << true;
        QTest::newRow("the same evaluation") << false;
    }
    void questionnaireAsksAboutNewVisit()
    {
        QFETCH(bool, newVisit);
        Fixture f;
        MessageSeam::queueAnswer(newVisit ? MsgAnswer::Yes : MsgAnswer::No);
        if (newVisit) {
            answerNewVisit("Periódica", "Eva", false, true);
        }
        QuestionnaireWatch questionnaire;
        f.window.dispatch("Equipo");
        QCOMPARE(questionnaire.opened, 1);
        QVERIFY(MessageSeam::shownTexts().join('\n').contains("¿Es una nueva visita?"));
        QCOMPARE(History::pastCount(&f.s().FileConnection, "1", "7"), newVisit ? 1 : 0);
    }

    // Deleting a workstation with past evaluations asks whether they go too.
    void deleteAsksAboutHistory_data()
    {
        QTest::addColumn<bool>("deleteHistory");
        QTest::newRow("history deleted") << true;
        QTest::newRow("history kept") << false;
    }
    void deleteAsksAboutHistory()
    {
        QFETCH(bool, deleteHistory);
        Fixture f;
        QCOMPARE(History::newVisit(&f.s().FileConnection, "1", "7", nullptr,
                                   {"Periódica", "", {}, false}, nullptr),
                 QString());
        f.s().requery(nullptr);
        f.s().findBuscar(AnswersFile::buscarKey("1", "7"));
        MessageSeam::queueAnswer(MsgAnswer::Yes); // ¿Está seguro?
        MessageSeam::queueAnswer(deleteHistory ? MsgAnswer::Yes : MsgAnswer::No);
        onDialog("FormBorrar", [](QDialog* d) { click(d, "CmdOk"); });
        f.window.dispatch("Borrar");
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
        QVERIFY(MessageSeam::shownTexts().join('\n').contains("tiene una evaluación anterior"));
        QCOMPARE(History::pastCount(&f.s().FileConnection, "1", "7"), deleteHistory ? 0 : 1);
    }
    // "Opciones del archivo" sets the interval; "Puestos pendientes de reevaluación" lists the
    // workstations due by it, filters by group and prints through the preview.
    void dueWindowFollowsTheFileInterval()
    {
        Fixture f;
        onDialog("FormOpcionesArchivo", [](QDialog* d) {
            auto* months = d->findChild<QSpinBox*>("Intervalo");
            QCOMPARE(months->value(), 24);
            months->setValue(12);
            click(d, "CmdOk");
        });
        f.window.dispatch("OpcionesArchivo");
        QCOMPARE(History::intervalMonths(&f.s().FileConnection), 12);
        bool ran = false;
        onDialog("FormPendientes", [&](QDialog* d) {
            // A failed check leaves the window: it is closed all the same.
            auto closing = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            auto* list = d->findChild<QTableWidget*>("Lista");
            QCOMPARE(list->rowCount(), 1);
            QCOMPARE(list->item(0, 1)->text(), QString("7"));
            QCOMPARE(list->item(0, 4)->text(), QString("01/03/2026"));
            QCOMPARE(list->item(0, 5)->text(), QString("Vencida"));
            type(d, "Grupo", "2");
            click(d, "CmdActualizar");
            QCOMPARE(list->rowCount(), 0);
            d->findChild<QLineEdit*>("Grupo")->clear();
            click(d, "CmdActualizar");
            QCOMPARE(list->rowCount(), 1);
            bool previewed = false;
            onDialog("DRPendientes", [&](QDialog* p) {
                previewed = true;
                p->reject();
            });
            click(d, "CmdVistaPrevia");
            QVERIFY(previewed);
            click(d, "CmdCerrar");
            ran = true;
        });
        f.window.dispatch("Pendientes");
        QVERIFY(ran);
    }

    // "Evolución del puesto" asks which earlier evaluation when there are several, and shows
    // the report; "Evolución colectiva" shows its own.
    void evolutionReportsOpenInThePreview()
    {
        Fixture f;
        Database* db = &f.s().FileConnection;
        QCOMPARE(History::newVisit(db, "1", "7", nullptr, {"Periódica", "", QDate(2025, 9, 1), false},
                                   nullptr),
                 QString());
        db->exec("UPDATE RESPUESTAS SET Preguntas = 'NNNN' WHERE num_p = '7'");
        QCOMPARE(History::newVisit(db, "1", "7", nullptr, {"Periódica", "", QDate(2026, 4, 1), false},
                                   nullptr),
                 QString());
        db->exec("UPDATE RESPUESTAS SET Preguntas = 'SSSS' WHERE num_p = '7'");
        f.s().requery(nullptr);
        f.s().findBuscar(AnswersFile::buscarKey("1", "7"));
        QString chosen;
        onDialog("FormEvolucion", [&](QDialog* d) {
            auto closing = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            auto* box = d->findChild<QComboBox*>("Anterior");
            QCOMPARE(box->count(), 2);
            box->setCurrentIndex(1);
            chosen = box->currentText();
            click(d, "CmdOk");
        });
        bool previewed = false;
        onDialog("DREvolucion", [&](QDialog* p) {
            previewed = true;
            p->reject();
        });
        f.window.dispatch("Evolucion");
        QCOMPARE(chosen, QString("01/03/2025 · Inicial"));
        QVERIFY(previewed);
        previewed = false;
        onDialog("DREvolucionColectiva", [&](QDialog* p) {
            previewed = true;
            p->reject();
        });
        f.window.dispatch("EvolucionCole");
        QVERIFY(previewed);
    }
};

QTEST_MAIN(TestHistoryGui)
#include "test_historygui.moc"

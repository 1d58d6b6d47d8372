#include "GuiTestKit.h"
#include "PdfText.h"

#include "answers/AnswersFile.h"
#include "answers/CrearX.h"
#include "answers/History.h"
#include "app/FormDesklab.h"
#include "platform/Clock.h"
#include "platform/ui/CommandBar.h"
#include "register/WorkstationRegister.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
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

// Gives 1/7 a second visit: the evaluation of 2025-03-01 ("SSNN", Inicial) moves into the
// history and the current one is "NNNN" of 2026-04-01.
void secondVisit(Fixture& f)
{
    Database* db = &f.s().FileConnection;
    QCOMPARE(History::newVisit(db, "1", "7", nullptr,
                               {"Periódica", "Eva", QDate(2026, 4, 1), false}, nullptr),
             QString());
    QVERIFY(db->exec("UPDATE RESPUESTAS SET Preguntas = 'NNNN' WHERE num_p = '7'"));
    f.s().requery(nullptr);
    f.s().findBuscar(AnswersFile::buscarKey("1", "7"));
}

// Runs a command from its entry in the window's menus, as a click on it does.
void fromMenu(FormDesklab& window, const QString& key)
{
    const QList<QAction*> actions = window.bar()->actions(key);
    QVERIFY2(!actions.isEmpty(), qPrintable(key));
    QVERIFY(actions.first()->isEnabled());
    actions.first()->trigger();
}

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

    // "Evaluación anterior": the past evaluation chosen, as its summary or complete report,
    // in the preview with its own date and marked; the grid row keeps the current one.
    void pastEvaluationFromTheWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("report");
        QTest::newRow("summary") << "Resumen" << "DRResumenP";
        QTest::newRow("complete") << "Completo" << "DRComp";
    }
    void pastEvaluationFromTheWindow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, report);
        Fixture f;
        secondVisit(f);
        QStringList listed;
        onDialog("FormEvaluacionAnterior", [&](QDialog* d) {
            auto closing = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            auto* dates = d->findChild<QComboBox*>("Fecha");
            for (int i = 0; i < dates->count(); ++i) {
                listed << dates->itemText(i);
            }
            click(d, kind);
            click(d, "CmdOk");
        });
        const QString pdf = f.dir.filePath("anterior.pdf");
        QString title;
        onDialog(report, [&](QDialog* p) {
            title = p->windowTitle();
            DialogService::queueFileName(pdf);
            click(p, "BtnPdf");
            p->reject();
        });
        fromMenu(f.window, "EvalAnterior");
        QCOMPARE(listed, QStringList{"01/03/2025 · Inicial"});
        QVERIFY2(title.endsWith("Evaluación anterior"), qPrintable(title));
        const QString text = pdfToText(pdf);
        QVERIFY2(text.contains("EVALUACIÓN ANTERIOR") && text.contains("01/03/2025"),
                 qPrintable(text.left(2000)));
        QVERIFY(!text.contains("01/04/2026"));
        QCOMPARE(f.s().Workstations.text("Preguntas"), QString("NNNN"));
        QCOMPARE(f.s().Workstations.value("FEC_EVALUA").toDate(), QDate(2026, 4, 1));
        QCOMPARE(f.history().size(), 2);
    }

    // A workstation without past evaluations says so and opens nothing.
    void pastEvaluationWithoutHistory()
    {
        Fixture f;
        fromMenu(f.window, "EvalAnterior");
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList{"El puesto no tiene evaluaciones anteriores"});
    }

    // "Próxima evaluación": a day set by hand is kept, one before the last evaluation refused
    // with the dialog left open, and the file's interval takes over again.
    void nextDateByHand()
    {
        Fixture f;
        Database* db = &f.s().FileConnection;
        QString offered;
        onDialog("FormProximaEvaluacion", [&](QDialog* d) {
            offered = d->findChild<QRadioButton*>("SegunIntervalo")->text();
            auto* day = d->findChild<QDateEdit*>("Fecha");
            QVERIFY(!day->isEnabled());
            click(d, "ElDia");
            QVERIFY(day->isEnabled());
            day->setDate(QDate(2025, 2, 1));
            // Refused: the same dialog comes back, and the later day is kept.
            onDialog("FormProximaEvaluacion", [](QDialog* again) {
                again->findChild<QDateEdit*>("Fecha")->setDate(QDate(2026, 9, 30));
                click(again, "CmdOk");
            });
            click(d, "CmdOk");
        });
        fromMenu(f.window, "ProximaEval");
        QCOMPARE(offered, QString("Según el &intervalo del archivo (24 meses): 01/03/2027"));
        QVERIFY(MessageSeam::shownTexts().join('\n').contains("no puede ser anterior"));
        QCOMPARE(History::nextDate(db, "1", "7"), QDate(2026, 9, 30));
        onDialog("FormProximaEvaluacion", [](QDialog* d) {
            QVERIFY(d->findChild<QRadioButton*>("ElDia")->isChecked());
            QCOMPARE(d->findChild<QDateEdit*>("Fecha")->date(), QDate(2026, 9, 30));
            click(d, "SegunIntervalo");
            click(d, "CmdOk");
        });
        fromMenu(f.window, "ProximaEval");
        QCOMPARE(History::nextDate(db, "1", "7"), QDate());
    }

    // "Gráfico de evolución colectiva" opens the chart window on the evolution of the group
    // chosen, one bar series per year; its button shows it again after another chart.
    void collectiveEvolutionChart()
    {
        Fixture f;
        secondVisit(f);
        onDialog("FormGrupo", [](QDialog* d) {
            auto* combo = d->findChild<QComboBox*>("CmbGrupo");
            combo->setCurrentIndex(combo->findText("Todos"));
            click(d, "CmdOK");
        });
        QList<QStringList> seen;
        onDialog("FormGraficos", [&](QDialog* d) {
            auto closing = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            auto series = [d] {
                QStringList names;
                QChart* chart = d->findChild<QChartView*>("MSChart1")->chart();
                for (QAbstractSeries* s : chart->series()) {
                    for (QBarSet* set : static_cast<QBarSeries*>(s)->barSets()) {
                        names << set->label();
                    }
                }
                return names;
            };
            seen << series();
            click(d, "CSCmdBtn1");
            seen << series();
            click(d, "CmdEvolucion");
            seen << series();
            click(d, "CSCmdBtn8");
        });
        fromMenu(f.window, "GraficoEvolucion");
        const QStringList years{"2025", "2026"};
        QCOMPARE(seen, (QList<QStringList>{years, {"Real Decreto", "Otras Normas"}, years}));
    }
};

QTEST_MAIN(TestHistoryGui)
#include "test_historygui.moc"

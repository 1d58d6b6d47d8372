/*
 * Checks the help file and the windows that show it. The file is loaded once into m_help from its
 * default path in the program folder, and every test reads topics through it: lookup by context
 * number, search, and the links inside a topic's body. F1 is tested through a WindowHelp event
 * filter installed on the application, whose requests the test reads from DialogService. FormAyuda
 * is driven directly to show topics, follow links, search and report a missing file.
 */
#include "GuiTestKit.h"

#include "app/FormAyuda.h"
#include "app/HelpFile.h"
#include "app/WindowHelp.h"
#include "platform/Paths.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace desklab;
using namespace desklab::testkit;

class TestHelp : public QObject
{
    Q_OBJECT
    HelpFile m_help;

private slots:
    void initTestCase()
    {
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        // Every test reads m_help, so the file must load here.
        QVERIFY(m_help.load(HelpFile::defaultPath(), nullptr));
    }

    void init() { scriptSeams(); }

    void topicsAndSearch()
    {
        QVERIFY(m_help.topic(33));
        QCOMPARE(m_help.topic(33)->title, QStringLiteral("Aclaraciones previas"));
        QVERIFY(m_help.topic(1));
        // An unknown context gives a null topic rather than a fallback.
        QVERIFY(!m_help.topic(999999));
        // An empty query matches every topic.
        QCOMPARE(m_help.search({}).size(), m_help.topics().size());
        const QList<int> found = m_help.search(QStringLiteral("REPOSAPIÉS"));
        QVERIFY(!found.isEmpty());
        // A query with a word that no topic contains finds nothing, so the test expects a topic to
        // hold every word of the query, not just one.
        QVERIFY(m_help.search(QStringLiteral("reposapiés xyzzy")).isEmpty());
    }

    // F1 in each window of the program opens the help topic written for it; every link of
    // those topics leads to a topic of the file.
    void f1OpensTheWindowsTopic_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("topic");
        QTest::addColumn<QString>("title");
        // Each row names a window by its object name, the context F1 must request and that topic's
        // title. Several windows share one context, as DRPlan shares FormPlanAccion's 200.
        const QList<std::tuple<const char*, int, const char*>> rows = {
            {"FormPlanAccion", 200, "Ventana Plan de acción"},
            {"DRPlan", 200, "Ventana Plan de acción"},
            {"DRResumen", 201, "Informes del colectivo"},
            {"DRCoComp", 201, "Informes del colectivo"},
            {"FormGrIt", 202, "Puestos que incumplen ítems"},
            {"DRItem1", 202, "Puestos que incumplen ítems"},
            {"DRItems", 202, "Puestos que incumplen ítems"},
            {"DRItems2", 202, "Puestos que incumplen ítems"},
            {"DRList", 203, "Listados de puestos"},
            {"FormGraficos", 204, "Ventana de gráficos"},
            {"FormExport", 205, "Exportar"},
            {"FormTexto", 205, "Exportar"},
            {"FormImp", 206, "Importar archivos v. 1.0"},
            {"FormComb", 207, "Combinar archivos"},
            {"FormNew", 208, "Cambiar contraseña"},
            {"DRResumenVarios", 209, "Informes de varios puestos"},
            {"DRCompVarios", 209, "Informes de varios puestos"},
            {"ReportPreview", 210, "Vista previa de un informe"},
            {"FormGrupo", 211, "Elegir un grupo"},
            {"FormClaveA", 212, "Abrir un archivo"},
            {"FormFotografias", 220, "Ventana Fotografías"},
            {"FormServidor", 221, "Abrir servidor"},
            {"FormAnyadir", 3, "Menú Datos"},
            {"FormNuevaEvaluacion", 213, "Nueva evaluación"},
            {"FormPendientes", 214, "Puestos pendientes de reevaluación"},
            {"DRPendientes", 214, "Puestos pendientes de reevaluación"},
            {"FormOpcionesArchivo", 215, "Opciones del archivo"},
            {"FormEvolucion", 216, "Evolución del puesto"},
            {"DREvolucion", 216, "Evolución del puesto"},
            {"DREvolucionColectiva", 217, "Evolución colectiva"},
            {"FormEvaluacionAnterior", 218, "Evaluación anterior"},
            {"FormProximaEvaluacion", 219, "Próxima evaluación"},
        };
        for (const auto& [window, topic, title] : rows) {
            // The window name also names the data row, so a failure points at the window.
            QTest::addRow("%s", window) << window << topic << QString::fromUtf8(title);
        }
    }

    void f1OpensTheWindowsTopic()
    {
        QFETCH(QString, window);
        QFETCH(int, topic);
        QFETCH(QString, title);
        QVERIFY(m_help.topic(topic));
        QCOMPARE(m_help.topic(topic)->title, title);
        // Links in a body are written as topic: followed by a context number, and each one must
        // resolve to a topic of the file. The failure message shows the broken link.
        static const QRegularExpression link(QStringLiteral("topic:(\\d+)"));
        for (const auto& m : link.globalMatch(m_help.topic(topic)->body)) {
            QVERIFY2(m_help.topic(m.captured(1).toInt()), qPrintable(m.captured(0)));
        }
        WindowHelp help;
        // Installed on the application so it sees key presses from any widget. It is removed when
        // help goes out of scope at the end of the test.
        qApp->installEventFilter(&help);
        QDialog dialog;
        dialog.setObjectName(window);
        auto* box = new QLineEdit(&dialog);
        dialog.show();
        // The key goes to a line edit inside the dialog, so the topic must be found from the
        // window around the focused widget and not from the widget itself.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F1);
        QTest::keyClick(box, Qt::Key_F1, Qt::ShiftModifier); // not help
        const auto requests = DialogService::helpRequests();
        QCOMPARE(requests.size(), 1);
        // Exactly one request, with command 1 and the window's context, so Shift+F1 added none.
        QCOMPARE(requests[0].command, 1);
        QCOMPARE(requests[0].context, topic);
    }

    // A window without a topic of its own leaves F1 alone.
    void f1ElsewhereDoesNothing()
    {
        WindowHelp help;
        qApp->installEventFilter(&help);
        QDialog dialog;
        // A name that is not in the table of f1OpensTheWindowsTopic_data.
        dialog.setObjectName("OtraVentana");
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_F1);
        QVERIFY(DialogService::helpRequests().isEmpty());
    }

    void windowShowsTopicsAndFollowsLinks()
    {
        FormAyuda window(&m_help);
        window.showTopic(1031);
        QCOMPARE(window.currentContext(), 1031);
        auto* text = window.findChild<QTextBrowser*>("TxtTema");
        QVERIFY(text->toPlainText().contains(m_help.topic(1031)->title));
        // Emitting anchorClicked acts as a click on a topic:33 link in the shown text.
        emit text->anchorClicked(QUrl("topic:33"));
        QCOMPARE(window.currentContext(), 33);
        window.showTopic(424242); // unknown context: the contents
        QCOMPARE(window.currentContext(), 1);
        window.showFinder(QStringLiteral("pausas"));
        auto* list = window.findChild<QListWidget*>("LstTemas");
        // The finder lists some topics for this word, but not all of them.
        QVERIFY(list->count() > 0);
        QVERIFY(list->count() < m_help.topics().size());
    }

    void missingHelpFileIsReported()
    {
        QTemporaryDir empty;
        // An empty folder holds no desklab.hlp, so FormAyuda::run cannot load it and must show a
        // message instead.
        setProgramFolder(empty.path());
        FormAyuda::run(nullptr, 1, 33, {});
        // Restored before the checks. A failing QCOMPARE returns at once and would otherwise leave
        // the empty, soon deleted folder as the program folder for later tests.
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        QCOMPARE(MessageSeam::shownTexts().size(), 1);
        QVERIFY(MessageSeam::shownTexts().first().contains("desklab.hlp"));
    }
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"

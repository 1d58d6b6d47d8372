// Reports, lists and charts made from a server database: the same answers are put in an
// answers file and on the test run's PostgreSQL cluster, and every desklab-cli report, list
// and chart made from both must read the same; an evaluator gets only their own
// workstations, as the same user key does in the file; and the main window opens a list
// from "Resultados" on a server.
#include "CliRunner.h"
#include "ServerWindowKit.h"
#include "PdfText.h"
#include "ServerFixture.h"
#include "SessionFixture.h"

#include "answers/ServerSchema.h"
#include "app/FormDesklab.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/CommandBar.h"

#include <QImage>
#include <QtTest>

using namespace desklab;
using namespace desklab::testkit;

namespace {
// The file and the database have the same name, so the reports name both alike.
const QString Db = QStringLiteral("repdatos");
const QString Jefa = QStringLiteral("rep_jefa");
const QString Ana = QStringLiteral("rep_ana");
const QString Password = QStringLiteral("rep-clave");
const QString AnaKey = QStringLiteral("ana-key");

struct Source
{
    QString target;   // the answers file or the server's address
    QByteArray input; // what is typed: the file's password or key, the role's password
};
} // namespace

class TestServerReports : public QObject
{
    Q_OBJECT
    TestServer m_server;
    QTemporaryDir m_dir;
    QString m_file;

    // The file with the password or the key, and the server as the manager or the evaluator
    // who owns the same workstations the key sees in the file.
    Source file(bool evaluator) const
    {
        return {m_file, (evaluator ? AnaKey : QStringLiteral("clave")).toUtf8() + '\n'};
    }
    Source server(bool evaluator) const
    {
        return {m_server.address(Db, evaluator ? Ana : Jefa), Password.toUtf8() + '\n'};
    }

    // What the command gives: its PDF's text when it writes one, otherwise its output.
    QString run(const QStringList& args, const Source& source, const QString& tag)
    {
        QStringList filled;
        QString pdf;
        for (const QString& a : args) {
            filled << (a == "FILE"  ? source.target
                       : a == "OUT" ? (pdf = m_dir.filePath(tag + ".pdf"))
                                    : a);
        }
        const CliResult r = runCli(filled, source.input, m_dir.path());
        if (r.code != 0) {
            return QStringLiteral("<%1: %2>").arg(r.code).arg(r.err);
        }
        return pdf.isEmpty() ? r.out : pdfToText(pdf).simplified();
    }

private slots:
    void initTestCase()
    {
        if (!m_server.available()) {
            QSKIP("Sin servidor de pruebas (DESKLAB_PG_DIR): se prueba con ctest.");
        }
        useBuildFolders(m_dir);
        const int a = plainItem(1, 20, true);
        const int b = plainItem(21, 60, false);
        QVERIFY(a > 0 && b > 0);
        const QDate day(2026, 3, 2);
        // Numbers that sort differently as texts and as people read them, a group in another
        // case, two workstations never evaluated and two of the evaluator's.
        const QList<Station> stations{
            {"1", "Oficina", "10", "Caja", failing({a}, true), day},
            {"1", "Oficina", "2", "Almacén", failing({}, true), day.addDays(3)},
            {"1", "Oficina", "7a", "Recepción", failing({a, b}), day},
            {"1", "Oficina", "a1", "Archivo", {}, {}},
            {"10", "Nave", "1", "Carga", failing({b}, true), day.addDays(-40)},
            {"2", "Almacén ñ", "100", "Muelle", failing({a}, true), day},
            {"B", "Taller", "3", "Torno", failing({a}, true), day, AnaKey},
            {"B", "Taller", "20", "Fresa", {}, {}, AnaKey},
        };
        AnswersSession s;
        m_file = m_dir.filePath(Db.toUpper() + ".pue");
        createAnswersFile(s, m_file);
        addStations(s, stations);
        s.close();
        // A photograph, which the complete report prints in its annex and the summary counts.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString png = m_dir.filePath("pantalla.png");
        QVERIFY(picture.save(png));
        const CliResult photo = runCli({"photo", "add", m_file, "--grupo", "1", "--num", "10",
                                        "--caption", "Pantalla con reflejos", png},
                                       "clave\n", m_dir.path());
        QVERIFY2(photo.code == 0, qPrintable(photo.err));
        // A second visit, so that the first one is history, and a measure for the plan.
        const CliResult visit = runCli({"reevaluate", m_file, "--grupo", "1", "--num", "10",
                                        "--reason", "Periódica", "--date", "2026-06-01"},
                                       "clave\n", m_dir.path());
        QVERIFY2(visit.code == 0, qPrintable(visit.err));
        QVERIFY(runCli({"set-answers", m_file, "--grupo", "1", "--num", "10", "--answers",
                        failing({a}, true), "--date", "2026-06-01"},
                       "clave\n", m_dir.path())
                    .code == 0);

        QVERIFY(m_server.team(Db, {Ana}, {Jefa}, Password));
        ServerConnection admin;
        QVERIFY(
            admin.open(m_server.address(Db, "desklab_admin"), m_server.adminPassword(), nullptr));
        const CliResult up = runCli({"server", "upload", m_file, server(false).target},
                                    "clave\n" + Password.toUtf8() + '\n', m_dir.path());
        QVERIFY2(up.code == 0, qPrintable(up.err));
        // The evaluator owns on the server what her key owns in the file.
        // The rows keep their owner on an update, so the owner's trigger steps aside for this.
        QVERIFY(admin.exec("ALTER TABLE respuestas DISABLE TRIGGER respuestas_propietario"));
        QVERIFY(admin.exec("UPDATE respuestas SET usuario = ? WHERE grupo = 'B'", {Ana}));
        QVERIFY(admin.exec("ALTER TABLE respuestas ENABLE TRIGGER respuestas_propietario"));
    }

    void init() { scriptSeams(); }

    // Each command from the file and from the server: the same text, and what shows it was
    // made from the rows it should be (in the order people read numbers, the group chosen).
    void sameFromFileAndServer_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("evaluator");
        QTest::addColumn<QStringList>("inOrder");
        const auto row = [](const char* name, const QStringList& args, bool evaluator,
                            const QStringList& inOrder) {
            QTest::newRow(name) << args << evaluator << inOrder;
        };
        row("evaluate", {"evaluate", "FILE"}, false,
            {"\"num_p\":\"2\"", "\"num_p\":\"7a\"", "\"num_p\":\"10\"", "\"num_p\":\"a1\"",
             "\"grupo\":\"2\"", "\"grupo\":\"10\"", "\"grupo\":\"B\"", "\"workstations\":8"});
        row("evaluate one group in another case", {"evaluate", "FILE", "--grupo", "b"}, false,
            {"\"num_p\":\"3\"", "\"num_p\":\"20\"", "\"workstations\":2"});
        row("chart of percentages", {"chart-data", "porcentajes", "FILE"}, false, {"title"});
        row("chart of one section and group", {"chart-data", "equipo", "FILE", "--grupo", "1"},
            false, {"group\tGrupo 1: Oficina"});
        row("list of all", {"report", "listado-todos", "FILE", "--pdf", "OUT"}, false,
            {"ENTIDAD: REPDATOS", "2 Almacén", "7a Recepción", "10 Caja", "a1 Archivo", "1 Carga",
             "3 Torno"});
        row("list of a group",
            {"report", "listado-grupos", "FILE", "--grupo", "10", "--pdf", "OUT"}, false,
            {"LISTADO DEL GRUPO: 10", "1 Carga"});
        row("collective summary", {"report", "colectivo-resumen", "FILE", "--pdf", "OUT"}, false,
            {"REPDATOS"});
        row("collective in full of a group",
            {"report", "colectivo-completo", "FILE", "--grupo", "1", "--pdf", "OUT"}, false,
            {"Oficina"});
        row("failing items", {"report", "incumplen-items", "FILE", "--pdf", "OUT"}, false,
            {"1/7a 1/10 2/100 B/3", "1/7a 10/1"});
        row("workstation summary",
            {"report", "puesto-resumen", "FILE", "--grupo", "1", "--num", "10", "--pdf", "OUT"},
            false, {"Caja", "Fotografías del puesto: 1"});
        row("workstation in full",
            {"report", "puesto-completo", "FILE", "--grupo", "1", "--num", "10", "--pdf", "OUT"},
            false, {"Caja", "ANEXO FOTOGRÁFICO", "Pantalla con reflejos"});
        row("summaries of a group",
            {"report", "puesto-resumen", "FILE", "--all", "--grupo", "1", "--pdf", "OUT"}, false,
            {"Almacén", "Recepción", "Caja", "Archivo"});
        row("action plan", {"report", "plan", "FILE", "--pdf", "OUT"}, false, {"Caja"});
        row("evolution of a workstation",
            {"report", "evolucion", "FILE", "--grupo", "1", "--num", "10", "--pdf", "OUT"}, false,
            {"02/03/2026", "01/06/2026"});
        row("collective evolution", {"report", "evolucion-colectiva", "FILE", "--pdf", "OUT"},
            false, {"2026"});
        row("chart of the collective evolution", {"chart-data", "evolucion-colectiva", "FILE"},
            false, {"2026"});
        row("a past evaluation",
            {"report", "puesto-resumen", "FILE", "--grupo", "1", "--num", "10", "--fecha",
             "2026-03-02", "--pdf", "OUT"},
            false, {"Caja"});
        row("evaluator: evaluate", {"evaluate", "FILE"}, true,
            {"\"num_p\":\"3\"", "\"num_p\":\"20\"", "\"workstations\":2"});
        row("evaluator: list of all", {"report", "listado-todos", "FILE", "--pdf", "OUT"}, true,
            {"3 Torno", "20 Fresa"});
        row("evaluator: collective summary",
            {"report", "colectivo-resumen", "FILE", "--pdf", "OUT"}, true, {"REPDATOS"});
    }

    void sameFromFileAndServer()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, evaluator);
        QFETCH(QStringList, inOrder);
        const QString fromFile = run(args, file(evaluator), "archivo");
        const QString fromServer = run(args, server(evaluator), "servidor");
        QVERIFY2(!fromFile.startsWith('<'), qPrintable(fromFile));
        QCOMPARE(fromServer, fromFile);
        qsizetype at = 0;
        for (const QString& part : inOrder) {
            const qsizetype next = fromFile.indexOf(part, at);
            QVERIFY2(next >= 0, qPrintable(part + " no está en orden en:\n" + fromFile));
            at = next + part.size();
        }
        if (evaluator) {
            QVERIFY(!fromServer.contains("Caja") && !fromServer.contains("\"grupo\":\"1\""));
        }
    }

    // "Resultados" is offered on a server and its list of all workstations reads the server.
    void listFromTheWindow()
    {
        FormDesklab w;
        w.show();
        QVERIFY(openThroughDialog(w, m_server, Db, Ana, Password));
        QVERIFY(w.bar()->isEnabled("Resultados"));
        QVERIFY(w.bar()->isEnabled("PlanAccion"));
        QVERIFY(w.bar()->isEnabled("EvolucionCole"));
        const QString pdf = m_dir.filePath("ventana.pdf");
        QString caption;
        onDialog("DRList", [&](QDialog* d) {
            auto* preview = static_cast<ReportPreview*>(d);
            caption = preview->renderer().definition().labelCaption("SectionP", "rlblc2");
            preview->document().writePdf(pdf, nullptr);
            d->reject();
        });
        w.dispatch("Todos");
        QCOMPARE(caption, QStringLiteral("ENTIDAD: REPDATOS"));
        const QString text = pdfToText(pdf).simplified();
        QVERIFY2(text.indexOf("3 Torno") >= 0 &&
                     text.indexOf("3 Torno") < text.indexOf("20 Fresa") && !text.contains("Caja"),
                 qPrintable(text));
        QVERIFY2(MessageSeam::shownTexts().isEmpty(),
                 qPrintable(MessageSeam::shownTexts().join('\n')));
    }
};

QTEST_MAIN(TestServerReports)
#include "test_serverreports.moc"

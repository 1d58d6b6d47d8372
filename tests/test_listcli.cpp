/*
 * Runs the command-line tool as a separate process through runCli, with the password fed on
 * standard input, and checks the PDF reports it writes by extracting their text. initTestCase
 * builds one shared file with four workstations under one password and a fifth under another, and
 * every later slot reads that file. Each report run gets its own temporary working directory, so
 * the test can check that no P_V work database files remain there. Refusals check the exit code,
 * the error text and that no PDF appears.
 */
#include "CliRunner.h"
#include "PdfText.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The collective reports, item lists and listings of desklab-cli, on a file made with the
// command line itself.
class TestListCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // This is the data file created in initTestCase. m_dir holds it and every PDF for the whole
    // run.
    QString m_file;

    // Each PDF is named after its data row or purpose, so outputs never overwrite each other.
    QString pdf(const QString& name) const { return m_dir.filePath(name + ".pdf"); }

private slots:
    void initTestCase()
    {
        m_file = m_dir.filePath("PLANTA.pue");
        // Every setup step must exit with 0, since a failed step would leave all later report
        // checks without the expected data.
        QCOMPARE(runCli({"create", m_file}, "clave\n").code, 0);
        // One workstation to add, with its answer string and answer date. An empty answer string
        // leaves the station unevaluated.
        struct Row
        {
            const char* grupo;
            const char* num;
            const char* puesto;
            QString answers;
            const char* date;
        };
        // Item 5's ideal answer is "N": "S" fails it; position 3 is an item of other
        // standards whose ideal is "S".
        const QList<Row> rows{{"1", "23", "Caja", "    S", "2026-01-10"},
                              {"12", "3", "Archivo", "  N", "2025-11-02"},
                              {"9", "1", "Torno", QString(), ""},
                              {"10", "4", "Fresa", "    S", "2026-02-01"}};
        // Every row is added with the same entity under the first password. Answers are set only
        // where given, so Torno stays unevaluated.
        for (const Row& r : rows) {
            QCOMPARE(runCli({"add", m_file, "--grupo", r.grupo, "--num", r.num, "--puesto",
                             r.puesto, "--entidad", "Nave"},
                            "clave\n")
                         .code,
                     0);
            if (!r.answers.isEmpty()) {
                QCOMPARE(runCli({"set-answers", m_file, "--grupo", r.grupo, "--num", r.num,
                                 "--answers", r.answers, "--date", r.date},
                                "clave\n")
                             .code,
                         0);
            }
        }
        // This row is added under a different password, so it belongs to that user. It raises the
        // unevaluated count to two and is the row restrictedView's user can list.
        QCOMPARE(runCli({"add", m_file, "--grupo", "5", "--num", "1"}, "ana\n").code, 0);
    }

    void reports_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("texts");
        // Three rows have answers and two do not, which gives the evaluated and unevaluated
        // counts. The period runs from the earliest to the latest answer date among the three.
        QTest::addRow("summary, all")
            << QStringList{"colectivo-resumen"}
            << QStringList{"INFORME SOBRE LA SITUACIÓN DE COLECTIVOS (RESUMEN)",
                           "ENTIDAD: PLANTA",
                           "DENOMINACIÓN DEL GRUPO: TODOS",
                           "Nº DE PUESTOS EVALUADOS 3", "Puestos sin evaluar: 2",
                           "Del 02/11/2025 Al 01/02/2026",
                           "Pantalla 2 1",
                           "sobre PVD 2"};
        QTest::addRow("summary, one group")
            << QStringList{"colectivo-resumen", "--grupo", "12"}
            << QStringList{"GRUPO Nº: 12 DENOMINACIÓN DEL GRUPO: Nave", "Nº DE PUESTOS EVALUADOS 1",
                           "Pantalla 0 1"};
        QTest::addRow("complete") << QStringList{"colectivo-completo"}
                                  << QStringList{
                                         "INFORME SOBRE LA SITUACIÓN DE COLECTIVOS (COMPLETO)",
                                         "PUESTOS QUE INCUMPLEN EL R.D. 488/1997 2"};
        // Caja and Fresa answer S at position 5 and so fail item 5. Archivo's answers are too
        // short to reach position 5, and the evaluated count stays 3.
        QTest::addRow("one item")
            << QStringList{"incumplen-item", "--item", "5"}
            << QStringList{"LISTADO DE PUESTOS QUE INCUMPLEN EL ITEM: 5 (R.D.488/1997)",
                           "NÚMERO DE PUESTOS EVALUADOS: 3", "1 23 Caja", "10 4 Fresa"};
        // Limited to group 12, only Archivo's N at position 3 fails item 3.
        QTest::addRow("one item, one group")
            << QStringList{"incumplen-item", "--item", "3", "--grupo", "12"}
            << QStringList{"LISTADO DE PUESTOS QUE INCUMPLEN EL ITEM: 3", "3 Archivo",
                           "NÚMERO DE PUESTOS EVALUADOS: 1"};
        QTest::addRow("several items")
            << QStringList{"incumplen-items"}
            << QStringList{"Nº DE ITEM INCUMPLIDO: 3", "Nº DE ITEM INCUMPLIDO: 5 (R.D. 488/1997)",
                           "1/23 10/4"};
        // Groups come out in numeric order 1, 5, 9, 10, 12, where text order would put 10 and 12
        // before 5. Group 5 is listed because this password sees every row.
        QTest::addRow("all listed")
            << QStringList{"listado-todos"}
            << QStringList{"LISTADO DE TODOS LOS PUESTOS", "ENTIDAD: PLANTA",
                           "1 Nave 23 Caja 5 1 9 Nave 1 Torno 10 Nave 4 Fresa 12 Nave 3 Archivo"};
        QTest::addRow("groups listed")
            << QStringList{"listado-grupos"} << QStringList{"LISTADO DE GRUPOS"};
        QTest::addRow("one group listed") << QStringList{"listado-grupos", "--grupo", "9"}
                                          << QStringList{"LISTADO DEL GRUPO: 9", "9 Nave 1 Torno"};
    }

    void reports()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, texts);
        QTemporaryDir tmp;
        // The data tag names the PDF, so each row's output is kept separately in m_dir.
        const QString out = pdf(QTest::currentDataTag());
        // Builds the arguments as report, the kind, the file, the row's options and then the PDF
        // path.
        QStringList full{"report", args.first(), m_file};
        full << args.mid(1) << "--pdf" << out;
        // Runs in a fresh directory, which the P_V check below inspects.
        const CliResult r = runCli(full, "clave\n", tmp.path());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // simplified() collapses line breaks and runs of spaces into single spaces, so the
        // expected texts are written with single spaces.
        const QString text = pdfToText(out).simplified();
        for (const QString& t : texts) {
            QVERIFY2(text.contains(t), qPrintable(t + " in " + text));
        }
        QVERIFY(QDir(tmp.path()).entryList({"P_V*"}).isEmpty()); // no work database left
    }

    void generalList()
    {
        // The --general option writes a second PDF beside the item list.
        const CliResult r = runCli({"report", "incumplen-items", m_file, "--pdf", pdf("items"),
                                    "--general", pdf("general")},
                                   "clave\n");
        QCOMPARE(r.code, 0);
        const QString text = pdfToText(pdf("general")).simplified();
        QVERIFY(text.contains("LISTADO DE PUESTOS QUE INCUMPLEN ITEMS"));
        QVERIFY2(text.contains("1 23 Caja 10 4 Fresa 12 3 Archivo"), qPrintable(text)); // by number
        // Torno has no answers, so it fails no item and is left out of the general list.
        QVERIFY(!text.contains("Torno"));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Exit code 1 marks a request that found nothing or named an unknown item. Code 2 marks an
        // option the report does not take or one it needs but lacks, reported with the usage text.
        QTest::addRow("unknown group") << QStringList{"colectivo-resumen", "--grupo", "77"}
                                       << QByteArray("clave\n") << 1 << "No hay datos a tratar";
        QTest::addRow("user without rows") << QStringList{"listado-todos"} << QByteArray("nadie\n")
                                           << 1 << "No hay datos a tratar";
        QTest::addRow("unknown item") << QStringList{"incumplen-item", "--item", "99z"}
                                      << QByteArray("clave\n") << 1 << "99z";
        QTest::addRow("item missing")
            << QStringList{"incumplen-item"} << QByteArray("clave\n") << 2 << "uso:";
        QTest::addRow("item not taken") << QStringList{"colectivo-completo", "--item", "5"}
                                        << QByteArray("clave\n") << 2 << "uso:";
        QTest::addRow("group not taken")
            << QStringList{"listado-todos", "--grupo", "1"} << QByteArray("clave\n") << 2 << "uso:";
        QTest::addRow("general not taken")
            << QStringList{"incumplen-item", "--item", "5", "--general", "x.pdf"}
            << QByteArray("clave\n") << 2 << "uso:";
        // Without --pdf the tool exits with 2. The empty expected message matches any error text.
        QTest::addRow("no pdf") << QStringList{"listado-todos"} << QByteArray("clave\n") << 2 << "";
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        QStringList full{"report", args.first(), m_file};
        full << args.mid(1);
        // Only the no pdf row omits the output option. Every other row asks for the same PDF,
        // which must never be created.
        if (QByteArray(QTest::currentDataTag()) != "no pdf") {
            full << "--pdf" << pdf("refused");
        }
        const CliResult r = runCli(full, input, tmp.path());
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(pdf("refused")));
        QVERIFY(QDir(tmp.path()).entryList({"P_V*"}).isEmpty());
    }

    void restrictedView()
    {
        const CliResult r =
            runCli({"report", "listado-todos", m_file, "--pdf", pdf("ana")}, "ana\n");
        QCOMPARE(r.code, 0);
        const QString text = pdfToText(pdf("ana")).simplified();
        // The restricted user sees group 5 station 1 but none of the rows added under the other
        // password.
        QVERIFY(text.contains("5 1"));
        QVERIFY(!text.contains("Caja"));
    }
};

QTEST_MAIN(TestListCli)
#include "test_listcli.moc"

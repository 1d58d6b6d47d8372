/*
 * Checks the collective summary and complete reports that CollectiveReport builds from a session
 * of sample workstations. Some slots read the captions and data rows of the built report directly;
 * others render it to PDF and search the extracted text. Further slots dispatch the same reports
 * as window commands, answer the group chooser and the preview through onDialog hooks, and read
 * shown messages back from MessageSeam. Every slot starts with scriptSeams and ends by deleting
 * the work database. initTestCase points the program at the build folders, so the report templates
 * can be found.
 */
#include "GuiTestKit.h"
#include "ListFixture.h"
#include "PdfText.h"

#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/Paths.h"
#include "platform/report/ReportPreview.h"
#include "results/CollectiveReport.h"
#include "results/WorkDatabase.h"

#include <QComboBox>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// Workstations of three groups: RD-only, ON-only and never-answered ones, and the pairs
// (1, 23) and (12, 3), whose texts run together read alike.
QList<Station> stations()
{
    // One item from 1 to 13 and one from 14 to 25, picked with opposite flags; each station below
    // fails one of them or is unanswered.
    const int rdScreen = plainItem(1, 13, true);
    const int onKeyboard = plainItem(14, 25, false);
    return {
        {"1", "Planta baja", "1", "Recepción", failing({rdScreen}), QDate(2026, 3, 5)},
        {"1", "Planta baja", "2", "Archivo", failing({onKeyboard}, true), QDate(2025, 1, 10)},
        {"2", "", "1", "Dirección", QVariant(), QDate()},
        {"1", "Planta baja", "23", "Caja", failing({rdScreen}), QDate(2025, 6, 1)},
        {"12", "Sótano", "3", "Almacén", failing({rdScreen}), QDate(2025, 6, 2)},
    };
}

// Reads a label caption from SectionH, where the summary keeps its figures.
QString caption(const ReportDefinition& report, const QString& label)
{
    return report.labelCaption("SectionH", label);
}

} // namespace

class TestCollective : public ReportSuite
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useBuildFolders(m_temp);
        // All three lookups must yield a positive item number, since the slots below compare
        // counts against these items.
        QVERIFY(plainItem(1, 13, true) > 0);
        QVERIFY(plainItem(14, 25, false) > 0);
        QVERIFY(plainItem(26, 45, true) > 0);
    }
    void init() { scriptSeams(); }
    // Removes the work database after every slot, so the next one starts without it.
    void cleanup() { WorkDatabase::DeleteWorkDatabase(nullptr); }

    // Captions: group, name, evaluated (a workstation added and never answered is not), the
    // never evaluated, dates, then "RD/ON" counts of categories 0, 1, 2, 5 and the RD-failing
    // total.
    void summaryCounts_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // Everything visible: five evaluated, Dirección never evaluated, and dates from Banco's
        // 07/07/2024 to Recepción's 05/03/2026. RD failures at Recepción, Caja, Almacén and Banco
        // give the total 4. Category 2 is categories 0 and 1 added: 3+0 and 0+1.
        QTest::addRow("all") << ""
                             << "clave"
                             << QStringList{"",           "TODOS",      "5",
                                            "Puestos sin evaluar: 1",  "07/07/2024", "05/03/2026",
                                            "3/0",        "0/1",        "3/1",
                                            "1/0",        "4"};
        // Only group 1: Recepción, Archivo and Caja, dated 10/01/2025 to 05/03/2026.
        QTest::addRow("one group")
            << "1: Planta baja"
            << "clave" << QStringList{"1",   "Planta baja", "3",   "Puestos sin evaluar: 0",
                                      "10/01/2025", "05/03/2026", "2/0", "0/1", "2/1", "0/0",
                                      "2"};
        // A group whose only workstation was never answered counts nothing and shows no dates.
        QTest::addRow("never answered")
            << "2: "
            << "clave"
            << QStringList{"2",   "",    "0",   "Puestos sin evaluar: 1", "", "", "0/0", "0/0",
                           "0/0", "0/0", "0"};
        // Group 12 holds Almacén alone; Caja at (1, 23) must not be counted with it.
        QTest::addRow("group 12 apart from (1, 23)")
            << "12: Sótano"
            << "clave" << QStringList{"12",  "Sótano", "1", "Puestos sin evaluar: 0", "02/06/2025",
                                      "02/06/2025", "1/0", "0/0", "1/0", "0/0", "1"};
        // Typing "ana" limits the report to Banco, whose failed item lands in category 5.
        QTest::addRow("restricted mode")
            << ""
            << "ana" << QStringList{"",    "TODOS", "1", "Puestos sin evaluar: 0", "07/07/2024",
                                    "07/07/2024", "0/0", "0/0", "0/0", "1/0", "1"};
    }

    void summaryCounts()
    {
        QFETCH(QString, tag);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QList<Station> all = stations();
        // Adds Banco in group 3, dated 2024, failing an item from 26 to 45, with "ana" as its last
        // field.
        all << Station{
            "3",  "Taller", "7", "Banco", failing({plainItem(26, 45, true)}), QDate(2024, 7, 7),
            "ana"};
        SessionFixture f(all, typed);
        ReportDefinition report;
        DbError error;
        QCOMPARE(CollectiveReport::summary(&f.session(), readCatalogue(), GroupChoice::parse(tag),
                                           &report, &error),
                 ReportOutcome::Ready);
        // Joins the RD and ON captions of category i. For example, category 0 in the "all" row
        // gives "3/0".
        auto pair = [&](int i) {
            return caption(report, QString("rlbl%1").arg(i)) + "/" +
                   caption(report, QString("rlbl%1t").arg(i));
        };
        const QStringList seen{caption(report, "rlblc2"),
                               caption(report, "rlblc3"),
                               caption(report, "rlblc4"),
                               caption(report, "rlblSinEvaluar"),
                               caption(report, "rlblc5"),
                               caption(report, "rlblc5b"),
                               pair(0),
                               pair(1),
                               pair(2),
                               pair(5),
                               caption(report, "rlblt")};
        QCOMPARE(seen, expected);
        // The entity caption reads the same in every row, whatever group or key is used.
        QCOMPARE(caption(report, "rlblc1"), QStringLiteral("OFICINA 3"));
        // Every workstation is judged on its own failures: no other aspect counts anything.
        for (int i : {3, 4, 6, 7, 8, 9, 10}) {
            if (i != 3 && i != 4) {
                // Categories 6 to 10 must read 0/0 in every row.
                QCOMPARE(pair(i), QStringLiteral("0/0"));
            }
        }
    }

    void summaryPdf()
    {
        // Only the five stations from stations(), without Banco: four evaluated and Dirección
        // unevaluated.
        SessionFixture f(stations());
        ReportDefinition report;
        QCOMPARE(CollectiveReport::summary(&f.session(), readCatalogue(), GroupChoice::parse(""),
                                           &report, nullptr),
                 ReportOutcome::Ready);
        const QString pdf = QDir(m_temp.path()).filePath("resumen.pdf");
        QVERIFY(ReportRenderer(report, ReportData()).writePdf(pdf, nullptr));
        const QString text = pdfToText(pdf).simplified();
        QVERIFY(text.contains("INFORME SOBRE LA SITUACIÓN DE COLECTIVOS (RESUMEN)"));
        QVERIFY(text.contains("ENTIDAD: OFICINA 3"));
        QVERIFY(text.contains("Nº DE PUESTOS QUE INCUMPLEN ALGÚN ITEM"));
        QVERIFY(!text.contains("INCLUMPEN"));
        // The range runs from Archivo's 10/01/2025 to Recepción's 05/03/2026.
        QVERIFY(text.contains("Del 10/01/2025 Al 05/03/2026"));
        QVERIFY(text.contains("Pantalla 3 0"));
        QVERIFY(text.contains("sobre PVD 3"));
        QVERIFY(text.contains("DENOMINACIÓN DEL GRUPO: TODOS"));
        QVERIFY(text.contains("Nº DE PUESTOS EVALUADOS 4 Puestos sin evaluar: 1"));
        // The document's own title is written as the page's.
        QProcess info;
        // pdfinfo prints the PDF metadata, title included; the test waits up to 30 seconds for it.
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished(30000));
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput())
                    .contains("INFORME SOBRE LA SITUACIÓN DE COLECTIVOS (RESUMEN)"));
        // The summary leaves out the total over all aspects.
        QVERIFY(!text.contains("TOTAL SOBRE TODOS LOS ASPECTOS"));
    }

    void completeRows()
    {
        const int furniture = plainItem(26, 45, true);
        const int onScreen = plainItem(1, 13, false);
        // Uno fails an item from 26 to 45 and Dos one from 1 to 13, picked with the opposite flag;
        // Tres was never answered.
        SessionFixture f({{"1", "A", "1", "Uno", failing({furniture}), QDate(2025, 2, 1)},
                       {"1", "A", "2", "Dos", failing({onScreen}), QDate(2025, 2, 3)},
                       {"1", "A", "3", "Tres", QVariant(), QDate()}});
        ReportDefinition report;
        ReportData data;
        DbError error;
        QCOMPARE(CollectiveReport::complete(&f.session(), readCatalogue(), GroupChoice::parse(""),
                                            &report, &data, &error),
                 ReportOutcome::Ready);
        // One data row per item, 81 in all, so row r stands for item r + 1.
        QCOMPARE(data.rowCount(), 81);
        int puerd = 0;
        int pueon = 0;
        for (int r = 0; r < 81; ++r) {
            const int p = r + 1;
            puerd += data.value(r, "PUERD").toInt();
            pueon += data.value(r, "PUEON").toInt();
            // Per item, TOTRD and TOTON count the workstations failing it; only Uno's and Dos's
            // items reach 1.
            QCOMPARE(data.value(r, "TOTRD").toInt(), p == furniture ? 1 : 0);
            QCOMPARE(data.value(r, "TOTON").toInt(), p == onScreen ? 1 : 0);
        }
        // Only the first row of each heading carries the section counts.
        QCOMPARE(data.value(25, "PUERD").toInt(), 1);
        // Row 25 stands for item 26, and its GRUPO field reads "2".
        QCOMPARE(data.value(25, "GRUPO").toString(), QStringLiteral("2"));
        QCOMPARE(data.value(0, "PUEON").toInt(), 1);
        // Summed over all rows, each count is still 1, so no other row repeats it.
        QCOMPARE(puerd, 1);
        QCOMPARE(pueon, 1);
        // rlblC4 and rlblC4b hold the earliest and latest dates, Uno's and Dos's; Tres has none.
        QCOMPARE(report.labelCaption("SectionP", "rlblC4"), QStringLiteral("01/02/2025"));
        QCOMPARE(report.labelCaption("SectionP", "rlblC4b"), QStringLiteral("03/02/2025"));

        const QString pdf = QDir(m_temp.path()).filePath("completo.pdf");
        QVERIFY(ReportRenderer(report, data).writePdf(pdf, nullptr));
        const QString first = pdfToText(pdf, 1).simplified();
        QVERIFY(first.contains("INFORME SOBRE LA SITUACIÓN DE COLECTIVOS (COMPLETO)"));
        QVERIFY(first.contains("DENOMINACIÓN DEL GRUPO: TODOS"));
        QVERIFY(first.contains("Del 01/02/2025 Al 03/02/2025"));
        QVERIFY(first.contains("Nº DE PUESTOS QUE INCUMPLEN"));
        const QString all = pdfToText(pdf).simplified();
        QVERIFY(all.contains("PUESTOS QUE INCUMPLEN EL R.D. 488/1997 1"));
        QVERIFY(all.contains("PUESTOS QUE INCUMPLEN OTRAS NORMAS 1"));
        // The 81 rows run past one page.
        QVERIFY(all.contains("Página 2"));
    }

    void commandsThroughTheWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reportName");
        QTest::addRow("summary") << "ResuCole"
                                 << "DRResumen";
        QTest::addRow("complete") << "ComCole"
                                  << "DRCoComp";
    }

    void commandsThroughTheWindow()
    {
        QFETCH(QString, command);
        QFETCH(QString, reportName);
        ListFixture f(stations());
        Recordset& rs = f.session().Workstations;
        // Moves the list to position 3 and keeps its NUM_P, so the test can check afterwards that
        // neither command moves or changes the current record.
        rs.setAbsolutePosition(3);
        const QVariant current = rs.value("NUM_P");
        QString group;
        QString title;
        onDialog("FormGrupo", [&](QDialog* d) {
            // Groups in the order of their numbers: "1: Planta baja", "2: ", "12: Sótano".
            auto* combo = d->findChild<QComboBox*>("CmbGrupo");
            // Entry 3 is the fourth in the list, so one entry comes before the three groups.
            QCOMPARE(combo->itemText(3), QStringLiteral("12: Sótano"));
            combo->setCurrentIndex(3);
            click(d, "CmdOK");
        });
        onDialog(reportName, [&](QDialog* d) {
            const ReportDefinition& r = static_cast<ReportPreview*>(d)->renderer().definition();
            // The summary keeps its captions in SectionH; when SectionH is empty, as in the
            // complete report, they are read from SectionP.
            const QString section =
                r.section("SectionH")->elements.isEmpty() ? "SectionP" : "SectionH";
            group = r.labelCaption(section, "rlblc2") + "|" + r.labelCaption(section, "rlblc3");
            title = d->windowTitle();
            // Rejecting the preview closes it once its captions and title have been copied out.
            d->reject();
        });
        f.window.dispatch(command);
        QCOMPARE(group, QStringLiteral("12|Sótano"));
        QVERIFY(title.contains("COLECTIVOS"));
        // A successful run shows no message boxes.
        QCOMPARE(MessageSeam::shownTexts(), QStringList());
        QCOMPARE(rs.absolutePosition(), 3);
        QCOMPARE(rs.value("NUM_P"), current);

        // A cancelled chooser ends the command without a word.
        onDialog("FormGrupo", [&](QDialog* d) { click(d, "CmdCancel"); });
        f.window.dispatch(command);
        QCOMPARE(MessageSeam::shownTexts(), QStringList());
        QCOMPARE(rs.absolutePosition(), 3);
    }

    void failurePaths()
    {
        {
            // One unanswered workstation and the key "nadie" leave nothing to report, so both
            // commands show the same message.
            ListFixture empty({{"1", "A", "1", "Uno", QVariant(), QDate()}}, "nadie");
            empty.window.dispatch("ResuCole");
            empty.window.dispatch("ComCole");
            QCOMPARE(MessageSeam::shownTexts(),
                     QStringList({"No hay datos a tratar", "No hay datos a tratar"}));
        }
        // Clears the recorded messages, so the next check sees only the template failure.
        MessageSeam::clear();
        ListFixture f(stations());
        // Without the template the complete report stops before asking for a group.
        QTemporaryDir elsewhere;
        // A program folder without the report template makes the complete report fail. The folder
        // is restored right after, or later slots would also lack the templates.
        setProgramFolder(elsewhere.path());
        f.window.dispatch("ComCole");
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList{"Error al crear archivos temporales en Listados"});
    }
};

QTEST_MAIN(TestCollective)
#include "test_collective.moc"

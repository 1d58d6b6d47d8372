/*
 * Tests the workstation reports: the answers file title, the private temporary work database,
 * building summary and complete report data from a workstation's answers, and the report dialogs
 * reached through the main window's commands. Fixture creates an answers file with three
 * workstations and reopens it with a typed key, so each test starts from a known session. The
 * dialog tests register a handler with onDialog before dispatching a command, and queue file names
 * through DialogService for the PDF export. cleanup deletes the work database after every test.
 * The group tests cover the chooser dialog and the parsing of its entries.
 */
#include "GuiTestKit.h"
#include "PdfText.h"

#include "ListFixture.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/report/ReportRenderer.h"
#include "platform/db/SafeFile.h"
#include "questionnaire/Catalogue.h"
#include "questionnaire/Questionnaire.h"
#include "register/WorkstationRegister.h"
#include "results/FormGrupo.h"
#include "results/GroupChoice.h"
#include "results/WorkDatabase.h"
#include "results/WorkstationReport.h"

#include <QComboBox>
#include <QPrinterInfo>
#include <QTemporaryDir>

using namespace desklab;
using namespace desklab::testkit;

namespace {

QVector<CatalogueItem> catalogue()
{
    QVector<CatalogueItem> items;
    Catalogue::readAll(&items, nullptr);
    return items;
}

// A main window with an answers file holding three workstations; (1, 23) answered against
// the ideal on item 31 and on every screen item, the others never answered.
struct Fixture
{
    QTemporaryDir dir;
    FormDesklab window;
    QString path;

    explicit Fixture(const QString& typed = "clave")
    {
        // The file name gives the title "OFICINA 3" that the reports show as the entity.
        path = dir.filePath("Oficina 3.pue");
        AnswersSession& s = window.session();
        createAnswersFile(s, path);
        WorkstationRegister::add(s, {"23", "Recepción", "1", "Planta baja"});
        // Ninety answer slots; a blank slot is an unanswered item.
        QString answers(90, ' ');
        const QVector<CatalogueItem> items = catalogue();
        // Items 1 to 13 get the answer opposite to their ideal, so each counts as failed: an ideal
        // of "S" gets 'N', any other ideal gets 'S'.
        for (int p = 1; p <= 13; ++p) {
            answers[p - 1] = items[p - 1].rideal == QString("S") ? 'N' : 'S';
        }
        // Slot 30 is item 31 by position, answered against its ideal.
        answers[30] = 'N';
        s.Workstations.setValue("Preguntas", answers);
        s.Workstations.setValue("FEC_EVALUA", QDate(2026, 3, 5));
        s.Workstations.update();
        // The second workstation is added under the key "ana" and the third under "clave" again.
        // Reopening with "ana" then shows only group 12 in groupChooser.
        s.UserKey = "ana";
        WorkstationRegister::add(s, {"3", "Archivo", "12", "Sótano"});
        s.UserKey = "clave";
        WorkstationRegister::add(s, {"1", "Dirección", "2", QString()});
        // Reopening with the typed key decides which workstations the session shows; "nadie" in
        // emptyFileHasNoReports sees none.
        reopen(s, path, typed);
        showSession(window);
    }
};

} // namespace

class TestResults : public ReportSuite
{
    Q_OBJECT

private slots:
    // Running after every test means each test starts with no work database, which
    // workDatabaseLife checks first.
    void cleanup() { WorkDatabase::DeleteWorkDatabase(nullptr); }

    void fileTitle_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        // The title drops the folder and the last extension and is uppercased. Backslash paths
        // split too, and inner dots such as in "fichero.2001" are kept.
        QTest::addRow("windows path") << "C:\\Datos\\Oficina 3.pue" << "OFICINA 3";
        QTest::addRow("dots") << "C:\\a.b\\fichero.2001.pue" << "FICHERO.2001";
        QTest::addRow("unix path") << "/eval/oficina.pue" << "OFICINA";
        QTest::addRow("no extension") << "/eval/ofi" << "OFI";
    }

    void fileTitle()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(AnswersFileTitle(file), title);
    }

    void workDatabaseLife()
    {
        // No path exists before the first EnsureWorkDatabase.
        QVERIFY(WorkDatabase::WorkDatabasePath().isEmpty());
        QVERIFY(WorkDatabase::EnsureWorkDatabase());
        const QString first = WorkDatabase::WorkDatabasePath();
        QVERIFY(QFileInfo(first).fileName().startsWith("P_V"));
        // In a folder of its own in the temporary folder that only this user can open.
        const QString folder = QFileInfo(first).absolutePath();
        // The private folder must sit directly in the test's temporary folder m_temp.
        QCOMPARE(QFileInfo(folder).absolutePath(), QDir(m_temp.path()).absolutePath());
        // The mask keeps Qt's owner, group and other permission bits and drops its separate user
        // bits. Only read, write and execute for the owner may remain set.
        const QFileDevice::Permissions ownerGroupOther(0x7077);
        QCOMPARE(QFile::permissions(folder) & ownerGroupOther,
                 QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner));
        QVERIFY(WorkDatabase::EnsureWorkDatabase()); // a second report shares the copy
        QCOMPARE(WorkDatabase::WorkDatabasePath(), first);
        // Deleting removes the copy and its folder, and clears the stored path.
        QVERIFY(WorkDatabase::DeleteWorkDatabase(nullptr));
        QVERIFY(!QFile::exists(first));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(WorkDatabase::WorkDatabasePath().isEmpty());

        // Without the template nothing is made and nothing is left behind.
        QTemporaryDir empty;
        // A program folder without the template makes EnsureWorkDatabase fail.
        setProgramFolder(empty.path());
        QVERIFY(!WorkDatabase::EnsureWorkDatabase());
        // The program folder is restored before the checks, so later tests find the template even
        // if a check below fails.
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        QCOMPARE(QDir(m_temp.path()).entryList({"P_V*"}).size(), 0);
        // No entry with either prefix may be left, file or folder.
        QCOMPARE(QDir(m_temp.path()).entryList({"P_V*", "desklab-*"},
                                               QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(WorkDatabase::WorkDatabasePath().isEmpty());
    }

    // What killed runs left (a plain copy of an earlier version, an unlocked private folder)
    // goes before the next copy is made; the folder of a run still working stays.
    void staleWorkDatabasesRemoved()
    {
        const QDir temp(m_temp.path());
        // Writes a small file that begins with the SQLite header text.
        auto write = [](const QString& path) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("SQLite format 3");
        };
        // A loose copy lying directly in the temporary folder.
        write(temp.filePath("P_VAB12CD.TMP"));
        // A private folder with no run holding its lock.
        QVERIFY(temp.mkpath("desklab-informes-killed"));
        write(temp.filePath("desklab-informes-killed/P_V.TMP"));
        QVERIFY(temp.mkpath("desklab-informes-living"));
        write(temp.filePath("desklab-informes-living/P_V.TMP"));
        // Lacks the "P_V" prefix, so it must survive the cleanup.
        write(temp.filePath("otro.TMP"));
        {
            // A run still working holds its folder's lock.
            SafeFile::FolderLock living(temp.filePath("desklab-informes-living"));
            QVERIFY(living.held());
            QVERIFY(WorkDatabase::EnsureWorkDatabase());
            QVERIFY(!QFileInfo::exists(temp.filePath("P_VAB12CD.TMP")));
            QVERIFY(!QFileInfo::exists(temp.filePath("desklab-informes-killed")));
            QVERIFY(QFileInfo::exists(temp.filePath("desklab-informes-living/P_V.TMP")));
            QVERIFY(QFileInfo::exists(temp.filePath("otro.TMP")));
            QVERIFY(WorkDatabase::DeleteWorkDatabase(nullptr));
        }
        // Once that run has ended, the start of the next one removes its folder.
        QCOMPARE(WorkDatabase::RemoveStale(), 1);
        QVERIFY(!QFileInfo::exists(temp.filePath("desklab-informes-living")));
        // Removes the unrelated file itself so later tests start clean; the QVERIFY also proves
        // the cleanup never deleted it.
        QVERIFY(QFile::remove(temp.filePath("otro.TMP")));
    }

    void completeReportRows()
    {
        Fixture f;
        f.window.session().Workstations.moveFirst(); // (1, 23)
        ReportDefinition report;
        ReportData data;
        // With true, build fills one row per catalogue item, 81 rows in all, plus the report's
        // captions.
        QVERIFY(WorkstationReport::build(true, catalogue(), f.window.session().Workstations,
                                         f.path, &report, &data, nullptr));
        QCOMPARE(data.rowCount(), 81);
        QStringList ordinals;
        int crosses = 0;
        for (int r = 0; r < 81; ++r) {
            // Records GRUPO only where it changes. The list therefore reads 1 to 5 only if each
            // heading's rows are contiguous and in order.
            if (ordinals.isEmpty() || ordinals.last() != data.value(r, "GRUPO").toString()) {
                ordinals << data.value(r, "GRUPO").toString();
            }
            // Each comparison adds 1 when the mark column holds "X".
            crosses += data.value(r, "RD").toString() == "X";
            crosses += data.value(r, "ON").toString() == "X";
        }
        QCOMPARE(ordinals, QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(data.value(25, "GRUPO").toString(), QStringLiteral("2")); // position 26
        QCOMPARE(data.value(30, "TOTRD").toInt(), 1); // item 31: one cross, not three
        QCOMPARE(data.value(30, "RD").toString(), QStringLiteral("X"));
        QCOMPARE(crosses, 14); // the 13 screen items and item 31
        QCOMPARE(report.labelCaption("SectionP", "rlblc1"), QStringLiteral("OFICINA 3"));
        QCOMPARE(report.labelCaption("SectionP", "rlblC6"), QStringLiteral("05/03/2026"));

        const QString pdf = QDir(m_temp.path()).filePath("completo.pdf");
        QVERIFY(ReportRenderer(report, data).writePdf(pdf, nullptr));
        const QString text = pdfToText(pdf, 1).simplified();
        QVERIFY(text.contains("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD (COMPLETO)"));
        QVERIFY(text.contains("Recepción"));
        // The whole document is read, because the heading total can fall on a later page.
        const QString all = pdfToText(pdf).simplified();
        // The heading title appears here in mixed case.
        QVERIFY(all.contains("TOTAL ITEMS INCUMPLIDOS SOBRE: Mobiliario del puesto"));
    }

    void summaryCounts()
    {
        Fixture f;
        Recordset& rs = f.window.session().Workstations;
        rs.moveFirst();
        const ReportDefinition report = WorkstationReport::summary(catalogue(), rs, f.path);
        // Item 31 counts three times in "Mesa y otros elementos" and in the totals.
        QCOMPARE(report.labelCaption("SectionH", "rlbl3"), QStringLiteral("3"));
        QCOMPARE(report.labelCaption("SectionH", "rlbl5"), QStringLiteral("3"));
        const int screenRd = report.labelCaption("SectionH", "rlbl0").toInt();
        const int screenOn = report.labelCaption("SectionH", "rlbl0t").toInt();
        // The catalogue splits the screen items between RD and ON, so only their sum, 13, is
        // fixed.
        QCOMPARE(screenRd + screenOn, 13);
        // The grand RD total is the screen items' RD count plus item 31's three, so those three
        // land in RD.
        QCOMPARE(report.labelCaption("SectionH", "rlbl11").toInt(), screenRd + 3);

        rs.moveLast(); // never answered: zeros and an empty date
        const ReportDefinition blank = WorkstationReport::summary(catalogue(), rs, f.path);
        QCOMPARE(blank.labelCaption("SectionH", "rlblC6"), QString());
        // A blank workstation's grand ON total reads "0", not an empty caption.
        QCOMPARE(blank.labelCaption("SectionH", "rlbl11t"), QStringLiteral("0"));
    }

    void commandsThroughTheWindow()
    {
        Fixture f;
        f.window.session().Workstations.moveFirst();
        bool shown = false;
        // The handler runs when the dialog named "DRResumenP" opens during the dispatch below, so
        // it must be registered first.
        onDialog("DRResumenP", [&](QDialog* d) {
            shown = d->windowTitle().contains("(RESUMEN)");
            // Only without any printer does clicking print produce the message checked below.
            if (QPrinterInfo::availablePrinters().isEmpty()) {
                click(d, "BtnImprimir"); // no printer: the engine's error 8506
            }
            d->reject();
        });
        f.window.dispatch("Resumen");
        QVERIFY(shown);
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            QCOMPARE(MessageSeam::shownTexts(),
                     QStringList{"Opción no disponible\nNo hay ninguna impresora instalada."});
        }
        // Showing the report leaves the current workstation at the first record.
        QCOMPARE(f.window.session().Workstations.absolutePosition(), 1);

        bool complete = false;
        onDialog("DRComp", [&](QDialog* d) {
            complete = true;
            d->reject();
        });
        f.window.dispatch("Completo");
        QVERIFY(complete);
    }

    // Both workstation reports of a workstation never answered say so in words; its counts
    // stay zero. A row with answers but no date (brought in from elsewhere) is evaluated.
    void notEvaluatedWorkstation_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("answersWithoutDate");
        QTest::addColumn<bool>("notEvaluated");
        // Position 1 is workstation 23 of group 1, and position 3 is workstation 3 of group 12,
        // the one never answered.
        QTest::addRow("summary, answered") << "Resumen"
                                           << "DRResumenP" << 1 << false << false;
        QTest::addRow("summary, never answered") << "Resumen"
                                                 << "DRResumenP" << 3 << false << true;
        QTest::addRow("complete, answered") << "Completo"
                                            << "DRComp" << 1 << false << false;
        QTest::addRow("complete, never answered") << "Completo"
                                                  << "DRComp" << 3 << false << true;
        QTest::addRow("summary, answers without a date") << "Resumen"
                                                         << "DRResumenP" << 3 << true << false;
    }

    void notEvaluatedWorkstation()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(int, position);
        QFETCH(bool, answersWithoutDate);
        QFETCH(bool, notEvaluated);
        Fixture f;
        Recordset& rs = f.window.session().Workstations;
        QVERIFY(rs.setAbsolutePosition(position));
        if (answersWithoutDate) {
            // Gives the never-answered workstation one answer but still no date.
            rs.setValue("Preguntas", "S" + QString(89, ' '));
            QVERIFY(rs.update());
        }
        const QString pdf = QDir(m_temp.path()).filePath(window + ".pdf");
        // Removes a file left by an earlier row, so exported reflects only this export.
        QFile::remove(pdf);
        // The queued name answers the next save dialog the export opens.
        DialogService::queueFileName(pdf);
        bool exported = false;
        onDialog(window, [&](QDialog* d) {
            click(d, "BtnPdf");
            // Checked inside the handler while the dialog is still open, so the file must exist as
            // soon as the button is clicked.
            exported = QFile::exists(pdf);
            d->reject();
        });
        f.window.dispatch(command);
        QVERIFY(exported);
        const QString text = pdfToText(pdf, 1).simplified();
        QVERIFY2(text.contains("FECHA DE RECOGIDA DE DATOS:"), qPrintable(text));
        QCOMPARE(text.contains(WorkstationReport::NotEvaluatedText), notEvaluated);
        if (command == "Resumen" && notEvaluated) {
            // The never-answered summary shows both grand totals as zero.
            QVERIFY(text.contains("TOTAL SOBRE TODOS LOS ASPECTOS 0 0"));
        }
        // The export starts in the answers file's folder with a name that says which report
        // of which workstation.
        const QString workstation = position == 1 ? "grupo 1 puesto 23" : "grupo 12 puesto 3";
        // The proposed path joins the answers file's folder, the command and the workstation, for
        // example "…/Resumen grupo 1 puesto 23.pdf".
        QCOMPARE(DialogService::initialPaths(),
                 QStringList{f.dir.path() + "/" + command + " " + workstation + ".pdf"});
    }

    // A workstation evaluated in part says under the date how many items the questionnaire
    // would still ask; the items its branching passes over are not counted, and a whole
    // evaluation says nothing. The counts stay as they are.
    void incompleteEvaluation_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("answers"); // "all S", "first only" or "all S but"
        QTest::addColumn<QStringList>("changed"); // item numbers and their answers
        QTest::addColumn<int>("unanswered");
        for (const QString& command : {QString("Resumen"), QString("Completo")}) {
            const QString window = command == "Resumen" ? "DRResumenP" : "DRComp";
            const QByteArray c = command.toUtf8();
            // "all S" answers the 81 item slots with 'S' and leaves the last 9 blank.
            QTest::addRow("%s, whole", c.constData()) << command << window << "all S"
                                                       << QStringList{} << 0;
            // Item 1 alone: 31, 42 and 67a left blank pass over their dependents 31a, 31b and
            // 43 and ask 67b; 51 left blank asks 52a to 52d.
            QTest::addRow("%s, one of 81", c.constData()) << command << window << "first only"
                                                           << QStringList{} << 77;
            QTest::addRow("%s, one left blank", c.constData())
                << command << window << "all S" << QStringList{"12", " "} << 1;
            // Answering 31 and 51 with 'N' passes over their dependents, so leaving those blank
            // leaves nothing unanswered.
            QTest::addRow("%s, dependents passed over", c.constData())
                << command << window << "all S"
                << QStringList{"31", "N", "31a", " ", "31b", " ", "51", "N", "52a", " ", "52b",
                               " ", "52c", " ", "52d", " "}
                << 0;
            // 51 left blank asks 52a to 52d. 52c and 52d keep their 'S', so 51, 52a and 52b make
            // 3.
            QTest::addRow("%s, dependents asked", c.constData())
                << command << window << "all S"
                << QStringList{"51", " ", "52a", " ", "52b", " "} << 3;
        }
    }

    void incompleteEvaluation()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, answers);
        QFETCH(QStringList, changed);
        QFETCH(int, unanswered);
        Fixture f;
        const QVector<CatalogueItem> items = catalogue();
        // "first only" answers slot 1 alone; any other value is treated as "all S".
        QString text = answers == "first only" ? "S" + QString(89, ' ')
                                               : QString(81, 'S') + QString(9, ' ');
        // Reads changed as pairs of item number and answer; an odd trailing entry is ignored.
        for (int i = 0; i + 1 < changed.size(); i += 2) {
            for (const CatalogueItem& item : items) {
                if (item.numero == changed[i]) {
                    // cuenta is the item's 1-based slot, so its answer goes at cuenta - 1. Items
                    // whose numero matches no entry stay as they are.
                    text[item.cuenta - 1] = changed[i + 1].at(0);
                }
            }
        }
        // Checks the questionnaire's own count first, so a wrong report text can be told apart
        // from a wrong count.
        QCOMPARE(Questionnaire::unansweredItems(items, text), unanswered);
        Recordset& rs = f.window.session().Workstations;
        QVERIFY(rs.setAbsolutePosition(1));
        rs.setValue("Preguntas", text);
        QVERIFY(rs.update());
        const QString pdf = QDir(m_temp.path()).filePath(window + "-parte.pdf");
        QFile::remove(pdf);
        DialogService::queueFileName(pdf);
        onDialog(window, [&](QDialog* d) {
            click(d, "BtnPdf");
            d->reject();
        });
        f.window.dispatch(command);
        const QString shown = pdfToText(pdf, 1).simplified();
        // The evaluation date must still show; a partial evaluation is not treated as never
        // answered.
        QVERIFY2(shown.contains("FECHA DE RECOGIDA DE DATOS: 05/03/2026"), qPrintable(shown));
        QCOMPARE(shown.contains("EVALUACIÓN INCOMPLETA"), unanswered > 0);
        if (unanswered > 0) {
            QVERIFY2(shown.contains(QString("EVALUACIÓN INCOMPLETA: %1 ítems sin contestar")
                                        .arg(unanswered)),
                     qPrintable(shown));
        }
        QVERIFY(!shown.contains(WorkstationReport::NotEvaluatedText));
    }

    // "Exportar a PDF" remembers its folder for each answers file: a report of another file
    // is proposed in that file's own folder, and the first file keeps its own choice.
    void pdfFolderRememberedPerAnswersFile()
    {
        // Two fixtures mean two answers files in two separate temporary folders.
        Fixture first;
        Fixture second;
        QTemporaryDir elsewhere;
        auto exportPdf = [](Fixture& f, const QString& name) {
            f.window.session().Workstations.setAbsolutePosition(1);
            DialogService::queueFileName(name);
            onDialog("DRResumenP", [](QDialog* d) {
                click(d, "BtnPdf");
                d->reject();
            });
            f.window.dispatch("Resumen");
            // Returns the last path the save dialog was offered, so each call reports what that
            // export proposed.
            return DialogService::initialPaths().constLast();
        };
        const QString pdf = elsewhere.filePath("uno.pdf");
        // The first export of a file is proposed in that file's folder, but it is saved elsewhere.
        QCOMPARE(QFileInfo(exportPdf(first, pdf)).absolutePath(), first.dir.path());
        QVERIFY(QFile::exists(pdf));
        // The next export of the same file is proposed in the folder chosen last time.
        QCOMPARE(QFileInfo(exportPdf(first, QString())).absolutePath(), elsewhere.path());
        // The other file is not affected by that choice and starts in its own folder.
        QCOMPARE(QFileInfo(exportPdf(second, QString())).absolutePath(), second.dir.path());
        QCOMPARE(QFileInfo(exportPdf(first, QString())).absolutePath(), elsewhere.path());
    }

    void emptyFileHasNoReports()
    {
        Fixture f("nadie");
        f.window.dispatch("Resumen");
        f.window.dispatch("Completo");
        // One message per command, in dispatch order.
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"No hay datos a tratar", "No hay datos a tratar"}));
    }

    void groupChooser_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("entries");
        QTest::addRow("full access")
            << "clave" << QStringList({"Todos", "1: Planta baja", "2: ", "12: Sótano"});
        QTest::addRow("restricted") << "ana" << QStringList({"Todos", "12: Sótano"});
    }

    void groupChooser()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, entries);
        Fixture f(typed);
        // A group name typed in another case is the same group, shown once.
        if (f.window.session().fullAccess()) {
            // Adds group 1 again in upper case; the expected list still holds a single "1: Planta
            // baja". Only a full-access session adds it.
            QVERIFY(
                WorkstationRegister::add(f.window.session(), {"24", "Caja", "1", "PLANTA BAJA"})
                    .ok());
        }
        QStringList seen;
        onDialog("FormGrupo", [&](QDialog* d) {
            auto* combo = d->findChild<QComboBox*>("CmbGrupo");
            for (int i = 0; i < combo->count(); ++i) seen << combo->itemText(i);
            // Index 1 is the first real group, so the answer is not "all".
            combo->setCurrentIndex(1);
            click(d, "CmdOK");
        });
        const std::optional<GroupChoice::Answer> chosen = FormGrupo::ask(&f.window);
        QCOMPARE(seen, entries);
        QVERIFY(chosen);
        // The expected answer is parsed from the same entry text the combo shows.
        const GroupChoice::Answer expected = GroupChoice::parse(entries[1], &f.window.session());
        QCOMPARE(chosen->grupo, expected.grupo);
        QCOMPARE(chosen->entidad, expected.entidad);
        QVERIFY(!chosen->all);
        // Cancelling returns an empty optional.
        onDialog("FormGrupo", [&](QDialog* d) { click(d, "CmdCancel"); });
        QVERIFY(!FormGrupo::ask(&f.window));
    }

    void groupAnswers_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("parsed");
        QTest::addRow("cancelled") << QString(QChar(255)) << "cancelled";
        QTest::addRow("all") << "" << "all";
        // The trailing blank is trimmed from the name. The split is made at the last colon, so "A:
        // b: c" gives group "A: b" and name "c".
        QTest::addRow("group") << "1: Planta baja " << "1|Planta baja";
        QTest::addRow("colon in the name") << "A: b: c" << "A: b|c";
        QTest::addRow("no name") << "2: " << "2|";
    }

    void groupAnswers()
    {
        QFETCH(QString, tag);
        QFETCH(QString, parsed);
        const GroupChoice::Answer a = GroupChoice::parse(tag);
        // Folds the answer into one string: "cancelled", "all" or "grupo|entidad".
        const QString seen = a.cancelled ? "cancelled" : a.all ? "all" : a.grupo + "|" + a.entidad;
        QCOMPARE(seen, parsed);
    }
};

QTEST_MAIN(TestResults)
#include "test_results.moc"

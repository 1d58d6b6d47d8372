/*
 * Tests the workstation listings and item lists built from a session, checking the report data
 * rows, the report definition's captions and the rendered PDF text. Some slots build reports
 * directly from a SessionFixture. Others go through the main window's commands with ListFixture,
 * answering the group dialog and catching the preview with onDialog handlers registered before
 * each dispatch. Station numbers are checked for one reading order across the grid, the listing,
 * the three item lists and the batch book. A group choice is also checked when its denomination
 * holds a colon.
 */
#include "GuiTestKit.h"
#include "ListFixture.h"
#include "results/GroupChoice.h"
#include "PdfText.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/report/ReportPreview.h"
#include "results/BatchReports.h"
#include "results/ItemLists.h"
#include "results/Listings.h"
#include "results/WorkDatabase.h"

#include <QComboBox>

using namespace desklab;
using namespace desklab::testkit;

namespace {

QList<Station> stations()
{
    // Two groups of two stations each, none of them answered. The last row carries an extra owner
    // field, so a session opened with that name sees only that row.
    return {{"9", "Nave", "2", "Torno", QVariant(), QDate()},
            {"10", "Oficina", "1", "Caja", QVariant(), QDate()},
            {"9", "Nave", "10", "Fresa", QVariant(), QDate()},
            {"10", "Oficina", "3", "Mostrador", QVariant(), QDate(), "ana"}};
}

QStringList keys(const ReportData& data)
{
    // Each row becomes GRUPO/NUM_P, so group 9 station 10 gives 9/10, and both order and content
    // compare as one list.
    QStringList seen;
    for (int r = 0; r < data.rowCount(); ++r) {
        seen << data.value(r, "GRUPO").toString() + "/" + data.value(r, "NUM_P").toString();
    }
    return seen;
}

} // namespace

class TestListings : public ReportSuite
{
    Q_OBJECT

private slots:

    void rows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QStringList>("expected");
        // Group 9 sorts before 10 and station 2 before 10, by numeric value. The second row passes
        // the group with spaces around it and still matches group 9.
        QTest::addRow("all, numbers in order")
            << "clave" << Listings::AllTitle << "" << QStringList{"9/2", "9/10", "10/1", "10/3"};
        QTest::addRow("one group, trimmed")
            << "clave" << Listings::groupTitle("9") << " 9 " << QStringList{"9/2", "9/10"};
        // The restricted user gets only their own row, even though no group is given.
        QTest::addRow("restricted mode")
            << "ana" << Listings::GroupsTitle << "" << QStringList{"10/3"};
    }

    void rows()
    {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QString, grupo);
        QFETCH(QStringList, expected);
        SessionFixture f(stations(), typed);
        ReportDefinition report;
        ReportData data;
        DbError error;
        QCOMPARE(Listings::build(&f.session(), title, grupo, &report, &data, &error),
                 ReportOutcome::Ready);
        QCOMPARE(keys(data), expected);
        QCOMPARE(report.labelCaption("SectionP", "rlblc1"), title);
        QCOMPARE(report.labelCaption("SectionP", "rlblc2"), QStringLiteral("ENTIDAD: OFICINA 3"));

        const QString pdf = QDir(m_temp.path()).filePath("listado.pdf");
        // Renders the definition to a PDF in the suite's temporary directory, then checks the
        // captions, column headers and page footer in its text.
        QVERIFY(ReportRenderer(report, data).writePdf(pdf, nullptr));
        const QString text = pdfToText(pdf).simplified();
        QVERIFY(text.contains(title));
        QVERIFY(text.contains("ENTIDAD: OFICINA 3"));
        QVERIFY(!text.contains("EMPRESA"));
        QVERIFY(text.contains("GRUPO Nº DENOMINACIÓN GRUPO PUESTO Nº DENOMINACIÓN PUESTO"));
        QVERIFY(text.contains("Página 1"));
        // Only the full listing holds both of these rows, so their relative order is checked only
        // there.
        if (expected.size() == 4) {
            QVERIFY(text.indexOf("9 Nave 10 Fresa") < text.indexOf("10 Oficina 1 Caja"));
        }
    }

    void commandsThroughTheWindow()
    {
        ListFixture f(stations());
        Recordset& rs = f.session().Workstations;
        // The grid cursor is set to a known row to check that none of the commands move it.
        rs.setAbsolutePosition(3);
        QStringList seen;
        // Records each preview's window title with its main caption, then closes the preview.
        auto grab = [&](QDialog* d) {
            const ReportDefinition& r = static_cast<ReportPreview*>(d)->renderer().definition();
            seen << d->windowTitle() + "|" + r.labelCaption("SectionP", "rlblc1");
            d->reject();
        };
        onDialog("DRList", grab);
        f.window.dispatch("Todos");
        // OK with the default entry lists every group, the next run picks index 1, and the last
        // one cancels. So no preview opens the third time and only three captions are recorded.
        onDialog("FormGrupo", [&](QDialog* d) { click(d, "CmdOK"); });
        onDialog("DRList", grab);
        f.window.dispatch("Grupos");
        onDialog("FormGrupo", [&](QDialog* d) {
            d->findChild<QComboBox*>("CmbGrupo")->setCurrentIndex(1); // "9: Nave"
            click(d, "CmdOK");
        });
        onDialog("DRList", grab);
        f.window.dispatch("Grupos");
        onDialog("FormGrupo", [&](QDialog* d) { click(d, "CmdCancel"); });
        f.window.dispatch("Grupos");
        QCOMPARE(seen, QStringList({"LISTADO DE PUESTOS|LISTADO DE TODOS LOS PUESTOS",
                                    "LISTADO DE PUESTOS|LISTADO DE GRUPOS",
                                    "LISTADO DE PUESTOS|LISTADO DEL GRUPO: 9"}));
        // No message box appeared on any of these paths.
        QCOMPARE(MessageSeam::shownTexts(), QStringList());
        QCOMPARE(rs.absolutePosition(), 3);

        // A user who owns no row gets the no-data message from both commands instead of a preview.
        ListFixture empty(stations(), "nadie");
        empty.window.dispatch("Todos");
        empty.window.dispatch("Grupos");
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"No hay datos a tratar", "No hay datos a tratar"}));
    }

    // Workstation numbers read as people read them, the same in the grid, the listing, the
    // three item lists and the book of workstation reports: 1, 2, 7a, 10, 100, a1, B2.
    void numbersInReadingOrderEverywhere()
    {
        const QStringList expected{"1", "2", "7a", "10", "100", "a1", "B2"};
        QList<Station> stations;
        // Four spaces then S put an S at position 5 of every answer string, so every station fails
        // item 5 and appears in the item lists.
        const QString fails5(4, QLatin1Char(' '));
        // Stations are added out of order, so the expected order can only come from sorting.
        // Numbers sort by value with 7a after 2 and before 10, then entries starting with a
        // letter, a1 before B2, although plain character codes would put B first.
        for (const char* number : {"100", "B2", "7a", "1", "a1", "10", "2"}) {
            const QString n = QString::fromLatin1(number);
            stations << Station{"1", "Oficina", n, "P-" + n, fails5 + "S", QDate(2025, 3, 1)};
        }
        SessionFixture f(stations);
        Recordset& grid = f.session().Workstations;
        QStringList seen;
        for (grid.moveFirst(); !grid.eof(); grid.moveNext()) {
            seen << grid.text("NUM_P");
        }
        QCOMPARE(seen, expected);

        ReportDefinition report;
        ReportData data;
        DbError error;
        auto numbers = [](const ReportData& rows, const QString& field) {
            QStringList values;
            for (int r = 0; r < rows.rowCount(); ++r) {
                values << rows.value(r, field).toString();
            }
            return values;
        };
        QCOMPARE(Listings::build(&f.session(), Listings::AllTitle, {}, &report, &data, &error),
                 ReportOutcome::Ready);
        QCOMPARE(numbers(data, "NUM_P"), expected);

        const QVector<CatalogueItem> catalogue = readCatalogue();
        // The tag built from item 5 alone selects that item, and every station fails it, so all
        // seven rows are listed.
        QCOMPARE(ItemLists::oneItem(&f.session(), catalogue,
                                    ItemLists::parseItemTag(ItemLists::itemTag("", "", "5")),
                                    &report, &data, &error),
                 ReportOutcome::Ready);
        QCOMPARE(numbers(data, "NUM_P"), expected);
        // The several-items list puts an item's failing stations on one row, in fields NUM_P1 to
        // NUM_P7.
        QCOMPARE(ItemLists::severalItems(&f.session(), catalogue, GroupChoice::parse(""), &report,
                                         &data, &error),
                 ReportOutcome::Ready);
        QStringList line;
        for (int i = 1; i <= 7; ++i) {
            line << data.value(0, QStringLiteral("NUM_P%1").arg(i)).toString();
        }
        QCOMPARE(line, expected);
        QVERIFY(ItemLists::general(&report, &data, &error));
        QCOMPARE(numbers(data, "NUM_P"), expected);

        // The book: one report per workstation, in the grid's order.
        auto book = BatchReports::book(false, catalogue,
                                       BatchReports::selection(f.session(), nullptr),
                                       f.session().CurrentFile);
        QString message;
        QVERIFY2(book->paginate({}, &message), qPrintable(message));
        const QString pdf = QDir(m_temp.path()).filePath("libro.pdf");
        QVERIFY(book->writePdf(pdf, &message));
        // Page i of the book must name the station P- followed by the i-th expected number.
        for (int page = 1; page <= expected.size(); ++page) {
            QVERIFY2(pdfToText(pdf, page).contains("P-" + expected[page - 1]),
                     qPrintable(QString::number(page)));
        }
        // Removes the work database before the next slot runs.
        WorkDatabase::DeleteWorkDatabase(nullptr);
    }

    // A denomination may hold ": " itself: the chosen entry still names its group, and an
    // entry that names no row splits before its last ": ".
    void groupWhoseNameHoldsAColon()
    {
        ListFixture f({{"7", "Planta: norte", "1", "Mesa", QVariant(), QDate()},
                       {"8", "Taller", "2", "Banco", QVariant(), QDate()}});
        QString title;
        onDialog("FormGrupo", [&](QDialog* d) {
            auto* combo = d->findChild<QComboBox*>("CmbGrupo");
            // Selects the entry by its full text, which carries the group number and the whole
            // denomination.
            combo->setCurrentIndex(combo->findText("7: Planta: norte"));
            click(d, "CmdOK");
        });
        onDialog("DRList", [&](QDialog* d) {
            const ReportDefinition& r = static_cast<ReportPreview*>(d)->renderer().definition();
            title = r.labelCaption("SectionP", "rlblc1");
            d->reject();
        });
        f.window.dispatch("Grupos");
        QCOMPARE(title, Listings::groupTitle("7"));
        QCOMPARE(MessageSeam::shownTexts(), QStringList());

        // With a session, an entry whose part before the first colon names an existing group
        // splits there, so the later colon stays inside the denomination.
        const GroupChoice::Answer named = GroupChoice::parse("7: Planta: norte", &f.session());
        QCOMPARE(named.grupo + "|" + named.entidad, QString("7|Planta: norte"));
        // Group 9 matches no row here, so the split gives group 9: a and denomination b.
        const GroupChoice::Answer unknown = GroupChoice::parse("9: a: b", &f.session());
        QCOMPARE(unknown.grupo + "|" + unknown.entidad, QString("9: a|b"));
    }
};

QTEST_MAIN(TestListings)
#include "test_listings.moc"

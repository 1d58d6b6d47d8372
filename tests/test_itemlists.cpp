/*
 * Tests the reports that list workstations failing catalogue items. It covers item number and text
 * formatting, the item chooser's tag, the several-items list with its general follow-up, and the
 * one-item list. The cases include captions for all groups, one group and a restricted password,
 * workstation numbers shared by two groups, an empty result and an unknown item. The window
 * commands are also covered, with their cancel and failure paths. Most cases build a session of
 * workstations with SessionFixture and call ItemLists directly, reading rows and label captions
 * and checking the text of a rendered PDF. The window cases use ListFixture and dispatch commands,
 * and every case deletes the work database afterwards.
 */
#include "GuiTestKit.h"
#include "ListFixture.h"
#include "PdfText.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/report/ReportPreview.h"
#include "results/Evaluation.h"
#include "results/ItemLists.h"
#include "results/WorkDatabase.h"

#include <QComboBox>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// The answer string with the given answers at the given positions, blank elsewhere.
QString answered(const QList<QPair<int, char>>& answers)
{
    // A 90-character blank answer string; positions are 1-based, so {5, 'S'} sets index 4, and
    // every position must lie within 1 to 90.
    QString text(90, QLatin1Char(' '));
    for (const auto& [position, answer] : answers) {
        text[position - 1] = QLatin1Char(answer);
    }
    return text;
}

// Linear search of the catalogue by cuenta, the item's position; a default item comes back when no
// entry matches.
CatalogueItem itemAt(int position)
{
    for (const CatalogueItem& item : readCatalogue()) {
        if (item.cuenta == position) {
            return item;
        }
    }
    return {};
}

// Every column of row r as text, in column order, so whole rows can be compared at once.
QStringList row(const ReportData& data, int r)
{
    QStringList values;
    for (int c = 0; c < data.columns().size(); ++c) {
        values << data.value(r, c).toString();
    }
    return values;
}

// Encodes the choice into a tag and parses it back, the same tag path the chooser dialog uses.
ItemLists::ItemChoice choose(const QString& grupo, const QString& entidad, const QString& item)
{
    return ItemLists::parseItemTag(ItemLists::itemTag(grupo, entidad, item));
}

} // namespace

class TestItemLists : public ReportSuite
{
    Q_OBJECT

private slots:
    // Deletes the work database the report calls leave behind, so each case starts without one.
    void cleanup() { WorkDatabase::DeleteWorkDatabase(nullptr); }

    void itemTexts_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("nitem");
        QTest::addColumn<QString>("rd");
        // Royal Decree items get two blanks and the decree reference after the number, and other
        // items a single blank; positions and labels differ after 31a, as position 32 is 31a and
        // 75 is 67a.
        QTest::addRow("item 5 of the Royal Decree") << 5 << "05"
                                                    << "5  (R.D. 488/1997)";
        QTest::addRow("item 3 of other standards") << 3 << "03"
                                                   << "3 ";
        QTest::addRow("item 12 of other standards") << 12 << "12"
                                                    << "12 ";
        QTest::addRow("item 14") << 14 << "14"
                                 << "14  (R.D. 488/1997)";
        QTest::addRow("item 31a") << 32 << "31a"
                                  << "31a  (R.D. 488/1997)";
        QTest::addRow("item 67a of other standards") << 75 << "67a"
                                                     << "67a ";
    }

    void itemTexts()
    {
        QFETCH(int, position);
        QFETCH(QString, nitem);
        QFETCH(QString, rd);
        const CatalogueItem item = itemAt(position);
        // One-digit labels come out two characters wide, as 5 becomes 05, while 31a and 67a are
        // unchanged.
        QCOMPARE(ItemLists::nitem(item.numero), nitem);
        QCOMPARE(ItemLists::rdText(item), rd);
    }

    void chooserAnswers()
    {
        const ItemLists::ItemChoice c = choose("12", "Sótano", "31a");
        QVERIFY(!c.cancelled);
        QCOMPARE(QStringList({c.grupo, c.entidad, c.item}), QStringList({"12", "Sótano", "31a"}));
        // A tag made of the single character 255 reads as a cancelled choice.
        QVERIFY(ItemLists::parseItemTag(QString(QChar(255))).cancelled);
    }

    // Nine workstations fail item 5: two lines under one head, eight numbers and then one,
    // group first and numbers as people read them; with two groups each number names its group.
    void severalItemsLayout()
    {
        QList<Station> stations;
        // Numbers 1 to 8 and 10 in group 1 all answer "S" at position 5, the failing answer per
        // the note below.
        for (const char* n : {"1", "2", "3", "4", "5", "6", "7", "8", "10"}) {
            stations << Station{"1",
                                "A",
                                n,
                                QStringLiteral("Puesto ") + n,
                                answered({{5, 'S'}}),
                                QDate(2025, 5, 1)};
        }
        // Item 5's ideal answer is "N": this workstation fails item 3 only.
        stations << Station{"2", "B", "9", "Otro", answered({{5, 'N'}, {3, 'N'}}), QDate()};
        SessionFixture f(stations);
        ReportDefinition report;
        ReportData data;
        DbError error;
        // An empty group entry parses to every group.
        QCOMPARE(ItemLists::severalItems(&f.session(), readCatalogue(), GroupChoice::parse(""),
                                         &report, &data, &error),
                 ReportOutcome::Ready);
        QCOMPARE(data.rowCount(), 3);
        // Each row holds the label, the item text and eight number slots; item 3 comes before item
        // 5, and the unused slots are blank.
        QCOMPARE(row(data, 0), QStringList({"03", "3 ", "2/9", "", "", "", "", "", "", ""}));
        // The ninth failing number, 1/10, spills into a second row after 1/8, so ordering is
        // numeric rather than by text.
        QCOMPARE(row(data, 1), QStringList({"05", "5  (R.D. 488/1997)", "1/1", "1/2", "1/3",
                                            "1/4", "1/5", "1/6", "1/7", "1/8"}));
        QCOMPARE(row(data, 2),
                 QStringList({"05", "5  (R.D. 488/1997)", "1/10", "", "", "", "", "", "", ""}));
        // rlblc5 counts the evaluated workstations, 10 here; rlblC4 shows the date; with only
        // group 2 below, whose workstation has a null date, it is empty.
        QCOMPARE(report.labelCaption("SectionH", "rlblc5"), QStringLiteral("10"));
        QCOMPARE(report.labelCaption("SectionH", "rlblc3"), QStringLiteral("TODOS"));
        QCOMPARE(report.labelCaption("SectionH", "rlblC4"), QStringLiteral("01/05/2025"));

        const QString pdf = QDir(m_temp.path()).filePath("items.pdf");
        QVERIFY(ReportRenderer(report, data).writePdf(pdf, nullptr));
        const QString text = pdfToText(pdf).simplified();
        QVERIFY(text.contains("LISTADO DE PUESTOS QUE INCUMPLEN ITEMS"));
        QVERIFY(text.contains("Nº DE ITEM INCUMPLIDO: 5 (R.D. 488/1997)"));
        QCOMPARE(text.count("Nº DE ITEM INCUMPLIDO:"), 2); // items 3 and 5, one head each
        QVERIFY(text.contains("1/1 1/2 1/3 1/4 1/5 1/6 1/7 1/8 1/10"));
        QVERIFY(text.contains("(GRUPO/PUESTO)"));
        QVERIFY(text.contains("NÚMERO DE PUESTOS EVALUADOS: 10 Puestos sin evaluar: 0"));

        // The general list: every failing workstation once.
        ReportDefinition general;
        ReportData rows;
        QVERIFY(ItemLists::general(&general, &rows, &error));
        // The general list holds each of the ten failing workstations once, group 2's after group
        // 1's number 10.
        QCOMPARE(rows.rowCount(), 10);
        QCOMPARE(row(rows, 1), QStringList({"1", "2", "Puesto 2"}));
        QCOMPARE(row(rows, 8), QStringList({"1", "10", "Puesto 10"}));
        QCOMPARE(row(rows, 9), QStringList({"2", "9", "Otro"}));
        QVERIFY(ReportRenderer(general, rows).writePdf(pdf, nullptr));
        QVERIFY(pdfToText(pdf).simplified().contains("GRUPO Nº PUESTO DENOMINACIÓN PUESTO"));

        // One group only.
        QCOMPARE(ItemLists::severalItems(&f.session(), readCatalogue(), GroupChoice::parse("2: B"),
                                         &report, &data, &error),
                 ReportOutcome::Ready);
        QCOMPARE(data.rowCount(), 1);
        QCOMPARE(row(data, 0), QStringList({"03", "3 ", "9", "", "", "", "", "", "", ""}));
        QCOMPARE(report.labelCaption("SectionH", "rlblc2"), QStringLiteral("2"));
        QCOMPARE(report.labelCaption("SectionH", "rlblc3"), QStringLiteral("B"));
        QCOMPARE(report.labelCaption("SectionH", "rlblC4"), QString());
    }

    // Each item on its own: 31a is listed although 31 fails, and 67b (position 76) follows
    // the general rule although 67a was answered "S".
    void itemsAlone_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<bool>("failsInFull");
        QTest::addColumn<bool>("listed");
        QTest::addRow("dependent of a failed item")
            << "31a" << answered({{31, 'N'}, {32, 'N'}}) << false << true;
        QTest::addRow("position 76 alone")
            << "67b" << answered({{75, 'S'}, {76, 'N'}}) << false << true;
        QTest::addRow("position 75 answered S")
            << "67a" << answered({{75, 'S'}, {76, 'N'}}) << false << false;
        QTest::addRow("position 75 answered N") << "67a" << answered({{75, 'N'}}) << true << true;
        // With no answers nothing fails, so no row appears.
        QTest::addRow("unanswered") << "5" << answered({}) << false << false;
    }

    void itemsAlone()
    {
        QFETCH(QString, item);
        QFETCH(QString, answers);
        QFETCH(bool, failsInFull);
        QFETCH(bool, listed);
        SessionFixture f({{"1", "A", "7", "Siete", answers, QDate(2025, 1, 2)},
                       {"1", "A", "8", "Ocho", QVariant(), QDate()}});
        ReportDefinition report;
        ReportData data;
        DbError error;
        QCOMPARE(ItemLists::oneItem(&f.session(), readCatalogue(), choose("", "", item), &report,
                                    &data, &error),
                 ReportOutcome::Ready);
        // Nobody listed: no line, the report says so in words.
        QCOMPARE(data.rowCount(), listed ? 1 : 0);
        // With no rows, reading row 0 is expected to give an empty string.
        QCOMPARE(data.value(0, "NUM_P").toString(), listed ? QString("7") : QString());
        // "Ocho" was never evaluated.
        QCOMPARE(report.labelCaption("SectionP", "rlblC7"), QStringLiteral("1"));
        QCOMPARE(report.labelCaption("SectionP", "rlblSinEvaluar"),
                 QStringLiteral("Puestos sin evaluar: 1"));

        // The full evaluation of the same answers, for contrast.
        CategoryCounters rd{}, on{};
        ItemCounters items{};
        // The full evaluation fills per-position counters; a position counts as failing when its
        // rd and on counters sum above zero.
        ModLista::EvaluateWorkstation(readCatalogue(), answers, rd, on, &items);
        int position = 0;
        for (const CatalogueItem& c : readCatalogue()) {
            // The position of the item is found by its label; the last match wins, and 0 stays
            // when no item matches.
            position = c.numero == item ? c.cuenta : position;
        }
        QCOMPARE(items[position].rd + items[position].on > 0, failsInFull);
    }

    void oneItemCaptions_data()
    {
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QString>("entidad");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected"); // title, group, name, counts, dates, rows
        // Workstations 7 and 9 fail item 5 and 8 is unevaluated, so the counts are 2 and 1, and
        // the two dates are the earliest and latest evaluation.
        QTest::addRow("all, Royal Decree item")
            << ""
            << ""
            << "clave"
            << QStringList{"LISTADO DE PUESTOS QUE INCUMPLEN EL ITEM: 5 (R.D.488/1997)",
                           "",
                           "TODOS",
                           "2",
                           "Puestos sin evaluar: 1",
                           "02/01/2025",
                           "09/09/2025",
                           "7|9"};
        // Group 2 alone holds only workstation 9, with nothing unevaluated.
        QTest::addRow("one group") << "2"
                                   << "B"
                                   << "clave"
                                   << QStringList{"LISTADO DE PUESTOS QUE INCUMPLEN EL ITEM: 5 "
                                                  "(R.D.488/1997)",
                                                  "2",
                                                  "B",
                                                  "1",
                                                  "Puestos sin evaluar: 0",
                                                  "09/09/2025",
                                                  "09/09/2025",
                                                  "9"};
        // Typing "ana", the value given with workstation 9, limits the list to that workstation:
        // one counted, none unevaluated.
        QTest::addRow("restricted mode")
            << ""
            << ""
            << "ana"
            << QStringList{"LISTADO DE PUESTOS QUE INCUMPLEN EL ITEM: 5 (R.D.488/1997)",
                           "",
                           "TODOS",
                           "1",
                           "Puestos sin evaluar: 0",
                           "09/09/2025",
                           "09/09/2025",
                           "9"};
    }

    void oneItemCaptions()
    {
        QFETCH(QString, grupo);
        QFETCH(QString, entidad);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        SessionFixture f({{"1", "A", "7", "Siete", answered({{5, 'S'}}), QDate(2025, 1, 2)},
                       {"1", "A", "8", "Ocho", QVariant(), QDate()},
                       {"2", "B", "9", "Nueve", answered({{5, 'S'}}), QDate(2025, 9, 9), "ana"}},
                      typed);
        ReportDefinition report;
        ReportData data;
        DbError error;
        QCOMPARE(ItemLists::oneItem(&f.session(), readCatalogue(), choose(grupo, entidad, "5"),
                                    &report, &data, &error),
                 ReportOutcome::Ready);
        QStringList numbers;
        for (int r = 0; r < data.rowCount(); ++r) {
            numbers << data.value(r, "NUM_P").toString();
        }
        const QStringList seen{report.labelCaption("SectionP", "rlblc1"),
                               report.labelCaption("SectionP", "rlblc4"),
                               report.labelCaption("SectionP", "rlblc5"),
                               report.labelCaption("SectionP", "rlblc7"),
                               report.labelCaption("SectionP", "rlblSinEvaluar"),
                               report.labelCaption("SectionP", "rlblc6"),
                               report.labelCaption("SectionP", "rlblc6b"),
                               numbers.join("|")};
        QCOMPARE(seen, expected);

        const QString pdf = QDir(m_temp.path()).filePath("item1.pdf");
        QVERIFY(ReportRenderer(report, data).writePdf(pdf, nullptr));
        const QString text = pdfToText(pdf).simplified();
        // The PDF carries the title and the item's own title, and never the word INCLUYEN.
        QVERIFY(text.contains(expected[0]));
        QVERIFY(!text.contains("INCLUYEN"));
        QVERIFY(text.contains("TITULO ITEM: 5. La imagen de la pantalla"));
        // The group column only where the list covers more than one group.
        const bool twoGroups = numbers.size() > 1;
        QCOMPARE(text.contains("GRUPO Nº PUESTO DENOMINACIÓN PUESTO"), twoGroups);
        QVERIFY(text.contains("Nº PUESTO DENOMINACIÓN PUESTO"));
        QVERIFY(text.contains(twoGroups ? "2 9 Nueve" : "9 Nueve"));
        QVERIFY(text.contains(expected[4]));
    }

    // Two groups share the workstation number 2: each line of the one-item list and each
    // number of the each-item list says which group it is.
    void twoGroupsShareANumber()
    {
        SessionFixture f({{"1", "Contabilidad", "2", "Caja", answered({{5, 'S'}}), QDate(2025, 1, 2)},
                       {"2", "Taller mecánico", "2", "Torno", answered({{5, 'S'}}),
                        QDate(2025, 1, 3)}});
        ReportDefinition report;
        ReportData data;
        DbError error;
        QCOMPARE(ItemLists::oneItem(&f.session(), readCatalogue(), choose("", "", "5"), &report,
                                    &data, &error),
                 ReportOutcome::Ready);
        const QString pdf = QDir(m_temp.path()).filePath("dos.pdf");
        QVERIFY(ReportRenderer(report, data).writePdf(pdf, nullptr));
        QString text = pdfToText(pdf).simplified();
        // With all groups, each row starts with its group, so the two workstations numbered 2 read
        // as 1 2 and 2 2.
        QVERIFY2(text.contains("GRUPO Nº PUESTO DENOMINACIÓN PUESTO 1 2 Caja 2 2 Torno"),
                 qPrintable(text));

        QCOMPARE(ItemLists::severalItems(&f.session(), readCatalogue(), GroupChoice::parse(""),
                                         &report, &data, &error),
                 ReportOutcome::Ready);
        // In the several-items list each number carries its group, giving 1/2 and 2/2.
        QCOMPARE(row(data, 0), QStringList({"05", "5  (R.D. 488/1997)", "1/2", "2/2", "", "", "",
                                            "", "", ""}));
        QVERIFY(ReportRenderer(report, data).writePdf(pdf, nullptr));
        text = pdfToText(pdf).simplified();
        QVERIFY2(text.contains("1/2 2/2"), qPrintable(text));

        // One group chosen: numbers alone, as before.
        QCOMPARE(ItemLists::oneItem(&f.session(), readCatalogue(),
                                    choose("2", "Taller mecánico", "5"), &report, &data, &error),
                 ReportOutcome::Ready);
        QVERIFY(ReportRenderer(report, data).writePdf(pdf, nullptr));
        text = pdfToText(pdf).simplified();
        // With one group chosen, the group column disappears and the row reads "2 Torno".
        QVERIFY(!text.contains("GRUPO Nº PUESTO"));
        QVERIFY(text.contains("2 Torno"));
    }

    // An item nobody fails prints no empty line but says so.
    void nobodyFails()
    {
        SessionFixture f({{"1", "A", "7", "Siete", answered({{5, 'N'}}), QDate(2025, 1, 2)}});
        ReportDefinition report;
        ReportData data;
        DbError error;
        QCOMPARE(ItemLists::oneItem(&f.session(), readCatalogue(), choose("", "", "5"), &report,
                                    &data, &error),
                 ReportOutcome::Ready);
        // Nobody fails, so the report data has no rows, yet the ITEM1 work table keeps one row
        // whose NUM_P is a single blank.
        QCOMPARE(data.rowCount(), 0);
        // The work table still holds its one blank line.
        Database work;
        QVERIFY(work.open(WorkDatabase::WorkDatabasePath(), {}, Database::Access::ReadOnly,
                          &error));
        QCOMPARE(work.scalar("SELECT group_concat(NUM_P, '|') FROM ITEM1").toString(),
                 QStringLiteral(" "));
        const QString pdf = QDir(m_temp.path()).filePath("nadie.pdf");
        QVERIFY(ReportRenderer(report, data).writePdf(pdf, nullptr));
        const QString text = pdfToText(pdf).simplified();
        // The PDF prints a sentence in place of rows under the column heads.
        QVERIFY2(text.contains("Nº PUESTO DENOMINACIÓN PUESTO Ningún puesto incumple este ítem"),
                 qPrintable(text));
    }

    // The item chooser splits its group entry as the group chooser does: a denomination that
    // holds ": " still names its group.
    void chooserWithAColonInTheName()
    {
        ListFixture f({{"7", "Planta: norte", "1", "Mesa", answered({{5, 'S'}}), QDate(2025, 1, 2)},
                       {"8", "Taller", "2", "Banco", answered({{5, 'S'}}), QDate(2025, 1, 2)}});
        QString group;
        QStringList rows;
        onDialog("FormGrIt", [&](QDialog* d) {
            auto* groups = d->findChild<QComboBox*>("CmbGrupo");
            // The entry is split at the first ": ", so group 7 keeps the name "Planta: norte".
            groups->setCurrentIndex(groups->findText("7: Planta: norte"));
            auto* item = d->findChild<QComboBox*>("CmbItem");
            item->setCurrentIndex(item->findText("5"));
            click(d, "CmdOK");
        });
        onDialog("DRItem1", [&](QDialog* d) {
            auto* preview = static_cast<ReportPreview*>(d);
            // rlblc5 carries the group's name and rlblc4 its number.
            group = preview->renderer().definition().labelCaption("SectionP", "rlblc5");
            rows << preview->renderer().definition().labelCaption("SectionP", "rlblc4");
            d->reject();
        });
        f.window.dispatch("IncuUnItem");
        QCOMPARE(MessageSeam::shownTexts(), QStringList());
        QCOMPARE(group, QStringLiteral("Planta: norte"));
        QCOMPARE(rows, QStringList{"7"});
    }

    void unknownItemFails()
    {
        SessionFixture f({{"1", "A", "7", "Siete", QVariant(), QDate()}});
        ReportDefinition report;
        ReportData data;
        DbError error;
        QCOMPARE(ItemLists::oneItem(&f.session(), readCatalogue(), choose("", "", "99z"), &report,
                                    &data, &error),
                 ReportOutcome::Failed);
        QVERIFY(error.description.contains("99z"));
    }

    void commandsThroughTheWindow()
    {
        ListFixture f({{"1", "A", "7", "Siete", answered({{5, 'S'}}), QDate(2025, 1, 2)},
                       {"12", "B", "3", "Tres", answered({{5, 'S'}, {3, 'N'}}), QDate()}});
        Recordset& rs = f.session().Workstations;
        // The record position is set beforehand so the checks at the end show that the commands
        // put it back.
        rs.setAbsolutePosition(2);
        QStringList groups;
        QStringList firstItems;
        QString title;
        onDialog("FormGrIt", [&](QDialog* d) {
            auto* group = d->findChild<QComboBox*>("CmbGrupo");
            auto* item = d->findChild<QComboBox*>("CmbItem");
            for (int i = 0; i < group->count(); ++i)
                groups << group->itemText(i);
            for (int i = 0; i < 3; ++i)
                firstItems << item->itemText(i);
            // The chooser offers 81 items; index 2 of the groups is "12: B", and index 4 of the
            // items is "5".
            QCOMPARE(item->count(), 81);
            group->setCurrentIndex(2);
            item->setCurrentIndex(4);
            click(d, "CmdOK");
        });
        onDialog("DRItem1", [&](QDialog* d) {
            title = static_cast<ReportPreview*>(d)->renderer().definition().labelCaption("SectionP",
                                                                                         "rlblc1");
            d->reject();
        });
        f.window.dispatch("IncuUnItem");
        QCOMPARE(groups, QStringList({"Todos", "1: A", "12: B"}));
        QCOMPARE(firstItems, QStringList({"1", "2", "3"}));
        QCOMPARE(title,
                 QStringLiteral("LISTADO DE PUESTOS QUE INCUMPLEN EL ITEM: 5 (R.D.488/1997)"));
        QCOMPARE(rs.absolutePosition(), 2);

        // Cancelling the chooser ends the command with no message.
        onDialog("FormGrIt", [&](QDialog* d) { click(d, "CmdCancel"); });
        f.window.dispatch("IncuUnItem");
        QCOMPARE(MessageSeam::shownTexts(), QStringList());

        // The several-items list, then the general list on "Sí".
        QStringList shown;
        onDialog("FormGrupo", [&](QDialog* d) { click(d, "CmdOK"); });
        onDialog("DRItems", [&](QDialog* d) {
            shown << d->windowTitle();
            // The second preview's handler is registered only once the first preview shows, since
            // it opens after that one closes and the question is answered.
            onDialog("DRItems2", [&](QDialog* d2) {
                shown << d2->windowTitle()
                      << QString::number(static_cast<ReportPreview*>(d2)->renderer().pageCount());
                d2->reject();
            });
            d->reject();
        });
        MessageSeam::queueAnswer(MsgAnswer::Yes);
        f.window.dispatch("IncuItems");
        // The first title has two spaces before ITEMS; the general list fits on one page.
        QCOMPARE(shown, QStringList({"1- LISTADO DE PUESTOS QUE INCUMPLEN  ITEMS",
                                     "2- LISTADO DE PUESTOS QUE INCUMPLEN ITEMS", "1"}));
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList{"¿Desea ver el Listado General de Puestos que incumplen Items?"});
        QCOMPARE(rs.absolutePosition(), 2);

        // "No" ends after the first list.
        MessageSeam::clear();
        shown.clear();
        onDialog("FormGrupo", [&](QDialog* d) { click(d, "CmdOK"); });
        onDialog("DRItems", [&](QDialog* d) {
            shown << d->windowTitle();
            d->reject();
        });
        // Answering No to the question ends the command after the first preview.
        MessageSeam::queueAnswer(MsgAnswer::No);
        f.window.dispatch("IncuItems");
        QCOMPARE(shown.size(), 1);
    }

    void failurePaths()
    {
        // With "nadie" typed, no workstation is listed, so both commands stop with the no-data
        // message.
        ListFixture empty({{"1", "A", "1", "Uno", QVariant(), QDate()}}, "nadie");
        empty.window.dispatch("IncuUnItem");
        empty.window.dispatch("IncuItems");
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"No hay datos a tratar", "No hay datos a tratar"}));
        MessageSeam::clear();

        ListFixture f({{"1", "A", "1", "Uno", QVariant(), QDate()}});
        QTemporaryDir elsewhere;
        onDialog("FormGrIt", [&](QDialog* d) {
            // While the chooser is up, the program folder moves to an empty folder, so both
            // commands fail with the temporary-files message.
            setProgramFolder(elsewhere.path()); // the template goes missing meanwhile
            click(d, "CmdOK");
        });
        f.window.dispatch("IncuUnItem");
        onDialog("FormGrupo", [&](QDialog* d) { click(d, "CmdOK"); });
        f.window.dispatch("IncuItems");
        // Restores the build folder as the program folder, where the data lies beside the program.
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"Error al crear archivos temporales en Listados",
                              "Error al crear archivos temporales en Listados"}));
    }
};

QTEST_MAIN(TestItemLists)
#include "test_itemlists.moc"

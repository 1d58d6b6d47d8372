/*
 * Tests the charts from the number formats and rounding of ModGra up to the chart window, saved
 * and printed output and the command-line chart commands. Fixture writes an answers file under the
 * key "clave" with given workstations, then gives a main window full access to it. Some tests call
 * ModGra on the counts directly and compare its table, line by line, with what the command-line
 * tool prints. Others dispatch "Graficos" after queueing onDialog handlers for the group chooser
 * and the chart window, in the order the dialogs appear. initTestCase checks that the catalogue
 * items the fixtures fail have the ideal answers and marks the expected counts rely on.
 */
#include "CliRunner.h"
#include "GuiTestKit.h"
#include "PdfText.h"

#include "answers/CrearX.h"
#include "app/FormDesklab.h"
#include "charts/ChartPainter.h"
#include "charts/FormGraficos.h"
#include "charts/ModGra.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "questionnaire/Catalogue.h"
#include "register/WorkstationRegister.h"
#include "results/WorkDatabase.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QValueAxis>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// One workstation of a fixture: "grupo|num_p|answers", where answers is "null" (no answer
// string), "blank" (90 blanks), "short" (an empty string) or the positions answered "N",
// separated by commas; every other position stays blank.
QVariant answersOf(const QString& failures)
{
    // "null" leaves the answers column empty, with no string at all.
    if (failures == QLatin1String("null")) {
        return QVariant();
    }
    // "short" stores an empty string, which, like null and "blank", counts as a workstation that
    // was never evaluated.
    if (failures == QLatin1String("short")) {
        return QString();
    }
    // Positions are 1-based: "1,3" puts "N" at indexes 0 and 2 and leaves the other 88 characters
    // blank.
    QString answers(90, QLatin1Char(' '));
    if (failures != QLatin1String("blank")) {
        for (const QString& position : failures.split(QLatin1Char(','))) {
            answers[position.toInt() - 1] = QLatin1Char('N');
        }
    }
    return answers;
}

// A main window with an answers file holding the given workstations, opened in full access.
struct Fixture
{
    // dir is declared before window, so the window and its session are destroyed before the
    // temporary folder is removed.
    QTemporaryDir dir;
    FormDesklab window;
    QString path;

    explicit Fixture(const QStringList& rows)
    {
        // Every later open, and every command-line run, passes the same key "clave" given here.
        path = dir.filePath("Oficina 3.pue");
        QString tag;
        CrearX("clave", path, "Oficina 3.pue", &tag, nullptr);
        AnswersSession& s = window.session();
        s.readKey(path, "clave");
        s.open(nullptr);
        for (const QString& row : rows) {
            const QStringList parts = row.split(QLatin1Char('|'));
            // The entity "Sede <grupo>" is where captions such as "12: Sede 12" and "Grupo 12:
            // Sede 12" come from.
            const QString entidad = QStringLiteral("Sede ") + parts[0];
            WorkstationRegister::add(s, {parts[1], QStringLiteral("Puesto"), parts[0], entidad});
            // The register finds the new row by its joined key, which (1, 23) and (12, 3)
            // share; the pair picks the row.
            Recordset& rs = s.Workstations;
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                if (rs.text("GRUPO") == parts[0] && rs.text("NUM_P") == parts[1]) {
                    break;
                }
            }
            // The answers go to the row found by the loop above, whose GRUPO and NUM_P both match.
            s.Workstations.setValue("Preguntas", answersOf(parts[2]));
            s.Workstations.update();
        }
        // The rows are written through this session; the window then works on a session opened
        // again on the same file before it gets full access and refreshes.
        s.close();
        s.readKey(path, "clave");
        s.open(nullptr);
        window.setMenuState(FormDesklab::MenuState::FullAccess);
        window.refreshData();
    }
};

// The chart as desklab-cli chart-data prints it.
QStringList lines(const ChartData& data)
{
    // The format is one line each for the title and the group, one tab-separated line per row as
    // label, rd, on, and a last line with the axis minimum, maximum and step, for example
    // "axis\t0\t100\t10".
    QStringList out{"title\t" + data.title, "group\t" + data.group};
    for (const ChartRow& row : data.rows) {
        out << row.label + '\t' + row.rd + '\t' + row.on;
    }
    out << QStringLiteral("axis\t%1\t%2\t%3")
               .arg(data.axis.minimum)
               .arg(data.axis.maximum)
               .arg(data.axis.major);
    return out;
}

QVector<CatalogueItem> catalogue()
{
    QVector<CatalogueItem> items;
    // A failed read gives an empty list; initTestCase checks that there are 81 items, so later
    // indexing can rely on it.
    Catalogue::readAll(&items, nullptr);
    return items;
}

QChart* chartOf(QDialog* window)
{
    // Returns null when the dialog has no chart view of that name.
    auto* view = window->findChild<QChartView*>("MSChart1");
    return view ? view->chart() : nullptr;
}

QStringList categoriesOf(QChart* chart)
{
    const auto axes = chart->axes(Qt::Horizontal);
    // The "<br>" is replaced so that a two-line category compares equal to its one-line name.
    auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
    // A name of several words shows on two lines.
    return axis ? axis->categories().replaceInStrings("<br>", " ") : QStringList();
}

void chooseGroup(const QString& entry)
{
    // Must be queued before the command that opens the chooser. If the text is absent, findText
    // gives -1, which leaves the combo with no selection before OK is pressed.
    onDialog("FormGrupo", [entry](QDialog* d) {
        auto* combo = d->findChild<QComboBox*>("CmbGrupo");
        combo->setCurrentIndex(combo->findText(entry));
        click(d, "CmdOK");
    });
}

void cancelGroup()
{
    onDialog("FormGrupo", [](QDialog* d) { click(d, "CmdCancel"); });
}

QAction* action(QDialog* window, const QString& name)
{
    // The save action hangs on the chart view, not the dialog, so it is looked up there.
    return window->findChild<QChartView*>("MSChart1")->findChild<QAction*>(name);
}

// The printed width an SVG document states, in millimetres.
double svgWidthMm(const QString& svg)
{
    // Reads the number before "mm" in the width attribute of the svg element; -1 when there is
    // none, so every range check on it fails.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<svg[^>]* width=\"([0-9.]+)mm\"")).match(svg);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

QString fileText(const QString& path)
{
    QFile file(path);
    // If the file cannot be opened, readAll gives nothing and the result is an empty string.
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

} // namespace

// m_temp serves both as the temporary folder of the program and as the working folder of the
// command-line runs in counting.
class TestCharts : public QObject
{
    Q_OBJECT
    QTemporaryDir m_temp;

private slots:
    void initTestCase()
    {
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        TempFolder::setPath(m_temp.path());
        // The fixtures fail items by answering "N" where the ideal answer is "S"; these are
        // the items they use, none of them dependent.
        const QVector<CatalogueItem> items = catalogue();
        QCOMPARE(items.size(), 81);
        // Answering "N" to these positions fails them outright: their ideal is "S" and none
        // depends on another item, so no condition can void the answer.
        for (int p : {1, 3, 26, 29, 64, 70}) {
            QCOMPARE(items[p - 1].rideal.value_or(QString()), QStringLiteral("S"));
            QVERIFY(!items[p - 1].condic);
        }
        QCOMPARE(items[4].rideal.value_or(QString()), QStringLiteral("N")); // 5 "N": evaluated
        // Item 1 counts in the rd column and item 3 in the on column; this is why "1,3" fills both
        // bars of Equipo informático.
        QCOMPARE(items[0].directiva.value_or(QString()), QStringLiteral("S")); // 1: RD
        QCOMPARE(items[2].directiva.value_or(QString()), QStringLiteral("N")); // 3: ON
    }
    void init() { scriptSeams(); }
    void cleanup() { WorkDatabase::DeleteWorkDatabase(nullptr); }

    void valueTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Zero prints as a bare ".", whole numbers keep a trailing point, and values below one
        // have no leading zero. 0.001 rounds to two decimals and so prints as ".".
        QTest::addRow("zero") << 0.0 << ".";
        QTest::addRow("whole") << 5.0 << "5.";
        QTest::addRow("hundred") << 100.0 << "100.";
        QTest::addRow("half") << 12.5 << "12.5";
        QTest::addRow("below one") << 0.25 << ".25";
        QTest::addRow("rounded away") << 0.001 << ".";
    }

    void valueTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ModGra::FormatValue(value), text);
        // ValueOf reverses FormatValue up to hundredths: "." reads back as 0, which is 0.001
        // rounded.
        QCOMPARE(ModGra::ValueOf(text), std::round(value * 100) / 100);
    }

    void percentages_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<int>("workstations");
        QTest::addColumn<QString>("text");
        // Ties round to even: 1 of 8 is 12.5, giving "12."; 3 of 8 is 37.5, giving "38."; 1 of 200
        // is 0.5, giving 0, which prints ".".
        QTest::addRow("1 of 3") << 1 << 3 << "33.";
        QTest::addRow("2 of 3") << 2 << 3 << "67.";
        QTest::addRow("1 of 8: 12.5 to the even 12") << 1 << 8 << "12.";
        QTest::addRow("3 of 8: 37.5 to the even 38") << 3 << 8 << "38.";
        QTest::addRow("1 of 200: 0.5 to the even 0") << 1 << 200 << ".";
        QTest::addRow("3 of 200: 1.5 to the even 2") << 3 << 200 << "2.";
        QTest::addRow("none") << 0 << 4 << ".";
        QTest::addRow("all") << 5 << 5 << "100.";
    }

    void percentages()
    {
        QFETCH(int, failing);
        QFETCH(int, workstations);
        QFETCH(QString, text);
        // The array is indexed by section number, so index 2 feeds rows[1], the second section.
        // Only the on count is set, so the rd column stays ".".
        std::array<KindPair, 6> sections{};
        sections[2].on = failing;
        const QVector<ChartRow> rows = ModGra::FillPercentChartData(sections, workstations);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[1].label, QStringLiteral("Mobiliario del puesto"));
        QCOMPARE(rows[1].on, text);
        QCOMPARE(rows[1].rd, QStringLiteral("."));
    }

    void rowLabels_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        // Labels are compared with their leading spaces, so their exact width is part of what is
        // checked.
        QTest::addRow("Equipo 1") << 1 << 25 << 0 << "     1";
        QTest::addRow("Equipo 9") << 1 << 25 << 8 << "     9";
        QTest::addRow("Equipo 10") << 1 << 25 << 9 << "     10";
        QTest::addRow("Equipo 25") << 1 << 25 << 24 << "     25";
        QTest::addRow("Mobiliario 26") << 2 << 20 << 0 << "    26";
        QTest::addRow("Mobiliario 31a") << 2 << 20 << 6 << "   31a";
        QTest::addRow("Mobiliario 43") << 2 << 20 << 19 << "    43";
        QTest::addRow("Entorno 47d") << 3 << 18 << 6 << "   47d";
        QTest::addRow("Entorno 51") << 3 << 18 << 10 << "    51";
        QTest::addRow("Entorno 52a") << 3 << 18 << 11 << "    52a";
        QTest::addRow("Entorno 52d") << 3 << 18 << 14 << "    52d";
        QTest::addRow("Entorno 53") << 3 << 18 << 15 << "     53";
        QTest::addRow("Entorno 55") << 3 << 18 << 17 << "     55";
        QTest::addRow("Programas 56") << 4 << 7 << 0 << "    56";
        QTest::addRow("Programas 62") << 4 << 7 << 6 << "    62";
        QTest::addRow("Organización 67b") << 5 << 11 << 5 << "   67b";
        QTest::addRow("Organización 70c") << 5 << 11 << 10 << "   70c";
    }

    void rowLabels()
    {
        QFETCH(int, section);
        QFETCH(int, rows);
        QFETCH(int, row);
        QFETCH(QString, label);
        const QStringList& labels = ModGra::SectionLabels(section);
        QCOMPARE(labels.size(), rows);
        QCOMPARE(labels[row], label);
        // Each row is the item of that answer position, as the catalogue numbers it.
        const Section& s = Catalogue::section(section);
        // The labels of a section match its span of answer positions one for one, and each label
        // without its padding is that position's catalogue number.
        QCOMPARE(rows, s.lastPosition - s.firstPosition + 1);
        QCOMPARE(label.trimmed(), catalogue()[s.firstPosition + row - 1].numero);
    }

    // Counting from a real answers file, as the chart commands do after the group chooser.
    // Position 5 answered "N" is its ideal answer: an evaluated workstation failing nothing.
    void counting_data()
    {
        // In the first case only 1|1 and 1|5 were evaluated, so the base is 2: 1|1 fails item 1
        // (rd) and item 3 (on), giving 50 in each column, while null, blank and short rows are
        // left out.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("grupo"); // "*": all workstations
        QTest::addColumn<QStringList>("expected");
        const QString axis100 = "axis\t0\t100\t10";
        const QString axis3 = "axis\t0\t3\t1";

        QTest::addRow("never evaluated rows are not in the percentages' base")
            << QStringList{"1|1|1,3", "1|2|null", "1|3|blank", "1|4|short", "1|5|5"}
            << "porcentajes"
            << "*"
            << QStringList{"title\t% de puestos que incumplen algún ítem",
                           "group\tTodos los grupos", "Equipo informático\t50.\t50.",
                           "Mobiliario del puesto\t.\t.", "Organización y gestión\t.\t.", axis100};
        // 1|1 fails items 1 and 3, and 1|2 and 1|3 fail item 3: rd is 1 of 8 = 12.5, giving 12,
        // and on is 3 of 8 = 37.5, giving 38.
        QTest::addRow("one and three of eight round to the even neighbour")
            << QStringList{"1|1|1,3", "1|2|3", "1|3|3", "1|4|5",
                           "1|5|5",   "1|6|5", "1|7|5", "1|8|5"}
            << "porcentajes"
            << "*" << QStringList{"Equipo informático\t12.\t38."};
        QTest::addRow("one of three")
            << QStringList{"1|1|26", "1|2|5", "1|3|5"} << "porcentajes"
            << "*" << QStringList{"Equipo informático\t.\t.", "Mobiliario del puesto\t33.\t."};
        QTest::addRow("no failure in the section: the axis 0 to 3 by ones")
            << QStringList{"1|1|1", "1|2|1", "1|3|1"} << "mobiliario"
            << "*"
            << QStringList{"title\tNº de puestos que incumplen ítems sobre Mobiliario puesto",
                           "    26\t.\t.", axis3};
        QTest::addRow("four failures in another section leave this axis alone")
            << QStringList{"1|1|1", "1|2|1", "1|3|1", "1|4|1"} << "mobiliario"
            << "*" << QStringList{"    26\t.\t.", "    43\t.\t.", axis3};
        QTest::addRow("four failures in the section end its axis at 4")
            << QStringList{"1|1|1", "1|2|1", "1|3|1", "1|4|1"} << "equipo"
            << "*" << QStringList{"     1\t4.\t.", "axis\t0\t4\t1"};
        QTest::addRow("item counts by kind")
            << QStringList{"1|1|26,29", "1|2|26"} << "mobiliario"
            << "*" << QStringList{"    26\t2.\t.", "    29\t1.\t.", "    30\t.\t.", axis3};
        QTest::addRow("rows follow the answer positions")
            << QStringList{"1|1|64,70"} << "programas"
            << "*"
            << QStringList{"title\tNº de puestos que incumplen ítems sobre Programas de ordenador",
                           "    56\t1.\t.", "    62\t1.\t."};
        // Positions 75 and 76 are items 67a and 67b: the first counts under on and the second
        // under rd.
        QTest::addRow("67a and 67b") << QStringList{"1|1|75,76"} << "organizacion"
                                     << "*" << QStringList{"   67a\t.\t1.", "   67b\t1.\t."};
        QTest::addRow("52a keeps its seven characters")
            << QStringList{"1|1|57"} << "entorno"
            << "*" << QStringList{"    52a\t1.\t.", "     53\t.\t."};
        QTest::addRow("a chosen group counts only its rows")
            << QStringList{"1|1|1", "1|2|1", "12|3|1,3"} << "equipo"
            << "1"
            << QStringList{"group\tGrupo 1: Sede 1", "     1\t2.\t.", "     3\t.\t."};
        QTest::addRow("a chosen group's percentages")
            << QStringList{"1|1|blank", "1|2|blank", "12|3|1,3"} << "porcentajes"
            << "12" << QStringList{"group\tGrupo 12: Sede 12", "Equipo informático\t100.\t100."};
        // (1, 23) and (12, 3) share the joined key "123". If the pair were not used, one row would
        // get both answer strings and the percentages would differ.
        QTest::addRow("workstations told apart by the pair")
            << QStringList{"1|23|1", "12|3|3"} << "porcentajes"
            << "*" << QStringList{"Equipo informático\t50.\t50."};
    }

    void counting()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, kind);
        QFETCH(QString, grupo);
        QFETCH(QStringList, expected);
        Fixture f(rows);
        CollectiveCounts counts;
        // A null group pointer counts every workstation; otherwise only the rows whose GRUPO
        // equals the given text are counted.
        QVERIFY(ModGra::count(&f.window.session(), catalogue(), grupo == "*" ? nullptr : &grupo,
                              &counts, nullptr));
        const QString group = ModGra::groupCaption(grupo == "*", grupo, "Sede " + grupo);
        const QStringList seen =
            lines(ModGra::chart(*ModGra::kindFromName(kind), counts, group));
        for (const QString& line : expected) {
            QVERIFY2(seen.contains(line), qPrintable(line + "\n--- seen:\n" + seen.join('\n')));
        }

        // desklab-cli prints the same table.
        QStringList args{"chart-data", kind, f.path};
        if (grupo != "*") {
            args << "--grupo" << grupo;
        }
        // The session is closed first, so the command-line run opens the file on its own. The
        // password goes in on standard input, and the output must be the table above with a
        // trailing newline.
        f.window.session().close();
        const CliResult cli = runCli(args, "clave\n", m_temp.path());
        QCOMPARE(cli.code, 0);
        QCOMPARE(cli.out, seen.join('\n') + '\n');
    }

    // The count axis ends at the first round value at or above the largest count, with a
    // label at every step of 1, 2 or 5 times a power of ten.
    void countAxis_data()
    {
        QTest::addColumn<int>("largest");
        QTest::addColumn<QString>("labels");
        // Nothing failed and 3 both end at 3. 11 takes steps of 2 and ends at 12, while 10 still
        // fits steps of 1. 101 takes steps of 20 and ends at 120.
        QTest::addRow("nothing failed") << 0 << "0 1 2 3";
        QTest::addRow("3") << 3 << "0 1 2 3";
        QTest::addRow("4") << 4 << "0 1 2 3 4";
        QTest::addRow("10") << 10 << "0 1 2 3 4 5 6 7 8 9 10";
        QTest::addRow("11") << 11 << "0 2 4 6 8 10 12";
        QTest::addRow("24") << 24 << "0 5 10 15 20 25";
        QTest::addRow("100") << 100 << "0 10 20 30 40 50 60 70 80 90 100";
        QTest::addRow("101") << 101 << "0 20 40 60 80 100 120";
        QTest::addRow("270") << 270 << "0 50 100 150 200 250 300";
        QTest::addRow("60000") << 60000 << "0 10000 20000 30000 40000 50000 60000";
    }

    void countAxis()
    {
        QFETCH(int, largest);
        QFETCH(QString, labels);
        const ChartAxis axis = ModGra::CountAxis(largest);
        QCOMPARE(ModGra::AxisLabels(axis).join(' '), labels);
        QCOMPARE(axis.minimum, 0.0);
        QVERIFY(axis.maximum >= largest);

        // The window's value axis shows the same divisions.
        ChartData data = ModGra::initialChart();
        data.axis = axis;
        Fixture f({});
        FormGraficos window(&f.window);
        window.setChart(data);
        auto* y = qobject_cast<QValueAxis*>(chartOf(&window)->axes(Qt::Vertical).value(0));
        QVERIFY(y);
        QCOMPARE(y->max(), axis.maximum);
        QCOMPARE(y->tickCount(), int(ModGra::AxisLabels(axis).size()));
    }

    // A section chart's axis follows its own items only.
    void sectionAxisOfItsOwnItems()
    {
        // Counts set in one section do not raise another section's axis: 24 on Mobiliario gives
        // 25, 270 on Equipo gives 300, and Entorno, with no counts, keeps the smallest axis, 0 to
        // 3.
        ItemCounters items{};
        items[40].on = 24; // Mobiliario
        items[7].rd = 270; // Equipo
        QCOMPARE(ModGra::SectionAxis(2, items).maximum, 25.0);
        QCOMPARE(ModGra::SectionAxis(1, items).maximum, 300.0);
        QCOMPARE(ModGra::SectionAxis(3, items).maximum, 3.0);
    }

    // The group is asked once, when the window opens, and named under the title; a button
    // changes it.
    void windowButtons()
    {
        // Four of the five workstations were evaluated. The current row is set to 3 so that the
        // end of the test can show that the chart left it there.
        Fixture f({"1|1|1", "1|2|3", "12|3|26", "12|4|5", "12|5|blank"});
        f.window.session().Workstations.setAbsolutePosition(3);
        QStringList steps;
        // Queued before dispatch, because the chooser appears as the window opens and before the
        // chart handler runs.
        chooseGroup("Todos");
        onDialog("FormGraficos", [&](QDialog* d) {
            QChart* chart = chartOf(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("Gráficos"));
            QVERIFY(d->windowState() & Qt::WindowMaximized);
            QVERIFY(chart->title().startsWith("% de puestos que incumplen algún ítem<br>"));
            QVERIFY(chart->title().contains("Todos los grupos"));
            QCOMPARE(categoriesOf(chart),
                     QStringList({"Equipo informático", "Mobiliario del puesto",
                                  "Entorno de trabajo", "Programas de ordenador",
                                  "Organización y gestión"}));
            QCOMPARE(chart->legend()->alignment(), Qt::AlignBottom);
            auto* series = qobject_cast<QBarSeries*>(chart->series().value(0));
            QVERIFY(series);
            QCOMPARE(series->barSets().size(), 2);
            QCOMPARE(series->barSets()[0]->label(), QStringLiteral("Real Decreto"));
            QCOMPARE(series->barSets()[1]->label(), QStringLiteral("Otras Normas"));
            // 4 evaluated workstations (12|5 never was): 1 fails item 1, 1 fails item 26.
            QCOMPARE(series->barSets()[0]->at(0), 25.0);
            QCOMPARE(series->barSets()[0]->at(1), 25.0);
            steps << "percent";

            const QStringList captions = {"&Porcentajes", "&Equipo",    "&Mobiliario",
                                          "&Entorno",     "&Programas", "&Organización",
                                          "&Imprimir",    "&Salir"};
            for (int i = 0; i < 8; ++i) {
                auto* b = d->findChild<QPushButton*>(QStringLiteral("CSCmdBtn%1").arg(i + 1));
                QVERIFY(b);
                QCOMPARE(b->text(), captions[i]);
            }
            for (const auto& [name, caption] : QList<QPair<QString, QString>>{
                     {"CmdGrupo", "Cambiar g&rupo…"},
                     {"CmdGuardar", "&Guardar gráfico…"},
                     {"CmdCopiar", "&Copiar"}}) {
                auto* b = d->findChild<QPushButton*>(name);
                QVERIFY(b);
                QCOMPARE(b->text(), caption);
            }

            // The chooser is queued first and the button opens it; the chart then shows the same
            // kind for the new group.
            chooseGroup("12: Sede 12");
            click(d, "CmdGrupo"); // the same chart, for group 12
            QVERIFY(chart->title().startsWith("% de puestos que incumplen algún ítem<br>"));
            QVERIFY(chart->title().contains("Grupo 12: Sede 12"));
            series = qobject_cast<QBarSeries*>(chart->series().value(0));
            // Group 12 has 12|3, which fails item 26, and 12|4, which passes; 12|5 is blank. That
            // is 1 of 2 evaluated, so 50.
            QCOMPARE(series->barSets()[0]->at(1), 50.0); // 1 of its 2 evaluated
            click(d, "CSCmdBtn3"); // Mobiliario, group 12 still, no chooser
            QVERIFY(chart->title().startsWith(
                "Nº de puestos que incumplen ítems sobre Mobiliario puesto<br>"));
            QVERIFY(chart->title().contains("Grupo 12: Sede 12"));
            QCOMPARE(categoriesOf(chart).size(), 20);
            QCOMPARE(categoriesOf(chart)[6], QStringLiteral("31a"));
            auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
            // The single failure in the section leaves the smallest count axis, 0 to 3.
            QCOMPARE(y->max(), 3.0);
            QCOMPARE(y->tickCount(), 4); // 0, 1, 2 and 3
            series = qobject_cast<QBarSeries*>(chart->series().value(0));
            QCOMPARE(series->barSets()[0]->at(0), 1.0);
            steps << "mobiliario";

            cancelGroup();
            click(d, "CmdGrupo"); // cancelled: the chart and its group stay as they were
            QVERIFY(chart->title().contains("Grupo 12: Sede 12"));
            QVERIFY(chart->title().contains("Mobiliario puesto"));
            steps << "cancelled";

            chooseGroup("Todos");
            click(d, "CmdGrupo");
            click(d, "CSCmdBtn2");
            QCOMPARE(categoriesOf(chart).size(), 25);
            QCOMPARE(categoriesOf(chart)[9], QStringLiteral("10"));
            QVERIFY(chart->title().contains("Todos los grupos"));
            steps << "equipo";

            // The print button is tried only when no printer is installed, so steps holds four or
            // five entries and the check after dispatch accepts both.
            if (QPrinterInfo::availablePrinters().isEmpty()) {
                click(d, "CSCmdBtn7");
                QCOMPARE(MessageSeam::shown().size(), 1);
                // The same words as every other command that needs a printer.
                QCOMPARE(MessageSeam::shown()[0].text,
                         QStringLiteral("Opción no disponible\nNo hay ninguna impresora "
                                        "instalada."));
                QCOMPARE(MessageSeam::shown()[0].title, QStringLiteral("Información"));
                QCOMPARE(MessageSeam::shown()[0].icon, MsgIcon::Information);
                QVERIFY(d->isVisible()); // the window stays open
                steps << "print";
            }
            // Salir closes the chart window; dispatch returns only then, and the window must be
            // gone.
            click(d, "CSCmdBtn8");
        });
        f.window.dispatch("Graficos");
        QVERIFY(steps.size() >= 4);
        QVERIFY(!f.window.findChild<FormGraficos*>());
        // The main window's current workstation did not move.
        QCOMPARE(f.window.session().Workstations.absolutePosition(), 3);
    }

    // Cancelling the first chooser still opens the window, showing the initial title with no group
    // line and no categories, and without any message.
    void cancelledOnOpening()
    {
        Fixture f({"1|1|1"});
        bool seen = false;
        cancelGroup();
        onDialog("FormGraficos", [&](QDialog* d) {
            QChart* chart = chartOf(d);
            QCOMPARE(chart->title(), QStringLiteral("% de puestos que incumplen algún ítem"));
            QVERIFY(categoriesOf(chart).isEmpty());
            seen = true;
            click(d, "CSCmdBtn8");
        });
        f.window.dispatch("Graficos");
        QVERIFY(seen);
        QVERIFY(MessageSeam::shown().isEmpty());
    }

    void emptyFileAndEmptyGroup()
    {
        Fixture empty({});
        // With no workstations, only the message is shown and no chart window opens, so no handler
        // is queued for it.
        empty.window.dispatch("Graficos");
        QCOMPARE(MessageSeam::shownTexts(), QStringList{"No hay datos a tratar"});
        MessageSeam::clear();

        // The group's workstations are deleted after the chooser listed them.
        Fixture f({"1|1|1", "12|3|3"});
        bool seen = false;
        onDialog("FormGrupo", [&](QDialog* d) {
            auto* combo = d->findChild<QComboBox*>("CmbGrupo");
            combo->setCurrentIndex(combo->findText("12: Sede 12"));
            // The rows are deleted after the combo was filled and before OK, so the group chosen
            // has no rows left when the counting runs.
            QVERIFY(f.window.session().FileConnection.exec("DELETE FROM RESPUESTAS WHERE GRUPO = ?",
                                                           {"12"}));
            click(d, "CmdOK");
        });
        onDialog("FormGraficos", [&](QDialog* d) {
            QCOMPARE(MessageSeam::shownTexts(), QStringList{"No hay datos a tratar"});
            QCOMPARE(MessageSeam::shown()[0].title, QStringLiteral("Alerta"));
            QVERIFY(categoriesOf(chartOf(d)).isEmpty());
            seen = true;
            click(d, "CSCmdBtn8");
        });
        f.window.dispatch("Graficos");
        QVERIFY(seen);
    }

    void saveAndCopy()
    {
        // After saving the png, svg and pdf, the file-count check below expects exactly those
        // three files in out.
        Fixture f({"1|1|1", "1|2|3"});
        QTemporaryDir out;
        bool seen = false;
        chooseGroup("Todos");
        onDialog("FormGraficos", [&](QDialog* d) {
            click(d, "CSCmdBtn4"); // Entorno, for the group chosen on opening
            QAction* save = action(d, "ActGuardar");
            QVERIFY(save);
            QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));

            // Saved at the width of an A4 page's text, 17 cm, naming the group counted.
            DialogService::queueFileName(out.filePath("entorno.png"));
            click(d, "CmdGuardar");
            QImage png(out.filePath("entorno.png"));
            QVERIFY(!png.isNull());
            // The PNG is drawn at twice the logical size. Its pixel width divided by dots per
            // metre, times 1000, gives millimetres, and that must be 170 within half a millimetre.
            QCOMPARE(png.size(), (ChartPainter::logicalSize() * 2).toSize());
            QVERIFY(qAbs(png.width() * 1000.0 / png.dotsPerMeterX() - 170) < 0.5);

            DialogService::queueFileName(out.filePath("entorno.svg"));
            save->trigger();
            const QString svg = fileText(out.filePath("entorno.svg"));
            QVERIFY(svg.contains(">Nº de puestos que incumplen ítems sobre Entorno de trabajo<"));
            for (const char* label : {">52a<", ">47d<", ">55<", ">Real Decreto<", ">Otras Normas<",
                                      ">Todos los grupos<"}) {
                QVERIFY2(svg.contains(QString::fromUtf8(label)), label);
            }
            QVERIFY2(svgWidthMm(svg) > 160 && svgWidthMm(svg) <= 170, qPrintable(svg.left(400)));

            DialogService::queueFileName(out.filePath("entorno.pdf"));
            save->trigger();
            const QString pdf = pdfToText(out.filePath("entorno.pdf"));
            QVERIFY2(pdf.contains("Nº de puestos que incumplen ítems sobre Entorno de trabajo"),
                     qPrintable(pdf));
            QVERIFY(pdf.contains("Otras Normas"));
            QVERIFY(pdf.contains("Todos los grupos"));

            // Another extension: an error, and nothing written.
            DialogService::queueFileName(out.filePath("entorno.jpg"));
            save->trigger();
            QCOMPARE(MessageSeam::shown().size(), 1);
            QCOMPARE(MessageSeam::shown()[0].icon, MsgIcon::Error);
            QVERIFY(!QFile::exists(out.filePath("entorno.jpg")));
            // A cancelled file dialog writes nothing.
            DialogService::queueFileName(QString());
            save->trigger();
            QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 3);

            QGuiApplication::clipboard()->clear();
            click(d, "CmdCopiar");
            const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
            QVERIFY(mime && mime->hasImage());
            // The clipboard carries a bitmap and also the SVG form under its own MIME type.
            QVERIFY(QString::fromUtf8(mime->data("image/svg+xml")).contains(">52a<"));
            seen = true;
            click(d, "CSCmdBtn8");
        });
        f.window.dispatch("Graficos");
        QVERIFY(seen);
    }

    void printedPage()
    {
        // The chart goes on the page at its design size (9495 x 5655 twips), a little above
        // and to the left of the centre.
        QTemporaryDir out;
        QPdfWriter pdf(out.filePath("page.pdf"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(1200);
        const QRectF rect = ChartPainter::printedRect(&pdf);
        // Twips are 1/1440 inch, so at 1200 dots per inch the chart is 9495 / 1440 × 1200 ≈ 7912.5
        // dots wide and 5655 / 1440 × 1200 ≈ 4712.5 dots tall.
        QVERIFY(qAbs(rect.width() - 9495 / 1440.0 * 1200) < 1);
        QVERIFY(qAbs(rect.height() - 5655 / 1440.0 * 1200) < 1);
        const QPointF pageCentre(pdf.width() / 2.0, pdf.height() / 2.0);
        QVERIFY(rect.center().x() < pageCentre.x() && rect.center().y() < pageCentre.y());
        QVERIFY(rect.left() > 0 && rect.top() > 0);
        // 300 dots at 1200 per inch is a quarter of an inch, the largest shift left of centre that
        // is accepted.
        QVERIFY(pageCentre.x() - rect.center().x() < 300); // by half a number's width

        ChartData data = ModGra::initialChart();
        // Empty section counts with a base of 1 give five rows whose values all print as ".";
        // printing this chart must still succeed.
        data.rows = ModGra::FillPercentChartData({}, 1);
        QVERIFY(ChartPainter::printPage(&pdf, data));
        // A page smaller than the chart gets the chart shrunk to fit.
        QPdfWriter small(out.filePath("small.pdf"));
        small.setPageSize(QPageSize(QPageSize::A7));
        const QRectF fitted = ChartPainter::printedRect(&small);
        // On an A7 page the chart must fit across the width, allowing half a dot of rounding at
        // the right edge.
        QVERIFY(fitted.left() >= 0 && fitted.right() <= small.width() + 0.5);
    }

    void cliCharts()
    {
        Fixture f({"1|1|1,3", "12|3|26"});
        f.window.session().close();
        QTemporaryDir out;
        const QString png = out.filePath("p.png");
        // Exit code 0 means success; in the cases below, 2 means a usage error and 1 a refusal at
        // run time.
        CliResult r = runCli({"chart", "porcentajes", f.path, "--png", png}, "clave\n");
        QCOMPARE(r.code, 0);
        QVERIFY(!QImage(png).isNull());
        const QString svg = out.filePath("e.svg");
        r = runCli({"chart", "equipo", f.path, "--grupo", "1", "--svg", svg}, "clave\n");
        QCOMPARE(r.code, 0);
        QVERIFY(fileText(svg).contains(">Nº de puestos que incumplen ítems sobre Equipo de "
                                       "trabajo<"));
        QVERIFY(fileText(svg).contains(">Grupo 1: Sede 1<"));
        QVERIFY(svgWidthMm(fileText(svg)) <= 170);
        // Another width when asked for.
        r = runCli({"chart", "equipo", f.path, "--width", "120", "--svg", svg}, "clave\n");
        QCOMPARE(r.code, 0);
        // --width sets the width in millimetres; the SVG may come out a little narrower but never
        // wider.
        QVERIFY(svgWidthMm(fileText(svg)) > 115 && svgWidthMm(fileText(svg)) <= 120);
        const QString narrow = out.filePath("n.png");
        QCOMPARE(runCli({"chart", "equipo", f.path, "--width", "85", "--png", narrow}, "clave\n")
                     .code,
                 0);
        QVERIFY(qAbs(QImage(narrow).width() * 1000.0 / QImage(narrow).dotsPerMeterX() - 85) < 0.5);
        // A non-number, zero and a too-large width are all usage errors, and the message names the
        // option.
        for (const char* bad : {"ancho", "0", "5000"}) {
            r = runCli({"chart", "equipo", f.path, "--width", bad, "--svg", svg}, "clave\n");
            QCOMPARE(r.code, 2);
            QVERIFY(r.err.contains("--width"));
        }
        const QString pdf = out.filePath("o.pdf");
        r = runCli({"chart", "organizacion", f.path, "--pdf", pdf}, "clave\n");
        QCOMPARE(r.code, 0);
        QVERIFY(pdfToText(pdf).contains("Organización y Gestión"));
        QVERIFY(pdfToText(pdf).contains("Todos los grupos"));

        // Usage errors: no output, two outputs, an unknown kind.
        QCOMPARE(runCli({"chart", "equipo", f.path}, "clave\n").code, 2);
        QCOMPARE(runCli({"chart", "equipo", f.path, "--png", png, "--svg", svg}, "clave\n").code,
                 2);
        QCOMPARE(runCli({"chart-data", "sillas", f.path}, "clave\n").code, 2);
        // A group value that reads like a kind is still the group.
        r = runCli({"chart-data", "--grupo", "equipo", "equipo", f.path}, "clave\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("No hay datos a tratar"));
        // Wrong password, and a folder that does not exist: refused, nothing written.
        QCOMPARE(runCli({"chart-data", "equipo", f.path}, "otra\n").code, 1);
        const QString missing = out.filePath("no/such/folder/x.png");
        // A path in a folder that does not exist is refused with code 1, and no file is created.
        r = runCli({"chart", "equipo", f.path, "--png", missing}, "clave\n");
        QCOMPARE(r.code, 1);
        QVERIFY(!QFile::exists(missing));
    }
};

QTEST_MAIN(TestCharts)
#include "test_charts.moc"

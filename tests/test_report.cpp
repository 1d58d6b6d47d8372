/*
 * Tests the report pipeline from formatting to preview: number and date formats, case-insensitive
 * column lookup and typed value storage, label captions, page layout and the preview window.
 * Layout tests build a definition with listReport or groupedReport and render it with a
 * ReportRenderer. writePdf saves each result into m_dir, and pdfToText reads the text back, which
 * printedSequence reduces to headers, rows and sums. Clipping tests instead paint a page into a
 * QImage at 144 dpi and scan its pixels. All sizes are in twips, 1440 to the inch. Preview tests
 * script message boxes and file dialogs through MessageSeam and DialogService, which init resets
 * before each test.
 */
#include "platform/ui/ModMsg.h"
#include "platform/ui/DialogService.h"
#include "PdfText.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace desklab;

namespace {

// The rectangle each preview is given. previewTitleAndSize requires the window frame to fill it
// exactly.
const QRect WorkArea(0, 0, 1000, 700);
// A4 less margins of 850 twips: 16838 - 1700 = 15138 twips between the margins.
constexpr int PrintableHeight = 15138;

ReportFont plain(double size = 10)
{
    // Arial at the given point size, 10 by default. Every label and field in these tests uses it.
    return {QStringLiteral("Arial"), size, false};
}

// The words of the text, one blank between them, so that tests do not depend on how the PDF
// text extractor spaces the columns.
QString words(const QString& text)
{
    return text.simplified();
}

ReportData rowsOf(const QStringList& columns, const QList<QVariantList>& rows)
{
    ReportData data(columns);
    for (const QVariantList& row : rows) {
        data.addRow(row);
    }
    return data;
}

// A report whose detail prints the field NAME, with a page header, a page footer with the
// page number, and a report header and footer; all sections are 600 twips high unless changed.
ReportDefinition listReport()
{
    ReportDefinition report;
    report.caption = QStringLiteral("LISTADO DE PRUEBA");
    report.pageHeader.height = 600;
    report.pageHeader.addLabel(QStringLiteral("lblCabecera"), QStringLiteral("CABECERA DE PAGINA"),
                               QRect(0, 0, 6000, 600), plain());
    report.reportHeader.height = 600;
    report.reportHeader.addLabel({}, QStringLiteral("INICIO DEL INFORME"), QRect(0, 0, 6000, 600),
                                 plain());
    report.detail.height = 600;
    report.detail.addField(QStringLiteral("NAME"), QRect(0, 0, 6000, 600), plain());
    report.pageFooter.height = 600;
    report.pageFooter.addLabel({}, QStringLiteral("Página %p de %P"), QRect(0, 0, 6000, 600),
                               plain());
    report.reportFooter.height = 600;
    report.reportFooter.addLabel({}, QStringLiteral("FIN DEL INFORME"), QRect(0, 0, 6000, 600),
                                 plain());
    return report;
}

QStringList rowNames(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i) {
        names << QStringLiteral("fila%1").arg(i);
    }
    return names;
}

ReportData namedRows(int count)
{
    ReportData data({QStringLiteral("NAME")});
    for (int i = 1; i <= count; ++i) {
        data.addRow({QStringLiteral("fila%1").arg(i)});
    }
    return data;
}

// Rows K1, K2, VAL, NAME grouped by `fields`; the group header prints "GRUPO" and both keys,
// the footer "SUMA" and the sum of VAL.
ReportDefinition groupedReport(const QStringList& fields)
{
    ReportDefinition report;
    ReportGroup& group = report.addGroup(fields);
    group.header.height = 400;
    group.header.addLabel({}, QStringLiteral("GRUPO"), QRect(0, 0, 1500, 400), plain());
    group.header.addField(QStringLiteral("K1"), QRect(1500, 0, 1000, 400), plain());
    group.header.addField(QStringLiteral("K2"), QRect(2500, 0, 1000, 400), plain());
    group.footer.height = 400;
    group.footer.addLabel({}, QStringLiteral("SUMA"), QRect(0, 0, 1500, 400), plain());
    // The sum names its field val while the column is VAL; this works because fields are looked up
    // regardless of case.
    group.footer.addSum(QStringLiteral("val"), QRect(1500, 0, 1000, 400), plain());
    report.detail.height = 400;
    report.detail.addField(QStringLiteral("NAME"), QRect(0, 0, 3000, 400), plain());
    return report;
}

// Column order of the rows in the grouping tests: two keys, the value the group footers sum, and
// the row name.
const QStringList GroupColumns{QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("VAL"),
                               QStringLiteral("NAME")};

// The default names of the sections of a report with one group.
const QStringList SectionNames{"ReportHeader", "PageHeader", "GroupHeader1", "GroupFooter1",
                               "Detail",       "PageFooter", "ReportFooter"};

// Group headers, rows and sums in the order they were printed.
QStringList printedSequence(const QString& text)
{
    // Matches a group header with its two keys, an outer header with its key, a row name, a group
    // sum and an outer total. Page headers, footers and report headers match none of these and
    // drop out. The search runs over words(text), so each blank in the pattern stands for exactly
    // one space.
    static const QRegularExpression token(
        QStringLiteral(R"(GRUPO \S+ \S+|EXTERNO \S+|fila\d+|SUMA \d+|TOTAL \d+)"));
    QStringList sequence;
    auto it = token.globalMatch(words(text));
    while (it.hasNext()) {
        sequence << it.next().captured();
    }
    return sequence;
}

QToolButton* button(QWidget* window, const QString& name)
{
    // qFatal ends the run at once and names the missing button, so a later click never receives a
    // null pointer.
    auto* b = window->findChild<QToolButton*>(name);
    if (!b) {
        qFatal("No button %s", qPrintable(name));
    }
    return b;
}

QString pageLabel(QWidget* window)
{
    return window->findChild<QLabel*>(QStringLiteral("LblPagina"))->text();
}

} // namespace

// Tests run in declaration order. Each one builds its own definitions, renderers and preview
// windows, and writes its PDFs into m_dir.
class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void numberFormat_data();
    void numberFormat();
    void formattedValue_data();
    void formattedValue();
    void fieldLookup();
    void valuesKeepTheirType_data();
    void valuesKeepTheirType();
    void labelLookup_data();
    void labelLookup();

    void grouping_data();
    void grouping();
    void nestedGroups();
    void zeroHeightSections_data();
    void zeroHeightSections();
    void pageBreaks();
    void groupHeaderKeepsItsFirstRow_data();
    void groupHeaderKeepsItsFirstRow();
    void continuedGroupRepeatsItsHeader_data();
    void continuedGroupRepeatsItsHeader();
    void oversizedSectionGetsItsOwnPage();
    void pagesAfterTheReport();
    void textStaysInsideItsRectangle();
    void elementsStayInsideTheirSection_data();
    void elementsStayInsideTheirSection();
    void writingLeavesTheLayoutAsItWas();
    void failedPdfWriteLeavesNoFile_data();
    void failedPdfWriteLeavesNoFile();

    void previewTitleAndSize();
    void previewButtons_data();
    void previewButtons();
    void previewKeys_data();
    void previewKeys();
    void previewZoom();
    void previewPrintWithoutPrinter_data();
    void previewPrintWithoutPrinter();
    void previewExportsPdf();
    void previewExportCancelled();
    void previewExportFails();
    void previewEscapeCloses();

private:
    QString writePdf(const ReportRenderer& renderer);
    ReportDefinition threePageReport() const;

    // Holds every PDF the tests write, and is removed together with the test object.
    QTemporaryDir m_dir;
    // Numbers the PDFs so each writePdf call gets a new file: report1.pdf, report2.pdf and so on.
    int m_pdfCount = 0;
};

void TestReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A QSKIP in initTestCase skips every test in the class, since the layout tests read their
    // PDFs back through this tool.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QSKIP("pdftotext (poppler-utils) is needed to read the reports back");
    }
}

void TestReport::init()
{
    // The scripted seams keep queued answers and shown messages from one test to the next, so both
    // are cleared before each test.
    MessageSeam::setScripted(true);
    MessageSeam::clear();
    DialogService::setScripted(true);
    DialogService::clear();
}

QString TestReport::writePdf(const ReportRenderer& renderer)
{
    const QString path = m_dir.filePath(QStringLiteral("report%1.pdf").arg(++m_pdfCount));
    QString error;
    if (!renderer.writePdf(path, &error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return path;
}

// 60 rows of 600 twips between a 600-twip page header and footer: 22 rows and the report
// header fill the first page exactly, 23 rows the second, the rest and the report footer the
// third.
ReportDefinition TestReport::threePageReport() const
{
    ReportDefinition report = listReport();
    // The page header takes 15138 - 600 - 13800 = 738 twips, leaving exactly 23 rows of 600
    // between it and the footer. On page 1 the report header uses one row's room, so page 1 holds
    // rows 1 to 22, page 2 rows 23 to 45, and page 3 rows 46 to 60 plus the report footer.
    report.pageHeader.height = PrintableHeight - 600 - 23 * 600;
    return report;
}

// ---- formats --------------------------------------------------------------------------------

void TestReport::numberFormat_data()
{
    // Numbers print as whole units with a dot every three digits. 1234.5 rounds up to 1.235 and
    // 0.4 down to 0. A minus sign takes no separator, as -999 shows.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("one digit") << 7.0 << "7";
    QTest::newRow("three digits") << 999.0 << "999";
    QTest::newRow("first separator") << 1000.0 << "1.000";
    QTest::newRow("four digits") << 1234.0 << "1.234";
    QTest::newRow("six digits") << 123456.0 << "123.456";
    QTest::newRow("seven digits") << 1234567.0 << "1.234.567";
    QTest::newRow("negative") << -1234.0 << "-1.234";
    QTest::newRow("negative below a thousand") << -999.0 << "-999";
    QTest::newRow("rounded up") << 1234.5 << "1.235";
    QTest::newRow("rounded down") << 0.4 << "0";
}

void TestReport::numberFormat()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(ReportFormat::number(value), expected);
}

void TestReport::formattedValue_data()
{
    // A text that reads as a number takes the number format, while other text passes unchanged.
    // Dates print day/month/year, whether given as a date, a date-time or ISO text. A date already
    // in that form stays as it is, and an invalid or unreadable one prints nothing. With no
    // pattern a value prints as its plain text, without separators.
    const QString number = QString::fromLatin1(ReportFormat::NumberPattern);
    const QString date = QString::fromLatin1(ReportFormat::DatePattern);
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole number") << QVariant(1234567) << number << "1.234.567";
    QTest::newRow("number as text") << QVariant(QStringLiteral("2500")) << number << "2.500";
    QTest::newRow("text under number pattern") << QVariant(QStringLiteral("X")) << number << "X";
    QTest::newRow("null number") << QVariant() << number << "";
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << date << "05/03/2024";
    QTest::newRow("date and time")
        << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59))) << date << "31/12/1999";
    QTest::newRow("date as ISO text")
        << QVariant(QStringLiteral("2001-07-09")) << date << "09/07/2001";
    QTest::newRow("date already formatted")
        << QVariant(QStringLiteral("09/07/2001")) << date << "09/07/2001";
    QTest::newRow("null date") << QVariant() << date << "";
    QTest::newRow("invalid date") << QVariant(QDate()) << date << "";
    QTest::newRow("unreadable date") << QVariant(QStringLiteral("mañana")) << date << "";
    QTest::newRow("pattern in capitals") << QVariant(QDate(2024, 3, 5)) << "DD/MM/YYYY"
                                         << "05/03/2024";
    QTest::newRow("no pattern") << QVariant(QStringLiteral("abc")) << ""
                                << "abc";
    QTest::newRow("no pattern, number") << QVariant(1234) << ""
                                        << "1234";
}

void TestReport::formattedValue()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(ReportFormat::apply(value, pattern), expected);
}

// ---- model ----------------------------------------------------------------------------------

void TestReport::fieldLookup()
{
    // Two columns, looked up in any case. The row is added with a third value that has no column.
    ReportData data({QStringLiteral("GRUPO"), QStringLiteral("Num_P")});
    const int row = data.addRow({QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("x")});
    QCOMPARE(data.column(QStringLiteral("num_p")), 1);
    QCOMPARE(data.value(row, QStringLiteral("grupo")).toString(), QStringLiteral("1"));
    QCOMPARE(data.value(row, QStringLiteral("NUM_P")).toString(), QStringLiteral("12"));
    // An unknown column or a row past the last reads as an invalid QVariant instead of failing,
    // and setValue reports false for an unknown column.
    QVERIFY(!data.value(row, QStringLiteral("PUESTO")).isValid());
    QVERIFY(!data.value(row + 1, QStringLiteral("GRUPO")).isValid());
    QVERIFY(data.setValue(row, QStringLiteral("grupo"), QStringLiteral("2")));
    QVERIFY(!data.setValue(row, QStringLiteral("PUESTO"), QStringLiteral("2")));
    // Reading by index 0 sees the value that was set by name.
    QCOMPARE(data.value(row, 0).toString(), QStringLiteral("2"));
}

// Every value comes back as it was stored, type and nullness included, whatever the rows
// around it hold: the rows are kept packed, texts equal to the one above shared.
void TestReport::valuesKeepTheirType_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text") << QVariant(QStringLiteral("Puesto 12"));
    QTest::newRow("accented text") << QVariant(QStringLiteral("Ñandú — pequeño €"));
    QTest::newRow("empty text") << QVariant(QStringLiteral(""));
    QTest::newRow("null text") << QVariant(QString());
    QTest::newRow("no value") << QVariant();
    // The smallest 32-bit int, written as -2147483647 - 1 so the literal stays in range. The long
    // long case, 2 to the 40th, lies beyond any int.
    QTest::newRow("int") << QVariant(-2147483647 - 1);
    QTest::newRow("long long") << QVariant(qlonglong(1) << 40);
    QTest::newRow("double") << QVariant(12.5);
    QTest::newRow("date") << QVariant(QDate(2026, 2, 28));
    QTest::newRow("bool") << QVariant(true);
}

void TestReport::valuesKeepTheirType()
{
    QFETCH(QVariant, value);
    // The neighbours are: no value, a null text, an empty text, an int, a text equal to one of the
    // cases, and a text that is a prefix of it.
    const QVariantList others = {QVariant(), QVariant(QString()), QVariant(QStringLiteral("")),
                                 QVariant(7), QVariant(QStringLiteral("Puesto 12")),
                                 QVariant(QStringLiteral("Puesto 1"))};
    ReportData data({QStringLiteral("A"), QStringLiteral("B")});
    for (const QVariant& other : others) {
        // The value below and above another value, and twice running in its column.
        data.addRow({other, value});
        data.addRow({value, other});
        data.addRow({value, value});
    }
    for (int row = 0; row < data.rowCount(); ++row) {
        // Each neighbour produced three rows, so row / 3 finds it and row % 3 gives the row's
        // layout. For example, row 4 is others[1], with the value in A and the neighbour in B.
        const QVariant other = others[row / 3];
        const QVariantList expected = row % 3 == 0   ? QVariantList{other, value}
                                      : row % 3 == 1 ? QVariantList{value, other}
                                                     : QVariantList{value, value};
        for (int column = 0; column < 2; ++column) {
            const QVariant got = data.value(row, column);
            const QVariant want = expected[column];
            QCOMPARE(got.typeId(), want.typeId());
            QCOMPARE(got, want);
            // QVariant equality treats a null text and an empty text as equal, so nullness is
            // checked separately through toString.
            QCOMPARE(got.toString().isNull(), want.toString().isNull());
        }
    }
    // A value replaced later reads as the new one; its neighbours keep theirs.
    QVERIFY(data.setValue(1, QStringLiteral("b"), QStringLiteral("otro")));
    QCOMPARE(data.value(1, 1), QVariant(QStringLiteral("otro")));
    QCOMPARE(data.value(0, 1), value);
    QCOMPARE(data.value(2, 1), value);
}

// Sections and labels are found by name regardless of case. An unnamed label, a label in another
// section and a field are never found.
void TestReport::labelLookup_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("found");
    QTest::newRow("as designed") << "SectionP"
                                 << "rlblc6" << true;
    QTest::newRow("label in other case") << "SectionP"
                                         << "rlblC6" << true;
    QTest::newRow("section in other case") << "sectionp"
                                           << "RLBLC6" << true;
    QTest::newRow("unknown label") << "SectionP"
                                   << "rlblc9" << false;
    QTest::newRow("unknown section") << "SectionX"
                                     << "rlblc6" << false;
    QTest::newRow("label of another section") << "SectionH"
                                              << "rlblc6" << false;
    QTest::newRow("fixed text without a name") << "SectionP"
                                               << "" << false;
    QTest::newRow("a field is not a label") << "Detail"
                                            << "TIMPRE" << false;
}

void TestReport::labelLookup()
{
    QFETCH(QString, section);
    QFETCH(QString, label);
    QFETCH(bool, found);
    ReportDefinition report;
    report.pageHeader.name = QStringLiteral("SectionP");
    report.pageHeader.addLabel(QStringLiteral("rlblc6"), QStringLiteral("antes"), QRect(), plain());
    report.pageHeader.addLabel({}, QStringLiteral("FECHA"), QRect(), plain());
    report.reportHeader.name = QStringLiteral("SectionH");
    report.reportHeader.addLabel(QStringLiteral("rlblc1"), {}, QRect(), plain());
    report.detail.addField(QStringLiteral("TIMPRE"), QRect(), plain());

    // setCaption reports whether it found the label, and only then does the caption change from
    // antes.
    QCOMPARE(report.setCaption(section, label, QStringLiteral("05/03/2024")), found);
    QCOMPARE(report.labelCaption(QStringLiteral("SectionP"), QStringLiteral("rlblc6")),
             found ? QStringLiteral("05/03/2024") : QStringLiteral("antes"));
    // An empty name finds nothing, even though an unnamed label with its own text sits in that
    // section.
    QCOMPARE(report.labelCaption(QStringLiteral("SectionP"), QString()), QString());
}

// ---- layout ---------------------------------------------------------------------------------

void TestReport::grouping_data()
{
    // Groups print in the order their first row appears. A row whose keys match an earlier group
    // joins that group wherever the row stands, and the group's sum covers it.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("runs of pairs") << QStringList{"K1", "K2"}
                                   << QList<QVariantList>{{"A", "1", 1, "fila1"},
                                                          {"A", "1", 2, "fila2"},
                                                          {"B", "2", 4, "fila3"},
                                                          {"B", "2", 8, "fila4"}}
                                   << QStringList{"GRUPO A 1", "fila1", "fila2", "SUMA 3",
                                                  "GRUPO B 2", "fila3", "fila4", "SUMA 12"};
    // A pair that comes back belongs to the group it started, which keeps its place.
    QTest::newRow("pair comes back") << QStringList{"K1", "K2"}
                                     << QList<QVariantList>{{"A", "1", 1, "fila1"},
                                                            {"A", "1", 2, "fila2"},
                                                            {"B", "2", 4, "fila3"},
                                                            {"A", "1", 8, "fila4"}}
                                     << QStringList{"GRUPO A 1", "fila1",     "fila2", "fila4",
                                                    "SUMA 11",   "GRUPO B 2", "fila3", "SUMA 4"};
    QTest::newRow("groups not sorted")
        << QStringList{"K1", "K2"}
        << QList<QVariantList>{{"Z", "9", 1, "fila1"}, {"A", "1", 2, "fila2"}}
        << QStringList{"GRUPO Z 9", "fila1", "SUMA 1", "GRUPO A 1", "fila2", "SUMA 2"};
    QTest::newRow("second field alone differs")
        << QStringList{"K1", "K2"}
        << QList<QVariantList>{{"A", "1", 1, "fila1"}, {"A", "2", 2, "fila2"}}
        << QStringList{"GRUPO A 1", "fila1", "SUMA 1", "GRUPO A 2", "fila2", "SUMA 2"};
    QTest::newRow("one field") << QStringList{"K1"}
                               << QList<QVariantList>{{"A", "1", 1, "fila1"},
                                                      {"A", "2", 2, "fila2"},
                                                      {"B", "3", 5, "fila3"}}
                               << QStringList{"GRUPO A 1", "fila1", "fila2", "SUMA 3",
                                              "GRUPO B 3", "fila3", "SUMA 5"};
    QTest::newRow("field names in other case")
        << QStringList{"k1", "k2"}
        << QList<QVariantList>{{"A", "1", 1, "fila1"}, {"B", "1", 2, "fila2"}}
        << QStringList{"GRUPO A 1", "fila1", "SUMA 1", "GRUPO B 1", "fila2", "SUMA 2"};
    // The null adds nothing and the text 3 adds 3, so the sum is 3.
    QTest::newRow("sum of nulls and text numbers")
        << QStringList{"K1", "K2"}
        << QList<QVariantList>{{"A", "1", QVariant(), "fila1"}, {"A", "1", "3", "fila2"}}
        << QStringList{"GRUPO A 1", "fila1", "fila2", "SUMA 3"};
    // With no rows nothing is printed, not even an empty group.
    QTest::newRow("no rows") << QStringList{"K1", "K2"} << QList<QVariantList>{} << QStringList{};
}

void TestReport::grouping()
{
    QFETCH(QStringList, fields);
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QStringList, expected);
    ReportRenderer renderer(groupedReport(fields), rowsOf(GroupColumns, rows));
    // Every case fits on one page, including the one with no rows.
    QCOMPARE(renderer.pageCount(), 1);
    const QString pdf = writePdf(renderer);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(printedSequence(pdfToText(pdf)), expected);
}

void TestReport::nestedGroups()
{
    // Groups run outermost first, so the K1 group is put in front of the K2 group. Outer A holds
    // A/1 with fila1 and fila4 (1 + 8 = 9) and A/2 with fila2 (2), for a total of 11. B/1 forms
    // its own inner group under outer B, even though it shares K2 with A/1.
    ReportDefinition report = groupedReport({QStringLiteral("K2")});
    ReportGroup outer;
    outer.fields = QStringList{QStringLiteral("K1")};
    outer.header.height = 400;
    outer.header.addLabel({}, QStringLiteral("EXTERNO"), QRect(0, 0, 1500, 400), plain());
    outer.header.addField(QStringLiteral("K1"), QRect(1500, 0, 1000, 400), plain());
    outer.footer.height = 400;
    outer.footer.addLabel({}, QStringLiteral("TOTAL"), QRect(0, 0, 1500, 400), plain());
    outer.footer.addSum(QStringLiteral("VAL"), QRect(1500, 0, 1000, 400), plain());
    report.groups.prepend(outer);

    const ReportData data = rowsOf(GroupColumns, {{"A", "1", 1, "fila1"},
                                                  {"A", "2", 2, "fila2"},
                                                  {"B", "1", 4, "fila3"},
                                                  {"A", "1", 8, "fila4"}});
    ReportRenderer renderer(report, data);
    const QStringList expected{"EXTERNO A", "GRUPO A 1", "fila1",  "fila4",    "SUMA 9",
                               "GRUPO A 2", "fila2",     "SUMA 2", "TOTAL 11", "EXTERNO B",
                               "GRUPO B 1", "fila3",     "SUMA 4", "TOTAL 4"};
    QCOMPARE(printedSequence(pdfToText(writePdf(renderer))), expected);
}

void TestReport::zeroHeightSections_data()
{
    QTest::addColumn<QString>("hidden");
    // One case per section name, each one hiding that section.
    for (const QString& section : SectionNames) {
        QTest::newRow(qPrintable(section)) << section;
    }
}

// Every section prints its name; the one of height 0 must print nothing, the others all.
void TestReport::zeroHeightSections()
{
    QFETCH(QString, hidden);
    ReportDefinition report;
    report.addGroup({QStringLiteral("K1")});
    for (const QString& name : SectionNames) {
        ReportSection* section = report.section(name);
        QVERIFY(section);
        // Height 0 hides a section and everything in it, even though its label stays defined.
        section->height = name == hidden ? 0 : 500;
        section->addLabel({}, QStringLiteral("MARCA") + name.toUpper(), QRect(0, 0, 6000, 500),
                          plain());
    }
    ReportRenderer renderer(report, rowsOf(GroupColumns, {{"A", "1", 1, "fila1"}}));
    QCOMPARE(renderer.pageCount(), 1);
    const QString text = pdfToText(writePdf(renderer));
    for (const QString& name : SectionNames) {
        QCOMPARE(text.contains(QStringLiteral("MARCA") + name.toUpper()), name != hidden);
    }
}

void TestReport::pageBreaks()
{
    ReportRenderer renderer(threePageReport(), namedRows(60));
    QCOMPARE(renderer.pageCount(), 3);
    const QString pdf = writePdf(renderer);
    // The first and last row on each page, as the arithmetic in threePageReport gives them.
    const QList<QPair<int, int>> rowsOnPage{{1, 22}, {23, 45}, {46, 60}};
    QStringList allRows;
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfToText(pdf, page);
        QVERIFY2(text.contains(QStringLiteral("CABECERA DE PAGINA")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Página %1 de 3").arg(page)), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("INICIO DEL INFORME")), page == 1);
        QCOMPARE(text.contains(QStringLiteral("FIN DEL INFORME")), page == 3);
        const QStringList rows = printedSequence(text);
        QCOMPARE(rows.first(), QStringLiteral("fila%1").arg(rowsOnPage[page - 1].first));
        QCOMPARE(rows.last(), QStringLiteral("fila%1").arg(rowsOnPage[page - 1].second));
        allRows << rows;
    }
    // Taken together, the pages hold every row once and in order: no row is lost or repeated at a
    // break.
    QCOMPARE(allRows, rowNames(60));
}

void TestReport::groupHeaderKeepsItsFirstRow_data()
{
    QTest::addColumn<int>("rowsInFirstGroup");
    QTest::addColumn<int>("pageOfSecondHeader");
    // The page holds 15138 twips; a header takes 500 and a row 600. After 21 rows of the first
    // group 2038 twips are left, after 23 rows 838: room for the second header, not for its row.
    QTest::newRow("room for header and row") << 21 << 1;
    QTest::newRow("room for the header alone") << 23 << 2;
}

void TestReport::groupHeaderKeepsItsFirstRow()
{
    QFETCH(int, rowsInFirstGroup);
    QFETCH(int, pageOfSecondHeader);
    // The group footer gets no height, so only headers and rows take room and the arithmetic above
    // holds. The page count is the page the second header lands on.
    ReportDefinition report = groupedReport({QStringLiteral("K1")});
    report.groups[0].header.height = 500;
    report.groups[0].footer.height = 0;
    report.detail.height = 600;
    ReportData data(GroupColumns);
    for (int i = 1; i <= rowsInFirstGroup; ++i) {
        data.addRow({"A", "1", 1, QStringLiteral("fila%1").arg(i)});
    }
    data.addRow({"B", "1", 1, QStringLiteral("fila%1").arg(rowsInFirstGroup + 1)});

    ReportRenderer renderer(report, data);
    QCOMPARE(renderer.pageCount(), pageOfSecondHeader);
    const QString pdf = writePdf(renderer);
    const QStringList onItsPage = printedSequence(pdfToText(pdf, pageOfSecondHeader));
    const int at = int(onItsPage.indexOf(QStringLiteral("GRUPO B 1")));
    QVERIFY(at >= 0);
    // The row right after the second header is that group's first row, on the same page, so a
    // header never ends a page alone.
    QCOMPARE(onItsPage.value(at + 1), QStringLiteral("fila%1").arg(rowsInFirstGroup + 1));
}

void TestReport::continuedGroupRepeatsItsHeader_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::addRow("table head repeated") << true;
    QTest::addRow("header printed once") << false;
}

// A group that goes on over a page break starts the next page with its header again (the
// outer group's first, then its own), unless told not to.
void TestReport::continuedGroupRepeatsItsHeader()
{
    QFETCH(bool, repeat);
    ReportDefinition report = groupedReport({QStringLiteral("K2")});
    ReportGroup outer;
    outer.fields = QStringList{QStringLiteral("K1")};
    outer.header.height = 400;
    outer.header.addLabel({}, QStringLiteral("EXTERNO"), QRect(0, 0, 1500, 400), plain());
    outer.header.addField(QStringLiteral("K1"), QRect(1500, 0, 1000, 400), plain());
    report.groups.prepend(outer);
    // Both grouping levels get the same setting. The second page therefore opens with both headers
    // in one case and with the next row in the other.
    report.groups[0].repeatHeader = repeat;
    report.groups[1].repeatHeader = repeat;
    report.groups[1].footer.height = 0;
    ReportData data(GroupColumns);
    for (int i = 1; i <= 60; ++i) {
        data.addRow({"A", "1", 1, QStringLiteral("fila%1").arg(i)});
    }
    ReportRenderer renderer(report, data);
    QVERIFY(renderer.pageCount() >= 2);
    const QString pdf = writePdf(renderer);
    const QStringList first = printedSequence(pdfToText(pdf, 1));
    const QStringList second = printedSequence(pdfToText(pdf, 2));
    QCOMPARE(first.mid(0, 2), QStringList({"EXTERNO A", "GRUPO A 1"}));
    // The first page prints two headers and n rows, so its sequence has n + 2 entries. The next
    // row is fila(n + 1), which is size - 1.
    const QString next = QStringLiteral("fila%1").arg(first.size() - 1);
    if (repeat) {
        QCOMPARE(second.mid(0, 3), QStringList({"EXTERNO A", "GRUPO A 1", next}));
    } else {
        QCOMPARE(second.value(0), next);
    }
    // The repeated heads are printed in addition to the rows: every row still once.
    const QStringList all = printedSequence(pdfToText(pdf));
    QCOMPARE(all.filter(QRegularExpression("^fila")).size(), 60);
}

// Pages a caller prints after the report (an annex) get its page header and footer, numbered
// on from its own pages, and count in the total every page shows.
void TestReport::pagesAfterTheReport()
{
    ReportRenderer renderer(threePageReport(), namedRows(60));
    // Two pages after the report's three bring the total shown on every page to 5.
    renderer.setPagesAfter(2);
    const QString pdf = m_dir.filePath(QStringLiteral("anexo.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        // The renderer paints in twips, 1440 to the inch, so the painter is scaled from the
        // writer's dots per inch.
        painter.scale(writer.logicalDpiX() / 1440.0, writer.logicalDpiY() / 1440.0);
        // Page index 2 is the report's third page. Index 4 is the fifth page, the second after the
        // report, and paintPageFrame draws only its header and footer.
        renderer.paintPage(&painter, 2);
        QVERIFY(writer.newPage());
        renderer.paintPageFrame(&painter, 4);
    }
    const QString last = pdfToText(pdf, 1);
    QVERIFY2(last.contains(QStringLiteral("Página 3 de 5")), qPrintable(last));
    const QString annex = pdfToText(pdf, 2);
    QVERIFY2(annex.contains(QStringLiteral("Página 5 de 5")), qPrintable(annex));
    QVERIFY(annex.contains(QStringLiteral("CABECERA DE PAGINA")));
    // The annex page carries the frame but none of the report's rows.
    QVERIFY(printedSequence(annex).isEmpty());
    // The body lies between the header (the rest of the printable height above 23 rows and
    // the footer) and the footer, inside the margins of 850 twips.
    QCOMPARE(renderer.bodyRect(), QRect(850, 850 + PrintableHeight - 600 - 23 * 600,
                                        renderer.definition().bodyWidth(), 23 * 600));
}

void TestReport::oversizedSectionGetsItsOwnPage()
{
    ReportDefinition report = listReport();
    // 20000 twips is more than the 15138 twips between the margins.
    report.detail.height = 20000; // taller than any page
    ReportRenderer renderer(report, namedRows(2));
    // Each oversized row gets a page of its own, pages 2 and 3, and the report footer goes on page
    // 4.
    QCOMPARE(renderer.pageCount(), 4);
    const QString pdf = writePdf(renderer);
    QCOMPARE(printedSequence(pdfToText(pdf, 2)), QStringList{"fila1"});
    QCOMPARE(printedSequence(pdfToText(pdf, 3)), QStringList{"fila2"});
    // The row runs to the foot of the page; the page footer stays readable below it.
    QVERIFY(pdfToText(pdf, 3).contains(QStringLiteral("Página 3 de 4")));
    QVERIFY(pdfToText(pdf, 4).contains(QStringLiteral("FIN DEL INFORME")));
}

// Text longer than its rectangle wraps and is cut at the rectangle's edges, even a word wider
// than the rectangle and lines below its foot.
void TestReport::textStaysInsideItsRectangle()
{
    ReportDefinition report;
    report.margins = QMargins(1440, 1440, 1440, 1440);
    report.reportHeader.height = 3000;
    // With margins of 1440, this rectangle lies at 2880, 2160 twips on the page.
    const QRect rect(1440, 720, 1440, 300); // twips inside the section: room for one line
    report.reportHeader.addLabel(
        {}, QStringLiteral("ELECTROMAGNETICAMENTE Y UN TEXTO MUCHO MAS LARGO QUE SU RECTANGULO"),
        rect, plain(12));
    ReportRenderer renderer(report, ReportData());

    const int dpi = 144; // 10 pixels per 100 twips
    // pageSizeTwips * 144 / 1440 gives the page size in pixels at that resolution.
    QImage image(renderer.pageSizeTwips() * dpi / 1440, QImage::Format_RGB32);
    // Setting the dots per meter to 144 / 0.0254 makes fonts paint at sizes that match 144 dpi.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QVERIFY(renderer.paintPage(&image, 0));

    // The label's rectangle in pixels, one pixel larger on each side to allow for smoothing: x
    // 287, y 215, 146 wide and 32 high.
    const QRect allowed((1440 + rect.x()) / 10 - 1, (1440 + rect.y()) / 10 - 1,
                        rect.width() / 10 + 2, rect.height() / 10 + 2);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                QVERIFY2(allowed.contains(x, y),
                         qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
                ++inked;
            }
        }
    }
    // Some ink must fall inside the rectangle, so a blank page cannot pass.
    QVERIFY(inked > 0);
}

// Boxes, rules and texts placed partly outside their section are cut at the section's edges
// (with room for the outer half of a border), while elements inside it print whole.
void TestReport::elementsStayInsideTheirSection_data()
{
    // Coordinates are twips inside the 800-twip section. The rule runs from -500 to 1500, past
    // both its top and its bottom.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("box below") << int(ReportElementKind::Box) << QRect(500, 300, 1000, 2000);
    QTest::newRow("box to the right") << int(ReportElementKind::Box) << QRect(8000, 100, 4000, 300);
    QTest::newRow("rule across") << int(ReportElementKind::Line) << QRect(500, -500, 0, 2000);
    QTest::newRow("label below") << int(ReportElementKind::Label) << QRect(500, 400, 3000, 1500);
    QTest::newRow("box inside") << int(ReportElementKind::Box) << QRect(500, 100, 1000, 500);
}

void TestReport::elementsStayInsideTheirSection()
{
    QFETCH(int, kind);
    QFETCH(QRect, rect);
    ReportDefinition report;
    report.margins = QMargins(1440, 1440, 1440, 1440);
    report.reportHeader.height = 800;
    ReportElement e;
    e.kind = ReportElementKind(kind);
    e.rect = rect;
    // Four lines of 20-point text run far below any of these rectangles. Boxes fill black and
    // borders are 30 twips wide.
    e.text = QStringLiteral("TEXTO LARGO QUE BAJA\nDOS\nTRES\nCUATRO");
    e.font = plain(20);
    e.background = QColor(Qt::black);
    e.lineWidth = 30;
    report.reportHeader.elements << e;
    ReportRenderer renderer(report, ReportData());

    const int dpi = 144; // 10 pixels per 100 twips
    QImage image(renderer.pageSizeTwips() * dpi / 1440, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QVERIFY(renderer.paintPage(&image, 0));

    // The section spans the body's width and its own height, plus 15 twips of border room.
    const int bodyRight = 1440 + report.bodyWidth();
    // In pixels the section starts at 144, the margin, spans the body width and is 80 pixels high,
    // with 2 extra pixels on each side.
    const QRect section(144 - 2, 144 - 2, (bodyRight - 1440) / 10 + 4, 800 / 10 + 4);
    // Where the element's ink should end: its rectangle in pixels, grown by 2 for the border and
    // cut at the section.
    const QRect expected = QRect(rect.x() / 10 + 144, rect.y() / 10 + 144, rect.width() / 10,
                                 rect.height() / 10)
                               .adjusted(-2, -2, 2, 2)
                               .intersected(section);
    QRect inked;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                QVERIFY2(section.contains(x, y),
                         qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
                inked |= QRect(x, y, 1, 1);
            }
        }
    }
    // The part inside the section is painted: the cut is at the edge, not before it.
    QVERIFY(!inked.isEmpty());
    // A 3-pixel tolerance allows for smoothing and rounding at each edge.
    const auto near = [](int a, int b) { return qAbs(a - b) <= 3; };
    QVERIFY2(near(inked.left(), expected.left()) && near(inked.right(), expected.right()) &&
                 near(inked.top(), expected.top()) && near(inked.bottom(), expected.bottom()),
             qPrintable(QStringLiteral("inked %1,%2 %3x%4")
                            .arg(inked.x()).arg(inked.y()).arg(inked.width()).arg(inked.height())));
}

// A PDF is written page after page without keeping the pages done; the report then shows,
// counts and writes its pages exactly as before.
void TestReport::writingLeavesTheLayoutAsItWas()
{
    ReportDefinition report = listReport();
    report.groups.clear();
    ReportRenderer renderer(report, namedRows(120));
    const auto pageImage = [&renderer](int page) {
        // pageSizeTwips / 20 draws the page at one pixel per point, 72 to the inch.
        QImage image(renderer.pageSizeTwips() / 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        renderer.paintPage(&image, page);
        return image;
    };
    // Page index 3 is painted before the PDF is written, for comparison afterwards.
    const QImage before = pageImage(3);
    const int laidOut = renderer.pagesLaidOut();
    const QString first = pdfToText(writePdf(renderer));
    // Writing the PDF goes through every page without changing the count of pages the renderer has
    // laid out.
    QCOMPARE(renderer.pagesLaidOut(), laidOut);
    QCOMPARE(pageImage(3), before);
    QCOMPARE(pdfToText(writePdf(renderer)), first);
    const int pages = renderer.pageCount();
    QVERIFY(pages > 4);
    // The last page's number equals the total; 120 rows need more than 4 pages.
    QVERIFY(first.contains(QStringLiteral("Página %1 de %1").arg(pages)));
    QCOMPARE(printedSequence(first).filter(QRegularExpression("^fila")).size(), 120);
}

void TestReport::failedPdfWriteLeavesNoFile_data()
{
    QTest::addColumn<QString>("relativePath");
    // A path into a folder that does not exist, and a path that names an existing folder.
    QTest::newRow("missing folder") << "no/existe/informe.pdf";
    QTest::newRow("name of a folder") << "carpeta";
}

void TestReport::failedPdfWriteLeavesNoFile()
{
    QFETCH(QString, relativePath);
    QTemporaryDir dir;
    // The folder carpeta exists in every case, so the second case aims the file at a folder.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("carpeta")));
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    ReportRenderer renderer(listReport(), namedRows(3));
    QString error;
    QVERIFY(!renderer.writePdf(dir.filePath(relativePath), &error));
    QVERIFY(!error.isEmpty());
    // A failed write leaves the directory's entries as they were, and carpeta is still a folder,
    // not replaced by a file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("carpeta"))).isDir());
}

// ---- preview --------------------------------------------------------------------------------

void TestReport::previewTitleAndSize()
{
    // The title comes from the report's caption, and the window opens on page 1 of 3.
    ReportPreview preview(threePageReport(), namedRows(60), WorkArea);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QCOMPARE(preview.windowTitle(), QStringLiteral("LISTADO DE PRUEBA"));
    QCOMPARE(preview.frameGeometry(), WorkArea);
    QCOMPARE(pageLabel(&preview), QStringLiteral("Página 1 de 3"));
}

void TestReport::previewButtons_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("page");
    QTest::newRow("next") << QStringList{"BtnSiguiente"} << 2;
    QTest::newRow("next twice") << QStringList{"BtnSiguiente", "BtnSiguiente"} << 3;
    QTest::newRow("last") << QStringList{"BtnUltima"} << 3;
    QTest::newRow("last then previous") << QStringList{"BtnUltima", "BtnAnterior"} << 2;
    QTest::newRow("last then first") << QStringList{"BtnUltima", "BtnPrimera"} << 1;
}

void TestReport::previewButtons()
{
    QFETCH(QStringList, clicks);
    QFETCH(int, page);
    ReportPreview preview(threePageReport(), namedRows(60), WorkArea);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    for (const QString& name : clicks) {
        // The clicks run in order; the label and the buttons are checked only after the last one.
        QTest::mouseClick(button(&preview, name), Qt::LeftButton);
    }
    QCOMPARE(pageLabel(&preview), QStringLiteral("Página %1 de 3").arg(page));
    // Nothing lies before the first page or after the last one.
    QCOMPARE(button(&preview, QStringLiteral("BtnAnterior"))->isEnabled(), page > 1);
    QCOMPARE(button(&preview, QStringLiteral("BtnPrimera"))->isEnabled(), page > 1);
    QCOMPARE(button(&preview, QStringLiteral("BtnSiguiente"))->isEnabled(), page < 3);
    QCOMPARE(button(&preview, QStringLiteral("BtnUltima"))->isEnabled(), page < 3);
}

void TestReport::previewKeys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("page");
    QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << 2;
    // Three PageDown presses on three pages stop at the last page.
    QTest::newRow("past the end") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown,
                                                Qt::Key_PageDown}
                                  << 3;
    QTest::newRow("end") << QList<int>{Qt::Key_End} << 3;
    QTest::newRow("end, page up") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << 2;
    QTest::newRow("end, home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 1;
}

void TestReport::previewKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, page);
    ReportPreview preview(threePageReport(), namedRows(60), WorkArea);
    preview.show();
    preview.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    for (int key : keys) {
        // Each key goes to the focused widget, or to the preview itself when nothing has focus, as
        // a user's key would.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &preview, Qt::Key(key));
    }
    QCOMPARE(pageLabel(&preview), QStringLiteral("Página %1 de 3").arg(page));
}

void TestReport::previewZoom()
{
    ReportPreview preview(threePageReport(), namedRows(60), WorkArea);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* scroll = preview.findChild<QScrollArea*>();
    auto* zoomLabel = preview.findChild<QLabel*>(QStringLiteral("LblZoom"));

    // The page opens as wide as the window allows, without a horizontal scroll bar.
    QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
    // Fitted to the width, the page is wider than 90% of the viewport.
    QVERIFY(scroll->widget()->width() > scroll->viewport()->width() * 9 / 10);

    QTest::mouseClick(button(&preview, QStringLiteral("BtnTamanoReal")), Qt::LeftButton);
    // BtnTamanoReal sets the zoom to exactly 1, and BtnAmpliar then steps it up to 125%.
    QCOMPARE(preview.zoom(), 1.0);
    QCOMPARE(zoomLabel->text(), QStringLiteral("100 %"));
    const int fullWidth = scroll->widget()->width();
    QTest::mouseClick(button(&preview, QStringLiteral("BtnAmpliar")), Qt::LeftButton);
    QCOMPARE(zoomLabel->text(), QStringLiteral("125 %"));
    QVERIFY(scroll->widget()->width() > fullWidth);

    QTest::mouseClick(button(&preview, QStringLiteral("BtnPaginaCompleta")), Qt::LeftButton);
    // At full-page zoom the whole page fits in the viewport in both directions.
    QVERIFY(scroll->widget()->height() <= scroll->viewport()->height());
    QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
}

void TestReport::previewPrintWithoutPrinter_data()
{
    QTest::addColumn<QString>("hook");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("title");
    // With the standard hook the preview's own message appears, titled Información. A hook that
    // returns true shows nothing. One that returns false lets the preview show the bare
    // description, titled Error.
    QTest::newRow("standard hook")
        << "standard" << QStringList{"Opción no disponible\nNo hay ninguna impresora instalada."}
        << "Información";
    QTest::newRow("caller handles it") << "handles" << QStringList{} << "";
    QTest::newRow("caller leaves it")
        << "declines" << QStringList{"No hay ninguna impresora instalada."} << "Error";
}

void TestReport::previewPrintWithoutPrinter()
{
    // These cases need a machine with no printer installed, and are skipped otherwise.
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        QSKIP("This machine has a printer installed");
    }
    QFETCH(QString, hook);
    QFETCH(QStringList, shown);
    QFETCH(QString, title);
    ReportPreview preview(threePageReport(), namedRows(60), WorkArea);
    QList<int> numbers;
    // Records every error number and answers as the case says.
    preview.setErrorHook([&](int number, const QString& description) {
        numbers << number;
        if (hook == QLatin1String("standard")) {
            return ReportPreview::standardErrorHook(number, description);
        }
        return hook == QLatin1String("handles");
    });
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));

    QTest::mouseClick(button(&preview, QStringLiteral("BtnImprimir")), Qt::LeftButton);
    // Pressing print reports exactly one error, ErrorOptionUnavailable.
    QCOMPARE(numbers, QList<int>{ReportPreview::ErrorOptionUnavailable});
    QCOMPARE(MessageSeam::shownTexts(), shown);
    if (!shown.isEmpty()) {
        QCOMPARE(MessageSeam::shown().first().title, title);
    }
    QVERIFY(preview.isVisible()); // the report stays open
}

void TestReport::previewExportsPdf()
{
    const QString path = m_dir.filePath(QStringLiteral("exportado.pdf"));
    // The queued name answers the save dialog that the export opens.
    DialogService::queueFileName(path);
    ReportPreview preview(threePageReport(), namedRows(60), WorkArea);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QTest::mouseClick(button(&preview, QStringLiteral("BtnPdf")), Qt::LeftButton);

    QVERIFY(QFileInfo::exists(path));
    // A successful export shows no message.
    QVERIFY(MessageSeam::shownTexts().isEmpty());
    const QString text = pdfToText(path);
    QVERIFY(text.contains(QStringLiteral("Página 3 de 3")));
    QCOMPARE(printedSequence(text), rowNames(60));
}

void TestReport::previewExportCancelled()
{
    // An empty queued name answers the save dialog as if it had been cancelled.
    DialogService::queueFileName(QString());
    ReportPreview preview(threePageReport(), namedRows(60), WorkArea);
    QList<int> numbers;
    preview.setErrorHook([&](int number, const QString&) {
        numbers << number;
        return true;
    });
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    // Ctrl+E asks for a file name. With none given, no file is written, the error hook is not
    // called and no message appears.
    QTest::keyClick(&preview, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
    QVERIFY(numbers.isEmpty());
    QVERIFY(MessageSeam::shownTexts().isEmpty());
}

void TestReport::previewExportFails()
{
    // The folder does not exist, so the write fails after the name is chosen.
    DialogService::queueFileName(m_dir.filePath(QStringLiteral("no/existe/informe.pdf")));
    ReportPreview preview(threePageReport(), namedRows(60), WorkArea);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QTest::mouseClick(button(&preview, QStringLiteral("BtnPdf")), Qt::LeftButton);
    // The reason follows on a second line.
    const QStringList shown = MessageSeam::shownTexts();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().section('\n', 0, 0), QStringLiteral("Opción no disponible"));
    QVERIFY(!shown.first().section('\n', 1).isEmpty());
}

void TestReport::previewEscapeCloses()
{
    ReportPreview preview(threePageReport(), namedRows(60), WorkArea);
    bool done = false;
    // exec blocks until the dialog closes, so the key is sent from inside the event loop that exec
    // starts.
    QTimer::singleShot(0, &preview, [&] {
        QTest::keyClick(&preview, Qt::Key_Escape);
        done = true;
    });
    // Escape rejects the dialog, and done confirms that the key was actually sent.
    QCOMPARE(preview.exec(), int(QDialog::Rejected));
    QVERIFY(done);
}

QTEST_MAIN(TestReport)
#include "test_report.moc"

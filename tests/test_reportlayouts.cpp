/*
 * Renders the summary and complete PVD report definitions to PDF files in a temporary folder, then
 * reads them back as text through pdftotext to check captions, run-time labels, layout and page
 * breaks. writePdf numbers each file, so every render keeps its own output. summaryText renders
 * the summary once and caches its text for all data rows of summaryReadsAsText and for
 * summaryHeads. The complete-report tests fill ReportData rows with addItem in the column order of
 * PvdCompletoColumns, then find lines of the extracted text with lineWith or regular expressions.
 * initTestCase skips the whole suite when pdftotext cannot be found.
 */
#include "PdfText.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/ReportRenderer.h"
#include "results/ReportLayouts.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace desklab;

namespace {

// Column names of a PVDCOMPLETO row, in the order addItem fills them: heading ordinal, heading
// title, item text, RD count, ON count, their sum, then the two mark columns.
const QStringList PvdCompletoColumns{"GRUPO", "TITULO", "TIMPRE", "TOTRD",
                                     "TOTON", "TOTAL",  "RD",     "ON"};

// The line of the extracted text that holds `text`, with its blanks made single.
QString lineWith(const QString& page, const QString& text)
{
    // Only the first matching line is returned, so the search text must be unique on the page for
    // the comparison to mean anything.
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        if (line.contains(text)) {
            return line.simplified();
        }
    }
    // An empty string when no line holds the text, which then fails the caller's QCOMPARE against
    // the expected line.
    return {};
}

// One PVDCOMPLETO row, as the complete report fills it for one item.
void addItem(ReportData* data, int heading, const QString& title, const QString& text, int rd,
             int on)
{
    // TOTAL is rd + on. Each mark column gets "X" only when its own count is above zero and a null
    // QVariant otherwise, so rd 1, on 0 gives "X" under RD and nothing under ON.
    data->addRow({QString::number(heading), title, text, rd, on, rd + on,
                  rd > 0 ? QVariant(QStringLiteral("X")) : QVariant(),
                  on > 0 ? QVariant(QStringLiteral("X")) : QVariant()});
}

// One questionnaire item for completeReportMarksAndSums: its UTF-8 text and its RD and ON failure
// counts.
struct Item
{
    const char* text;
    int rd;
    int on;
};

} // namespace

class TestReportLayouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void captions();
    void labelsSetAtRunTime_data();
    void labelsSetAtRunTime();
    void summaryReadsAsText_data();
    void summaryReadsAsText();
    void summaryHeads();
    void completeReportMarksAndSums();
    void completeReportOverSeveralPages();

private:
    QString writePdf(const ReportDefinition& report, const ReportData& data, int* pages = nullptr);
    QString summaryText();

    // Holds every PDF the suite writes and is removed with the test object.
    QTemporaryDir m_dir;
    // Incremented before each file name is built, so the first file is layout1.pdf and no two
    // writePdf calls share a file.
    int m_count = 0;
    // Cached extracted text of the summary report; stays empty until summaryText first renders it.
    QString m_summary;
};

void TestReportLayouts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A QSKIP in initTestCase skips every test of the suite, not just this function.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QSKIP("pdftotext (poppler-utils) is needed to read the reports back");
    }
}

QString TestReportLayouts::writePdf(const ReportDefinition& report, const ReportData& data,
                                    int* pages)
{
    ReportRenderer renderer(report, data);
    // The page count is taken from the renderer before the file is written, so callers can tell a
    // single-page layout from a paginated one.
    if (pages) {
        *pages = renderer.pageCount();
    }
    const QString path = m_dir.filePath(QStringLiteral("layout%1.pdf").arg(++m_count));
    QString error;
    // A failed write only prints a warning and the path is still returned, so the failure shows up
    // in the caller's checks on the text read back.
    if (!renderer.writePdf(path, &error)) {
        qWarning("%s", qPrintable(error));
    }
    return path;
}

void TestReportLayouts::captions()
{
    // The summary caption has two blanks before "(RESUMEN)" and the complete one has one. The PDF
    // tests compare simplified text, which hides that difference.
    QCOMPARE(DRResumenP().caption,
             QStringLiteral("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD  (RESUMEN)"));
    QCOMPARE(DRComp().caption,
             QStringLiteral("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD (COMPLETO)"));
}

void TestReportLayouts::labelsSetAtRunTime_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("label");
    // The names as the report procedures spell them.
    QStringList summary{"rlblc1", "rlblc2", "rlblc3", "rlblc4", "rlblc5", "rlblC6", "rlblP"};
    // Adds rlbl0 to rlbl11 and their "t" twins, 24 names, to the seven workstation labels, for 31
    // summary rows.
    for (int i = 0; i <= 11; ++i) {
        summary << QStringLiteral("rlbl%1").arg(i) << QStringLiteral("rlbl%1t").arg(i);
    }
    for (const QString& label : summary) {
        QTest::addRow("DRResumenP %s", qPrintable(label)) << "DRResumenP"
                                                          << "SectionH" << label;
    }
    // The complete report carries only the six workstation labels, in SectionP rather than
    // SectionH, and no count labels.
    for (const char* label : {"rlblc1", "rlblc2", "rlblc3", "rlblc4", "rlblc5", "rlblC6"}) {
        QTest::addRow("DRComp %s", label) << "DRComp"
                                          << "SectionP" << QString::fromLatin1(label);
    }
}

void TestReportLayouts::labelsSetAtRunTime()
{
    QFETCH(QString, report);
    QFETCH(QString, section);
    QFETCH(QString, label);
    // Any report name other than "DRComp" selects the summary definition.
    ReportDefinition definition = report == QLatin1String("DRComp") ? DRComp() : DRResumenP();
    // Requires setCaption to accept the label exactly as spelled, including the capital in
    // "rlblC6".
    QVERIFY(definition.setCaption(section, label, QStringLiteral("valor")));
    QCOMPARE(definition.labelCaption(section, label), QStringLiteral("valor"));
}

// The summary of a workstation with realistic counts: RD count of category i is i, ON count
// 20 + i, and the grand totals carry four digits to show the thousands separator.
QString TestReportLayouts::summaryText()
{
    // Every data row of summaryReadsAsText and summaryHeads calls this. Only the first call
    // renders; later calls reuse the cached text.
    if (!m_summary.isEmpty()) {
        return m_summary;
    }
    ReportDefinition report = DRResumenP();
    const QString s = QStringLiteral("SectionH");
    report.setCaption(s, QStringLiteral("rlblc1"), QStringLiteral("OFICINA 3"));
    report.setCaption(s, QStringLiteral("rlblc2"), QStringLiteral("7"));
    report.setCaption(s, QStringLiteral("rlblc3"), QStringLiteral("ADMINISTRACIÓN"));
    report.setCaption(s, QStringLiteral("rlblc4"), QStringLiteral("12"));
    report.setCaption(s, QStringLiteral("rlblc5"), QStringLiteral("RECEPCIÓN PLANTA BAJA"));
    report.setCaption(s, QStringLiteral("rlblC6"), ReportFormat::date(QDate(2024, 3, 5)));
    // Categories 0 to 10 get i and 20 + i, so category 3, "Mesa y otros elementos", must read "3
    // 23".
    for (int i = 0; i <= 10; ++i) {
        report.setCaption(s, QStringLiteral("rlbl%1").arg(i), ReportFormat::number(i));
        report.setCaption(s, QStringLiteral("rlbl%1t").arg(i), ReportFormat::number(20 + i));
    }
    // rlbl11 holds the grand totals. Their four digits come back as "1.234" and "5.678", with a
    // dot grouping the thousands.
    report.setCaption(s, QStringLiteral("rlbl11"), ReportFormat::number(1234));
    report.setCaption(s, QStringLiteral("rlbl11t"), ReportFormat::number(5678));
    report.setCaption(s, QStringLiteral("rlblP"), QString());
    int pages = 0;
    m_summary = pdfToText(writePdf(report, ReportData(), &pages));
    // If the layout spills onto more pages, the text is replaced by a marker such as "<2 pages>".
    // Every row then fails and prints that marker.
    if (pages != 1) {
        m_summary = QStringLiteral("<%1 pages>").arg(pages);
    }
    return m_summary;
}

void TestReportLayouts::summaryReadsAsText_data()
{
    QTest::addColumn<QString>("expected");
    // Rows of the table: text, RD count, ON count on one line.
    QTest::newRow("Pantalla") << "Pantalla 0 20";
    QTest::newRow("Teclado") << "Teclado y ratón 1 21";
    QTest::newRow("equipo") << "TOTAL sobre equipo informático 2 22";
    QTest::newRow("Mesa") << "Mesa y otros elementos 3 23";
    QTest::newRow("Silla") << "Silla de trabajo 4 24";
    QTest::newRow("mobiliario") << "TOTAL sobre el mobiliario 5 25";
    QTest::newRow("Iluminación") << "Iluminación 6 26";
    QTest::newRow("Ruido") << "Ruido, calor, espacio 7 27";
    QTest::newRow("entorno") << "TOTAL sobre el entorno físico 8 28";
    QTest::newRow("software") << "TOTAL sobre software 9 29";
    QTest::newRow("organización") << "TOTAL sobre organización y gestión 10 30";
    QTest::newRow("todos") << "TOTAL SOBRE TODOS LOS ASPECTOS 1.234 5.678";
    // Aspect titles stand alone on their line.
    QTest::newRow("A") << "A) EQUIPO INFORMÁTICO";
    QTest::newRow("B") << "B) MOBILIARIO DEL PUESTO INFORMÁTICO";
    QTest::newRow("C") << "C) ENTORNO DE TRABAJO";
    QTest::newRow("D") << "D) PROGRAMAS DE ORDENADOR";
    QTest::newRow("E") << "E) ORGANIZACIÓN Y GESTIÓN";
    // The workstation and the heads.
    QTest::newRow("entity") << "ENTIDAD: OFICINA 3";
    QTest::newRow("group") << "GRUPO Nº: 7 DENOMINACIÓN DEL GRUPO: ADMINISTRACIÓN";
    QTest::newRow("workstation") << "PUESTO Nº 12 DENOMINACIÓN DEL PUESTO: RECEPCIÓN PLANTA BAJA";
    QTest::newRow("date") << "FECHA DE RECOGIDA DE DATOS: 05/03/2024";
    QTest::newRow("evaluation") << "TIPO DE EVALUACIÓN REALIZADA:";
    QTest::newRow("a)")
        << "a) Comprobación del cumplimiento de aspectos relativos al R.D. 488/1997";
    QTest::newRow("result") << "RESULTADO DE LA EVALUACIÓN";
}

void TestReportLayouts::summaryReadsAsText()
{
    QFETCH(QString, expected);
    const QString text = summaryText();
    QStringList lines;
    // Simplifying each line collapses the column gaps pdftotext leaves, so "Pantalla      0
    // 20" matches "Pantalla 0 20".
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        lines << line.simplified();
    }
    // On failure the whole extracted text is printed, to show where the layout differs.
    QVERIFY2(lines.contains(expected), qPrintable(text));
}

// Texts that may wrap inside their cells, where the columns of the table head interleave
// their lines in the extracted text.
void TestReportLayouts::summaryHeads()
{
    // The whole text is simplified into one run of words. A head that wraps within its cell still
    // matches, as long as its pieces come out one after another.
    const QString text = summaryText().simplified();
    for (const char* head : {"INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD (RESUMEN)", "ASPECTO",
                             "Nº DE ITEMS", "INCUMPLIDOS", "R.D.488/1997", "NORMAS",
                             "b) Comprobación del cumplimiento de otras normas"}) {
        // fromUtf8 is needed because the literals hold accented letters and "Nº".
        QVERIFY2(text.contains(QString::fromUtf8(head)), head);
    }
}

void TestReportLayouts::completeReportMarksAndSums()
{
    // Expected per-heading sums, traced from the counts: RD 1, 2, 1; ON 1, 0, 2; total failures 2,
    // 2, 3.
    const QList<QPair<QString, QList<Item>>> headings{
        {QStringLiteral("EQUIPO INFORMÁTICO"),
         {{"Los caracteres de la pantalla están bien definidos", 1, 0},
          {"La imagen de la pantalla es estable", 0, 0},
          {"El teclado es independiente de la pantalla", 0, 1}}},
        {QStringLiteral("MOBILIARIO DEL PUESTO"),
         {{"La mesa tiene dimensiones suficientes", 1, 0},
          {"La silla de trabajo es estable", 1, 0}}},
        {QStringLiteral("ENTORNO DE TRABAJO"),
         {{"El nivel de iluminación es suficiente", 0, 1},
          {"Los reflejos no molestan la visión", 1, 0},
          {"El ruido no perturba la atención", 0, 1}}},
    };
    ReportData data(PvdCompletoColumns);
    // Heading ordinals start at 1, matching the GRUPO values the report groups on.
    for (int h = 0; h < headings.size(); ++h) {
        for (const Item& item : headings[h].second) {
            addItem(&data, h + 1, headings[h].first, QString::fromUtf8(item.text), item.rd,
                    item.on);
        }
    }
    ReportDefinition report = DRComp();
    QVERIFY(report.setCaption(QStringLiteral("SectionP"), QStringLiteral("rlblc1"),
                              QStringLiteral("OFICINA 3")));
    int pages = 0;
    const QString text = pdfToText(writePdf(report, data, &pages));
    // Eight items must fit on one page, so the single "Página" line reads "Página 1".
    QCOMPARE(pages, 1);
    QVERIFY(text.simplified().contains(
        QStringLiteral("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD (COMPLETO)")));
    QCOMPARE(lineWith(text, QStringLiteral("ENTIDAD:")), QStringLiteral("ENTIDAD: OFICINA 3"));
    QCOMPARE(lineWith(text, QStringLiteral("Página")), QStringLiteral("Página 1"));

    // Each failed item shows one X, in the column of its kind; the others none.
    QList<int> rdColumns;
    QList<int> onColumns;
    for (const auto& heading : headings) {
        for (const Item& item : heading.second) {
            const QString itemText = QString::fromUtf8(item.text);
            QString line;
            // Keeps the last line that holds the item text, skipping any earlier mention of the
            // same words.
            for (const QString& l : text.split(QLatin1Char('\n'))) {
                if (l.contains(itemText)) {
                    line = l;
                }
            }
            QVERIFY2(!line.isEmpty(), item.text);
            // Everything right of the item text on its line should be marks only.
            const QString marks = line.mid(line.indexOf(itemText) + itemText.size());
            // No item here fails on both kinds, so the marks are a single "X" or nothing.
            QCOMPARE(marks.simplified(), item.rd + item.on > 0 ? QStringLiteral("X") : QString());
            (item.rd > 0 ? rdColumns : onColumns) << int(line.lastIndexOf(QLatin1Char('X')));
        }
    }
    // Unmarked items have rd 0, so they push lastIndexOf's -1 into onColumns. Removing -1 leaves
    // only the positions of real marks.
    rdColumns.removeAll(-1);
    onColumns.removeAll(-1);
    // All RD marks at one character offset, and all ON marks at another, means each kind lines up
    // in a single column.
    QCOMPARE(QSet<int>(rdColumns.begin(), rdColumns.end()).size(), 1);
    QCOMPARE(QSet<int>(onColumns.begin(), onColumns.end()).size(), 1);
    // The RD column must lie left of the ON column.
    QVERIFY(rdColumns.first() < onColumns.first());

    // The sums of each heading, in the order of the headings.
    auto numbersAfter = [&](const QString& pattern) {
        QStringList found;
        // Collects capture group 1 of every match in the order found, which follows the order of
        // the headings in the text.
        auto it = QRegularExpression(pattern).globalMatch(text);
        while (it.hasNext()) {
            found << it.next().captured(1).simplified();
        }
        return found;
    };
    // The \s+ lets the label wrap between "AL" and "R.D." and still match.
    QCOMPARE(numbersAfter(QStringLiteral(
                 R"(ITEMS QUE INCUMPLEN ASPECTOS RELATIVOS AL\s+R\.D\. 488/1997\s+(\d+))")),
             QStringList({"1", "2", "1"}));
    QCOMPARE(numbersAfter(QStringLiteral(R"(ITEMS QUE INCUMPLEN OTRAS NORMAS\s+(\d+))")),
             QStringList({"1", "0", "2"}));
    // (\D+\d+) captures the heading name together with its total, for example "EQUIPO INFORMÁTICO
    // 2" after simplifying.
    QCOMPARE(
        numbersAfter(QStringLiteral(R"(TOTAL ITEMS INCUMPLIDOS SOBRE:\s+(\D+\d+))")),
        QStringList({"EQUIPO INFORMÁTICO 2", "MOBILIARIO DEL PUESTO 2", "ENTORNO DE TRABAJO 3"}));
}

// The 81 items of the questionnaire in their five headings run over several pages: every page
// carries the page header and its number, and every item is printed once, in order.
void TestReportLayouts::completeReportOverSeveralPages()
{
    // 25 + 20 + 18 + 7 + 11 = 81 items, checked against the expected list below.
    const QList<QPair<QString, int>> headings{{QStringLiteral("EQUIPO INFORMÁTICO"), 25},
                                              {QStringLiteral("MOBILIARIO"), 20},
                                              {QStringLiteral("ENTORNO DE TRABAJO"), 18},
                                              {QStringLiteral("PROGRAMAS DE ORDENADOR"), 7},
                                              {QStringLiteral("ORGANIZACIÓN Y GESTIÓN"), 11}};
    ReportData data(PvdCompletoColumns);
    // Numbers items 1 to 81 across all headings, so every "Punto" name is unique and its number
    // gives the print order.
    int position = 0;
    for (int h = 0; h < headings.size(); ++h) {
        for (int i = 0; i < headings[h].second; ++i) {
            ++position;
            // The bools convert to 0 or 1. RD fails on every seventh item and ON on every fifth,
            // so item 35 fails on both.
            addItem(&data, h + 1, headings[h].first, QStringLiteral("Punto%1").arg(position),
                    position % 7 == 0, position % 5 == 0);
        }
    }
    int pages = 0;
    const QString pdf = writePdf(DRComp(), data, &pages);
    // At least three pages, so at least two page breaks are crossed.
    QVERIFY(pages >= 3);
    QStringList printed;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfToText(pdf, page);
        QVERIFY(text.simplified().contains(
            QStringLiteral("INFORME SOBRE LA SITUACIÓN DEL PUESTO CON PVD (COMPLETO)")));
        QVERIFY(text.contains(QStringLiteral("FECHA DE RECOGIDA DE DATOS:")));
        // The page footer must show the number of the page being read, not a running or fixed
        // value.
        QCOMPARE(lineWith(text, QStringLiteral("Página")), QStringLiteral("Página %1").arg(page));
        // Gathers item names page after page. An item repeated or dropped at a page break makes
        // printed differ from expected.
        auto it = QRegularExpression(QStringLiteral(R"(Punto\d+)")).globalMatch(text);
        while (it.hasNext()) {
            printed << it.next().captured();
        }
    }
    QStringList expected;
    for (int p = 1; p <= 81; ++p) {
        expected << QStringLiteral("Punto%1").arg(p);
    }
    QCOMPARE(printed, expected);
}

QTEST_MAIN(TestReportLayouts)
#include "test_reportlayouts.moc"

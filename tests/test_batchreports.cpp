#include "CliRunner.h"
#include "PdfText.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray password()
{
    return QByteArrayLiteral("clave\n");
}

// Three workstations in two groups: 1/7 fails items 1 and 2, 12/3 fails item 1 only and 1/9
// was never answered.
struct Fixture
{
    QTemporaryDir dir;
    QString file;

    Fixture()
    {
        file = dir.filePath(QStringLiteral("Oficina.pue"));
        runCli({"create", file}, password());
        add("1", "7", "Recepción", "Planta baja");
        add("12", "3", "Archivo", "Sótano");
        add("1", "9", "Almacén", "Planta baja");
        answer("1", "7", QStringLiteral("NN"));
        answer("12", "3", QStringLiteral("NS"));
    }
    void add(const QString& grupo, const QString& num, const QString& puesto,
             const QString& entidad) const
    {
        QCOMPARE(runCli({"add", file, "--grupo", grupo, "--num", num, "--puesto", puesto,
                         "--entidad", entidad},
                        password())
                     .code,
                 0);
    }
    void answer(const QString& grupo, const QString& num, const QString& answers) const
    {
        QCOMPARE(runCli({"set-answers", file, "--grupo", grupo, "--num", num, "--answers", answers,
                         "--date", "2026-03-05"},
                        password())
                     .code,
                 0);
    }
    CliResult report(const QStringList& extra, const QString& kind = "puesto-resumen") const
    {
        return runCli(QStringList{"report", kind, file, "--all"} + extra, password(), dir.path());
    }
};

int count(const QString& text, const QString& what)
{
    return int(text.count(what));
}

// The fixture's file with evidence: 1/7 has an observation on its failed item 2 and three
// photographs of it (two annex pages), 12/3 one on item 1 and one photograph, 1/9 none.
void addEvidence(const Fixture& f)
{
    const QString image = f.dir.filePath(QStringLiteral("foto.jpg"));
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(image, "jpeg"));
    const QList<QStringList> commands{
        {"observe", f.file, "--grupo", "1", "--num", "7", "--item", "2", "--text",
         "pantalla a 40 cm de los ojos"},
        {"observe", f.file, "--grupo", "12", "--num", "3", "--item", "1", "--text",
         "ventana detrás del trabajador sin persiana"},
        {"photo", "add", f.file, "--grupo", "1", "--num", "7", "--item", "2", "--caption",
         "Pantalla de cerca", image, image, image},
        {"photo", "add", f.file, "--grupo", "12", "--num", "3", "--item", "1", "--caption",
         "Ventana", image},
    };
    for (const QStringList& command : commands) {
        const CliResult r = runCli(command, password());
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }
}

// One page of a report as printed: its number in the footer and whether it is an annex page.
struct Page
{
    int number = 0;
    bool annex = false;
    QString text;
};

QList<Page> pagesOf(const QString& pdf)
{
    static const QRegularExpression footer(QStringLiteral("Página (\\d+)"));
    QList<Page> pages;
    for (const QString& text : pdfToText(pdf).split('\f', Qt::SkipEmptyParts)) {
        if (text.trimmed().isEmpty()) {
            continue;
        }
        const QRegularExpressionMatch m = footer.match(text);
        pages << Page{m.hasMatch() ? m.captured(1).toInt() : 0,
                      text.contains(QStringLiteral("ANEXO FOTOGRÁFICO")), text};
    }
    return pages;
}

// The pages of one workstation's report, told by the name in its page header.
QList<Page> pagesNaming(const QList<Page>& pages, const QString& puesto)
{
    QList<Page> own;
    for (const Page& page : pages) {
        if (page.text.contains(puesto)) {
            own << page;
        }
    }
    return own;
}

// A workstation's complete report: pages numbered 1, 2, … with no gap, the annex pages (as
// many as given) last, and every observation and caption expected somewhere in it.
void checkComplete(const QList<Page>& pages, int annexPages, const QStringList& expected)
{
    QVERIFY(!pages.isEmpty());
    QString all;
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(pages[i].number, i + 1);
        QCOMPARE(pages[i].annex, i >= pages.size() - annexPages);
        all += pages[i].text;
    }
    for (const QString& text : expected) {
        QVERIFY2(all.contains(text), qPrintable(text));
    }
}

} // namespace

class TestBatchReports : public QObject
{
    Q_OBJECT

private slots:
    void oneDocumentHoldsEveryWorkstation();
    void oneDocumentPerGroup();
    void completeReportsRestartPageNumbers();
    void oneFilePerWorkstation();
    void existingFilesAreKeptUnlessReplaced();
    void completeReportsCarryTheEvidence();
    void summariesCountThePhotographs();
    void badUsage_data();
    void badUsage();
};

void TestBatchReports::oneDocumentHoldsEveryWorkstation()
{
    Fixture f;
    const QString pdf = f.dir.filePath("todos.pdf");
    const CliResult r = f.report({"--pdf", pdf});
    QCOMPARE(r.code, 0);
    // One page each, in the grid's order: group then workstation number as texts.
    const QString first = pdfToText(pdf, 1);
    const QString second = pdfToText(pdf, 2);
    const QString third = pdfToText(pdf, 3);
    QVERIFY(first.contains("Recepción"));
    QVERIFY(second.contains("Almacén"));
    QVERIFY(third.contains("Archivo"));
    QVERIFY(!first.contains("Almacén") && !second.contains("Recepción"));
    // The workstation never answered says so; the others show their date.
    QVERIFY(second.contains("PUESTO SIN EVALUAR"));
    QVERIFY(!first.contains("PUESTO SIN EVALUAR") && first.contains("05/03/2026"));
    QCOMPARE(pdfToText(pdf, 4), QStringLiteral("<pdftotext failed>"));
    for (const QString& page : {first, second, third}) {
        QCOMPARE(count(page, "INFORME SOBRE LA SITUACIÓN DEL PUESTO"), 1);
    }
    // Nothing is left in the temporary folder but what the test put there.
    const QStringList left = QDir(f.dir.path()).entryList({"P_V*"}, QDir::Files);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(',')));
}

void TestBatchReports::oneDocumentPerGroup()
{
    Fixture f;
    const QString pdf = f.dir.filePath("grupo1.pdf");
    QCOMPARE(f.report({"--grupo", "1", "--pdf", pdf}).code, 0);
    const QString text = pdfToText(pdf);
    QCOMPARE(count(text, "INFORME SOBRE LA SITUACIÓN DEL PUESTO"), 2);
    QVERIFY(text.contains("Recepción") && text.contains("Almacén"));
    QVERIFY(!text.contains("Archivo"));

    QCOMPARE(f.report({"--grupo", "5", "--pdf", f.dir.filePath("nada.pdf")}).code, 1);
    QVERIFY(!QFile::exists(f.dir.filePath("nada.pdf")));
}

void TestBatchReports::completeReportsRestartPageNumbers()
{
    Fixture f;
    const QString pdf = f.dir.filePath("completo.pdf");
    QCOMPARE(f.report({"--pdf", pdf}, "puesto-completo").code, 0);
    const QString text = pdfToText(pdf);
    // Each workstation's complete report starts again at page 1.
    QCOMPARE(count(text, "Página 1\n") + count(text, "Página 1 "), 3);
    QVERIFY(text.contains("Recepción") && text.contains("Almacén") && text.contains("Archivo"));
}

void TestBatchReports::oneFilePerWorkstation()
{
    Fixture f;
    const QString out = f.dir.filePath("informes");
    QCOMPARE(f.report({"--pdf-dir", out}).code, 0);
    QStringList names = QDir(out).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names, QStringList({"Resumen grupo 1 puesto 7.pdf", "Resumen grupo 1 puesto 9.pdf",
                                 "Resumen grupo 12 puesto 3.pdf"}));
    QVERIFY(pdfToText(QDir(out).filePath(names[2])).contains("Archivo"));

    QCOMPARE(f.report({"--pdf-dir", out, "--grupo", "12"}, "puesto-completo").code, 0);
    QVERIFY(QFile::exists(QDir(out).filePath("Completo grupo 12 puesto 3.pdf")));
    QVERIFY(!QFile::exists(QDir(out).filePath("Completo grupo 1 puesto 7.pdf")));
}

void TestBatchReports::existingFilesAreKeptUnlessReplaced()
{
    Fixture f;
    const QString out = f.dir.filePath("informes");
    QDir().mkpath(out);
    const QString existing = QDir(out).filePath("Resumen grupo 1 puesto 9.pdf");
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a report");
    file.close();

    CliResult r = f.report({"--pdf-dir", out});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("--replace"));
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 1);

    // Even with --replace, a file that is not a PDF is not written over.
    r = f.report({"--pdf-dir", out, "--replace"});
    QCOMPARE(r.code, 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("not a report"));
    file.close();

    QVERIFY(QFile::remove(existing));
    QCOMPARE(f.report({"--pdf-dir", out}).code, 0);
    QCOMPARE(f.report({"--pdf-dir", out}).code, 1);
    QCOMPARE(f.report({"--pdf-dir", out, "--replace"}).code, 0);
}

// Every workstation's complete report, in one document or one file each, prints the
// observations under the failed items and its own annex after its own table.
void TestBatchReports::completeReportsCarryTheEvidence()
{
    Fixture f;
    addEvidence(f);
    const QStringList recepcion{"Observación: pantalla a 40 cm de los ojos",
                                "Fotografía 1 - Pregunta 2: Pantalla de cerca",
                                "Fotografía 3 - Pregunta 2: Pantalla de cerca"};
    const QStringList archivo{"Observación: ventana detrás del trabajador sin persiana",
                              "Fotografía 1 - Pregunta 1: Ventana"};

    const QString book = f.dir.filePath("completo.pdf");
    QCOMPARE(f.report({"--pdf", book}, "puesto-completo").code, 0);
    const QList<Page> pages = pagesOf(book);
    const QList<Page> first = pagesNaming(pages, "Recepción");
    const QList<Page> second = pagesNaming(pages, "Almacén");
    const QList<Page> third = pagesNaming(pages, "Archivo");
    QCOMPARE(first.size() + second.size() + third.size(), pages.size());
    checkComplete(first, 2, recepcion);
    checkComplete(second, 0, {});
    checkComplete(third, 1, archivo);
    // Each annex follows its own workstation's table, in the grid's order.
    QVERIFY(pages[first.size() - 1].annex && !pages[first.size()].annex);
    QVERIFY(pages.last().annex);
    QVERIFY(!third.constFirst().text.contains("pantalla a 40 cm"));

    const QString out = f.dir.filePath("uno a uno");
    QCOMPARE(f.report({"--pdf-dir", out}, "puesto-completo").code, 0);
    const QDir dir(out);
    checkComplete(pagesOf(dir.filePath("Completo grupo 1 puesto 7.pdf")), 2, recepcion);
    checkComplete(pagesOf(dir.filePath("Completo grupo 1 puesto 9.pdf")), 0, {});
    checkComplete(pagesOf(dir.filePath("Completo grupo 12 puesto 3.pdf")), 1, archivo);
}

// The summaries of several workstations say how many photographs each has, as the summary of
// one does (nothing for a workstation without any).
void TestBatchReports::summariesCountThePhotographs()
{
    Fixture f;
    addEvidence(f);
    const QString book = f.dir.filePath("resumen.pdf");
    QCOMPARE(f.report({"--pdf", book}).code, 0);
    QVERIFY(pdfToText(book, 1).contains("Fotografías del puesto: 3"));
    QVERIFY(!pdfToText(book, 2).contains("Fotografías del puesto"));
    QVERIFY(pdfToText(book, 3).contains("Fotografías del puesto: 1"));

    const QString out = f.dir.filePath("resúmenes");
    QCOMPARE(f.report({"--pdf-dir", out}).code, 0);
    QVERIFY(pdfToText(QDir(out).filePath("Resumen grupo 1 puesto 7.pdf"))
                .contains("Fotografías del puesto: 3"));
}

void TestBatchReports::badUsage_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("no output") << QStringList{};
    QTest::newRow("both outputs") << QStringList{"--pdf", "a.pdf", "--pdf-dir", "d"};
    QTest::newRow("a workstation number") << QStringList{"--num", "7", "--pdf", "a.pdf"};
    QTest::newRow("misspelt option") << QStringList{"--grup", "1", "--pdf", "a.pdf"};
}

void TestBatchReports::badUsage()
{
    QFETCH(QStringList, extra);
    Fixture f;
    const CliResult r = f.report(extra);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains("uso: desklab-cli report"), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestBatchReports)
#include "test_batchreports.moc"

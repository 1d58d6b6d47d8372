/*
 * Checks that a report laid out a few pages at a time comes out the same as one laid out at once.
 * A 2000-row grouped report is compared page count by page count and by the text of its PDFs. A
 * preview over 100000 rows must show page 1 before layout is done and finish the layout while it
 * waits. Going to the last page must finish the layout at once. A PDF aimed at a missing folder
 * must fail with a message and create nothing.
 */
#include "PdfText.h"

#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;

namespace {

// A grouped report of many pages: a group every 25 rows, page numbers in the footer.
ReportDefinition longReport()
{
    ReportDefinition report;
    report.name = QStringLiteral("Largo");
    report.caption = QStringLiteral("LARGO");
    report.pageHeader.height = 600;
    report.pageHeader.addLabel({}, QStringLiteral("CABECERA"), QRect(0, 0, 6000, 600), {});
    ReportGroup& g = report.addGroup({QStringLiteral("G")});
    g.header.height = 500;
    g.header.addField(QStringLiteral("G"), QRect(0, 0, 6000, 500), {});
    g.footer.height = 400;
    // Each group footer sums N over its own rows.
    g.footer.addSum(QStringLiteral("N"), QRect(0, 0, 6000, 400), {});
    report.detail.height = 330;
    report.detail.addField(QStringLiteral("N"), QRect(0, 0, 3000, 330), {});
    report.pageFooter.height = 400;
    // The test below finds "Página <count>" on the last page, so %p becomes the page number.
    report.pageFooter.addLabel({}, QStringLiteral("Página %p"), QRect(0, 0, 6000, 400), {});
    return report;
}

ReportData rows(int count)
{
    ReportData data({QStringLiteral("G"), QStringLiteral("N")});
    for (int i = 0; i < count; ++i) {
        // i / 25 puts rows 0–24 in "Grupo 0", rows 25–49 in "Grupo 1", and so on; 2000 rows give
        // groups 0 to 79, and the last N is 1999.
        data.addRow({QStringLiteral("Grupo %1").arg(i / 25), i});
    }
    return data;
}

} // namespace

class TestLongReport : public QObject
{
    Q_OBJECT

private slots:
    // Laying out in steps gives the very pages laying out in one go gives.
    void stepsGiveTheSamePages()
    {
        const ReportData data = rows(2000);
        ReportRenderer whole(longReport(), data);
        const int count = whole.pageCount();
        QVERIFY(count > 40);
        ReportRenderer steps(longReport(), data);
        // A new renderer has laid out only its first page.
        QCOMPARE(steps.pagesLaidOut(), 1);
        QVERIFY(!steps.laidOut());
        // The argument starts at 2 and grows by 3 each pass (2, 5, 8, ...); the loop stops only
        // when laidOut() reports the whole report.
        for (int n = 2; !steps.laidOut(); n += 3) {
            steps.layOutPages(n);
        }
        QCOMPARE(steps.pagesLaidOut(), count);

        QTemporaryDir dir;
        const QString a = dir.filePath("a.pdf");
        const QString b = dir.filePath("b.pdf");
        ReportRenderer fresh(longReport(), data); // the PDF lays its pages out as it goes
        QVERIFY(fresh.writePdf(a, nullptr));
        QVERIFY(whole.writePdf(b, nullptr));
        QCOMPARE(pdfToText(a), pdfToText(b));
        // Page number count is the last page, so it must show its own number and the last row's
        // value.
        QVERIFY(pdfToText(a, count).contains(QStringLiteral("Página %1").arg(count)));
        QVERIFY(pdfToText(a, count).contains(QStringLiteral("1999")));
    }

    // The preview opens on the first page of a report of thousands of pages with only a few
    // pages laid out, lays out the rest while it waits, and goes to the last page on demand.
    void previewOpensAtOnce()
    {
        ReportPreview preview(longReport(), rows(100000), QRect(0, 0, 900, 700));
        const int early = preview.renderer().pagesLaidOut();
        QVERIFY2(early <= 60, qPrintable(QString::number(early)));
        auto* label = preview.findChild<QLabel*>(QStringLiteral("LblPagina"));
        // The "+" marks a page count that may still grow; once layout is done it drops off.
        QCOMPARE(label->text(), QStringLiteral("Página 1 de %1+").arg(early));
        // QTRY keeps processing events for up to 60 s, which lets the preview go on laying out
        // pages while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(preview.renderer().laidOut(), 60000);
        const int count = preview.renderer().pagesLaidOut();
        QVERIFY(count > 2000);
        QCOMPARE(label->text(), QStringLiteral("Página 1 de %1").arg(count));
        preview.lastPage();
        QCOMPARE(preview.currentPage(), count - 1);
    }

    void lastPageWithoutWaiting()
    {
        ReportPreview preview(longReport(), rows(20000), QRect(0, 0, 900, 700));
        QVERIFY(!preview.renderer().laidOut());
        preview.lastPage();
        // lastPage finishes the layout itself instead of waiting for it.
        QVERIFY(preview.renderer().laidOut());
        QCOMPARE(preview.currentPage(), preview.renderer().pageCount() - 1);
        auto* label = preview.findChild<QLabel*>(QStringLiteral("LblPagina"));
        QCOMPARE(label->text(), QStringLiteral("Página %1 de %1").arg(preview.currentPage() + 1));
    }

    void pdfFailureLeavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("no/such/folder/x.pdf");
        QString error;
        QVERIFY(!ReportRenderer(longReport(), rows(10)).writePdf(path, &error));
        QVERIFY(!error.isEmpty());
        // The temporary folder stays empty: no folder is made along the path and no partial file
        // is left.
        QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
};

QTEST_MAIN(TestLongReport)
#include "test_longreport.moc"

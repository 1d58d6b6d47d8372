#include "GuiTestKit.h"
#include "ListFixture.h"
#include "PdfText.h"

#include "answers/Photos.h"
#include "platform/report/ReportBook.h"
#include "platform/report/ReportPreview.h"
#include "results/ReportLayouts.h"
#include "results/WorkDatabase.h"

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>

using namespace desklab;
using namespace desklab::testkit;

namespace {

// Three workstations in two groups; 12/3 belongs to another evaluator's user key.
QList<Station> stations()
{
    return {{"1", "Planta baja", "7", "Recepción", failing({1, 2}), QDate(2026, 3, 5)},
            {"12", "Sótano", "3", "Archivo", failing({1}), QDate(2026, 3, 6), "ana"},
            {"1", "Planta baja", "9", "Almacén", QVariant(), QDate()}};
}

struct Shown
{
    QStringList parts;
    int pages = 0;
    QString title;
    int annexTitleInk = 0; // see annexTitleInk()
};

// The first workstation's last page painted as the preview paints it on a 96 dpi screen, and
// the dark pixels of the band at the top of its body, where an annex page has its title.
int annexTitleInk(PagedDocument& document)
{
    constexpr double Dpi = 96;
    const QList<PagedDocument::Part> parts = document.parts();
    const int last = parts.size() > 1 ? parts[1].firstPage - 1 : document.pageCount() - 1;
    const QRect body = ReportRenderer(DRComp(), ReportData()).bodyRect();
    const QSize twips = document.pageSizeTwips(last);
    QImage page(qRound(twips.width() * Dpi / 1440), qRound(twips.height() * Dpi / 1440),
                QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.scale(Dpi / 1440, Dpi / 1440);
        document.paintPage(&painter, last);
    }
    int ink = 0;
    const int bottom = qRound((body.top() + 700) * Dpi / 1440);
    for (int y = qRound(body.top() * Dpi / 1440); y < bottom; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            ink += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return ink;
}

// Runs a command through the main window, choosing the chooser's entry `choice` (0: "Todos"),
// and reads what the preview shows.
Shown run(ListFixture& f, const QString& command, int choice)
{
    Shown shown;
    onDialog("FormGrupo", [&](QDialog* d) {
        d->findChild<QComboBox*>("CmbGrupo")->setCurrentIndex(choice);
        click(d, "CmdOK");
    });
    const QString name = command == "ResumenVarios" ? "DRResumenVarios" : "DRCompVarios";
    onDialog(name, [&](QDialog* d) {
        auto* preview = static_cast<ReportPreview*>(d);
        shown.pages = preview->document().pageCount();
        shown.annexTitleInk = annexTitleInk(preview->document());
        shown.title = d->windowTitle();
        const QListWidget* list = d->findChild<QListWidget*>("LstPartes");
        for (int i = 0; list && i < list->count(); ++i) {
            shown.parts << list->item(i)->text();
        }
        d->reject();
    });
    f.window.dispatch(command);
    return shown;
}

} // namespace

class TestManyReports : public QObject
{
    Q_OBJECT

private slots:
    void init() { scriptSeams(); }
    void cleanupTestCase() { WorkDatabase::DeleteWorkDatabase(nullptr); }

    void everyWorkstationInTheGridsOrder()
    {
        ListFixture f(stations());
        Recordset& rs = f.session().Workstations;
        rs.setAbsolutePosition(2);
        const QVariant current = rs.value("NUM_P");

        const Shown all = run(f, "ResumenVarios", 0);
        QCOMPARE(all.title, QStringLiteral("Resumen de varios puestos"));
        QCOMPARE(all.pages, 3);
        QCOMPARE(all.parts, QStringList({"1 / 7  Recepción (pág. 1)", "1 / 9  Almacén (pág. 2)",
                                         "12 / 3  Archivo (pág. 3)"}));
        QCOMPARE(MessageSeam::shownTexts(), QStringList());
        // The main window's current workstation has not moved.
        QCOMPARE(rs.absolutePosition(), 2);
        QCOMPARE(rs.value("NUM_P"), current);

        const Shown group = run(f, "CompletoVarios", 1); // "1: Planta baja"
        QCOMPARE(group.parts.size(), 2);
        QVERIFY(group.parts[0].startsWith("1 / 7") && group.parts[1].startsWith("1 / 9"));
        QVERIFY(group.pages >= 2);
        QVERIFY2(group.parts[1].endsWith(QStringLiteral("(pág. %1)").arg(group.pages / 2 + 1)),
                 qPrintable(group.parts.join('|')));
    }

    // "Completo de varios puestos" prints each workstation's annex after its own table: three
    // photographs of 1/7 add two pages to its part, and the next part starts after them.
    void completeReportsCarryTheirAnnex()
    {
        ListFixture f(stations());
        const Shown before = run(f, "CompletoVarios", 1);
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        PreparedPhoto photo;
        QVERIFY(Photos::prepareImage(picture, &photo, nullptr));
        QVERIFY(Photos::add(&f.session().FileConnection, "1", "7", {photo, photo, photo}, nullptr,
                            nullptr, nullptr));
        const Shown after = run(f, "CompletoVarios", 1);
        QCOMPARE(after.pages, before.pages + 2);
        // The title is as large on the screen as on paper (not a dot a few pixels high).
        QVERIFY2(after.annexTitleInk > 300, qPrintable(QString::number(after.annexTitleInk)));
        const int secondStarts = before.pages / 2 + 1 + 2;
        QVERIFY2(after.parts[1].endsWith(QStringLiteral("(pág. %1)").arg(secondStarts)),
                 qPrintable(after.parts.join('|')));
    }

    void restrictedModeSeesOnlyItsOwn()
    {
        ListFixture f(stations(), "ana");
        const Shown all = run(f, "ResumenVarios", 0);
        QCOMPARE(all.parts, QStringList({"12 / 3  Archivo (pág. 1)"}));
    }

    void cancelledChooserShowsNothing()
    {
        ListFixture f(stations());
        onDialog("FormGrupo", [&](QDialog* d) { click(d, "CmdCancel"); });
        f.window.dispatch("ResumenVarios");
        QCOMPARE(MessageSeam::shownTexts(), QStringList());
    }

    // A cancel while the reports are prepared stops at once and leaves the book without pages.
    void cancelledPreparation()
    {
        int built = 0;
        ReportBook book(100, [&built](int, ReportDefinition*, ReportData*, QString*) {
            ++built;
            return true;
        });
        QString error;
        QVERIFY(!book.paginate([](int done) { return done < 5; }, &error));
        QCOMPARE(built, 5);
        QCOMPARE(book.pageCount(), 0);
        QVERIFY(!book.isPaginated());
    }

    // A failed or cancelled PDF of a book leaves nothing where it was to be written.
    void failedPdfLeavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("libro.pdf");
        ReportBook failing(3, [](int part, ReportDefinition*, ReportData*, QString* error) {
            *error = QStringLiteral("roto");
            return part < 2;
        });
        QString error;
        QVERIFY(!failing.writePdf(path, "t", {}, &error));
        QCOMPARE(error, QStringLiteral("roto"));
        QVERIFY(!QFile::exists(path));

        ReportBook fine(3, [](int, ReportDefinition*, ReportData*, QString*) { return true; });
        QVERIFY(!fine.writePdf(
            path, "t", [](int done) { return done < 2; }, &error));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(TestManyReports)
#include "test_manyreports.moc"

#include "GuiTestKit.h"
#include "ListFixture.h"
#include "results/GroupChoice.h"
#include "PdfText.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/ReportPreview.h"
#include "results/Listings.h"

#include <QComboBox>

using namespace desklab;
using namespace desklab::testkit;

namespace {

QList<Station> stations()
{
    return {{"9", "Nave", "2", "Torno", QVariant(), QDate()},
            {"10", "Oficina", "1", "Caja", QVariant(), QDate()},
            {"9", "Nave", "10", "Fresa", QVariant(), QDate()},
            {"10", "Oficina", "3", "Mostrador", QVariant(), QDate(), "ana"}};
}

QStringList keys(const ReportData& data)
{
    QStringList seen;
    for (int r = 0; r < data.rowCount(); ++r) {
        seen << data.value(r, "GRUPO").toString() + "/" + data.value(r, "NUM_P").toString();
    }
    return seen;
}

} // namespace

class TestListings : public QObject
{
    Q_OBJECT
    QTemporaryDir m_temp;

private slots:
    void initTestCase()
    {
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        TempFolder::setPath(m_temp.path());
    }
    void init() { scriptSeams(); }

    void rows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("grupo");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("all, texts in order")
            << "clave" << Listings::AllTitle << "" << QStringList{"10/1", "10/3", "9/10", "9/2"};
        QTest::addRow("one group, trimmed")
            << "clave" << Listings::groupTitle("9") << " 9 " << QStringList{"9/10", "9/2"};
        QTest::addRow("restricted mode")
            << "ana" << Listings::GroupsTitle << "" << QStringList{"10/3"};
    }

    void rows()
    {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QString, grupo);
        QFETCH(QStringList, expected);
        ListFixture f(stations(), typed);
        ReportDefinition report;
        ReportData data;
        DbError error;
        QCOMPARE(Listings::build(&f.session(), title, grupo, &report, &data, &error),
                 ReportOutcome::Ready);
        QCOMPARE(keys(data), expected);
        QCOMPARE(report.labelCaption("SectionP", "rlblc1"), title);
        QCOMPARE(report.labelCaption("SectionP", "rlblc2"), QStringLiteral("ENTIDAD: OFICINA 3"));

        const QString pdf = QDir(m_temp.path()).filePath("listado.pdf");
        QVERIFY(ReportRenderer(report, data).writePdf(pdf, nullptr));
        const QString text = pdfToText(pdf).simplified();
        QVERIFY(text.contains(title));
        QVERIFY(text.contains("ENTIDAD: OFICINA 3"));
        QVERIFY(!text.contains("EMPRESA"));
        QVERIFY(text.contains("GRUPO Nº DENOMINACIÓN GRUPO PUESTO Nº DENOMINACIÓN PUESTO"));
        QVERIFY(text.contains("Página 1"));
        if (expected.size() == 4) {
            QVERIFY(text.indexOf("10 Oficina 1 Caja") < text.indexOf("9 Nave 10 Fresa"));
        }
    }

    void commandsThroughTheWindow()
    {
        ListFixture f(stations());
        Recordset& rs = f.session().Workstations;
        rs.setAbsolutePosition(3);
        QStringList seen;
        auto grab = [&](QDialog* d) {
            const ReportDefinition& r = static_cast<ReportPreview*>(d)->renderer().definition();
            seen << d->windowTitle() + "|" + r.labelCaption("SectionP", "rlblc1");
            d->reject();
        };
        onDialog("DRList", grab);
        f.window.dispatch("Todos");
        onDialog("FormGrupo", [&](QDialog* d) { click(d, "CmdOK"); });
        onDialog("DRList", grab);
        f.window.dispatch("Grupos");
        onDialog("FormGrupo", [&](QDialog* d) {
            d->findChild<QComboBox*>("CmbGrupo")->setCurrentIndex(2); // "9: Nave"
            click(d, "CmdOK");
        });
        onDialog("DRList", grab);
        f.window.dispatch("Grupos");
        onDialog("FormGrupo", [&](QDialog* d) { click(d, "CmdCancel"); });
        f.window.dispatch("Grupos");
        QCOMPARE(seen, QStringList({"LISTADO DE PUESTOS|LISTADO DE TODOS LOS PUESTOS",
                                    "LISTADO DE PUESTOS|LISTADO DE GRUPOS",
                                    "LISTADO DE PUESTOS|LISTADO DEL GRUPO: 9"}));
        QCOMPARE(MessageSeam::shownTexts(), QStringList());
        QCOMPARE(rs.absolutePosition(), 3);

        ListFixture empty(stations(), "nadie");
        empty.window.dispatch("Todos");
        empty.window.dispatch("Grupos");
        QCOMPARE(MessageSeam::shownTexts(),
                 QStringList({"No hay datos a tratar", "No hay datos a tratar"}));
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

        const GroupChoice::Answer named = GroupChoice::parse("7: Planta: norte", &f.session());
        QCOMPARE(named.grupo + "|" + named.entidad, QString("7|Planta: norte"));
        const GroupChoice::Answer unknown = GroupChoice::parse("9: a: b", &f.session());
        QCOMPARE(unknown.grupo + "|" + unknown.entidad, QString("9: a|b"));
    }
};

QTEST_MAIN(TestListings)
#include "test_listings.moc"

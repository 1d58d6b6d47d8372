#include "results/CollectiveReport.h"
#include "results/ItemLists.h"
#include "results/LayoutKit.h"
#include "results/Listings.h"
#include "results/ReportLayouts.h"

#include <QTest>

#include <functional>

using namespace desklab;

namespace {

// Distinct texts to put in every caption, so that each one can be found again in the layout.
class Marks
{
public:
    QString next()
    {
        m_given << QStringLiteral("«%1»").arg(m_given.size() + 1);
        return m_given.last();
    }
    template <size_t N> void fill(std::array<QString, N>& texts)
    {
        for (QString& t : texts) {
            t = next();
        }
    }
    LayoutKit::Identification identification()
    {
        return {next(), next(), next(), next(), next(), next(), next()};
    }
    const QStringList& given() const { return m_given; }

private:
    QStringList m_given;
};

// Every label caption of every section of the report.
QStringList printedCaptions(ReportDefinition& report)
{
    QList<ReportSection*> sections{&report.reportHeader, &report.pageHeader, &report.detail,
                                   &report.pageFooter, &report.reportFooter};
    for (ReportGroup& g : report.groups) {
        sections << &g.header << &g.footer;
    }
    QStringList captions;
    for (const ReportSection* s : sections) {
        for (const ReportElement& e : s->elements) {
            if (e.kind == ReportElementKind::Label && !e.name.isEmpty()) {
                captions << e.text;
            }
        }
    }
    return captions;
}

WorkstationCaptions workstation(Marks& m)
{
    return {m.next(), m.next(), m.next(), m.next(), m.next(), m.next(), m.next(), m.next()};
}

// A report filled through its typed captions: the labels missed, and the layout to look in.
using Fill = std::function<QStringList(ReportDefinition* report, Marks& marks)>;

struct Case
{
    const char* name;
    Fill fill;
};

const Case Cases[] = {
    {"DRResumenP",
     [](ReportDefinition* r, Marks& m) {
         *r = DRResumenP();
         WorkstationSummaryCaptions c{workstation(m), {}, {}, m.next()};
         m.fill(c.rd);
         m.fill(c.on);
         return setSummaryCaptions(*r, c);
     }},
    {"DRComp",
     [](ReportDefinition* r, Marks& m) {
         *r = DRComp();
         return setCompleteCaptions(*r, workstation(m));
     }},
    {"DRResumen",
     [](ReportDefinition* r, Marks& m) {
         *r = CollectiveReport::DRResumen();
         CollectiveReport::SummaryCaptions c{m.identification(), {}, {}, m.next()};
         m.fill(c.rd);
         m.fill(c.on);
         return CollectiveReport::setSummaryCaptions(*r, c);
     }},
    {"DRCoComp",
     [](ReportDefinition* r, Marks& m) {
         *r = CollectiveReport::DRCoComp();
         // The complete report prints no counts of workstations.
         const LayoutKit::Identification id{m.next(), m.next(), m.next(), m.next(),
                                            m.next(), {},       {}};
         return CollectiveReport::setCompleteCaptions(*r, id);
     }},
    {"DRItem1",
     [](ReportDefinition* r, Marks& m) {
         *r = ItemLists::DRItem1(false);
         return ItemLists::setOneItemCaptions(*r, {m.next(), m.next(), m.identification()});
     }},
    {"DRItem1 with groups",
     [](ReportDefinition* r, Marks& m) {
         *r = ItemLists::DRItem1(true);
         return ItemLists::setOneItemCaptions(*r, {m.next(), m.next(), m.identification()});
     }},
    {"DRItems",
     [](ReportDefinition* r, Marks& m) {
         *r = ItemLists::DRItems(true);
         return ItemLists::setSeveralItemsCaptions(*r, m.identification());
     }},
    {"DRList",
     [](ReportDefinition* r, Marks& m) {
         *r = Listings::DRList();
         return Listings::setCaptions(*r, {m.next(), m.next()});
     }},
};

} // namespace

class TestCaptions : public QObject
{
    Q_OBJECT

private slots:
    void everyCaptionHasItsLabel_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(Cases)); ++i) {
            QTest::newRow(Cases[i].name) << i;
        }
    }

    // Each report's typed captions land, every one, in a label of its own layout: none is
    // aimed at a name the layout lacks, and each value given is printed once.
    void everyCaptionHasItsLabel()
    {
        QFETCH(int, index);
        ReportDefinition report;
        Marks marks;
        const QStringList missing = Cases[index].fill(&report, marks);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
        const QStringList printed = printedCaptions(report);
        for (const QString& mark : marks.given()) {
            QVERIFY2(printed.count(mark) == 1, qPrintable(mark));
        }
    }

    // A caption for a label the section does not hold, or for a section the report does not
    // have, is kept as missed; the others are set.
    void captionWithoutItsLabelIsMissed()
    {
        ReportDefinition report = Listings::DRList();
        LayoutKit::Captions captions(report, QStringLiteral("SectionP"));
        captions.set(QStringLiteral("rlblc1"), QStringLiteral("TÍTULO"))
            .set(QStringLiteral("rlblc9"), QStringLiteral("nada"))
            .set(QStringLiteral("rlblc2"), QStringLiteral("ENTIDAD: X"));
        QCOMPARE(captions.missing(), QStringList{QStringLiteral("rlblc9")});
        QCOMPARE(report.labelCaption(QStringLiteral("SectionP"), QStringLiteral("rlblc1")),
                 QStringLiteral("TÍTULO"));
        QCOMPARE(report.labelCaption(QStringLiteral("SectionP"), QStringLiteral("rlblc2")),
                 QStringLiteral("ENTIDAD: X"));

        LayoutKit::Captions elsewhere(report, QStringLiteral("SectionGH"));
        elsewhere.set(QStringLiteral("rlblc1"), QStringLiteral("x"));
        QCOMPARE(elsewhere.missing(), QStringList{QStringLiteral("rlblc1")});
    }
};

QTEST_MAIN(TestCaptions)
#include "test_captions.moc"

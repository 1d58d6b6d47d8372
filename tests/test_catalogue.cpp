#include "platform/Database.h"
#include "platform/Paths.h"
#include "questionnaire/Catalogue.h"
#include "resources/PictureStore.h"

#include <QtTest>

using namespace desklab;

namespace {

QStringList positionTable()
{
    QStringList numbers;
    for (int i = 1; i <= 25; ++i) {
        numbers << QString::number(i);
    }
    numbers << QStringList{"26", "27", "28", "29", "30", "31", "31a", "31b", "32", "33", "34",
                           "35", "36", "37", "38", "39", "40", "41", "42", "43"}
            << QStringList{"44", "45", "46", "47a", "47b", "47c", "47d", "48", "49", "50", "51",
                           "52a", "52b", "52c", "52d", "53", "54", "55"}
            << QStringList{"56", "57", "58", "59", "60", "61", "62"}
            << QStringList{"63", "64", "65", "66", "67a", "67b", "68", "69", "70a", "70b", "70c"};
    return numbers;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT
    QVector<CatalogueItem> m_items;

private slots:
    void initTestCase()
    {
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        initPictureResources();
        DbError error;
        QVERIFY2(Catalogue::readAll(&m_items, &error), qPrintable(error.description));
    }

    void positionsAndNumbers()
    {
        QCOMPARE(m_items.size(), 81);
        QStringList numbers;
        for (int i = 0; i < m_items.size(); ++i) {
            QCOMPARE(m_items[i].cuenta, i + 1); // stored in position order
            numbers << m_items[i].numero;
        }
        QCOMPARE(numbers, positionTable());
    }

    void dependentItems()
    {
        QMap<int, int> expected{{32, 31}, {33, 31}, {45, 44}, {57, 56},
                                {58, 56}, {59, 56}, {60, 56}, {76, 75}};
        for (const CatalogueItem& item : m_items) {
            QCOMPARE(item.condic.value_or(0), expected.value(item.cuenta, 0));
        }
    }

    void headingsChangeAtTheSectionBoundaries()
    {
        QStringList headings;
        for (const CatalogueItem& item : m_items) {
            if (headings.isEmpty() || headings.last() != item.heading()) {
                headings << item.heading();
            }
        }
        QCOMPARE(headings, QStringList({"Equipo informático", "Mobiliario del puesto",
                                        "Entorno de trabajo", "Programas de ordenador",
                                        "Organización y gestión"}));
        for (const Section& s : Catalogue::sections()) {
            QCOMPARE(m_items[s.firstPosition - 1].heading(), headings[s.number - 1]);
            QCOMPARE(m_items[s.lastPosition - 1].heading(), headings[s.number - 1]);
        }
    }

    void answersAndMarksFitTheRules()
    {
        for (const CatalogueItem& item : m_items) {
            QVERIFY2(!item.pregunta.isEmpty() && !item.timpre.isEmpty(), qPrintable(item.numero));
            QVERIFY(!item.rideal || *item.rideal == "S" || *item.rideal == "N");
            QVERIFY(item.directiva == QString("S") || item.directiva == QString("N"));
        }
        // Deciding items whose "No" must count as failures of the right kind.
        QCOMPARE(m_items[30].rideal.value_or(""), QStringLiteral("S")); // 31
        QCOMPARE(m_items[43].rideal.value_or(""), QStringLiteral("S")); // 42
        QCOMPARE(m_items[74].directiva.value_or(""), QStringLiteral("N")); // 67a: other standards
        QCOMPARE(m_items[75].directiva.value_or(""), QStringLiteral("S")); // 67b: Royal Decree
    }

    void picturesAndHelpTopicsExist()
    {
        Database help;
        QVERIFY(help.open(JoinPath(programFolder(), "desklab.hlp"), {}, Database::Access::ReadOnly,
                          nullptr));
        QVERIFY(help.scalar("SELECT count(*) FROM topics WHERE context = 33").toInt() == 1);
        for (const CatalogueItem& item : m_items) {
            const QImage picture = loadPicture(item.dibujo);
            QVERIFY2(!picture.isNull(), qPrintable(item.dibujo));
            QCOMPARE(picture.size(), QSize(326, 283));
            QVERIFY2(help.scalar("SELECT count(*) FROM topics WHERE context = ?", {item.ayuda})
                             .toInt() == 1,
                     qPrintable(item.numero));
        }
    }

    void sectionQuery()
    {
        QVector<CatalogueItem> section;
        QVERIFY(Catalogue::read(64, 70, &section, nullptr));
        QCOMPARE(section.size(), 7);
        QCOMPARE(section.first().cuenta, 64);
        QCOMPARE(section.last().cuenta, 70);
    }

    void missingCatalogue()
    {
        QVector<CatalogueItem> items;
        DbError error;
        QVERIFY(!Catalogue::readFrom("/nonexistent/DESKLAB.pre", 1, 81, &items, &error));
        QCOMPARE(error.number, DbError::FileNotFound);
        QVERIFY(error.description.contains("DESKLAB.pre"));
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"

/*
 * Checks the questionnaire catalogue and the help database read from the program folder.
 * initTestCase runs first and loads every item into m_items once, and every later slot reads that
 * list; slots that need help text open the help file read-only on their own. Positions, numbers,
 * dependencies, headings, answers and marks are compared with fixed tables, and each item's
 * picture and help topic must exist. Help and note sentences are then scanned with regular
 * expressions for wording rules. The last two slots read a range of positions and a file that does
 * not exist.
 */
#include "platform/db/Database.h"
#include "platform/Paths.h"
#include "questionnaire/Catalogue.h"
#include "platform/PictureStore.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

using namespace desklab;

namespace {

// The full title must appear word for word in every help topic that quotes one of the guide's
// figures; it is compared after plainText, so tags and non-breaking spaces cannot split it.
const QString GuideTitle = QStringLiteral(
    "Guía técnica para la evaluación y prevención de los riesgos relativos a la utilización de "
    "equipos con pantallas de visualización");

// A help body or note as a reader sees it: tags dropped, entities the help uses decoded.
QString plainText(QString html)
{
    // Each tag becomes a space rather than nothing, so words on either side of a tag stay apart:
    // "a<br>b" gives "a b", not "ab".
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    html.replace(tag, QStringLiteral(" "));
    // Non-breaking spaces become plain ones so that patterns written with plain spaces, such as
    // "500 lux", still match.
    html.replace(QChar(0x00A0), QLatin1Char(' '));
    // simplified() trims the text and folds the runs of spaces left by the replacements into
    // single spaces.
    return html.simplified();
}

QStringList sentences(const QString& text)
{
    // The lookbehind splits after a full stop, "!", "?" or a closing guillemet followed by
    // whitespace, and the mark stays with its sentence: "Es estable. Cumple." gives "Es estable."
    // and "Cumple.".
    static const QRegularExpression end(QStringLiteral("(?<=[.!?»])\\s+"));
    return plainText(text).split(end, Qt::SkipEmptyParts);
}

// Returns the raw HTML body of the topic whose context equals the given value; callers run it
// through plainText or sentences before matching.
QString helpBody(Database& help, int context)
{
    return help.scalar(QStringLiteral("SELECT body FROM topics WHERE context = ?"), {context})
        .toString();
}

// Gives the expected number of each of the 81 positions in order: 25 plain numbers, then 20, 18, 7
// and 11 entries with lettered sub-items. These lengths are the row counts of the five sections.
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

// m_items is filled once by initTestCase and read by most slots; its index i holds position i + 1,
// so m_items[p - 1] is position p.
class TestCatalogue : public QObject
{
    Q_OBJECT
    QVector<CatalogueItem> m_items;

private slots:
    // If the catalogue cannot be read, the whole test case stops here and shows the DbError
    // description.
    void initTestCase()
    {
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        initPictureResources();
        DbError error;
        QVERIFY2(Catalogue::readAll(&m_items, &error), qPrintable(error.description));
    }

    void positionsAndNumbers()
    {
        // The count and the position check together make m_items[p - 1] position p, an indexing
        // that later slots rely on.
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
        // Each entry maps a dependent position to the position its condic names. Positions missing
        // from the map must have no condic, because value_or(0) is compared with the map's default
        // of 0.
        QMap<int, int> expected{{32, 31}, {33, 31}, {45, 44}, {57, 56},
                                {58, 56}, {59, 56}, {60, 56}, {76, 75}};
        for (const CatalogueItem& item : m_items) {
            QCOMPARE(item.condic.value_or(0), expected.value(item.cuenta, 0));
        }
    }

    // A heading is recorded only when it differs from the previous item's. If a heading came back
    // after another one, the list would grow past five and the comparison would fail, so each
    // heading covers a single run of positions.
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
            // The first and last positions of section n must both fall in the run of the n-th
            // heading.
            QCOMPARE(m_items[s.firstPosition - 1].heading(), headings[s.number - 1]);
            QCOMPARE(m_items[s.lastPosition - 1].heading(), headings[s.number - 1]);
        }
    }

    void answersAndMarksFitTheRules()
    {
        for (const CatalogueItem& item : m_items) {
            // The item number is printed on failure, so the failing item can be told apart.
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

    // The context-33 check runs before the loop, so a help file without topics fails even if the
    // item loop would pass.
    void picturesAndHelpTopicsExist()
    {
        Database help;
        QVERIFY(help.open(JoinPath(programFolder(), "desklab.hlp"), {}, Database::Access::ReadOnly,
                          nullptr));
        QVERIFY(help.scalar("SELECT count(*) FROM topics WHERE context = 33").toInt() == 1);
        for (const CatalogueItem& item : m_items) {
            const QImage picture = loadPicture(item.dibujo);
            QVERIFY2(!picture.isNull(), qPrintable(item.dibujo));
            // Every picture must have this exact pixel size, not merely load.
            QCOMPARE(picture.size(), QSize(326, 283));
            // Exactly one topic per help context: a missing topic or a duplicated one both fail.
            QVERIFY2(help.scalar("SELECT count(*) FROM topics WHERE context = ?", {item.ayuda})
                             .toInt() == 1,
                     qPrintable(item.numero));
        }
    }

    // Stored answers keep their meaning only while every item keeps its compliant answer and
    // its Royal Decree mark ("-": the control question, with no compliant answer).
    void idealAnswersAndMarksAreKept()
    {
        // One character per item, with "-" for an item that has no rideal and "?" for one that has
        // no directiva. A changed value or an item that moves shows up as a difference in these
        // strings.
        QString ideal;
        QString marks;
        for (const CatalogueItem& item : m_items) {
            ideal += item.rideal.value_or(QStringLiteral("-"));
            marks += item.directiva.value_or(QStringLiteral("?"));
        }
        QCOMPARE(ideal, QStringLiteral("SSSSNSSSNSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSNNSSS-"
                                       "SSSSSSSSSSSSSSSSSSSSSSSSS"));
        QCOMPARE(marks, QStringLiteral("SSNSSSSNSNNNNSSSSSSNNNNNNSSSSNSSSNSSSSSNNNNSNSSSNSSSNNSNSN"
                                       "SNNSSSSSSSSSSNNNNSSSSSS"));
    }

    // The decree asks only that the work chair be stable: its question and printed line say
    // nothing of legs, and wherever the note or the help counts legs or supports it is as a
    // recommendation or to say that a steady chair complies, never as a requirement.
    void chairStabilityDoesNotCountLegs()
    {
        // The item is found by its number, not its position, so the check survives a change of
        // order.
        const auto it = std::find_if(m_items.cbegin(), m_items.cend(),
                                     [](const CatalogueItem& i) { return i.numero == "33"; });
        QVERIFY(it != m_items.cend());
        QCOMPARE(it->directiva.value_or(""), QStringLiteral("S"));
        static const QRegularExpression legs(QStringLiteral("patas|apoyos|EN 1335"),
                                             QRegularExpression::CaseInsensitiveOption);
        // The question and the printed line may not mention legs, supports or that standard at
        // all, in any letter case.
        QVERIFY2(!legs.match(it->pregunta + ' ' + it->timpre).hasMatch(), qPrintable(it->pregunta));

        Database help;
        QVERIFY(help.open(JoinPath(programFolder(), "desklab.hlp"), {}, Database::Access::ReadOnly,
                          nullptr));
        // The two notes and the help body are joined with spaces, so a sentence cannot run from
        // one text into the next.
        const QString texts = it->texto1.value_or("") + ' ' + it->texto2.value_or("") + ' ' +
                              helpBody(help, it->ayuda);
        static const QRegularExpression counted(
            QStringLiteral("\\b(una|dos|tres|cuatro|cinco|[0-9]+) (patas|apoyos)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression demanded(QStringLiteral("\\b(exige|exigen|obliga|deberá|debe)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression advisory(QStringLiteral("recomend|recomiend|cumple"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // A sentence is checked only if it counts legs or supports: it must not use a demanding
        // verb and must contain an advisory stem. counting proves that at least one such sentence
        // was checked.
        int counting = 0;
        for (const QString& sentence : sentences(texts)) {
            if (!counted.match(sentence).hasMatch())
                continue;
            ++counting;
            QVERIFY2(!demanded.match(sentence).hasMatch(), qPrintable(sentence));
            QVERIFY2(advisory.match(sentence).hasMatch(), qPrintable(sentence));
        }
        QVERIFY(counting > 0); // the five-point base is still recommended
    }

    // The column of other standards also counts legal limits of other regulations (item 53,
    // Royal Decree 486/1997): no help may present the whole column as recommendations.
    void otherStandardsColumnIsNotOnlyRecommendations()
    {
        Database help;
        QVERIFY(help.open(JoinPath(programFolder(), "desklab.hlp"), {}, Database::Access::ReadOnly,
                          nullptr));
        QList<DbRow> rows;
        QVERIFY(help.query(QStringLiteral("SELECT context, body FROM topics"), {}, &rows, nullptr,
                           nullptr));
        // More topics than items, so the scan covers topics that belong to no item as well.
        QVERIFY(rows.size() > 81);
        static const QRegularExpression column(QStringLiteral("otras normas"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression legal(QStringLiteral("486/1997|límites? legal"),
                                              QRegularExpression::CaseInsensitiveOption);
        for (const DbRow& row : rows) {
            for (const QString& sentence : sentences(row.at(1).toString())) {
                // The word "recomendaciones" is matched case-sensitively; only sentences that name
                // the column and use it must also cite the legal reference.
                if (column.match(sentence).hasMatch() && sentence.contains("recomendaciones"))
                    QVERIFY2(legal.match(sentence).hasMatch(),
                             qPrintable(row.at(0).toString() + ": " + sentence));
            }
        }
        // These two contexts must each hold both the column heading and the reference, after their
        // tags are stripped.
        for (const int context : {5, 33}) {
            const QString body = plainText(helpBody(help, context));
            QVERIFY2(body.contains("SOBRE OTRAS NORMAS") && body.contains("486/1997"),
                     qPrintable(QString::number(context)));
        }
    }

    // 500 lux, 45-65 % humidity, 55 dB(A) and 20-24 °C are the technical guide's figures:
    // every help topic that gives one names the guide by its title, and every note the guide.
    void guideFiguresNameTheirSource()
    {
        // The pattern is case-sensitive and covers both wordings of the humidity range.
        static const QRegularExpression figure(
            QStringLiteral("500 lux|45 % y el 65 %|45 % y 65 %|55 dB\\(A\\)|20 a 24 °C"));
        Database help;
        QVERIFY(help.open(JoinPath(programFolder(), "desklab.hlp"), {}, Database::Access::ReadOnly,
                          nullptr));
        QList<DbRow> rows;
        QVERIFY(help.query(QStringLiteral("SELECT context, body FROM topics"), {}, &rows, nullptr,
                           nullptr));
        int withFigures = 0;
        for (const DbRow& row : rows) {
            const QString body = plainText(row.at(1).toString());
            if (!figure.match(body).hasMatch())
                continue;
            ++withFigures;
            QVERIFY2(body.contains(GuideTitle), qPrintable(row.at(0).toString()));
        }
        // Guards against a pattern that matches nothing, which would make the loop above pass
        // without checking anything.
        QVERIFY(withFigures >= 5); // 45, 52a, 53, 54 and the explanations
        for (const CatalogueItem& item : m_items) {
            // Notes need only the lower-case phrase "guía técnica", matched case-sensitively, not
            // the full title.
            const QString note = plainText(item.texto1.value_or("") + ' ' + item.texto2.value_or(""));
            if (figure.match(note).hasMatch())
                QVERIFY2(note.contains(QStringLiteral("guía técnica")), qPrintable(item.numero));
        }
    }

    void sectionQuery()
    {
        QVector<CatalogueItem> section;
        // Both bounds are inclusive: positions 64 to 70 give seven items.
        QVERIFY(Catalogue::read(64, 70, &section, nullptr));
        QCOMPARE(section.size(), 7);
        QCOMPARE(section.first().cuenta, 64);
        QCOMPARE(section.last().cuenta, 70);
    }

    void missingCatalogue()
    {
        QVector<CatalogueItem> items;
        DbError error;
        // A path that does not exist must fail with FileNotFound, and the description must name
        // the file so the user can see which one is missing.
        QVERIFY(!Catalogue::readFrom("/nonexistent/DESKLAB.pre", 1, 81, &items, &error));
        QCOMPARE(error.number, DbError::FileNotFound);
        QVERIFY(error.description.contains("DESKLAB.pre"));
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"

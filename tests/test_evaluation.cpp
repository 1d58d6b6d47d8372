/*
 * Checks how workstation answer strings are scored against a questionnaire catalogue.
 * EvaluateWorkstation compares each answer with the item's ideal answer and adds failures to RD
 * and ON category counters and, optionally, to per-item counters. The tests use a synthetic
 * 81-item catalogue, and also the real catalogue read through Catalogue::readAll once
 * setProgramFolder has been called. They cover skipping of dependent items, the category roll-ups,
 * agreement between WorkstationEvaluator::failedSections and the totals, and the grouping done by
 * CollectivePass and AccumulateWorkstation.
 */
#include "platform/Paths.h"
#include "questionnaire/Catalogue.h"
#include "results/Evaluation.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace desklab;
using namespace desklab::ModLista;

namespace {

// A catalogue whose ideal answer is "S" everywhere; odd positions are Royal Decree items,
// even ones other standards; the dependents are those of the real questionnaire.
QVector<CatalogueItem> syntheticCatalogue()
{
    // Each key is a dependent position and its value is the controlling item stored in condic; for
    // example, 32 and 33 both hang on 31.
    const QMap<int, int> dependents{{32, 31}, {33, 31}, {45, 44}, {57, 56},
                                    {58, 56}, {59, 56}, {60, 56}, {76, 75}};
    QVector<CatalogueItem> rows;
    for (int p = 1; p <= 81; ++p) {
        CatalogueItem item;
        item.cuenta = p;
        item.numero = QString::number(p);
        item.rideal = QStringLiteral("S");
        item.directiva = p % 2 ? QStringLiteral("S") : QStringLiteral("N");
        if (dependents.contains(p)) {
            item.condic = dependents.value(p);
        }
        rows << item;
    }
    // Index 4 is position 5. The "no ideal answer" row shows that an N there counts nowhere.
    rows[4].rideal.reset(); // position 5 has no ideal answer
    return rows;
}

// Builds a blank-filled string and writes each character at its 1-based position, dropping keys
// past the length; answers({{1,'N'}}, 3) gives "N  ".
QString answers(const QMap<int, char>& given, int length = 90)
{
    QString s(length, QLatin1Char(' '));
    for (auto it = given.begin(); it != given.end(); ++it) {
        if (it.key() <= length) {
            s[it.key() - 1] = QLatin1Char(it.value());
        }
    }
    return s;
}

// "slot:count" lists, only the non-zero ones.
QString describe(const CategoryCounters& c)
{
    // Twelve slots, each listed in ascending order, e.g. "0:1 2:1 11:1". The tests treat 2, 5 and
    // 8 as sums of the pairs below them and 11 as the grand total.
    QStringList parts;
    for (int i = 0; i < 12; ++i) {
        if (c[i]) {
            parts << QStringLiteral("%1:%2").arg(i).arg(c[i]);
        }
    }
    return parts.join(' ');
}

// Only records whether an item's rd or on count is nonzero, not its size; a triple-counted 31
// still shows as "31rd".
QString describe(const ItemCounters& items)
{
    QStringList parts;
    for (int p = 1; p <= 81; ++p) {
        if (items[p].rd) parts << QStringLiteral("%1rd").arg(p);
        if (items[p].on) parts << QStringLiteral("%1on").arg(p);
    }
    return parts.join(' ');
}

} // namespace

class TestEvaluation : public QObject
{
    Q_OBJECT
    QVector<CatalogueItem> m_synthetic = syntheticCatalogue();

private slots:
    void edgeCases_data()
    {
        // The answers go in as a QVariant so that a null variant can be tested beside real
        // strings.
        QTest::addColumn<QVariant>("preguntas");
        QTest::addColumn<QString>("rd");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("items");
        QTest::addRow("null string") << QVariant() << "" << "" << "";
        QTest::addRow("blank string") << QVariant(answers({})) << "" << "" << "";
        QTest::addRow("ideal answers") << QVariant(answers({{1, 'S'}, {2, 'S'}})) << "" << "" << "";
        QTest::addRow("screen RD and ON") << QVariant(answers({{1, 'N'}, {2, 'N'}}))
                                          << "0:1 2:1 11:1" << "0:1 2:1 11:1" << "1rd 2on";
        QTest::addRow("other characters count nothing") << QVariant(answers({{1, 'x'}, {3, 'n'}}))
                                                        << "" << "" << "";
        // A failed 31 adds three to its slots, matching its two dependents, yet only item 31 is
        // recorded. Its dependents are skipped even though they answered N.
        QTest::addRow("31 fails three times, dependents skipped")
            << QVariant(answers({{31, 'N'}, {32, 'N'}, {33, 'N'}})) << "3:3 5:3 11:3" << ""
            << "31rd";
        QTest::addRow("31 unanswered still skips")
            << QVariant(answers({{32, 'N'}, {33, 'N'}})) << "" << "" << "";
        QTest::addRow("31 ideal evaluates dependents")
            << QVariant(answers({{31, 'S'}, {32, 'N'}, {33, 'N'}})) << "3:1 5:1 11:1"
            << "3:1 5:1 11:1" << "32on 33rd";
        QTest::addRow("44 always RD, 45 skipped") << QVariant(answers({{44, 'N'}, {45, 'N'}}))
                                                  << "4:1 5:1 11:1" << "" << "44rd";
        QTest::addRow("46 always RD") << QVariant(answers({{46, 'N'}})) << "7:1 8:1 11:1" << ""
                                      << "46rd";
        // Unlike 31 and 44, a failed 56 leaves 57 and 58 evaluated; they split between RD and ON
        // by their directiva flag.
        QTest::addRow("56 never skips") << QVariant(answers({{56, 'N'}, {57, 'N'}, {58, 'N'}}))
                                        << "7:1 8:1 11:1" << "7:2 8:2 11:2" << "56on 57rd 58on";
        QTest::addRow("75 and 76 No") << QVariant(answers({{75, 'N'}, {76, 'N'}})) << "10:1 11:1"
                                      << "10:1 11:1" << "75on 76rd";
        // 76 is looked at only when 75 is answered N, and it counts only when 76 itself departs
        // from the ideal.
        QTest::addRow("75 No, 76 Yes") << QVariant(answers({{75, 'N'}, {76, 'S'}})) << ""
                                       << "10:1 11:1" << "75on";
        QTest::addRow("75 Yes, 76 not looked at") << QVariant(answers({{75, 'S'}, {76, 'N'}}))
                                                  << "" << "" << "";
        QTest::addRow("75 blank") << QVariant(answers({{76, 'N'}})) << "" << "" << "";
        QTest::addRow("no ideal answer") << QVariant(answers({{5, 'N'}})) << "" << "" << "";
        // A string shorter than the catalogue is scored on the positions it does have.
        QTest::addRow("short string") << QVariant(QStringLiteral("NN")) << "0:1 2:1 11:1"
                                      << "0:1 2:1 11:1" << "1rd 2on";
        QTest::addRow("short string before 75")
            << QVariant(answers({{71, 'N'}}, 74)) << "10:1 11:1" << "" << "71rd";
        // Position 64 counts in slot 9, while 81, like 71 and 76, counts in slot 10.
        QTest::addRow("software and organisation")
            << QVariant(answers({{64, 'N'}, {81, 'N'}})) << "10:1 11:1" << "9:1 11:1"
            << "64on 81rd";
    }

    void edgeCases()
    {
        QFETCH(QVariant, preguntas);
        QFETCH(QString, rd);
        QFETCH(QString, on);
        QFETCH(QString, items);
        CategoryCounters rdCounters{};
        CategoryCounters onCounters{};
        ItemCounters itemCounters{};
        // The counters start zeroed because EvaluateWorkstation adds to them rather than resetting
        // them.
        EvaluateWorkstation(m_synthetic, preguntas, rdCounters, onCounters, &itemCounters);
        QCOMPARE(describe(rdCounters), rd);
        // describe prints slots in numeric order, so the expected ON list is sorted by its numeric
        // slot before the comparison.
        QStringList sortedOn = on.split(' ', Qt::SkipEmptyParts);
        std::sort(sortedOn.begin(), sortedOn.end(), [](const QString& a, const QString& b) {
            return a.section(':', 0, 0).toInt() < b.section(':', 0, 0).toInt();
        });
        QCOMPARE(describe(onCounters), sortedOn.join(' '));
        QCOMPARE(describe(itemCounters), items);
    }

    void skipStopsAtANonAdjacentDependent()
    {
        // Rows 30..32 of the synthetic catalogue are positions 31, 32 and 33. Position 2, with no
        // condic, is then wedged between 31 and its dependents.
        QVector<CatalogueItem> rows = m_synthetic.mid(30, 3); // 31, 31a, 31b
        CatalogueItem stray = m_synthetic[1];                 // an ordinary item in between
        rows.insert(1, stray);
        int row = 1;
        // SkipDependents advances the row index only over consecutive rows whose condic equals 31.
        // Here the next row is the stray, so the index stays at 1.
        SkipDependents(rows, &row, 31);
        QCOMPARE(row, 1); // stops at the first row whose CONDIC is not 31
        CategoryCounters rd{}, on{};
        ItemCounters items{};
        EvaluateWorkstation(rows, answers({{31, 'N'}, {32, 'N'}, {33, 'N'}}), rd, on, &items);
        // Because the skip stopped at the stray, 32 and 33 are scored even though 31 failed.
        QCOMPARE(describe(items), QStringLiteral("31rd 32on 33rd"));
    }

    void categoriesAddUpWithTheRealCatalogue()
    {
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        QVector<CatalogueItem> catalogue;
        QVERIFY(Catalogue::readAll(&catalogue, nullptr));
        // A fixed seed makes the 200 random answer strings the same on every run. Each character
        // is a blank, an S or an N with equal chance.
        QRandomGenerator random(488);
        for (int run = 0; run < 200; ++run) {
            QString s;
            for (int i = 0; i < 90; ++i) {
                s += QLatin1Char(" SN"[random.bounded(3)]);
            }
            CategoryCounters rd{}, on{};
            ItemCounters items{};
            EvaluateWorkstation(catalogue, s, rd, on, &items);
            for (const CategoryCounters& c : {rd, on}) {
                // The roll-up rules hold for both counter sets: 11 = 2+5+8+9+10, 2 = 0+1, 5 = 3+4
                // and 8 = 6+7.
                QCOMPARE(c[11], c[2] + c[5] + c[8] + c[9] + c[10]);
                QCOMPARE(c[2], c[0] + c[1]);
                QCOMPARE(c[5], c[3] + c[4]);
                QCOMPARE(c[8], c[6] + c[7]);
            }
            // Evaluating twice into the same counters doubles everything.
            CategoryCounters rd2 = rd, on2 = on;
            ItemCounters items2 = items;
            EvaluateWorkstation(catalogue, s, rd2, on2, &items2);
            for (int i = 0; i < 12; ++i) {
                QCOMPARE(rd2[i], 2 * rd[i]);
                QCOMPARE(on2[i], 2 * on[i]);
            }
            for (int p = 1; p <= 81; ++p) {
                QCOMPARE(items2[p].rd, 2 * items[p].rd);
            }
        }
    }

    // The sections failed read from the stored bytes agree with the category totals, on
    // answers mostly ideal (so that some sections pass), of every length, beyond ASCII and Null.
    void failedSectionsAgreeWithTheTotals()
    {
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        QVector<CatalogueItem> real;
        QVERIFY(Catalogue::readAll(&real, nullptr));
        QRandomGenerator random(1997);
        for (const QVector<CatalogueItem>& catalogue : {real, m_synthetic}) {
            const WorkstationEvaluator evaluator(catalogue);
            for (int run = 0; run < 2000; ++run) {
                // Every tenth run uses a random length from 0 to 90, so strings that are empty,
                // short or longer than the catalogue are covered.
                const int length = run % 10 == 0 ? int(random.bounded(91)) : 81;
                QString s;
                for (int i = 0; i < length; ++i) {
                    const int r = int(random.bounded(100));
                    // The chance of the patterned character falls from 97% to 58% as run%40 grows.
                    // The pattern puts an N at every seventh position and an S elsewhere; other
                    // characters are drawn from blank, S, N and x.
                    s += r < 97 - run % 40 ? QLatin1Char(i % 7 ? 'S' : 'N')
                                           : QLatin1Char(" SNx"[random.bounded(4)]);
                }
                if (run % 50 == 1) {
                    // The inserted U+00F1 takes two bytes in UTF-8, so the byte offsets seen by
                    // failedSections drift from the character positions.
                    s[int(random.bounded(qMax(1, int(s.size()))))] = QChar(0xF1); // ñ
                }
                // Every run with run%97 == 3 passes a null variant, and failedSections then gets a
                // null pointer with length 0.
                const QVariant value = run % 97 == 3 ? QVariant() : QVariant(s);
                CategoryCounters rd{}, on{};
                EvaluateWorkstation(catalogue, value, rd, on);
                quint8 expected = 0;
                const int totals[] = {0, 2, 5, 8, 9, 10};
                for (int section = 1; section <= 5; ++section) {
                    // Bit n, for n from 1 to 5, is set when section n's total slot (2, 5, 8, 9 or
                    // 10) is nonzero in RD or ON. Bit 0 is never set, so a failure only in slot 9
                    // expects 16.
                    if (rd[totals[section]] + on[totals[section]] > 0) {
                        expected |= quint8(1u << section);
                    }
                }
                const QByteArray bytes = s.toUtf8();
                const quint8 got = value.isNull()
                                       ? evaluator.failedSections(nullptr, 0)
                                       : evaluator.failedSections(bytes.constData(),
                                                                  int(bytes.size()));
                QVERIFY2(got == expected, qPrintable(s));
            }
        }
    }

    void collectivePassKeepsPairsApart()
    {
        CollectivePass pass(m_synthetic);
        pass.add({"1", "23", answers({{1, 'N'}})});
        pass.add({"12", "3", answers({{1, 'N'}, {64, 'N'}})});
        // The first two fields form a key; ("1","23") and ("12","3") count as different
        // workstations even though joining them gives the same text. A repeated pair does not
        // raise the workstation count.
        pass.add({"12", "3", answers({{3, 'N'}})}); // same pair: one workstation
        // A workstation with no failures still counts toward workstations.
        pass.add({"2", "1", answers({})});
        const CollectiveCounts& counts = pass.finish();
        QCOMPARE(counts.workstations, 3);
        QCOMPARE(counts.items[1].rd, 2);
        QCOMPARE(counts.items[3].rd, 1);
        QCOMPARE(counts.items[64].on, 1);
        QCOMPARE(counts.sections[1].rd, 2);
        // Item 64 falls in slot 9, which is section 4.
        QCOMPARE(counts.sections[4].on, 1);
        QCOMPARE(counts.sections[2].rd, 0);
    }

    void accumulateClearsTheWorkstationCounters()
    {
        CategoryCounters rd{}, on{};
        ItemCounters items{};
        CollectiveCounts counts;
        EvaluateWorkstation(m_synthetic, answers({{46, 'N'}, {71, 'N'}}), rd, on, &items);
        // After adding the workstation into counts, AccumulateWorkstation leaves rd and items
        // zeroed, so they can be reused for the next workstation. Item 46 falls in section 3 and
        // item 71 in section 5.
        AccumulateWorkstation(rd, on, counts, items);
        QCOMPARE(counts.sections[3].rd, 1);
        QCOMPARE(counts.sections[5].rd, 1);
        QCOMPARE(counts.items[46].rd, 1);
        QCOMPARE(describe(rd), QString());
        QCOMPARE(describe(items), QString());
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEvaluation)
#include "test_evaluation.moc"

/*
 * Drives the questionnaire engine through a scripted host in place of the window, against a real
 * answers file built in a temporary folder. The tests check how answers toggle, how items branch
 * and cross section ends, how the go-to dialog resolves numbers, what the view shows, and what
 * reaches the file. Each test builds an Evaluation, which creates the file with two workstations,
 * stands on 1/1 and ties the host to the shared questionnaire variables; open() then selects a
 * section and loads a Questionnaire over the session, variables and host. The host's queues must
 * be filled before a move that asks or opens the dialog.
 */
#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
#include "answers/Observations.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "questionnaire/Catalogue.h"
#include "questionnaire/Questionnaire.h"
#include "questionnaire/VariablesCuestionario.h"
#include "register/WorkstationRegister.h"

#include <QQueue>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace desklab;

namespace {

// Stands in for the window: records every message and question, answers the questions from
// a queue and plays the go-to dialog from another (an empty optional is the dialog closed
// from its title bar).
struct ScriptHost : Questionnaire::Host
{
    // The go-to dialog writes the accepted text here; it must point at the Evaluation's variables
    // before any go-to, or runGoToDialog dereferences null.
    VariablesCuestionario* vars = nullptr;
    // Every question, information and error in the order shown; tests compare the whole list, so
    // any unexpected message fails them.
    QStringList shown;
    // Consumed front first by askYesNo, one entry per question asked.
    QQueue<bool> answers;
    QQueue<std::optional<QString>> goTo;
    // Counts workstationsChanged calls, so a test can tell how often the list of workstations was
    // refreshed.
    int refreshes = 0;

    bool askYesNo(const QString& text) override
    {
        shown << text;
        // Aborting the whole run, rather than returning a default, keeps an unscripted question
        // from silently choosing a branch.
        if (answers.isEmpty()) {
            qFatal("Unanswered question: %s", qPrintable(text));
        }
        return answers.dequeue();
    }
    void info(const QString& text) override { shown << text; }
    void error(const QString& text) override { shown << text; }
    void runGoToDialog() override
    {
        // An empty queue plays the same as a dialog closed from its title bar.
        const std::optional<QString> result = goTo.isEmpty() ? std::nullopt : goTo.dequeue();
        // On a close goToResult is left alone, so the questionnaire sees whatever the previous
        // go-to left there.
        if (result) {
            vars->goToResult = *result;
        }
    }
    void workstationsChanged() override { ++refreshes; }
};

// An answers file in a temporary folder with two workstations, 1/1 and 1/2, and the shared
// questionnaire state as the program starts.
struct Evaluation
{
    // Members are destroyed in reverse order: q goes first, before the session and variables it
    // refers to, and the folder goes last, after the session has let go of the file.
    QTemporaryDir dir;
    QString path;
    AnswersSession session;
    VariablesCuestionario vars;
    ScriptHost host;
    // Replaced by each open(), which destroys the questionnaire opened before.
    std::unique_ptr<Questionnaire> q;

    Evaluation()
    {
        // Every Evaluation gets its own folder, so no test sees answers written by another.
        path = dir.filePath("EVALUA.pue");
        QString tag;
        // The same key string is passed to readKey below so the session can open the file; the tag
        // written back is not used.
        CrearX("clave", path, "EVALUA.pue", &tag, nullptr);
        session.readKey(path, "clave");
        session.open(nullptr);
        // Both workstations go into the same group, so their search keys differ only in the
        // workstation number.
        WorkstationRegister::add(session, {"1", "Caja", "1", "Oficina"});
        WorkstationRegister::add(session, {"2", "Mostrador", "1", "Oficina"});
        // A search key is the group "1" followed by the workstation number, so "11" stands the row
        // set on workstation 1/1, where every test starts unless it calls select.
        session.findBuscar("11");
        host.vars = &vars;
    }
    Recordset& rs() { return session.Workstations; }

    // A failed QVERIFY here returns from this helper only, but the test is still recorded as
    // failed.
    void select(const QString& numP) { QVERIFY(session.findBuscar("1" + numP)); }

    // Updates the row at once, so the answers are in the file before a section is opened over
    // them.
    void commitAnswers(const QVariant& answers)
    {
        rs().setValue("Preguntas", answers);
        QVERIFY(rs().update());
    }

    // Opens a section for the current workstation, as the section commands do.
    Questionnaire& open(int section)
    {
        // Section and position range must be set before the Questionnaire is built, since load
        // reads them to choose its items.
        vars.selectSection(section);
        q = std::make_unique<Questionnaire>(session, vars, host);
        if (!q->load(nullptr)) {
            qFatal("The section could not be opened");
        }
        return *q;
    }

    void goTo(const QString& number)
    {
        // The number is queued first because goTo runs the dialog, which takes its text from the
        // queue.
        host.goTo.enqueue(number);
        q->goTo();
    }

    // What the answers file holds for a workstation, read through a connection of its own.
    QVariant inFile(const QString& numP, const QString& field)
    {
        // A second connection sees only what was committed, not the edit buffer of the session
        // under test.
        AnswersSession other;
        other.readKey(path, "clave");
        other.open(nullptr);
        other.findBuscar("1" + numP);
        return other.Workstations.value(field);
    }

    // Returns the set flags among the four positions, ascending and comma separated, e.g. "31,44",
    // and an empty string when none is set, matching the flag columns of the data tables.
    QString flagsSet() const
    {
        QStringList set;
        for (int p : {31, 44, 56, 75}) {
            if (vars.branchFlag(p)) {
                set << QString::number(p);
            }
        }
        return set.join(',');
    }

    // Each of the four flags is set on or off; an empty string splits into one empty part that
    // names no position, so it turns every flag off.
    void setFlags(const QString& positions)
    {
        for (int p : {31, 44, 56, 75}) {
            vars.setBranchFlag(p, positions.split(',').contains(QString::number(p)));
        }
    }
};

void clicks(Questionnaire& q, const QString& keys)
{
    // 'S' clicks the Sí button; any other character clicks No.
    for (QChar k : keys) {
        k == 'S' ? q.clickSi() : q.clickNo();
    }
}

void move(Questionnaire& q, const QString& operation)
{
    if (operation == "next") {
        q.next();
    } else if (operation == "prev") {
        q.previous();
    } else if (operation == "first") {
        q.first();
    } else if (operation == "last") {
        q.last();
    } else {
        qFatal("Unknown move %s", qPrintable(operation));
    }
}

// Positions count from 1, as the answer string's items do: withAt(Blank90, 46, 'S') writes index
// 45.
QString withAt(QString s, int position, QChar c)
{
    s[position - 1] = c;
    return s;
}

// A full-length answer string with nothing answered.
const QString Blank90(90, ' ');

} // namespace

class TestQuestionnaire : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Points the program folder at the build output so load finds the catalogue there;
        // missingCatalogue moves it away and back.
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        // A fixed day makes the FEC_EVALUA values written by salir predictable.
        Clock::setToday(QDate(2026, 5, 4));
    }

    // Rows show the toggle rule: pressing the button already lit clears the answer to blank,
    // pressing the other switches it, and a stored character other than S or N reads as blank; the
    // con and sin faces mark which button is lit.
    void toggles_data()
    {
        // clang-format off
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("siFace");
        QTest::addColumn<QString>("noFace");
        QTest::addRow("nothing") << " " << "" << " " << "sisin" << "nosin";
        QTest::addRow("sí") << " " << "S" << "S" << "sicon" << "nosin";
        QTest::addRow("sí twice clears") << " " << "SS" << " " << "sisin" << "nosin";
        QTest::addRow("no") << " " << "N" << "N" << "sisin" << "nocon";
        QTest::addRow("no twice clears") << " " << "NN" << " " << "sisin" << "nosin";
        QTest::addRow("sí then no") << " " << "SN" << "N" << "sisin" << "nocon";
        QTest::addRow("no then sí") << " " << "NS" << "S" << "sicon" << "nosin";
        QTest::addRow("stored S shown") << "S" << "" << "S" << "sicon" << "nosin";
        QTest::addRow("stored S, sí clears") << "S" << "S" << " " << "sisin" << "nosin";
        QTest::addRow("stored N, sí") << "N" << "S" << "S" << "sicon" << "nosin";
        QTest::addRow("stored N, no clears") << "N" << "N" << " " << "sisin" << "nosin";
        QTest::addRow("other character reads blank") << "x" << "" << " " << "sisin" << "nosin";
        // clang-format on
    }

    void toggles()
    {
        QFETCH(QString, stored);
        QFETCH(QString, keys);
        QFETCH(QString, answer);
        QFETCH(QString, siFace);
        QFETCH(QString, noFace);
        Evaluation e;
        // Only the first character of the stored column is used, placed at position 1, the item
        // section 1 opens on.
        e.commitAnswers(withAt(Blank90, 1, stored[0]));
        Questionnaire& q = e.open(1);
        clicks(q, keys);
        QCOMPARE(QString(q.answer()), answer);
        QCOMPARE(q.view().siFace, siFace);
        QCOMPARE(q.view().noFace, noFace);
        // A click alone writes nothing: the answer string changes when the answer is stored.
        QCOMPARE(e.rs().editMode(), Recordset::EditMode::None);
    }

    // Item 42 answers at position 44 and item 43 at 45; a blank or N on 42 blanks 43, while S
    // keeps whatever 43 held.
    void item42BlanksItem43_data()
    {
        // clang-format off
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QChar>("held45");
        QTest::addColumn<QString>("expected4445");
        QTest::addRow("blank blanks 45") << "" << QChar('S') << "  ";
        QTest::addRow("N blanks 45") << "N" << QChar('S') << "N ";
        QTest::addRow("N blanks a N at 45") << "N" << QChar('N') << "N ";
        QTest::addRow("S keeps 45") << "S" << QChar('S') << "SS";
        QTest::addRow("S keeps a N at 45") << "S" << QChar('N') << "SN";
        // clang-format on
    }

    void item42BlanksItem43()
    {
        QFETCH(QString, keys);
        QFETCH(QChar, held45);
        QFETCH(QString, expected4445);
        Evaluation e;
        // Position 46 holds S so the check below can see that nothing past item 43 is touched.
        const QString before = withAt(withAt(Blank90, 46, 'S'), 45, held45);
        e.commitAnswers(before);
        Questionnaire& q = e.open(2);
        e.goTo("42");
        clicks(q, keys);
        // Only a move stores the shown answer into the edit buffer, which rs().text reads before
        // any commit.
        q.first(); // any move stores
        const QString after = e.rs().text("Preguntas");
        QCOMPARE(after.mid(43, 2), expected4445);
        // Everything outside positions 44 and 45 must be as it was, including the S at 46.
        QCOMPARE(after.left(43) + after.mid(45), before.left(43) + before.mid(45));
    }

    // Answering every item of all five sections "S", section after section, keeps the string
    // at 90 characters, never touches positions 82 to 90 and leaves the item that "S" on its
    // deciding item excludes (67b at position 76) as it was.
    void wholeQuestionnaireKeepsTheStringsShape()
    {
        Evaluation e;
        // Positions 82 to 90 hold digits so a write there would show in the comparison below.
        const QString before = QString(81, ' ') + "123456789";
        e.commitAnswers(before);
        Questionnaire& q = e.open(1);
        // One yes for each of the four section crossings; a fifth question would abort the run.
        e.host.answers << true << true << true << true;
        int moves = 0;
        // The loop stops on the end message; the move counter turns a questionnaire that never
        // ends into a failure instead of a hang.
        while (e.host.shown.isEmpty() || e.host.shown.last() != Questionnaire::EndMessage) {
            q.clickSi();
            q.next();
            QVERIFY(++moves < 100);
        }
        QVERIFY(q.salir());
        const QString stored = e.inFile("1", "Preguntas").toString();
        QCOMPARE(stored.size(), 90);
        QCOMPARE(stored.mid(81), QStringLiteral("123456789"));
        // Position 76 stays blank because answering S on its deciding item skips it.
        QCOMPARE(stored.left(81), QString(75, 'S') + " " + QString(5, 'S'));
        QCOMPARE(e.inFile("1", "FEC_EVALUA").toString(), QStringLiteral("2026-05-04"));
        QCOMPARE(e.host.shown, QStringList({"¿Desea pasar a la parte de Mobiliario del puesto?",
                                            "¿Desea pasar a la parte de Entorno de trabajo?",
                                            "¿Desea pasar a la parte de Programas de ordenador?",
                                            "¿Desea pasar a la parte de Organización y Gestión?",
                                            "Fin del cuestionario"}));
        // After the end message the questionnaire stays on the last item of section 5.
        QCOMPARE(q.itemNumber(), QStringLiteral("70c"));
    }

    // Opening over a null answer string commits a blank one at once, without dating the row, stays
    // on the same row and refreshes the workstation list once.
    void nullAnswerStringIsCreatedAtOnce()
    {
        Evaluation e;
        e.commitAnswers(QVariant());
        QVERIFY(e.inFile("1", "Preguntas").isNull());
        Questionnaire& q = e.open(3);
        QCOMPARE(e.inFile("1", "Preguntas").toString(), Blank90);
        QVERIFY(e.inFile("1", "FEC_EVALUA").isNull()); // no answer stored yet
        QCOMPARE(e.rs().editMode(), Recordset::EditMode::None);
        QCOMPARE(e.rs().text("num_p"), QStringLiteral("1"));
        QCOMPARE(e.host.refreshes, 1);
        QCOMPARE(q.view().siFace, QStringLiteral("sisin"));
        QCOMPARE(q.view().noFace, QStringLiteral("nosin"));
        // Section 3 opens on item 44.
        QCOMPARE(q.itemNumber(), QStringLiteral("44"));
    }

    // Rows show the four flags: S on 31 sets 31 and asks 31a; S on 42 sets 44 and asks 43;
    // anything but N on 51 sets 56 and asks 52a; anything but S on 67a sets 75 and asks 67b; going
    // back onto such a branch follows the flag.
    void branching_data()
    {
        // clang-format off
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("flagsBefore");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("arrived");
        QTest::addColumn<QString>("flagsAfter");
        QTest::addRow("31 N skips 31a, 31b") << 2 << "31" << "N" << "31" << "next" << "32" << "";
        QTest::addRow("31 blank skips") << 2 << "31" << "" << "31" << "next" << "32" << "";
        QTest::addRow("31 S asks 31a") << 2 << "31" << "S" << "" << "next" << "31a" << "31";
        QTest::addRow("back from 32, flag off") << 2 << "32" << "" << "" << "prev" << "31" << "";
        QTest::addRow("back from 32, flag on") << 2 << "32" << "" << "31" << "prev" << "31b" << "31";
        QTest::addRow("42 S asks 43") << 2 << "42" << "S" << "" << "next" << "43" << "44";
        QTest::addRow("back from 43 is plain") << 2 << "43" << "" << "" << "prev" << "42" << "";
        QTest::addRow("51 N skips to 53") << 3 << "51" << "N" << "56" << "next" << "53" << "";
        QTest::addRow("51 blank asks 52a") << 3 << "51" << "" << "" << "next" << "52a" << "56";
        QTest::addRow("51 S asks 52a") << 3 << "51" << "S" << "" << "next" << "52a" << "56";
        QTest::addRow("back from 53, flag off") << 3 << "53" << "" << "" << "prev" << "51" << "";
        QTest::addRow("back from 53, flag on") << 3 << "53" << "" << "56" << "prev" << "52d" << "56";
        QTest::addRow("67a S skips 67b") << 5 << "67a" << "S" << "75" << "next" << "68" << "";
        QTest::addRow("67a N asks 67b") << 5 << "67a" << "N" << "" << "next" << "67b" << "75";
        QTest::addRow("67a blank asks 67b") << 5 << "67a" << "" << "" << "next" << "67b" << "75";
        QTest::addRow("back from 68, flag off") << 5 << "68" << "" << "" << "prev" << "67a" << "";
        QTest::addRow("back from 68, flag on") << 5 << "68" << "" << "75" << "prev" << "67b" << "75";
        QTest::addRow("first") << 3 << "50" << "" << "" << "first" << "44" << "";
        QTest::addRow("last of section 1") << 1 << "5" << "" << "" << "last" << "25" << "";
        QTest::addRow("last of section 5") << 5 << "63" << "" << "" << "last" << "70c" << "";
        // The last item of section 2 depends on item 42: only an S there makes 43 reachable.
        QTest::addRow("last of section 2, 42 blank") << 2 << "26" << "" << "" << "last" << "42" << "";
        QTest::addRow("last of section 2, from 42 S") << 2 << "42" << "S" << "" << "last" << "43" << "";
        QTest::addRow("last of section 2, from 42 N") << 2 << "42" << "N" << "" << "last" << "42" << "";
        // clang-format on
    }

    void branching()
    {
        QFETCH(int, section);
        QFETCH(QString, from);
        QFETCH(QString, keys);
        QFETCH(QString, flagsBefore);
        QFETCH(QString, operation);
        QFETCH(QString, arrived);
        QFETCH(QString, flagsAfter);
        Evaluation e;
        e.setFlags(flagsBefore);
        Questionnaire& q = e.open(section);
        e.goTo(from);
        QCOMPARE(q.itemNumber(), from);
        clicks(q, keys);
        move(q, operation);
        QCOMPARE(q.itemNumber(), arrived);
        QCOMPARE(q.item()->numero, arrived);
        // The number label follows the item shown, with the number appended after the fixed
        // prefix.
        QCOMPARE(q.view().numberLabel, "Pregunta nº. " + arrived);
        QCOMPARE(e.flagsSet(), flagsAfter);
        // Moves inside a section ask nothing and show nothing.
        QCOMPARE(e.host.shown, QStringList());
    }

    // Rows show that a yes crosses forward to the first item of the next section or back to the
    // last of the previous one, that a no stays put, and that going back into section 2 lands on
    // 42 or 43 according to flag 44.
    void sectionEnds_data()
    {
        // clang-format off
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("arrivedSection");
        QTest::addColumn<QString>("arrived");
        const QString to2 = "¿Desea pasar a la parte de Mobiliario del puesto?";
        const QString to3 = "¿Desea pasar a la parte de Entorno de trabajo?";
        const QString to4 = "¿Desea pasar a la parte de Programas de ordenador?";
        QTest::addRow("1 to 2") << 1 << "25" << "" << "next" << true << to2 << 2 << "26";
        QTest::addRow("1, stay") << 1 << "25" << "" << "next" << false << to2 << 1 << "25";
        QTest::addRow("2 to 3") << 2 << "43" << "" << "next" << true << to3 << 3 << "44";
        QTest::addRow("2, 42 skips 43 to the end, stay") << 2 << "42" << "" << "next" << false << to3 << 2 << "42";
        QTest::addRow("3 to 4") << 3 << "55" << "" << "next" << true << to4 << 4 << "56";
        QTest::addRow("4 to 5") << 4 << "62" << "" << "next" << true
                                << "¿Desea pasar a la parte de Organización y Gestión?" << 5 << "63";
        QTest::addRow("end of the questionnaire") << 5 << "70c" << "" << "next" << false
                                                  << "Fin del cuestionario" << 5 << "70c";
        QTest::addRow("start of the questionnaire") << 1 << "1" << "" << "prev" << false
                                                    << "Inicio del cuestionario" << 1 << "1";
        QTest::addRow("2 back to 1") << 2 << "26" << "" << "prev" << true
                                     << "¿Desea pasar a la parte de Equipo Informático?" << 1 << "25";
        QTest::addRow("2, stay") << 2 << "26" << "" << "prev" << false
                                 << "¿Desea pasar a la parte de Equipo Informático?" << 2 << "26";
        QTest::addRow("3 back to 2, flag 44 off") << 3 << "44" << "" << "prev" << true << to2 << 2 << "42";
        QTest::addRow("3 back to 2, flag 44 on") << 3 << "44" << "44" << "prev" << true << to2 << 2 << "43";
        QTest::addRow("4 back to 3") << 4 << "56" << "" << "prev" << true << to3 << 3 << "55";
        QTest::addRow("5 back to 4") << 5 << "63" << "" << "prev" << true << to4 << 4 << "62";
        // clang-format on
    }

    void sectionEnds()
    {
        QFETCH(int, section);
        QFETCH(QString, from);
        QFETCH(QString, flags);
        QFETCH(QString, operation);
        QFETCH(bool, yes);
        QFETCH(QString, message);
        QFETCH(int, arrivedSection);
        QFETCH(QString, arrived);
        Evaluation e;
        e.setFlags(flags);
        Questionnaire& q = e.open(section);
        e.goTo(from);
        // Copied before the move, so a declined crossing can be checked to leave the view as it
        // was.
        const QuestionnaireView shownBefore = q.view();
        e.host.answers << yes;
        move(q, operation);
        QCOMPARE(e.host.shown, QStringList{message});
        QCOMPARE(q.section(), arrivedSection);
        QCOMPARE(e.vars.section, arrivedSection);
        QCOMPARE(q.itemNumber(), arrived);
        QCOMPARE(q.item()->numero, arrived); // the row set stands on the item shown
        // The shared variables must carry the position range of the section arrived in, as the
        // catalogue gives it.
        const Section& s = Catalogue::section(arrivedSection);
        QCOMPARE(e.vars.firstPosition, s.firstPosition);
        QCOMPARE(e.vars.lastPosition, s.lastPosition);
        if (arrivedSection == section) {
            QCOMPARE(q.view().numberLabel, shownBefore.numberLabel);
            QCOMPARE(q.view().caption, shownBefore.caption);
        }
        // The items of the section, and nothing else, can be reached after a change.
        e.goTo(QString::number(s.firstNumber));
        QCOMPARE(q.itemNumber(), QString::number(s.firstNumber));
    }

    // The branch flags live in the shared variables, not in the workstation row, so a flag set on
    // one workstation still steers another.
    void flagsOutliveTheWorkstation()
    {
        Evaluation e;
        e.select("1");
        Questionnaire& a = e.open(2);
        e.goTo("31");
        a.clickSi();
        a.next();
        QCOMPARE(a.itemNumber(), QStringLiteral("31a"));
        QVERIFY(a.salir());

        e.select("2");
        Questionnaire& b = e.open(2);
        e.goTo("32");
        b.previous();
        QCOMPARE(b.itemNumber(), QStringLiteral("31b")); // the flag set on workstation 1
        e.goTo("31");
        // Passing 31 unanswered turns the flag off for every workstation that follows.
        b.next(); // not answered: 31a and 31b are passed over, the flag goes off
        QCOMPARE(b.itemNumber(), QStringLiteral("32"));
        b.previous();
        QCOMPARE(b.itemNumber(), QStringLiteral("31"));
        QVERIFY(b.salir());

        e.select("1");
        Questionnaire& again = e.open(2);
        e.goTo("32");
        again.previous();
        // The flag is not rebuilt from the stored answer when the section is opened again, so the
        // S stored at 31 does not lead back to 31b.
        QCOMPARE(again.itemNumber(), QStringLiteral("31")); // although 31 holds "S" here
        // Index 30 is position 31, committed by the first salir.
        QCOMPARE(e.inFile("1", "Preguntas").toString().at(30), QChar('S'));
    }

    // Rows show how typed text becomes a number: blanks are ignored anywhere, a leading sign
    // counts, reading stops at the first other character, and no digit gives 0.
    void numericValue_data()
    {
        // clang-format off
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::addRow("number") << "47" << 47;
        QTest::addRow("with letter") << "47a" << 47;
        QTest::addRow("leading blank") << " 5" << 5;
        QTest::addRow("blank inside") << "4 7" << 47;
        QTest::addRow("letters") << "abc" << 0;
        QTest::addRow("empty") << "" << 0;
        QTest::addRow("letter first") << "a1" << 0;
        QTest::addRow("minus") << "-3" << -3;
        QTest::addRow("plus") << "+5" << 5;
        QTest::addRow("sign only") << "-" << 0;
        QTest::addRow("decimal point") << "2.9" << 2;
        // clang-format on
    }

    void numericValue()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        QCOMPARE(Questionnaire::numericValue(typed), value);
    }

    // Rows give, per section, the range text with two blanks before each number and item numbers
    // just below, at, and just above the range; lettered items such as 44a and 70c count by their
    // numeric part.
    void goToRange_data()
    {
        // clang-format off
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("rangeText");
        QTest::addColumn<QString>("below");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("above");
        QTest::addRow("1") << 1 << "De  1 a  25" << "0" << "1" << "25" << "26";
        QTest::addRow("2") << 2 << "De  26 a  43" << "25" << "26" << "43" << "44";
        QTest::addRow("3") << 3 << "De  44 a  55" << "43" << "44a" << "55" << "56";
        QTest::addRow("4") << 4 << "De  56 a  62" << "55" << "56" << "62" << "63";
        QTest::addRow("5") << 5 << "De  63 a  70" << "62" << "63" << "70c" << "71";
        // clang-format on
    }

    void goToRange()
    {
        QFETCH(int, section);
        QFETCH(QString, rangeText);
        QFETCH(QString, below);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, above);
        QCOMPARE(Questionnaire::rangeText(section), rangeText);
        QVERIFY(!Questionnaire::inRange(below, section));
        QVERIFY(Questionnaire::inRange(first, section));
        QVERIFY(Questionnaire::inRange(last, section));
        QVERIFY(!Questionnaire::inRange(above, section));
        // Text with no digits reads as 0, which is below every range.
        QVERIFY(!Questionnaire::inRange("abc", section));
        QVERIFY(!Questionnaire::inRange("", section));
    }

    // Rows show that a number inside the range that names no item reports it and stays, that
    // letters compare without case, that "999" cancels, and that a close reuses the previous
    // result, reporting a missing item when there is none.
    void goTo_data()
    {
        // clang-format off
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("previousResult");
        QTest::addColumn<QVariant>("dialog"); // text accepted, or invalid: closed from the title bar
        QTest::addColumn<QString>("arrived");
        QTest::addColumn<QString>("message");
        QTest::addRow("47 names no item") << 3 << "" << QVariant("47") << "44" << "Pregunta inexistente";
        QTest::addRow("47a") << 3 << "" << QVariant("47a") << "47a" << "";
        QTest::addRow("case does not count") << 3 << "" << QVariant("47A") << "47a" << "";
        QTest::addRow("leading blank") << 1 << "" << QVariant(" 5") << "1" << "Pregunta inexistente";
        QTest::addRow("cancelled") << 1 << "5" << QVariant("999") << "1" << "";
        QTest::addRow("closed keeps the last result") << 1 << "5" << QVariant() << "5" << "";
        QTest::addRow("closed, no result yet") << 1 << "" << QVariant() << "1" << "Pregunta inexistente";
        // A dependent item can be reached by number without its flag being set, as the empty flag
        // check below confirms.
        QTest::addRow("dependent item reached directly") << 2 << "" << QVariant("31b") << "31b" << "";
        // clang-format on
    }

    void goTo()
    {
        QFETCH(int, section);
        QFETCH(QString, previousResult);
        QFETCH(QVariant, dialog);
        QFETCH(QString, arrived);
        QFETCH(QString, message);
        Evaluation e;
        e.vars.goToResult = previousResult;
        Questionnaire& q = e.open(section);
        const QString opened = q.itemNumber();
        // An invalid QVariant plays the dialog closed from its title bar.
        e.host.goTo.enqueue(dialog.isValid() ? std::optional<QString>(dialog.toString())
                                             : std::nullopt);
        q.goTo();
        QCOMPARE(q.itemNumber(), arrived);
        QCOMPARE(q.item()->numero, arrived);
        QCOMPARE(e.host.shown, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(e.flagsSet(), QString());
        // The item left is stored unless the dialog was cancelled.
        QCOMPARE(e.rs().editMode() == Recordset::EditMode::None, dialog == QVariant("999"));
        if (arrived == opened) {
            QCOMPARE(q.view().numberLabel, "Pregunta nº. " + opened);
        }
    }

    // The go-to keeps the answer given on the item shown, as every other move does, once a
    // number is accepted; a cancelled dialog leaves the answer shown and stores nothing.
    void goToKeepsTheAnswer_data()
    {
        // clang-format off
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("answerAfter");
        QTest::addColumn<bool>("stored");
        // Reaching another item shows that item's own blank answer; a number not found stays on
        // item 1 but still stores its S.
        QTest::addRow("another item") << "3" << " " << true;
        QTest::addRow("cancelled") << "999" << "S" << false;
        QTest::addRow("not found") << " 3" << "S" << true;
        // clang-format on
    }

    void goToKeepsTheAnswer()
    {
        QFETCH(QString, target);
        QFETCH(QString, answerAfter);
        QFETCH(bool, stored);
        Evaluation e;
        Questionnaire& q = e.open(1);
        q.clickSi();
        e.goTo(target);
        QCOMPARE(QString(q.answer()), answerAfter);
        QCOMPARE(e.rs().editMode() != Recordset::EditMode::None, stored);
        // When stored, position 1 holds the S followed by 89 blanks; otherwise the buffer still
        // holds the blank string committed by open.
        QCOMPARE(e.rs().text("Preguntas"), stored ? "S" + Blank90.left(89) : Blank90);
    }

    // Each path is a comma-separated list of moves, with goto: followed by the number to type;
    // rows show item 1 with a picture, 2 with the centre of the pattern, 3 with the whole pattern,
    // 4 with its picture back and 5 with both note and picture.
    void notesAndTestPattern_data()
    {
        // clang-format off
        QTest::addColumn<QString>("path"); // moves from item 1 of section 1
        QTest::addColumn<bool>("note");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("centre");
        QTest::addColumn<bool>("corners");
        QTest::addRow("opened on 1") << "" << false << true << false << false;
        QTest::addRow("2: centre only") << "next" << true << false << true << false;
        QTest::addRow("3: whole pattern") << "next,next" << true << false << true << true;
        QTest::addRow("back to 2") << "next,next,prev" << true << false << true << false;
        QTest::addRow("4 brings the picture back") << "next,next,next" << false << true << false << false;
        QTest::addRow("first from 3") << "next,next,first" << false << true << false << false;
        QTest::addRow("3 by number") << "goto:3" << true << false << true << true;
        QTest::addRow("5 has a note") << "goto:5" << true << true << false << false;
        // clang-format on
    }

    void notesAndTestPattern()
    {
        QFETCH(QString, path);
        QFETCH(bool, note);
        QFETCH(bool, picture);
        QFETCH(bool, centre);
        QFETCH(bool, corners);
        Evaluation e;
        Questionnaire& q = e.open(1);
        for (const QString& step : path.split(',', Qt::SkipEmptyParts)) {
            // A goto: step feeds the dialog; any other step must be a move name, or move aborts
            // the run.
            step.startsWith("goto:") ? e.goTo(step.mid(5)) : move(q, step);
        }
        const QuestionnaireView& v = q.view();
        QCOMPARE(v.noteShown, note);
        QCOMPARE(v.pictureShown, picture);
        QCOMPARE(v.centreShown, centre);
        QCOMPARE(v.cornersShown, corners);
        QCOMPARE(v.caption, q.item()->titulo);
        QCOMPARE(v.helpContext, q.item()->ayuda);
        QCOMPARE(v.question, q.item()->pregunta);
        if (note) {
            // The note text is compared only when shown, since the item's first note part is
            // dereferenced here.
            QCOMPARE(v.note, *q.item()->texto1);
        }
        if (picture) {
            QCOMPARE(v.picture, q.item()->dibujo);
        }
    }

    // When an item has two note parts, the view joins them with one blank.
    void noteJoinsBothParts()
    {
        Evaluation e;
        Questionnaire& q = e.open(3);
        e.goTo("47a");
        QCOMPARE(q.view().note, *q.item()->texto1 + " " + *q.item()->texto2);
        QVERIFY(q.view().noteShown);
    }

    // The observation typed on an item is kept by every way of leaving it, as the answer is,
    // and stored in the file when the questionnaire is left.
    void observationKeptByEveryWayOut_data()
    {
        // clang-format off
        QTest::addColumn<QString>("before"); // moves from item 1 of section 1
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("item");   // the item the observation was typed on
        QTest::addRow("next") << "" << "next" << "1";
        QTest::addRow("previous") << "next" << "prev" << "2";
        QTest::addRow("first") << "next,next" << "first" << "3";
        QTest::addRow("last") << "" << "last" << "1";
        QTest::addRow("go to") << "" << "goto:4" << "1";
        QTest::addRow("go to a missing item") << "next" << "goto: 3" << "2";
        QTest::addRow("go to cancelled") << "next" << "goto:999" << "2";
        QTest::addRow("salir") << "next" << "" << "2";
        QTest::addRow("end of the last section") << "last" << "next" << "";
        // clang-format on
    }

    void observationKeptByEveryWayOut()
    {
        QFETCH(QString, before);
        QFETCH(QString, leave);
        QFETCH(QString, item);
        Evaluation e;
        // Section 5 is opened for the end-of-questionnaire row and section 1 for every other row.
        Questionnaire& q = e.open(item.isEmpty() ? 5 : 1);
        auto step = [&](const QString& s) { s.startsWith("goto:") ? e.goTo(s.mid(5)) : move(q, s); };
        for (const QString& s : before.split(',', Qt::SkipEmptyParts)) {
            step(s);
        }
        const QString typedOn = q.itemNumber();
        q.setObservation("pantalla a 40 cm");
        if (!leave.isEmpty()) {
            // Declines any section-crossing question the leaving move asks; a move that asks
            // nothing leaves it unused.
            e.host.answers.enqueue(false);
            step(leave);
        }
        // Back on the item, the text is there again before anything is stored.
        if (q.itemNumber() != typedOn) {
            e.goTo(typedOn);
        }
        QCOMPARE(q.observation(), QStringLiteral("pantalla a 40 cm"));
        QVERIFY(q.salir());
        QMap<QString, QString> stored;
        // Reads the stored observations of workstation 1 in group 1 through the session's own
        // connection.
        QVERIFY(Observations::readWorkstation(&e.session.FileConnection, "1", "1", &stored, nullptr));
        QCOMPARE(stored, (QMap<QString, QString>{{typedOn, "pantalla a 40 cm"}}));
        // Opened again, the questionnaire shows it on its item.
        Questionnaire& again = e.open(item.isEmpty() ? 5 : 1);
        e.goTo(typedOn);
        QCOMPARE(again.observation(), QStringLiteral("pantalla a 40 cm"));
        // Moves to an item other than the one typed on, to check the observation belongs to its
        // item only.
        again.first();
        if (again.itemNumber() == typedOn) {
            again.next();
        }
        QCOMPARE(again.observation(), QString());
    }

    // Closing from the title bar drops the observation even though a move kept it.
    void observationNotKeptByTheTitleBarClose()
    {
        Evaluation e;
        Questionnaire& q = e.open(1);
        q.setObservation("nota");
        q.next();
        q.closeFromTitleBar();
        QMap<QString, QString> stored;
        QVERIFY(Observations::readWorkstation(&e.session.FileConnection, "1", "1", &stored, nullptr));
        QVERIFY(stored.isEmpty());
    }

    // Leaving after moves dates and commits the row even with nothing answered, and touches no
    // other workstation.
    void salirAfterMovingDatesTheRow()
    {
        Evaluation e;
        QVERIFY(e.inFile("1", "FEC_EVALUA").isNull());
        Questionnaire& q = e.open(4);
        q.next();
        q.next();
        QVERIFY(q.salir());
        QVERIFY(!q.isOpen());
        QCOMPARE(e.inFile("1", "FEC_EVALUA").toString(), QStringLiteral("2026-05-04"));
        QCOMPARE(e.inFile("1", "Preguntas").toString(), Blank90);
        QVERIFY(e.inFile("2", "FEC_EVALUA").isNull());
        QCOMPARE(e.rs().text("num_p"), QStringLiteral("1")); // back on the same row
        QCOMPARE(e.rs().editMode(), Recordset::EditMode::None);
        QCOMPARE(e.host.shown, QStringList());
    }

    // A title-bar close throws away the edit buffer, including the S stored by the move.
    void titleBarCloseCommitsNothing()
    {
        Evaluation e;
        e.select("2");
        Questionnaire& q = e.open(1);
        q.clickSi();
        q.next(); // stored in the edit buffer
        QCOMPARE(e.rs().text("Preguntas").at(0), QChar('S'));
        q.clickNo();
        q.closeFromTitleBar();
        QVERIFY(!q.isOpen());
        QCOMPARE(e.rs().editMode(), Recordset::EditMode::None);
        QCOMPARE(e.rs().text("Preguntas"), Blank90);
        QCOMPARE(e.inFile("2", "Preguntas").toString(), Blank90);
        QVERIFY(e.inFile("2", "FEC_EVALUA").isNull());
        // Nothing is left behind to be committed later by another change of the row.
        e.rs().setValue("puesto", "Otro nombre");
        QVERIFY(e.rs().update());
        QCOMPARE(e.inFile("2", "Preguntas").toString(), Blank90);
    }

    // Another connection changes the same row while the questionnaire is open; salir must refuse
    // to overwrite it, report it, close, and read the rows again.
    void salirWhenTheRowChangedMeanwhile()
    {
        Evaluation e;
        e.select("2");
        Questionnaire& q = e.open(1);
        q.clickSi();
        AnswersSession other;
        other.readKey(e.path, "clave");
        QVERIFY(other.open(nullptr));
        QVERIFY(other.findBuscar("12"));
        other.Workstations.setValue("puesto", "Cambiado fuera");
        QVERIFY(other.Workstations.update());
        QVERIFY(!q.salir());
        QVERIFY(!q.isOpen());
        QCOMPARE(e.host.shown, QStringList{"Los datos ya se han modificado, inténtelo de nuevo"});
        // The rows were read again: the change made outside shows, the answer was not kept.
        QCOMPARE(e.rs().text("num_p"), QStringLiteral("2"));
        QCOMPARE(e.rs().text("puesto"), QStringLiteral("Cambiado fuera"));
        QCOMPARE(e.rs().text("Preguntas"), Blank90);
        QCOMPARE(e.rs().editMode(), Recordset::EditMode::None);
    }

    // With the program folder pointing at an empty directory, load fails with a file-not-found
    // error naming the catalogue file and leaves the questionnaire closed.
    void missingCatalogue()
    {
        Evaluation e;
        QTemporaryDir empty;
        setProgramFolder(empty.path());
        e.vars.selectSection(1);
        Questionnaire q(e.session, e.vars, e.host);
        DbError error;
        QVERIFY(!q.load(&error));
        QVERIFY(!q.isOpen());
        QCOMPARE(error.number, DbError::FileNotFound);
        QVERIFY(error.description.contains("DESKLAB.pre"));
        // Restored so later tests find the catalogue again.
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
    }
};

// Runs the tests without creating a GUI application; the moc include below is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestQuestionnaire)
#include "test_questionnaire.moc"

/*
 * Runs the command-line tool's questionnaire command through scripted steps, checks the line it
 * prints after each step, then reads the stored workstation back with the list command. Before
 * each data row runs, init gives the row its own file holding one workstation, group 1 number 7.
 * replay checks the printed trace, the 90-character answer string and the date that a committed
 * replay leaves. refused checks that a rejected command exits with code 1, names the offending
 * step or value on standard error, and leaves the workstation as init made it.
 */
#include "CliRunner.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Result = CliResult;

// Every call in this file sends the same standard input, "clave" and a newline.
Result cli(const QStringList& args, const QByteArray& input = "clave\n")
{
    return runCli(args, input);
}

// One line of output: section, item shown, answer shown, messages.
QString line(int section, const QString& item, QChar answer, const QString& message = {})
{
    // Fields are tab-separated and the answer is quoted, so a blank answer prints as a quoted
    // space; line(2, "31", 'S') still ends with a tab before the newline when there is no message.
    return QStringLiteral("%1\t%2\t\"%3\"\t%4\n").arg(section).arg(item).arg(answer).arg(message);
}

} // namespace

class TestQuestionnaireCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The current data row's file, named after its tag with spaces removed: "31 S asks 31a"
    // becomes 31Sasks31a.pue.
    QString m_file;

    // The answer string and the date of workstation 1/7 as the file holds them.
    QStringList stored()
    {
        // With one workstation, list prints one line; trimming drops its newline before the split,
        // and value() gives empty strings if the line has fewer fields.
        const QStringList fields = cli({"list", m_file}).out.trimmed().split('\t');
        return {fields.value(4), fields.value(5)};
    }

private slots:
    void init()
    {
        m_file = m_dir.filePath(QStringLiteral("%1.pue").arg(QTest::currentDataTag()).remove(' '));
        QFile::remove(m_file);
        QCOMPARE(cli({"create", m_file}).code, 0);
        QCOMPARE(cli({"add", m_file, "--grupo", "1", "--num", "7"}).code, 0);
    }

    void replay_data()
    {
        // clang-format off
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("answers"); // positions and characters stored, "31S,44N"
        QTest::addColumn<bool>("dated");

        // Output has one line per step, showing item and answer after that step: nine steps, nine
        // lines; S on 31 leads on to 31a and prev comes back to 31.
        QTest::addRow("31 S asks 31a")
            << 2 << "next,next,next,next,next,S,next,prev,salir"
            << line(2, "27", ' ') + line(2, "28", ' ') + line(2, "29", ' ') + line(2, "30", ' ') +
                   line(2, "31", ' ') + line(2, "31", 'S') + line(2, "31a", ' ') +
                   line(2, "31", 'S') + line(2, "31", 'S')
            << "31S" << true;
        QTest::addRow("start of the questionnaire")
            << 1 << "N,prev,close"
            << line(1, "1", 'N') + line(1, "1", 'N', "Inicio del cuestionario") + line(1, "1", 'N')
            << "1N" << true;
        // The close box keeps the answers as "Salir" does, the one shown included.
        QTest::addRow("close keeps the answers")
            << 1 << "S,next,N,close"
            << line(1, "1", 'S') + line(1, "2", ' ') + line(1, "2", 'N') + line(1, "2", 'N')
            << "1S,2N" << true;
        // Going to an item by number keeps the answer given on the item left.
        QTest::addRow("go-to keeps the answer")
            << 1 << "S,goto:5,N,first,salir"
            << line(1, "1", 'S') + line(1, "5", ' ') + line(1, "5", 'N') + line(1, "1", 'S') +
                   line(1, "1", 'S')
            << "1S,5N" << true;
        QTest::addRow("go-to from 10 to 20")
            << 1 << "goto:10,S,goto:20,salir"
            << line(1, "10", ' ') + line(1, "10", 'S') + line(1, "20", ' ') + line(1, "20", ' ')
            << "10S" << true;
        // No salir or close, so nothing is committed: the answers stay blank and no date is
        // written, hence dated is false.
        QTest::addRow("go-to")
            << 3 << "goto:47,goto:47a,goto:4x,goto-cancel,S"
            << line(3, "44", ' ', "Pregunta inexistente") + line(3, "47a", ' ') +
                   line(3, "47a", ' ', "El número de pregunta no está en el rango de este apartado") +
                   line(3, "47a", ' ') + line(3, "47a", 'S')
            << "" << false;
        // The answer given on item 42 is stored at position 44, so positions are not item numbers.
        QTest::addRow("sections both ways")
            << 2 << "last,next,yes,prev,yes,N,salir"
            << line(2, "42", ' ') +
                   line(2, "42", ' ', "¿Desea pasar a la parte de Entorno de trabajo?") +
                   line(3, "44", ' ') +
                   line(3, "44", ' ', "¿Desea pasar a la parte de Mobiliario del puesto?") +
                   line(2, "42", ' ') + line(2, "42", 'N') + line(2, "42", 'N')
            << "44N" << true;
        // The answer to item 62 is stored at position 70.
        QTest::addRow("offer declined")
            << 4 << "last,S,next,no,salir"
            << line(4, "62", ' ') + line(4, "62", 'S') +
                   line(4, "62", 'S', "¿Desea pasar a la parte de Organización y Gestión?") +
                   line(4, "62", 'S') + line(4, "62", 'S')
            << "70S" << true;
        // clang-format on
    }

    void replay()
    {
        QFETCH(int, section);
        QFETCH(QString, steps);
        QFETCH(QString, output);
        QFETCH(QString, answers);
        QFETCH(bool, dated);
        const Result r = cli({"questionnaire", m_file, "--grupo", "1", "--num", "7", "--section",
                              QString::number(section), "--steps", steps});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, output);
        // Each entry's last character is the answer and the rest its 1-based position: "31S" sets
        // index 30 to 'S'.
        QString expected(90, ' ');
        for (const QString& a : answers.split(',', Qt::SkipEmptyParts)) {
            expected[a.chopped(1).toInt() - 1] = a.back();
        }
        const QStringList file = stored();
        QCOMPARE(file.value(0), expected);
        // A committed replay writes today's date in ISO form; otherwise the field stays empty.
        QCOMPARE(!file.value(1).isEmpty(), dated);
        if (dated) {
            QCOMPARE(file.value(1), QDate::currentDate().toString(Qt::ISODate));
        }
    }

    void refused_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("error");
        QTest::addRow("step after salir")
            << QStringList{"--section", "1", "--steps", "next,salir,next"} << "salir";
        QTest::addRow("step after close")
            << QStringList{"--section", "1", "--steps", "close,S"} << "close";
        QTest::addRow("unknown step") << QStringList{"--section", "1", "--steps", "jump"} << "jump";
        QTest::addRow("answer without a question")
            << QStringList{"--section", "1", "--steps", "yes"} << "yes";
        QTest::addRow("question without an answer")
            << QStringList{"--section", "1", "--steps", "last,next,S"} << "Mobiliario del puesto";
        QTest::addRow("no such section") << QStringList{"--section", "6", "--steps", "next"} << "1 a 5";
        QTest::addRow("no such workstation")
            << QStringList{"--section", "1", "--steps", "next", "--num", "8"} << "8";
        // clang-format on
    }

    // A refused replay commits nothing.
    void refused()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, error);
        QStringList args{"questionnaire", m_file, "--grupo", "1"};
        // The default workstation is added only when the row gives none, so --num never appears
        // twice.
        if (!options.contains("--num")) {
            args << "--num"
                 << "7";
        }
        const Result r = cli(args + options);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        // Still 90 blanks and no date, as init left it.
        QCOMPARE(stored(), QStringList({QString(90, ' '), QString()}));
    }
};

QTEST_GUILESS_MAIN(TestQuestionnaireCli)
#include "test_questionnairecli.moc"

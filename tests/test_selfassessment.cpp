/*
 * Tests the import of returned self-assessment files into an answers file, along with the
 * generated form page, the schema check on opening and the command-line tool. Each test builds its
 * own Fixture, which creates an answers file in a temporary folder, registers pairs 1/7 and 2/3
 * and issues a pending form for each. Tests take the well-formed returned JSON from `returned` and
 * alter it through a `Change`. They then import it with a fixed return date and count rows in the
 * self-assessment tables to show that a refusal stored nothing. Command-line tests close the
 * session first, then run the tool in another process with the password on standard input.
 */
#include "CliRunner.h"
#include "PdfText.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
#include "answers/SelfAssessment.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "questionnaire/Catalogue.h"
#include "questionnaire/ReturnedForm.h"
#include "questionnaire/SelfAssessmentForm.h"
#include "questionnaire/SelfAssessmentWork.h"
#include "register/WorkstationRegister.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;
using SelfAssessmentWork::Pair;

namespace {

// An answers file with workstations 1/7 and 2/3 and a pending form issued for each.
struct Fixture
{
    // Holds the answers file, every file written by write() and the output of issueForms; it goes
    // away with the fixture.
    QTemporaryDir dir;
    QString path;
    AnswersSession session;
    QVector<CatalogueItem> catalogue;
    // Filled by issue() in the order readForms gives; tests rely on first() being pair 1/7 and
    // last() being pair 2/3.
    QList<IssuedForm> forms;

    // The session must be open before the workstations are added, and both pairs must exist before
    // issue() issues their forms.
    explicit Fixture(const QString& name = QStringLiteral("OFICINA.pue"))
    {
        path = dir.filePath(name);
        QString tag;
        // Creates the answers file with password "clave"; that same password reopens it in
        // reopen() and on the command line.
        CrearX("clave", path, name, &tag, nullptr);
        Catalogue::readAll(&catalogue, nullptr);
        reopen();
        WorkstationRegister::add(session, {"7", "Recepción", "1", "Oficina"});
        WorkstationRegister::add(session, {"3", "Archivo", "2", "Almacén"});
        issue();
    }
    // QVERIFY returns only from this helper, so a failed open is recorded while the constructor
    // goes on.
    void reopen()
    {
        session.close();
        session.readKey(path, "clave");
        QVERIFY(session.open(nullptr));
    }
    void issue()
    {
        const auto results = SelfAssessmentWork::issueForms(
            &session.FileConnection, "OFICINA", {{"1", "7"}, {"2", "3"}}, dir.path(), catalogue,
            {}, true);
        // Both pairs must get a result, but only the first result's reason is checked.
        QCOMPARE(results.size(), 2);
        QVERIFY2(results[0].reason.isEmpty(), qPrintable(results[0].reason));
        // Passing nullptr where the GUI fixture passes a group reads the forms back for both pairs
        // here.
        QVERIFY(SelfAssessment::readForms(&session.FileConnection, nullptr, &forms, nullptr));
    }
    Database* db() { return &session.FileConnection; }
    // Replaces any earlier file of the same name, so one test can write several contents under the
    // default name.
    QString write(const QByteArray& content, const QString& name = QStringLiteral("r.dkr"))
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    }
    SelfAssessmentWork::ImportResult import(const QByteArray& content)
    {
        // The import date passed here is what latestReturned later reports as `returned`, while
        // the file's own "fecha" becomes answeredOn.
        return SelfAssessmentWork::importReturned(db(), write(content), catalogue,
                                                  QDate(2026, 3, 2));
    }
    int storedAnswers()
    {
        // Counts every stored answer; one import of the well-formed file adds 3.
        return db()->scalar("SELECT count(*) FROM AUTOEVAL_RESPUESTAS").toInt();
    }
    int returnedForms()
    {
        // A form counts as touched if its state left 'Pendiente' or it got a return date or a
        // worker. A refused import that wrote any one of these is therefore caught.
        return db()->scalar("SELECT count(*) FROM AUTOEVAL_FORMULARIOS WHERE estado <> "
                            "'Pendiente' OR devuelto IS NOT NULL OR trabajador IS NOT NULL")
            .toInt();
    }
};

// Builds one answer with exactly the three fields the importer accepts; any other field is
// refused, as the "unknown field in an answer" row shows.
QJsonObject answer(const QString& numero, const QString& value, const QString& comment = {})
{
    return {{"numero", numero}, {"respuesta", value}, {"comentario", comment}};
}

// A well-formed returned file for the form: 1 Sí, 31 Sí, 31a No (a failure, with a comment).
QJsonObject returned(const IssuedForm& form)
{
    // The identifying fields are copied from the issued form, so only a Change can make them
    // disagree with the stored one.
    return {{"tipo", "desklab-autoevaluacion"},
            {"version", 1},
            {"formulario", form.id},
            {"archivo", form.fileId},
            {"grupo", form.grupo},
            {"num_p", form.numP},
            {"trabajador", "Ana Pérez"},
            {"fecha", "2026-03-01"},
            {"respuestas",
             QJsonArray{answer("1", "S"), answer("31", "S"), answer("31a", "N", "Se mueve")}}};
}

// Compact output here; the GUI test writes indented JSON, so both layouts get imported.
QByteArray bytes(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A change to the well-formed file of the first form.
using Change = std::function<void(QJsonObject&)>;

Change set(const QString& key, const QJsonValue& value)
{
    // Captures by value so the Change outlives this call. A default QJsonValue is null, so "number
    // missing" keeps the key with a null value instead of removing it.
    return [key, value](QJsonObject& o) { o[key] = value; };
}

Change answers(const QJsonArray& list)
{
    // Replaces the whole answer list, leaving the other fields as well-formed.
    return set("respuestas", list);
}

} // namespace

// Needed so Change can serve as a QTest data column.
Q_DECLARE_METATYPE(Change)

class TestSelfAssessment : public QObject
{
    Q_OBJECT
    QTemporaryDir m_temp;

private slots:
    void initTestCase()
    {
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        TempFolder::setPath(m_temp.path());
    }
    // Clears any fixed "today" after each test function so it cannot carry over into the next one.
    void cleanup() { Clock::setToday({}); }

    // Every malformed or mismatched file is refused with its reason and stores nothing.
    void refusedFiles_data()
    {
        // Each row pairs one change to the well-formed file with a fragment that must appear in
        // the refusal reason.
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("reason");
        const QString notForm = "no es un archivo de respuestas de autoevaluación";
        QTest::addRow("wrong kind") << set("tipo", "otra cosa") << notForm;
        QTest::addRow("other version") << set("version", 2) << "versión";
        QTest::addRow("version as text") << set("version", "1") << "versión";
        QTest::addRow("short identifier") << set("formulario", "abc") << "identificador";
        // Thirty-two capital letters are refused as an identifier. Thirty-two lower-case 'a' in
        // the next row pass that check and reach the lookup, which finds no such form.
        QTest::addRow("upper-case identifier")
            << set("formulario", QString(32, 'A')) << "identificador";
        QTest::addRow("unknown form") << set("formulario", QString(32, 'a')) << "desconocido";
        QTest::addRow("other answers file")
            << set("archivo", QString(32, 'b')) << "otro archivo de respuestas";
        // "2" and "8" are well-formed values that differ from the form's pair 1/7, unlike the
        // over-long or mistyped values in the rows below.
        QTest::addRow("changed group") << set("grupo", "2") << "no es el del formulario";
        QTest::addRow("changed number") << set("num_p", "8") << "no es el del formulario";
        QTest::addRow("group too long") << set("grupo", "1234") << "«grupo»";
        QTest::addRow("number missing") << set("num_p", QJsonValue()) << "«num_p»";
        // The same digits as a JSON number are refused; num_p must be a string.
        QTest::addRow("number as a number") << set("num_p", 7) << "«num_p»";
        QTest::addRow("unknown field") << set("extra", "x") << "campo desconocido «extra»";
        QTest::addRow("no name") << set("trabajador", "   ") << "nombre del trabajador";
        QTest::addRow("name too long") << set("trabajador", QString(61, 'a')) << "«trabajador»";
        QTest::addRow("escape in the name")
            << set("trabajador", "Ana\x1b[31m") << "caracteres de control";
        // A day that does not exist in its month, and a date carrying a time, are both refused.
        QTest::addRow("impossible date") << set("fecha", "2026-02-30") << "fecha";
        QTest::addRow("date with time") << set("fecha", "2026-03-01T10:00") << "fecha";
        QTest::addRow("answers not a list") << set("respuestas", "S") << "lista de respuestas";
        QTest::addRow("no answers") << answers({}) << "ninguna respuesta";
        // Item 45 is in the catalogue but not among the worker's items; item 99 is not there at
        // all.
        QTest::addRow("evaluator's item") << answers({answer("45", "S")}) << "«45»";
        QTest::addRow("unknown item") << answers({answer("99", "S")}) << "«99»";
        // The answer must be exactly "S" or "N": the lower-case letter and a blank are both
        // refused.
        QTest::addRow("lower-case answer") << answers({answer("1", "s")}) << "no es S ni N";
        QTest::addRow("blank answer") << answers({answer("1", " ")}) << "no es S ni N";
        QTest::addRow("repeated item")
            << answers({answer("1", "S"), answer("1", "N")}) << "repetida";
        QTest::addRow("comment too long")
            << answers({answer("1", "S", QString(251, 'x'))}) << "«comentario»";
        QTest::addRow("line end in a comment")
            << answers({answer("1", "S", "uno\ndos")}) << "caracteres de control";
        // 31a depends on 31 being "S", as the form page's data-decide and data-pide show. So 31a
        // is refused when 31 is "N", and also when 31 is absent.
        QTest::addRow("dependent that does not apply")
            << answers({answer("31", "N"), answer("31a", "S")}) << "no procede";
        QTest::addRow("dependent without its deciding item")
            << answers({answer("31a", "S")}) << "no procede";
        QTest::addRow("unknown field in an answer")
            << answers({QJsonObject{{"numero", "1"}, {"respuesta", "S"}, {"comentario", ""},
                                    {"nota", 1}}})
            << "campo desconocido «nota»";
        QTest::addRow("answer not an object") << answers({"S"}) << "no es un objeto";
    }
    // A fresh fixture for each row means both counts start at zero.
    void refusedFiles()
    {
        QFETCH(Change, change);
        QFETCH(QString, reason);
        Fixture f;
        QJsonObject o = returned(f.forms.first());
        change(o);
        const auto result = f.import(bytes(o));
        // The reason only needs to contain the fragment, so messages may carry more detail.
        QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
        QCOMPARE(f.storedAnswers(), 0);
        QCOMPARE(f.returnedForms(), 0);
    }

    // Files that are no JSON object at all, or too large, are refused before any parse.
    void refusedContent_data()
    {
        // These contents fail before any field is read, so only the forms table is checked.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QString notForm = "no es un archivo de respuestas de autoevaluación";
        QTest::addRow("empty") << QByteArray() << notForm;
        QTest::addRow("a list") << QByteArray("[1,2]") << notForm;
        QTest::addRow("cut short") << QByteArray("{\"tipo\":\"desklab-autoevaluacion\"") << notForm;
        // The byte 0xff never occurs in UTF-8.
        QTest::addRow("invalid UTF-8") << QByteArray("{\"tipo\":\"\xff\"}") << notForm;
        QTest::addRow("a PDF") << QByteArray("%PDF-1.4\n") << notForm;
        // One byte over the limit, all spaces: the size check refuses it before any parse.
        QTest::addRow("too large")
            << QByteArray(ReturnedForm::MaxBytes + 1, ' ') << "demasiado grande";
    }
    void refusedContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        Fixture f;
        const auto result = f.import(content);
        QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
        QCOMPARE(f.returnedForms(), 0);
    }

    void returnedFileIsStoredBesideTheEvaluation()
    {
        Fixture f;
        const IssuedForm form = f.forms.first();
        QCOMPARE(form.grupo, QString("1"));
        // Neither pair has a return before the import.
        QVERIFY(!SelfAssessment::hasReturned(f.db(), "1", "7"));
        const auto result = f.import(bytes(returned(form)));
        QVERIFY2(result.reason.isEmpty(), qPrintable(result.reason));
        QVERIFY(SelfAssessment::hasReturned(f.db(), "1", "7"));
        QVERIFY(!SelfAssessment::hasReturned(f.db(), "2", "3"));

        IssuedForm stored;
        QList<WorkerAnswer> given;
        bool found = false;
        QVERIFY(SelfAssessment::latestReturned(f.db(), "1", "7", &stored, &given, &found,
                                               nullptr));
        QVERIFY(found);
        QCOMPARE(stored.state, QString("Devuelto"));
        QCOMPARE(stored.returned, QDate(2026, 3, 2));
        QCOMPARE(stored.answeredOn, QDate(2026, 3, 1));
        QCOMPARE(stored.worker, QString("Ana Pérez"));
        int failures = 0;
        // With one "N" among the three answers, failures is 1 and 31a, with its comment, comes
        // first.
        const auto ordered = SelfAssessmentWork::failuresFirst(given, f.catalogue, &failures);
        QCOMPARE(failures, 1);
        QCOMPARE(ordered.first().numero, QString("31a"));
        QCOMPARE(ordered.first().comment, QString("Se mueve"));
        // The evaluation itself is untouched.
        f.session.findBuscar(AnswersFile::buscarKey("1", "7"));
        QVERIFY(f.session.Workstations.value("Preguntas").toString().trimmed().isEmpty());

        // A second import of the same file is refused, and the answer count stays 3 rather than
        // becoming 6.
        const auto again = f.import(bytes(returned(form)));
        QVERIFY2(again.reason.contains("ya se ha importado"), qPrintable(again.reason));
        QCOMPARE(f.storedAnswers(), 3);
    }

    void formOfAnotherAnswersFileIsRefused()
    {
        Fixture mine;
        // Each fixture has its own folder and answers file, so the other fixture's form carries a
        // different fileId.
        Fixture other(QStringLiteral("OTRA.pue"));
        const auto result = mine.import(bytes(returned(other.forms.first())));
        QVERIFY2(result.reason.contains("otro archivo"), qPrintable(result.reason));
        QCOMPARE(mine.returnedForms(), 0);
    }

    // A restricted user takes back only the forms of their own workstations: another user's
    // is refused and leaves nothing stored.
    void restrictedUserImportsOnlyOwnWorkstations()
    {
        Fixture f;
        // Gives 7 to one user key and 3 to another, directly in the RESPUESTAS table.
        QVERIFY(f.db()->exec("UPDATE RESPUESTAS SET USUARIO = 'ana' WHERE num_p = '7'"));
        QVERIFY(f.db()->exec("UPDATE RESPUESTAS SET USUARIO = 'luis' WHERE num_p = '3'"));
        const QString ana = QStringLiteral("ana");
        const QString anaUpper = QStringLiteral("ANA");
        // Each file is named after its numP, so files for both pairs can exist side by side.
        const auto import = [&](const IssuedForm& form, const QString& user) {
            return SelfAssessmentWork::importReturned(
                f.db(), f.write(bytes(returned(form)), form.numP + ".dkr"), f.catalogue,
                QDate(2026, 3, 2), &user);
        };
        const IssuedForm luisForm = f.forms.last();
        QCOMPARE(luisForm.numP, QString("3"));
        // The first user's key against the other user's form is refused, and the counts below show
        // nothing was written.
        const auto refused = import(luisForm, ana);
        QVERIFY2(refused.reason.contains("no es de este usuario"), qPrintable(refused.reason));
        QCOMPARE(f.returnedForms(), 0);
        QCOMPARE(f.storedAnswers(), 0);
        // The user key is compared exactly, as the view compares it.
        QVERIFY(!import(f.forms.first(), anaUpper).reason.isEmpty());
        const auto accepted = import(f.forms.first(), ana);
        QVERIFY2(accepted.reason.isEmpty(), qPrintable(accepted.reason));
        QCOMPARE(f.returnedForms(), 1);
    }

    // The forms follow their workstation: a changed pair refuses the file, a deleted
    // workstation takes its forms with it, a password change keeps them.
    void formsFollowTheirWorkstation()
    {
        Fixture f;
        const IssuedForm form = f.forms.first();
        QVERIFY(f.session.findBuscar(AnswersFile::buscarKey("1", "7")));
        // Renumbers the current workstation from 7 to 8. The issued form follows it, so a file
        // still naming 7 is refused with a reason that names the new pair.
        QVERIFY(WorkstationRegister::modify(f.session, {"8", "Recepción", "1", "Oficina"})
                    .message.isEmpty());
        const auto moved = f.import(bytes(returned(form)));
        QVERIFY2(moved.reason.contains("grupo 1 puesto 8"), qPrintable(moved.reason));

        QVERIFY(f.session.findBuscar(AnswersFile::buscarKey("2", "3")));
        // Removes the current workstation, 2/3, and its form with it; the one form left is the
        // moved 1/8.
        WorkstationRegister::remove(f.session);
        QList<IssuedForm> left;
        QVERIFY(SelfAssessment::readForms(f.db(), nullptr, &left, nullptr));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().numP, QString("8"));

        f.session.close();
        // passwd reads the old password and then the new one twice; status then opens with the new
        // one and still lists 1/8 as pending.
        QCOMPARE(runCli({"passwd", f.path}, "clave\nnueva\nnueva\n").code, 0);
        const CliResult status = runCli({"selfassess", "status", f.path}, "nueva\n");
        QCOMPARE(status.code, 0);
        QVERIFY2(status.out.startsWith("1\t8\tPendiente\t"), qPrintable(status.out));
    }

    void schemaCheck_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        // An empty statement leaves the schema as the fixture created it, which must open.
        QTest::addRow("our tables") << QString() << true;
        QTest::addRow("trigger") << "CREATE TRIGGER t AFTER INSERT ON AUTOEVAL_RESPUESTAS "
                                    "BEGIN DELETE FROM RESPUESTAS; END"
                                 << false;
        QTest::addRow("extra index")
            << "CREATE INDEX x ON AUTOEVAL_FORMULARIOS (trabajador)" << false;
        QTest::addRow("answers table missing") << "DROP TABLE AUTOEVAL_RESPUESTAS" << false;
    }
    void schemaCheck()
    {
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        Fixture f;
        if (!sql.isEmpty()) {
            QVERIFY(f.db()->exec(sql));
        }
        // The statement's effect only counts when the file is reopened, since open() is where the
        // schema is checked.
        f.session.close();
        f.session.readKey(f.path, "clave");
        DbError error;
        QCOMPARE(f.session.open(&error), accepted);
    }

    // Everything the user typed is escaped; nothing is loaded from outside the page.
    void formPage()
    {
        QVector<CatalogueItem> catalogue;
        QVERIFY(Catalogue::readAll(&catalogue, nullptr));
        IssuedForm form;
        // The group and number carry markup and quotes, which must come out escaped wherever they
        // appear on the page.
        form.id = QString(32, 'a');
        form.fileId = QString(32, 'b');
        form.grupo = "<g>";
        form.numP = "\"7'</script>";
        const QString page = SelfAssessmentForm::formHtml("<script>alert(1)</script> & Co", form,
                                                          catalogue, {});
        QVERIFY(page.contains("&lt;script&gt;alert(1)&lt;/script&gt; &amp; Co"));
        QVERIFY(!page.contains("<script>alert"));
        QCOMPARE(page.count("</script>"), 2); // the data and the code, nothing else
        // The page must declare a content policy that allows nothing by default.
        QVERIFY(page.contains("default-src 'none'"));
        // No src or href attribute may point anywhere except a data: URI.
        QVERIFY(!page.contains(QRegularExpression("(src|href)=\"(?!data:)")));
        for (const CatalogueItem& item : catalogue) {
            // Only items the worker answers get an element with the id "p-<numero>".
            QCOMPARE(page.contains(QString("id=\"p-%1\"").arg(item.numero)), item.workerAnswers);
        }
        QVERIFY(page.contains("data-numero=\"31a\" data-decide=\"31\" data-pide=\"S\""));
        QVERIFY(page.contains("data-numero=\"67b\" data-decide=\"67a\" data-pide=\" N\""));
    }

    void cliForms()
    {
        Fixture f;
        f.session.close();
        QTemporaryDir out;
        // With --grupo 2 only the page for 2/3 is written, and its path is the whole output.
        const CliResult first =
            runCli({"selfassess", "forms", f.path, "--grupo", "2", "--dir", out.path()}, "clave\n");
        QCOMPARE(first.code, 0);
        const QString page = out.filePath("Autoevaluación grupo 2 puesto 3.html");
        QCOMPARE(first.out.trimmed(), page);
        // Shortened to 10 bytes so the next runs show whether the page was rewritten.
        QFile::resize(page, 10);
        // Without --grupo both pages are due: the existing one is kept, which makes the exit code
        // 1, while the page for 1/7 is still written.
        const CliResult kept =
            runCli({"selfassess", "forms", f.path, "--dir", out.path()}, "clave\n");
        QCOMPARE(kept.code, 1);
        QVERIFY(kept.err.contains("ya existe y se conserva"));
        QCOMPARE(QFileInfo(page).size(), 10);
        QVERIFY(QFileInfo::exists(out.filePath("Autoevaluación grupo 1 puesto 7.html")));
        QCOMPARE(runCli({"selfassess", "forms", f.path, "--dir", out.path(), "--replace"},
                        "clave\n")
                     .code,
                 0);
        // --replace rewrites the shortened page in full.
        QVERIFY(QFileInfo(page).size() > 10000);
        // forms without --dir and import without any file both end with code 2, not the 1 of a
        // partial failure.
        QCOMPARE(runCli({"selfassess", "forms", f.path}, "clave\n").code, 2);
        QCOMPARE(runCli({"selfassess", "import", f.path}, "clave\n").code, 2);
    }

    // A workstation never evaluated but with a returned self-assessment is not reported as
    // evaluated, nor as merely unevaluated; one without stays "PUESTO SIN EVALUAR".
    void reportOfAnUnreviewedWorkstation_data()
    {
        QTest::addColumn<QString>("numP");
        QTest::addColumn<QString>("state");
        QTest::addRow("returned") << "7" << "Autoevaluación sin revisar";
        QTest::addRow("pending") << "3" << "PUESTO SIN EVALUAR";
    }
    void reportOfAnUnreviewedWorkstation()
    {
        QFETCH(QString, numP);
        QFETCH(QString, state);
        Fixture f;
        // Only 1/7 gets a return; 2/3 stays pending.
        QVERIFY(f.import(bytes(returned(f.forms.first()))).reason.isEmpty());
        f.session.close();
        const QString pdf = f.dir.filePath("informe.pdf");
        // The group follows from the pair: 7 is in group 1 and 3 is in group 2.
        const QString grupo = numP == "7" ? "1" : "2";
        QCOMPARE(runCli({"report", "puesto-resumen", f.path, "--grupo", grupo, "--num", numP,
                         "--pdf", pdf},
                        "clave\n")
                     .code,
                 0);
        const QString text = pdfToText(pdf);
        QVERIFY2(text.contains(state), qPrintable(text));
        // The returned workstation must not read as unevaluated, and the pending one must not
        // mention the self-assessment at all.
        QVERIFY(!text.contains(numP == "7" ? "PUESTO SIN EVALUAR" : "Autoevaluación"));
    }

    // Several files at once: each on its own, the good one stored, the bad one reported.
    void cliImportSeveral()
    {
        Fixture f;
        const QString good = f.write(bytes(returned(f.forms.first())), "bueno.dkr");
        // Two bytes that are not JSON.
        const QString bad = f.write("no", "malo.dkr");
        f.session.close();
        // The bad file comes first, to show that a refusal does not stop the files after it; one
        // refusal makes the exit code 1.
        const CliResult r = runCli({"selfassess", "import", f.path, bad, good}, "clave\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("malo.dkr: rechazado: no es un archivo de respuestas"));
        QVERIFY(r.out.contains("bueno.dkr\tgrupo 1 puesto 7\timportado"));
        const CliResult status = runCli({"selfassess", "status", f.path}, "clave\n");
        const QStringList lines = status.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("1\t7\tDevuelto\t"), qPrintable(lines[0]));
        // mid(5, 3) takes the sixth to eighth tab-separated fields; for this file of three answers
        // with one failure they read the worker's name, 3 and 1.
        QCOMPARE(lines[0].split('\t').mid(5, 3), QStringList({"Ana Pérez", "3", "1"}));
        QVERIFY(lines[1].startsWith("2\t3\tPendiente\t"));
    }
};

QTEST_GUILESS_MAIN(TestSelfAssessment)
#include "test_selfassessment.moc"

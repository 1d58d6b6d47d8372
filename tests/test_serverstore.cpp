// The same operations of the core on both stores, an answers file and a database on a
// PostgreSQL server, with the same results; then what only the server does: its rules on who
// sees what, enforced against a raw client, several clients at once, and a connection lost in
// the middle of a write.
#include "ServerFixture.h"
#include "SessionFixture.h"

#include "answers/AnswersSession.h"
#include "answers/ServerSchema.h"
#include "platform/db/ServerConnection.h"
#include "platform/db/Transaction.h"
#include "register/WorkstationRegister.h"
#include "results/CollectiveData.h"

#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace desklab;
using namespace desklab::testkit;

namespace {

const QString StoreDb = QStringLiteral("t_store");
const QString Ana = QStringLiteral("st_ana");
const QString Luis = QStringLiteral("st_luis");
const QString Jefa = QStringLiteral("st_jefa");
const QString Password = QStringLiteral("secreta-1");

// "grupo/num_p" of every workstation the session sees, in the order of its list.
QStringList listed(AnswersSession& s)
{
    QStringList pairs;
    s.forEachWorkstation({QStringLiteral("grupo"), QStringLiteral("num_p")},
                         [&pairs](const DbRow& row) {
                             pairs << row.value(0).toString() + '/' + row.value(1).toString();
                         },
                         nullptr);
    return pairs;
}

// One step of a case: what it does and what it answered ("ok", a refusal or what it read).
using Step = SessionStep;

Step add(const QString& grupo, const QString& numP, const QString& puesto = {})
{
    return addStation(grupo, numP, puesto);
}

Step modify(const QString& grupo, const QString& numP, const QString& newNum,
            const QString& puesto)
{
    return [=](AnswersSession& s) {
        if (!goTo(s, grupo, numP)) {
            return QStringLiteral("no está");
        }
        const RegisterResult r = WorkstationRegister::modify(s, {newNum, puesto, grupo, {}});
        return r.ok() ? QStringLiteral("ok") : r.message;
    };
}

Step remove(const QString& grupo, const QString& numP)
{
    return [=](AnswersSession& s) {
        if (!goTo(s, grupo, numP)) {
            return QStringLiteral("no está");
        }
        const RegisterResult r = WorkstationRegister::remove(s);
        return r.ok() ? QStringLiteral("ok") : r.message;
    };
}

Step answer(const QString& grupo, const QString& numP, const QString& answers,
            const QString& date)
{
    return [=](AnswersSession& s) {
        if (!goTo(s, grupo, numP)) {
            return QStringLiteral("no está");
        }
        s.Workstations.setValue(QStringLiteral("Preguntas"), answers);
        s.Workstations.setValue(QStringLiteral("FEC_EVALUA"), QDate::fromString(date, Qt::ISODate));
        DbError error;
        return s.Workstations.update(&error) ? QStringLiteral("ok") : error.description;
    };
}

// The collective counts as one line.
QString collective(AnswersSession& s)
{
    CollectiveCounts counts;
    DbError error;
    if (!collectiveCounts(&s, readCatalogue(), nullptr, &counts, &error)) {
        return error.description;
    }
    QStringList parts{QString::number(counts.workstations)};
    for (int section = 1; section <= 5; ++section) {
        parts << QStringLiteral("%1/%2").arg(counts.sections[section].rd).arg(counts.sections[section].on);
    }
    for (int p = 1; p <= 81; ++p) {
        parts << QString::number(counts.items[p].rd + counts.items[p].on);
    }
    return parts.join(' ');
}

} // namespace

class TestServerStore : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QTemporaryDir m_dir;
    int m_files = 0;

    QString address(const QString& user) const { return m_server.address(StoreDb, user); }
    bool openServer(AnswersSession& s, const QString& user)
    {
        return m_server.openSession(s, StoreDb, user, Password);
    }
    QString newFile(AnswersSession& s)
    {
        const QString path = m_dir.filePath(QStringLiteral("Puestos %1.pue").arg(++m_files));
        createAnswersFile(s, path);
        return path;
    }
    // Runs the steps on a new answers file and on the emptied server database as Ana, and
    // answers both lists of results with the final listing.
    QPair<QStringList, QStringList> onBothStores(const QList<Step>& steps)
    {
        AnswersSession file;
        newFile(file);
        AnswersSession server;
        if (!openServer(server, Ana)) {
            return {};
        }
        QPair<QStringList, QStringList> out = runOnBoth(steps, file, server);
        out.first << listed(file).join(' ');
        out.second << listed(server).join(' ');
        return out;
    }

private slots:
    void initTestCase()
    {
        if (!m_server.available()) {
            QSKIP("Sin servidor de pruebas (DESKLAB_PG_DIR): se prueba con ctest.");
        }
        useBuildFolders(m_dir);
        QVERIFY(m_server.team(StoreDb, {Ana, Luis}, {Jefa}, Password));
        ServerConnection admin;
        DbError error;
        QVERIFY(admin.open(address(QStringLiteral("desklab_admin")), m_server.adminPassword(),
                           &error));
        // A second init finds the tables and changes nothing.
        QVERIFY(!ServerSchema::initialise(admin, &error));
        QCOMPARE(error.number, DbError::DuplicateKey);
    }

    void init()
    {
        QVERIFY(m_server.admin(StoreDb, {QStringLiteral("TRUNCATE respuestas RESTART IDENTITY")}));
    }

    // The register's operations, one table of cases run on both stores: the same answers and
    // the same list in the end.
    void registerOnBothStores_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("expected");
        const QString ok = QStringLiteral("ok");
        QTest::newRow("numbers in the order people read them")
            << QList<Step>{add("1", "10"), add("1", "2"), add("1", "1"), add("1", "a1"),
                           add("1", "7a"), add("B", "3")}
            << QStringList{ok, ok, ok, ok, ok, ok, "1/1 1/2 1/7a 1/10 1/a1 B/3"};
        QTest::newRow("a repeated pair, in another case, is refused")
            << QList<Step>{add("B", "x3"), add("b", "X3")}
            << QStringList{ok, WorkstationRegister::DuplicateMessage, "B/x3"};
        QTest::newRow("a repeated pair in another alphabet's case, or the Kelvin sign")
            << QList<Step>{add("Ñu", "1"), add("ñu", "1"), add("1", "k"),
                           add("1", QString(QChar(0x212A)))}
            << QStringList{ok, WorkstationRegister::DuplicateMessage, ok,
                           WorkstationRegister::DuplicateMessage, "1/k Ñu/1"};
        QTest::newRow("empty number")
            << QList<Step>{add("1", "")}
            << QStringList{"Debe rellenar el número de puesto por lo menos", ""};
        QTest::newRow("changed and deleted")
            << QList<Step>{add("1", "1"), add("1", "2"), modify("1", "2", "5", "Recepción"),
                           remove("1", "1")}
            << QStringList{ok, ok, ok, ok, "1/5"};
        QTest::newRow("renumbered onto another")
            << QList<Step>{add("1", "1"), add("1", "2"), modify("1", "2", "1", "")}
            << QStringList{ok, ok, WorkstationRegister::DuplicateMessage, "1/1 1/2"};
        QTest::newRow("answers stored and refused")
            << QList<Step>{add("1", "1"), answer("1", "1", "SNSN", "2026-02-03"),
                           answer("1", "1", QString(91, 'S'), "2026-02-03")}
            << QStringList{ok, ok, "El valor es demasiado largo para el campo Preguntas.", "1/1"};
    }

    void registerOnBothStores()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, expected);
        const auto [file, server] = onBothStores(steps);
        QCOMPARE(file, expected);
        QCOMPARE(server, expected);
    }

    // The evaluation of the same answers gives the same counts from either store.
    void collectiveOnBothStores()
    {
        const QString some = failing({plainItem(1, 20, true), plainItem(21, 40, false)}, true);
        const QList<Step> steps{add("1", "1"), add("1", "2"), add("2", "1"),
                                answer("1", "1", some, "2026-01-10"),
                                answer("2", "1", failing({}, true), "2026-01-11")};
        AnswersSession file;
        newFile(file);
        AnswersSession server;
        QVERIFY(openServer(server, Ana));
        for (const Step& step : steps) {
            QCOMPARE(step(file), QStringLiteral("ok"));
            QCOMPARE(step(server), QStringLiteral("ok"));
        }
        QVERIFY(collective(file).startsWith("3 "));
        QCOMPARE(collective(server), collective(file));
        // The grid sees the same fields on both; the server's own columns stay out of it.
        QCOMPARE(server.Workstations.fieldNames().join(',').toLower(),
                 file.Workstations.fieldNames().join(',').toLower());
    }

    // Two users change the same workstation: the second is told, and nothing of the first is
    // overwritten.
    void twoClientsOneRow_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    void twoClientsOneRow()
    {
        QFETCH(bool, onServer);
        AnswersSession first, second;
        if (onServer) {
            QVERIFY(openServer(first, Ana));
            QCOMPARE(add("1", "1", "Caja")(first), QStringLiteral("ok"));
            QVERIFY(openServer(second, Ana));
        } else {
            const QString path = newFile(first);
            QCOMPARE(add("1", "1", "Caja")(first), QStringLiteral("ok"));
            QVERIFY(reopen(second, path, QStringLiteral("clave")));
        }
        QVERIFY(first.requery(nullptr));
        QCOMPARE(modify("1", "1", "1", "Primero")(first), QStringLiteral("ok"));
        QCOMPARE(modify("1", "1", "1", "Segundo")(second),
                 QStringLiteral("Los datos ya se han modificado, inténtelo de nuevo"));
        QVERIFY(second.requery(nullptr));
        QVERIFY(goTo(second, "1", "1"));
        QCOMPARE(second.Workstations.text(QStringLiteral("puesto")), QStringLiteral("Primero"));
    }

    // An evaluator sees and changes only the workstations they added, in the program and in a
    // raw client; a manager sees all; nobody but the owner changes the schema.
    void evaluatorsSeeOnlyTheirOwn()
    {
        AnswersSession ana, luis, jefa;
        QVERIFY(openServer(ana, Ana));
        QVERIFY(openServer(luis, Luis));
        QCOMPARE(add("1", "1")(ana), QStringLiteral("ok"));
        QCOMPARE(add("2", "1")(luis), QStringLiteral("ok"));
        // A pair another evaluator has is still taken, though it cannot be seen.
        QCOMPARE(add("1", "1")(luis), WorkstationRegister::DuplicateMessage);
        QCOMPARE(listed(ana), QStringList{"1/1"});
        QCOMPARE(listed(luis), QStringList{"2/1"});
        QVERIFY(openServer(jefa, Jefa));
        QCOMPARE(listed(jefa), (QStringList{"1/1", "2/1"}));
        QCOMPARE(modify("1", "1", "1", "Revisado")(jefa), QStringLiteral("ok"));

        ServerConnection raw;
        DbError error;
        QVERIFY(raw.open(address(Luis), Password, &error));
        QCOMPARE(raw.scalar("SELECT count(*) FROM respuestas").toInt(), 1);
        QVERIFY(raw.exec("UPDATE respuestas SET puesto = 'x' WHERE grupo = '1'"));
        QCOMPARE(raw.changes(), 0);
        QVERIFY(raw.exec("DELETE FROM respuestas WHERE grupo = '1'"));
        QCOMPARE(raw.changes(), 0);
        // A row written in another's name is still the writer's.
        QVERIFY(raw.exec("INSERT INTO respuestas (grupo, num_p, usuario) VALUES ('3', '1', ?)",
                         {Ana}));
        QCOMPARE(raw.scalar("SELECT usuario FROM respuestas WHERE grupo = '3'").toString(), Luis);
        QVERIFY(raw.exec("UPDATE respuestas SET usuario = ? WHERE grupo = '3'", {Ana}));
        QCOMPARE(raw.scalar("SELECT usuario FROM respuestas WHERE grupo = '3'").toString(), Luis);
        const QStringList refused{
            "ALTER TABLE respuestas ADD COLUMN x integer",
            "DROP POLICY propios ON respuestas",
            "ALTER TABLE respuestas DISABLE ROW LEVEL SECURITY",
            "CREATE TABLE otra (x integer)",
            "TRUNCATE respuestas",
            "DROP TABLE respuestas",
            "CREATE ROLE intruso LOGIN SUPERUSER",
        };
        for (const QString& sql : refused) {
            error.clear();
            QVERIFY2(!raw.exec(sql, {}, &error), qPrintable(sql));
            QVERIFY2(error.number == DbError::Denied || error.description.contains("42501"),
                     qPrintable(sql + ": " + error.description));
        }
        QVERIFY(raw.exec("SET row_security = off"));
        QVERIFY(!raw.exec("SELECT * FROM respuestas", {}, &error));
        // Nothing of Ana's was touched.
        QVERIFY(ana.requery(nullptr));
        QVERIFY(goTo(ana, "1", "1"));
        QCOMPARE(ana.Workstations.text(QStringLiteral("puesto")), QStringLiteral("Revisado"));
        QCOMPARE(ana.Workstations.text(QStringLiteral("usuario")), Ana);
    }

    // The tables that hang from a workstation follow its owner, whoever writes the row; an
    // evaluator cannot write into another's workstation nor read another's rows. One row of
    // each table, written as raw SQL.
    void workstationTablesFollowTheOwner_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("values");
        QTest::newRow("historial") << "historial" << "fecha, motivo" << "'2026-01-02', 'Inicial'";
        QTest::newRow("seguimiento") << "seguimiento" << "motivo" << "'Periódica'";
        QTest::newRow("observaciones") << "observaciones" << "numero, texto" << "'7', 'Reflejos'";
        QTest::newRow("medidas") << "medidas" << "numero, estado" << "'7', 'Pendiente'";
        QTest::newRow("fotos") << "fotos" << "ancho, alto, imagen" << "1, 1, '\\x00'::bytea";
        QTest::newRow("autoeval_formularios")
            << "autoeval_formularios" << "formulario, archivo, emitido, estado"
            << "md5(random()::text), md5('x'), '2026-01-01', 'Pendiente'";
    }

    void workstationTablesFollowTheOwner()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        QFETCH(QString, values);
        QVERIFY(m_server.admin(StoreDb, {QStringLiteral("TRUNCATE %1 CASCADE").arg(table)}));
        AnswersSession ana, luis;
        QVERIFY(openServer(ana, Ana));
        QVERIFY(openServer(luis, Luis));
        QCOMPARE(add("1", "1")(ana), QStringLiteral("ok"));
        QCOMPARE(add("2", "1")(luis), QStringLiteral("ok"));
        const auto insert = [&](const QString& grupo) {
            return QStringLiteral("INSERT INTO %1 (grupo, num_p, %2) VALUES ('%3', '1', %4)")
                .arg(table, columns, grupo, values);
        };
        const QString ownerOf =
            QStringLiteral("SELECT usuario FROM %1 WHERE grupo = ?").arg(table);
        ServerConnection raw, jefa;
        DbError error;
        QVERIFY(raw.open(address(Luis), Password, &error));
        QVERIFY(jefa.open(address(Jefa), Password, &error));
        // Into Ana's workstation: refused, nothing written.
        QVERIFY(!raw.exec(insert("1"), {}, &error));
        QCOMPARE(error.number, DbError::Denied);
        // Into his own, and into a pair nobody has: his, whatever the row says.
        QVERIFY2(raw.exec(insert("2"), {}, &error), qPrintable(error.description));
        QVERIFY(raw.exec(insert("9"), {}, &error));
        QCOMPARE(raw.scalar(ownerOf, {"9"}).toString(), Luis);
        // The manager's row on Ana's workstation is Ana's, and she sees it.
        QVERIFY2(jefa.exec(insert("1"), {}, &error), qPrintable(error.description));
        QCOMPARE(jefa.scalar(ownerOf, {"1"}).toString(), Ana);
        QCOMPARE(ana.store().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(),
                 1);
        // Luis sees only his two rows, and can neither take nor change Ana's.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 2);
        QVERIFY(raw.exec(QStringLiteral("UPDATE %1 SET usuario = ? WHERE grupo = '2'").arg(table),
                         {Ana}));
        QCOMPARE(raw.scalar(ownerOf, {"2"}).toString(), Luis);
        QVERIFY(raw.exec(QStringLiteral("DELETE FROM %1 WHERE grupo = '1'").arg(table)));
        QCOMPARE(raw.changes(), 0);
        // Nor with a table of his own that says the workstation is his.
        QVERIFY(raw.exec(QStringLiteral("CREATE TEMP TABLE respuestas AS SELECT '1'::text AS "
                                        "grupo, '1'::text AS num_p, current_user::text AS "
                                        "usuario")));
        QVERIFY(!raw.exec(insert("1"), {}, &error));
        QCOMPARE(error.number, DbError::Denied);
        QVERIFY(raw.exec(QStringLiteral("DROP TABLE pg_temp.respuestas")));
        // Nor move his rows onto her workstation.
        QVERIFY(!raw.exec(QStringLiteral("UPDATE %1 SET grupo = '1' WHERE grupo = '2'").arg(table),
                          {}, &error));
        QCOMPARE(error.number, DbError::Denied);
        QCOMPARE(jefa.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 3);
        QVERIFY(m_server.admin(StoreDb, {QStringLiteral("TRUNCATE %1 CASCADE").arg(table)}));
    }

    // The team's settings: everybody reads them, only a manager changes them.
    void optionsAreTheManagers()
    {
        ServerConnection luis, jefa;
        DbError error;
        QVERIFY(luis.open(address(Luis), Password, &error));
        QVERIFY(jefa.open(address(Jefa), Password, &error));
        QVERIFY(!luis.exec("INSERT INTO opciones (clave, valor) VALUES ('intervalo_meses', '6')",
                           {}, &error));
        QCOMPARE(error.number, DbError::Denied);
        QVERIFY2(jefa.exec("INSERT INTO opciones (clave, valor) VALUES ('intervalo_meses', '12')",
                           {}, &error),
                 qPrintable(error.description));
        QCOMPARE(luis.scalar("SELECT valor FROM opciones WHERE clave = 'intervalo_meses'").toString(),
                 QStringLiteral("12"));
        // The team's identity for self-assessment forms was made with the tables.
        QVERIFY(luis.scalar("SELECT valor FROM opciones WHERE clave = 'autoevaluacion_archivo'")
                    .toString()
                    .contains(QRegularExpression("^[0-9a-f]{32}$")));
        QVERIFY(!luis.exec("UPDATE opciones SET valor = '1'", {}, &error));
        QCOMPARE(error.number, DbError::Denied);
        QVERIFY(m_server.admin(
            StoreDb, {QStringLiteral("DELETE FROM opciones WHERE clave = 'intervalo_meses'")}));
    }

    // The answers of a self-assessment form are seen and written by whoever sees the form.
    void formAnswersFollowTheirForm()
    {
        QVERIFY(m_server.admin(StoreDb, {QStringLiteral("TRUNCATE autoeval_formularios CASCADE")}));
        AnswersSession ana;
        QVERIFY(openServer(ana, Ana));
        QCOMPARE(add("1", "1")(ana), QStringLiteral("ok"));
        const QString form = QStringLiteral("0123456789abcdef0123456789abcdef");
        Connection& db = ana.store();
        DbError error;
        QVERIFY2(db.exec("INSERT INTO autoeval_formularios (formulario, archivo, grupo, num_p, "
                         "emitido, estado) VALUES (?, ?, '1', '1', '2026-02-01', 'Pendiente')",
                         {form, form}, &error),
                 qPrintable(error.description));
        QVERIFY(db.exec("INSERT INTO autoeval_respuestas (formulario, numero, respuesta) VALUES "
                        "(?, '1', 'S')",
                        {form}, &error));
        ServerConnection luis;
        QVERIFY(luis.open(address(Luis), Password, &error));
        QCOMPARE(luis.scalar("SELECT count(*) FROM autoeval_respuestas").toInt(), 0);
        QVERIFY(!luis.exec("INSERT INTO autoeval_respuestas (formulario, numero, respuesta) VALUES "
                           "(?, '2', 'N')",
                           {form}, &error));
        QCOMPARE(error.number, DbError::Denied);
        QVERIFY(luis.exec("DELETE FROM autoeval_respuestas"));
        QCOMPARE(luis.changes(), 0);
        QCOMPARE(db.scalar("SELECT count(*) FROM autoeval_respuestas").toInt(), 1);
    }

    // A database made by the first version keeps its workstations when init brings it up to
    // date, and is refused by the program until then.
    void firstVersionBroughtUpToDate()
    {
        const QString old = QStringLiteral("t_store_v1");
        QVERIFY(m_server.freshDatabase(old));
        ServerConnection admin;
        DbError error;
        QVERIFY(admin.open(m_server.address(old, QStringLiteral("desklab_admin")),
                           m_server.adminPassword(), &error));
        QVERIFY(ServerSchema::initialise(admin, &error));
        // What the first version had: respuestas and its rules, and nothing after.
        for (const char* sql : {"DROP TABLE historial, seguimiento, observaciones, medidas, opciones, "
                                "fotos, autoeval_respuestas, autoeval_formularios",
                                "DROP FUNCTION desklab_propietario_puesto()",
                                "DROP FUNCTION desklab_puesto_existe(text, text)",
                                "UPDATE desklab_esquema SET version = 1",
                                "INSERT INTO respuestas (grupo, num_p) VALUES ('1', '1')"}) {
            QVERIFY2(admin.exec(QString::fromLatin1(sql), {}, &error), sql);
        }
        AnswersSession ana;
        QVERIFY(!ana.openServer(m_server.address(old, Ana), Password, &error));
        QVERIFY2(error.description.contains("server init"), qPrintable(error.description));
        int from = 0;
        QVERIFY2(ServerSchema::initialise(admin, &error, &from), qPrintable(error.description));
        QCOMPARE(from, 1);
        QCOMPARE(admin.scalar("SELECT count(*) FROM respuestas").toInt(), 1);
        QVERIFY(admin.hasTable(QStringLiteral("historial")));
        QVERIFY(!ServerSchema::initialise(admin, &error, &from));
        admin.close();
        QVERIFY(m_server.admin(QStringLiteral("postgres"),
                               {QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(old)}));
    }

    // Four clients add and change rows in a loop at the same time: nothing is lost.
    void fourClientsAtOnce()
    {
        constexpr int Clients = 4;
        constexpr int Rows = 25;
        std::vector<std::thread> threads;
        std::vector<int> failures(Clients, 0);
        for (int c = 0; c < Clients; ++c) {
            threads.emplace_back([this, c, &failures] {
                AnswersSession s;
                DbError error;
                if (!s.openServer(address(c % 2 ? Ana : Luis), Password, &error)) {
                    failures[c] = Rows * 2;
                    return;
                }
                const QString grupo = QString::number(c + 1);
                for (int n = 1; n <= Rows; ++n) {
                    const QString num = QString::number(n);
                    failures[c] += add(grupo, num)(s) == "ok" ? 0 : 1;
                    failures[c] += answer(grupo, num, QString(n % 90 + 1, 'S'), "2026-03-01")(s) ==
                                           "ok"
                                       ? 0
                                       : 1;
                }
            });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        QCOMPARE(failures, std::vector<int>(Clients, 0));
        AnswersSession jefa;
        QVERIFY(openServer(jefa, Jefa));
        QCOMPARE(listed(jefa).size(), Clients * Rows);
        ServerConnection raw;
        QVERIFY(raw.open(address(Jefa), Password, nullptr));
        QCOMPARE(raw.scalar("SELECT count(*) FROM respuestas WHERE length(preguntas) = "
                            "(num_p::integer % 90) + 1")
                     .toInt(),
                 Clients * Rows);
    }

    // The connection dies in the middle of a write: what was stored stays, the write is not
    // half done, the error says so, and the session connects again.
    void connectionLostMidTransaction()
    {
        AnswersSession s;
        QVERIFY(openServer(s, Ana));
        QCOMPARE(add("1", "1")(s), QStringLiteral("ok"));
        const int pid = s.store().scalar("SELECT pg_backend_pid()").toInt();
        Transaction work(&s.store());
        QVERIFY(work.begin());
        QVERIFY(s.store().exec("INSERT INTO respuestas (grupo, num_p) VALUES ('1', '2')"));
        QVERIFY(m_server.admin(StoreDb, {QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)}));
        DbError error;
        // The rest of the broken transaction does not run on a new connection by itself.
        QVERIFY(!s.store().exec("INSERT INTO respuestas (grupo, num_p) VALUES ('1', '4')", {},
                                &error));
        QCOMPARE(error.number, DbError::ConnectionLost);
        QVERIFY(!work.commit(&error));
        QCOMPARE(error.number, DbError::ConnectionLost);
        QVERIFY2(error.description.contains("Se ha perdido la conexión"),
                 qPrintable(error.description));
        work.rollback();
        // Once it is rolled back, the next statement connects again.
        QVERIFY(s.requery(&error));
        QCOMPARE(listed(s), QStringList{"1/1"});
        QCOMPARE(add("1", "3")(s), QStringLiteral("ok"));
        QCOMPARE(listed(s), (QStringList{"1/1", "1/3"}));
        // A loss between two writes: the next one connects again by itself.
        QVERIFY(m_server.admin(StoreDb, {QStringLiteral("SELECT pg_terminate_backend(%1)")
                                             .arg(s.store().scalar("SELECT pg_backend_pid()").toInt())}));
        QCOMPARE(add("1", "5")(s), QStringLiteral("ok"));
        QCOMPARE(listed(s), (QStringList{"1/1", "1/3", "1/5"}));
    }

    // What the connection refuses before or at the door.
    void refusedConnections_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("says");
        TestServer server;
        QTest::newRow("wrong password") << server.address(StoreDb, Ana) << "otra"
                                        << DbError::WrongPassword << "contraseña no es válida";
        QTest::newRow("password in the address")
            << "postgresql://st_ana:secreta@localhost/t_store" << Password
            << DbError::NotADatabase << "no debe llevar la contraseña";
        QTest::newRow("not an address") << "/tmp/puestos.pue" << Password << DbError::NotADatabase
                                        << "postgresql://";
        QTest::newRow("unknown option") << "postgresql:///t_store?colour=red" << Password
                                        << DbError::NotADatabase << "no es válida";
        QTest::newRow("a database without our tables")
            << server.address(QStringLiteral("postgres"), QStringLiteral("desklab_admin"))
            << server.adminPassword() << DbError::NotADatabase << "no tiene las tablas";
    }

    void refusedConnections()
    {
        QFETCH(QString, address);
        QFETCH(QString, password);
        QFETCH(int, number);
        QFETCH(QString, says);
        AnswersSession s;
        DbError error;
        QVERIFY(!s.openServer(address, password, &error));
        QCOMPARE(error.number, number);
        QVERIFY2(error.description.contains(says), qPrintable(error.description));
        QVERIFY(!error.description.contains(password) || password.isEmpty());
        QVERIFY(!s.isOpen());
    }

    // TLS with the server's name checked: the right name connects encrypted and says so, a
    // wrong one is refused; the socket connection says it is not encrypted.
    void tlsVerifyFull()
    {
        AnswersSession s;
        DbError error;
        QVERIFY2(s.openServer(m_server.tlsAddress(StoreDb, Ana), Password, &error),
                 qPrintable(error.description));
        QVERIFY(s.server()->encrypted());
        QCOMPARE(s.server()->securityNote(), QStringLiteral("conexión cifrada (TLS)"));
        QCOMPARE(add("1", "1")(s), QStringLiteral("ok"));

        AnswersSession wrongName;
        QVERIFY(!wrongName.openServer(
            m_server.tlsAddress(StoreDb, Ana, QStringLiteral("otro.example")), Password, &error));
        QCOMPARE(error.number, DbError::ConnectionLost);
        QVERIFY2(error.description.contains("otro.example"), qPrintable(error.description));

        AnswersSession plain;
        QVERIFY(openServer(plain, Ana));
        QVERIFY(!plain.server()->encrypted());
        QCOMPARE(plain.server()->securityNote(), QStringLiteral("conexión sin cifrar"));
        QCOMPARE(listed(plain), QStringList{"1/1"});
    }

    void cleanupTestCase()
    {
        if (m_server.available()) {
            m_server.admin(QStringLiteral("postgres"),
                           {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(StoreDb)});
        }
    }
};

QTEST_GUILESS_MAIN(TestServerStore)
#include "test_serverstore.moc"

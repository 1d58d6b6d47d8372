// desklab-cli on a server database: setting it up, moving an answers file's workstations up
// and down, and the commands that take a server's address in place of a file giving what they
// give on the file.
#include "CliRunner.h"
#include "ServerFixture.h"

#include "answers/AnswersSession.h"
#include "answers/History.h"
#include "answers/Medidas.h"
#include "answers/Observations.h"
#include "answers/Photos.h"
#include "answers/SelfAssessment.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace desklab::testkit;

namespace {
const QString Db = QStringLiteral("t_cli");
const QString Ana = QStringLiteral("cl_ana");
const QString Jefa = QStringLiteral("cl_jefa");
const QByteArray AnaPassword = "ana-1";
const QByteArray JefaPassword = "jefa-1";

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows of an export database without a password, in key order.
QList<desklab::DbRow> exportRows(const QString& path)
{
    desklab::Database db;
    QList<desklab::DbRow> rows;
    if (db.open(path, QString(), desklab::Database::Access::ReadOnly, nullptr)) {
        db.query(QStringLiteral("SELECT * FROM RESPUESTAS ORDER BY grupo, num_p"), {}, &rows,
                 nullptr, nullptr);
    }
    return rows;
}

QByteArray lines(const QList<QByteArray>& secrets)
{
    QByteArray in;
    for (const QByteArray& s : secrets) {
        in += s + '\n';
    }
    return in;
}
} // namespace

class TestServerCli : public QObject
{
    Q_OBJECT

    TestServer m_server;
    QTemporaryDir m_dir;
    QString m_file;

    QString address(const QString& user) const { return m_server.address(Db, user); }
    QString adminAddress() const { return address(QStringLiteral("desklab_admin")); }
    QByteArray admin() const { return m_server.adminPassword().toUtf8(); }

private slots:
    void initTestCase()
    {
        if (!m_server.available()) {
            QSKIP("Sin servidor de pruebas (DESKLAB_PG_DIR): se prueba con ctest.");
        }
        QVERIFY(m_server.freshDatabase(Db, {Ana, Jefa}));
        // A field file: a few workstations, two of them evaluated.
        m_file = m_dir.filePath(QStringLiteral("Campo.pue"));
        QCOMPARE(runCli({"create", m_file}, "clave\n").code, 0);
        const QList<QStringList> stations{{"1", "10", "Caja"}, {"1", "2", "Almacén"},
                                          {"2", "1", "Oficina ñ"}, {"1", "7a", ""}};
        for (const QStringList& st : stations) {
            QCOMPARE(runCli({"add", m_file, "--grupo", st[0], "--num", st[1], "--puesto", st[2]},
                            "clave\n")
                         .code,
                     0);
        }
        QCOMPARE(runCli({"set-answers", m_file, "--grupo", "1", "--num", "2", "--answers",
                         "SNNSSSNS", "--date", "2026-04-05"},
                        "clave\n")
                     .code,
                 0);
    }

    // Setting up: init once, users with their own passwords, and the refusals on the way.
    void setUp()
    {
        CliResult r = runCli({"server", "init", adminAddress()}, lines({admin()}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("desklab_evaluador"));
        r = runCli({"server", "init", adminAddress()}, lines({admin()}));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("ya tiene las tablas"), qPrintable(r.err));
        QCOMPARE(runCli({"server", "add-user", adminAddress(), Ana}, lines({admin(), AnaPassword})).code, 0);
        QCOMPARE(runCli({"server", "add-user", adminAddress(), Jefa, "--manager"},
                        lines({admin(), JefaPassword}))
                     .code,
                 0);
        const QList<QPair<QStringList, QString>> refused{
            {{"server", "add-user", adminAddress(), Ana}, "Ya existe un usuario"},
            {{"server", "add-user", adminAddress(), "Ana Pérez"}, "letras minúsculas"},
            {{"server", "add-user", adminAddress(), "nombre_demasiado_largo"}, "de 1 a 15"},
            {{"server", "init", "postgresql://desklab_admin:clave@localhost/t_cli"},
             "no debe llevar la contraseña"},
            {{"server", "init", adminAddress()}, "La contraseña no es válida"},
        };
        for (const auto& [args, says] : refused) {
            r = runCli(args, args.size() > 3 ? lines({admin(), "x"}) : lines({"mala"}));
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(says), qPrintable(args.join(' ') + ": " + r.err));
            QVERIFY(!r.err.contains(QString::fromUtf8(admin())));
        }
    }

    // The file's workstations go up, all or none; the commands read them back as the file
    // gives them.
    void uploadAndReadBack()
    {
        CliResult r = runCli({"server", "upload", m_file, address(Ana)}, lines({"clave", AnaPassword}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("Subidos 4 puestos"));
        // Again: the first repeated workstation refuses the whole file.
        r = runCli({"server", "upload", m_file, address(Ana)}, lines({"clave", AnaPassword}));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("El puesto 2 del grupo 1 ya está en el servidor"), qPrintable(r.err));

        const auto fileList = runCli({"list", m_file}, "clave\n").out;
        const auto serverList = runCli({"list", address(Ana)}, lines({AnaPassword})).out;
        // The owner column differs (the file's user key, the server's role); the rest is equal.
        const auto withoutOwner = [](const QString& text) {
            QStringList out;
            for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
                out << line.section('\t', 0, 5);
            }
            return out;
        };
        QCOMPARE(withoutOwner(serverList), withoutOwner(fileList));
        QCOMPARE(withoutOwner(serverList).size(), 4);
        QVERIFY(serverList.contains("\t" + Ana));
        for (const QStringList& extra : {QStringList{}, QStringList{"--collective-only"},
                                         QStringList{"--grupo", "1"}}) {
            const auto onFile = runCli(QStringList{"evaluate", m_file} + extra, "clave\n");
            const auto onServer = runCli(QStringList{"evaluate", address(Ana)} + extra,
                                         lines({AnaPassword}));
            QCOMPARE(onServer.code, 0);
            QCOMPARE(onServer.out, onFile.out);
        }
        // Exports made from the server hold what those made from the file hold.
        for (const char* const file : {"Puestos.txt", "Puestos.db", "Puestos.xlsx"}) {
            const QString name = QLatin1String(file);
            QDir(m_dir.path()).mkpath("de-archivo");
            QDir(m_dir.path()).mkpath("de-servidor");
            const QString fromFile = m_dir.filePath("de-archivo/" + name);
            const QString fromServer = m_dir.filePath("de-servidor/" + name);
            QCOMPARE(runCli({"export", m_file, fromFile}, "clave\n\n").code, 0);
            const CliResult r2 =
                runCli({"export", address(Ana), fromServer}, lines({AnaPassword, ""}));
            QVERIFY2(r2.code == 0, qPrintable(r2.err));
            QVERIFY(r2.out.contains("4 puestos exportados"));
            if (name.endsWith(".txt")) {
                QCOMPARE(readAll(fromServer), readAll(fromFile));
            } else if (name.endsWith(".db")) {
                QCOMPARE(exportRows(fromServer), exportRows(fromFile));
                QCOMPARE(exportRows(fromServer).size(), 4);
            }
        }
    }

    // Work in the field: download into a new file, change it, and the manager sees the server.
    void downloadAndWorkOnServer()
    {
        const QString field = m_dir.filePath(QStringLiteral("Descarga.pue"));
        CliResult r = runCli({"server", "download", address(Ana), field},
                             lines({AnaPassword, "nueva"}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("Descargados 4 puestos"));
        QCOMPARE(runCli({"list", field}, "nueva\n").out.count('\n'), 4);
        // Never over an existing file, and nothing left behind on a refusal.
        r = runCli({"server", "download", address(Ana), m_file}, lines({AnaPassword, "otra"}));
        QCOMPARE(r.code, 1);
        QCOMPARE(runCli({"list", m_file}, "clave\n").out.count('\n'), 4);
        r = runCli({"server", "download", address(Ana), m_dir.filePath("x.txt")},
                   lines({AnaPassword, "otra"}));
        QCOMPARE(r.code, 1);
        QVERIFY(!QFile::exists(m_dir.filePath("x.txt")));

        QCOMPARE(runCli({"add", address(Jefa), "--grupo", "9", "--num", "1"}, lines({JefaPassword})).code, 0);
        QCOMPARE(runCli({"modify", address(Ana), "--grupo", "1", "--num", "10", "--puesto", "Caja 2"},
                        lines({AnaPassword}))
                     .code,
                 0);
        QCOMPARE(runCli({"delete", address(Ana), "--grupo", "2", "--num", "1"}, lines({AnaPassword})).code, 0);
        // The evaluator does not see the manager's workstation; the manager sees all.
        QCOMPARE(runCli({"list", address(Ana)}, lines({AnaPassword})).out.count('\n'), 3);
        const QString all = runCli({"list", address(Jefa)}, lines({JefaPassword})).out;
        QCOMPARE(all.count('\n'), 4);
        QVERIFY(all.contains("Caja 2"));
        const CliResult wrong = runCli({"delete", address(Ana), "--grupo", "9", "--num", "1"},
                                       lines({AnaPassword}));
        QCOMPARE(wrong.code, 1);
        QVERIFY(wrong.err.contains("No existe el puesto 1 del grupo 9"));
    }

    // An upload of more rows than go in one statement is still all or none, and names the
    // workstation the server already has wherever it comes.
    void largeUploadAllOrNone()
    {
        const QString big = m_dir.filePath(QStringLiteral("Grande.pue"));
        QCOMPARE(runCli({"create", big}, "clave\n").code, 0);
        {
            desklab::AnswersSession s;
            s.readKey(big, QStringLiteral("clave"));
            QVERIFY(s.open(nullptr));
            desklab::Transaction work(&s.FileConnection);
            QVERIFY(work.begin());
            for (int n = 1; n <= 450; ++n) {
                QVERIFY(s.FileConnection.exec(
                    "INSERT INTO RESPUESTAS (grupo, num_p, Buscar) VALUES ('G', ?, ?)",
                    {QString::number(n), "G" + QString::number(n)}));
            }
            QVERIFY(work.commit());
        }
        const auto count = [this] {
            return runCli({"list", address(Jefa)}, lines({JefaPassword})).out.count('\n');
        };
        QCOMPARE(runCli({"add", address(Jefa), "--grupo", "g", "--num", "420"},
                        lines({JefaPassword}))
                     .code,
                 0);
        const int before = count();
        CliResult r = runCli({"server", "upload", big, address(Jefa)}, lines({"clave", JefaPassword}));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("El puesto 420 del grupo G ya está en el servidor"), qPrintable(r.err));
        QCOMPARE(count(), before);
        QCOMPARE(runCli({"delete", address(Jefa), "--grupo", "g", "--num", "420"},
                        lines({JefaPassword}))
                     .code,
                 0);
        r = runCli({"server", "upload", big, address(Jefa)}, lines({"clave", JefaPassword}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("Subidos 450 puestos"));
        QCOMPARE(count(), before - 1 + 450);
    }

    // A workstation's history, follow-up, observations and measures go up with it, become its
    // owner's on the server, and come down again into a new file as they were.
    void childrenTravelWithWorkstations()
    {
        const QString Form = QStringLiteral("00112233445566778899aabbccddeeff");
        const QString source = m_dir.filePath(QStringLiteral("Historia.pue"));
        QCOMPARE(runCli({"create", source}, "clave\n").code, 0);
        const QStringList rows{
            "INSERT INTO RESPUESTAS (grupo, num_p, Buscar, Preguntas, FEC_EVALUA) VALUES "
            "('H', '1', 'H1', 'SNS', '2026-05-01'), ('H', '2', 'H2', NULL, NULL)",
            "INSERT INTO HISTORIAL (grupo, num_p, fecha, Preguntas, motivo, evaluador) VALUES "
            "('H', '1', '2024-03-01', 'NNN', 'Inicial', 'Eva'), "
            "('h', '1', '2025-03-01', 'SNN', 'Periódica', NULL)",
            "INSERT INTO SEGUIMIENTO (grupo, num_p, motivo, evaluador, proxima) VALUES "
            "('H', '1', 'Molestias del trabajador', 'Eva', '2027-01-15')",
            "INSERT INTO OBSERVACIONES (grupo, num_p, numero, texto) VALUES "
            "('H', '1', '7', 'Reflejos en la pantalla'), ('H', '2', '12a', 'Silla rota')",
            "INSERT INTO MEDIDAS (grupo, num_p, numero, medida, responsable, plazo, estado, fecha) "
            "VALUES ('H', '1', '7', 'Cortina', 'Mantenimiento', '2026-09-01', 'En curso', NULL)",
            "INSERT INTO FOTOS (grupo, num_p, numero, pie, ancho, alto, imagen) VALUES "
            "('H', '1', '7', 'Ventana', 2, 1, X'FFD8FF00FFD9'), ('H', '2', NULL, NULL, 1, 1, "
            "X'FFD8FF01FFD9')",
            "INSERT INTO AUTOEVAL_FORMULARIOS VALUES ('" + Form + "', '" + Form + "', 'H', '1', "
            "'2026-02-01', '2026-02-10', 'Devuelto', 'Eva', '2026-02-09')",
            "INSERT INTO AUTOEVAL_RESPUESTAS VALUES ('" + Form + "', '3', 'N', 'Me duele'), ('" +
                Form + "', '4', 'S', NULL)",
            // A past evaluation of a workstation the file no longer has stays in the file.
            "INSERT INTO HISTORIAL (grupo, num_p, fecha, Preguntas, motivo, evaluador) VALUES "
            "('Z', '1', '2023-01-01', 'S', 'Inicial', NULL)",
        };
        const QStringList tables{
            "SELECT grupo, num_p, fecha, Preguntas, motivo, evaluador FROM HISTORIAL "
            "WHERE grupo = 'H' COLLATE NOCASE ORDER BY fecha",
            "SELECT grupo, num_p, motivo, evaluador, proxima FROM SEGUIMIENTO WHERE grupo = 'H'",
            "SELECT grupo, num_p, numero, texto FROM OBSERVACIONES WHERE grupo = 'H' ORDER BY num_p",
            "SELECT grupo, num_p, numero, medida, responsable, plazo, estado, fecha FROM MEDIDAS "
            "WHERE grupo = 'H'",
            "SELECT grupo, num_p, numero, pie, ancho, alto, hex(imagen) FROM FOTOS WHERE grupo = 'H' "
            "ORDER BY id",
            "SELECT * FROM AUTOEVAL_FORMULARIOS",
            "SELECT * FROM AUTOEVAL_RESPUESTAS ORDER BY numero",
        };
        const auto contents = [&](const QString& path, const QString& password) {
            desklab::AnswersSession s;
            s.readKey(path, password);
            QList<QList<desklab::DbRow>> all;
            if (!s.open(nullptr)) {
                return all;
            }
            for (const QString& sql : tables) {
                QList<desklab::DbRow> read;
                s.FileConnection.query(sql, {}, &read, nullptr, nullptr);
                all << read;
            }
            return all;
        };
        {
            desklab::AnswersSession s;
            s.readKey(source, QStringLiteral("clave"));
            QVERIFY(s.open(nullptr));
            QVERIFY(desklab::History::ensureTables(&s.FileConnection, nullptr));
            QVERIFY(desklab::Observations::ensureTable(&s.FileConnection, nullptr));
            QVERIFY(desklab::Medidas::ensureTable(&s.FileConnection, nullptr));
            QVERIFY(s.FileConnection.exec(desklab::Photos::createTableSql()));
            QVERIFY(s.FileConnection.exec(desklab::Photos::createIndexSql()));
            QVERIFY(desklab::SelfAssessment::ensureTables(&s.FileConnection, nullptr));
            for (const QString& sql : rows) {
                desklab::DbError error;
                QVERIFY2(s.FileConnection.exec(sql, {}, &error), qPrintable(error.description));
            }
        }
        const auto before = contents(source, QStringLiteral("clave"));
        QCOMPARE(before.value(0).size(), 2);
        CliResult r =
            runCli({"server", "upload", source, address(Ana)}, lines({"clave", AnaPassword}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains("quedan solo en el archivo 1 evaluaciones pasadas"),
                 qPrintable(r.err));
        desklab::ServerConnection admin;
        QVERIFY(admin.open(adminAddress(), m_server.adminPassword(), nullptr));
        for (const char* table :
             {"historial", "seguimiento", "observaciones", "medidas", "fotos",
              "autoeval_formularios"}) {
            QCOMPARE(admin.scalar(QStringLiteral("SELECT string_agg(DISTINCT usuario, ',') FROM "
                                                 "%1 WHERE grupo = 'H'")
                                      .arg(QLatin1String(table)))
                         .toString(),
                     Ana);
        }
        const QString field = m_dir.filePath(QStringLiteral("Historia bajada.pue"));
        r = runCli({"server", "download", address(Ana), field}, lines({AnaPassword, "nueva"}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(contents(field, QStringLiteral("nueva")), before);
        // The new file opens and lists as any file does.
        r = runCli({"list", field}, "nueva\n");
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains("1\t\tH\t"), qPrintable(r.out));
    }

    // Photographs added, listed, extracted and deleted on the server as on a file.
    void photographsOnServer()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString jpeg = m_dir.filePath(QStringLiteral("pantalla.jpg"));
        QVERIFY(image.save(jpeg, "JPEG"));
        const QString at = address(Ana);
        const QStringList pair{"--grupo", "1", "--num", "2"};
        CliResult r = runCli(QStringList{"photo", "add", at} + pair +
                                 QStringList{"--item", "5", "--caption", "Reflejos", jpeg},
                             lines({AnaPassword}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runCli(QStringList{"photo", "list", at} + pair, lines({AnaPassword}));
        QCOMPARE(r.code, 0);
        const QStringList listed = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(listed.size(), 1);
        QVERIFY2(listed.first().endsWith("\t5\t40x30\tReflejos"), qPrintable(r.out));
        const QString folder = m_dir.filePath(QStringLiteral("fotos"));
        QVERIFY(QDir().mkpath(folder));
        r = runCli(QStringList{"photo", "extract", at} + pair + QStringList{"--dir", folder},
                   lines({AnaPassword}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QImage back(folder + "/Grupo 1 puesto 2 - item 5 - 1.jpg");
        QCOMPARE(back.size(), QSize(40, 30));
        // The manager's workstation is not the evaluator's to add to.
        r = runCli({"photo", "add", at, "--grupo", "9", "--num", "1", jpeg}, lines({AnaPassword}));
        QCOMPARE(r.code, 1);
        r = runCli(QStringList{"photo", "delete", at} + pair +
                       QStringList{"--id", listed.first().section('\t', 0, 0)},
                   lines({AnaPassword}));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(runCli(QStringList{"photo", "list", at} + pair, lines({AnaPassword})).out,
                 QString());
    }

    // A command that does not work on a server yet says so instead of failing half-way.
    void commandsNotOnServerYet()
    {
        const CliResult r = runCli({"merge", address(Ana), m_file}, lines({AnaPassword, "clave"}));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("aún no trabaja con una base de datos del servidor"), qPrintable(r.err));
    }

    void cleanupTestCase()
    {
        if (m_server.available()) {
            m_server.admin(QStringLiteral("postgres"),
                           {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Db)});
        }
    }
};

QTEST_GUILESS_MAIN(TestServerCli)
#include "test_servercli.moc"

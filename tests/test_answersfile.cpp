/*
 * Tests how answers files are created and opened. create builds a file through CrearX and stops
 * the run if that fails. addRows fills workstation rows under full access, and head reads the
 * first 16 bytes to tell a plain SQLite file from an encrypted one. The slots check encryption and
 * the key file, the access mode chosen by the typed key, refused files and their error numbers,
 * CrearX never replacing or half-creating files, and column limits.
 */
#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
#include "answers/KeyFile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;

namespace {

// qFatal ends the whole test binary, since no slot can run without its fixture file.
QString create(const QTemporaryDir& dir, const QString& name, const QString& password)
{
    const QString path = dir.filePath(name);
    QString tag;
    DbError error;
    if (CrearX(password, path, name, &tag, &error) != CreateResult::Created) {
        qFatal("fixture not created: %s", qPrintable(error.description));
    }
    return path;
}

// Adds rows straight through a full-access session.
void addRows(const QString& path, const QString& password,
             const QList<QStringList>& rows /* grupo, num_p, usuario */)
{
    AnswersSession s;
    s.readKey(path, password);
    DbError error;
    if (!s.open(&error)) {
        qFatal("fixture not opened: %s", qPrintable(error.description));
    }
    // Each row gets the Buscar key built the same way the application builds it, and USUARIO sets
    // which user key owns the row.
    for (const QStringList& r : rows) {
        s.Workstations.addNew();
        s.Workstations.setValue("grupo", r[0]);
        s.Workstations.setValue("num_p", r[1]);
        s.Workstations.setValue("USUARIO", r[2]);
        s.Workstations.setValue("Buscar", AnswersFile::buscarKey(r[0], r[1]));
        if (!s.Workstations.update(&error)) {
            qFatal("fixture row: %s", qPrintable(error.description));
        }
    }
}

// Compared with the 16-byte plain SQLite header to tell whether a file is encrypted.
QByteArray head(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.read(16);
}

} // namespace

class TestAnswersFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // With a password the file's header is not plain SQLite; with an empty one it is. The key file
    // beside each holds the typed password or an empty value, and the unencrypted file opens with
    // full access.
    void createdFileIsEncryptedOnlyWithAPassword()
    {
        const QString secret = create(m_dir, "CIFRADO.pue", "clave");
        const QString open = create(m_dir, "ABIERTO.pue", "");
        QVERIFY(head(secret) != QByteArray("SQLite format 3\0", 16));
        QCOMPARE(head(open), QByteArray("SQLite format 3\0", 16));
        QCOMPARE(MODKEY::ReadKeyFile(m_dir.filePath("CIFRADO.key")).value(), "clave");
        QCOMPARE(MODKEY::ReadKeyFile(m_dir.filePath("ABIERTO.key")).value(), QString());

        AnswersSession s;
        QVERIFY(s.readKey(open, ""));
        DbError error;
        QVERIFY(s.open(&error));
        QVERIFY(s.fullAccess());
    }

    // The file's single index is named "I" followed by the file's base name.
    void indexIsNamedAfterTheFile()
    {
        const QString path = create(m_dir, "OFICINA.pue", "clave");
        Database db;
        QVERIFY(AnswersFile::open(&db, path, "clave", nullptr));
        QCOMPARE(db.scalar("SELECT name FROM sqlite_master WHERE type = 'index'").toString(),
                 QStringLiteral("IOFICINA"));
    }

    // Only the exact password gives full access; a trailing blank or other case opens with no
    // rows. A user key sees only its own rows, and an apostrophe in the key is matched as plain
    // data.
    void accessModes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QStringList>("numbers");
        QTest::addRow("password") << "clave" << true << QStringList{"1", "2", "3", "4"};
        QTest::addRow("trailing blank") << "clave " << false << QStringList{};
        QTest::addRow("other case") << "CLAVE" << false << QStringList{};
        QTest::addRow("user key") << "ana" << false << QStringList{"2", "4"};
        QTest::addRow("apostrophe") << "o'brien" << false << QStringList{"3"};
        QTest::addRow("nobody") << "x" << false << QStringList{};
    }

    // Rows come back ordered by group and then number, whatever the insertion order. The password
    // sees 1/1, 1/2, 1/3 and 2/4, giving numbers 1, 2, 3, 4, while the "ana" key sees only 1/2 and
    // 2/4.
    void accessModes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, full);
        QFETCH(QStringList, numbers);
        const QString path = m_dir.filePath("MODOS.pue");
        // The file is created on the first data row only and reused by the rest.
        if (!QFile::exists(path)) {
            create(m_dir, "MODOS.pue", "clave");
            addRows(path, "clave",
                    {{"2", "4", "ana"}, {"1", "1", "clave"}, {"1", "3", "o'brien"},
                     {"1", "2", "ana"}});
        }
        AnswersSession s;
        QVERIFY(s.readKey(path, typed));
        DbError error;
        QVERIFY2(s.open(&error), qPrintable(error.description));
        QCOMPARE(s.fullAccess(), full);
        QStringList seen;
        for (s.Workstations.moveFirst(); !s.Workstations.eof(); s.Workstations.moveNext()) {
            seen << s.Workstations.text("num_p");
        }
        QCOMPARE(seen, numbers);
    }

    // The same bytes fail differently by password: with one, a non-database reads as a wrong
    // password, and without one as not a database. A foreign table, an extra trigger or view, and
    // a missing file each have their own number.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("number");
        QTest::addRow("random bytes") << "RUIDO.pue" << QByteArray("noise") << "clave"
                                      << DbError::WrongPassword;
        QTest::addRow("random bytes, no password") << "RUIDO2.pue" << QByteArray("noise") << ""
                                                   << DbError::NotADatabase;
        QTest::addRow("wrong password") << "MAL.pue" << QByteArray("wrongpw") << "otra"
                                        << DbError::WrongPassword;
        QTest::addRow("foreign table") << "AJENA.pue" << QByteArray("foreign") << ""
                                       << DbError::NotADatabase;
        QTest::addRow("extra trigger") << "TRIGGER.pue" << QByteArray("trigger") << ""
                                       << DbError::NotADatabase;
        QTest::addRow("extra view") << "VISTA.pue" << QByteArray("view") << ""
                                    << DbError::NotADatabase;
        QTest::addRow("missing") << "NOHAY.pue" << QByteArray("none") << "" << DbError::FileNotFound;
    }

    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, setup);
        QFETCH(QString, password);
        QFETCH(int, number);
        const QString path = m_dir.filePath(name);
        if (setup == "noise") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 4096 bytes that are not a database.
            f.write(QByteArray(4096, '\x37'));
        } else if (setup == "wrongpw") {
            create(m_dir, name, "clave");
        } else if (setup == "foreign") {
            Database db;
            QVERIFY(db.open(path, {}, Database::Access::Create, nullptr));
            QVERIFY(db.exec("CREATE TABLE clientes (id INTEGER)"));
        } else if (setup == "trigger" || setup == "view") {
            create(m_dir, name, "");
            Database db;
            QVERIFY(db.open(path, {}, Database::Access::ReadWrite, nullptr));
            QVERIFY(db.exec(setup == "trigger"
                                ? "CREATE TRIGGER t AFTER DELETE ON RESPUESTAS BEGIN SELECT 1; END"
                                : "CREATE VIEW v AS SELECT * FROM RESPUESTAS"));
        }
        // Records the header beforehand, so the test can prove that a failed open wrote nothing to
        // the file.
        const QByteArray before = QFile::exists(path) ? QFile(path).size() > 0 ? head(path) : "" : "";
        Database db;
        DbError error;
        // Every refusal also leaves the database closed.
        QVERIFY(!AnswersFile::open(&db, path, password, &error));
        QCOMPARE(error.number, number);
        QVERIFY(!db.isOpen());
        if (setup == "none") {
            QVERIFY(!QFile::exists(path)); // opening never creates a file
        } else {
            QCOMPARE(head(path), before);
        }
    }

    // readKey fails when the key file beside the answers file is gone.
    void missingKeyFile()
    {
        const QString path = create(m_dir, "SINCLAVE.pue", "clave");
        QVERIFY(QFile::remove(m_dir.filePath("SINCLAVE.key")));
        AnswersSession s;
        QVERIFY(!s.readKey(path, "clave"));
    }

    // CrearX on an existing path reports DatabaseFailed and sets the tag to "False", while the
    // existing key file keeps its bytes and its password.
    void createNeverReplacesAFile()
    {
        const QString path = create(m_dir, "EXISTE.pue", "clave");
        const QByteArray keyBefore = [&] {
            QFile f(m_dir.filePath("EXISTE.key"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QString tag;
        DbError error;
        QCOMPARE(CrearX("otra", path, "EXISTE.pue", &tag, &error), CreateResult::DatabaseFailed);
        QCOMPARE(tag, QStringLiteral("False"));
        // The key file of the existing answers file is never touched.
        QFile key(m_dir.filePath("EXISTE.key"));
        QVERIFY(key.open(QIODevice::ReadOnly));
        QCOMPARE(key.readAll(), keyBefore);
        QCOMPARE(MODKEY::ReadKeyFile(m_dir.filePath("EXISTE.key")).value(), "clave");
    }

    // A missing folder stops the key file being written, giving KeyNotWritten.
    void failedCreateLeavesNoKeyFile()
    {
        const QString path = m_dir.filePath("NOEXISTE/NUEVO.pue");
        QString tag;
        DbError error;
        QCOMPARE(CrearX("clave", path, "NUEVO.pue", &tag, &error), CreateResult::KeyNotWritten);
        QCOMPARE(tag, QStringLiteral("False"));

        // The key file can be written but the database cannot (a folder holds the name):
        // no key file remains.
        const QString blocked = m_dir.filePath("BLOQUEO.pue");
        // A folder holding the file's name lets the key file be written but not the database.
        // CrearX then leaves no key file and still gives an error description.
        QVERIFY(QDir().mkpath(blocked));
        QCOMPARE(CrearX("clave", blocked, "BLOQUEO.pue", &tag, &error),
                 CreateResult::DatabaseFailed);
        QVERIFY(!QFile::exists(m_dir.filePath("BLOQUEO.key")));
        QVERIFY(!error.description.isEmpty());
    }

    // The key file's name replaces the last four characters of the name, so a name without a
    // three-letter extension, or one that is itself a key file, is refused and nothing is
    // written.
    void createNeedsAnExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("none") << "SINEXT";
        QTest::addRow("short") << "A.pu";
        QTest::addRow("key file") << "OTRO.key";
    }

    // The error names the expected extension, and the folder stays empty.
    void createNeedsAnExtension()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QString tag;
        DbError error;
        QCOMPARE(CrearX("clave", dir.filePath(name), name, &tag, &error),
                 CreateResult::DatabaseFailed);
        QCOMPARE(tag, QStringLiteral("False"));
        QVERIFY(error.description.contains(".pue"));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // puesto holds at most 30 characters: 31 are refused as ValueTooLong, while 30 non-ASCII
    // characters pass, so the limit counts characters, not bytes. An impossible date string is
    // refused, and a QDate is stored and read back as ISO text.
    void valuesKeepTheirSize()
    {
        const QString path = create(m_dir, "TAMANO.pue", "");
        AnswersSession s;
        s.readKey(path, "");
        QVERIFY(s.open(nullptr));
        Recordset& rs = s.Workstations;
        rs.addNew();
        rs.setValue("grupo", "1");
        rs.setValue("num_p", "1");
        rs.setValue("puesto", QString(31, 'x'));
        DbError error;
        QVERIFY(!rs.update(&error));
        QCOMPARE(error.number, DbError::ValueTooLong);
        rs.setValue("puesto", QString(30, QChar(0x00f1))); // 30 characters, not bytes
        rs.setValue("FEC_EVALUA", "2026-02-30");
        QVERIFY(!rs.update(&error));
        rs.setValue("FEC_EVALUA", QDate(2026, 12, 12));
        QVERIFY2(rs.update(&error), qPrintable(error.description));
        QVERIFY(s.requery(nullptr));
        QCOMPARE(rs.text("FEC_EVALUA"), QStringLiteral("2026-12-12"));
    }
};

QTEST_GUILESS_MAIN(TestAnswersFile)
#include "test_answersfile.moc"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Result
{
    int code;
    QString out;
    QString err;
};

Result cli(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QStringLiteral(DESKLAB_BIN_DIR "/desklab-cli"), args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void keyWriteAndRead()
    {
        const QString key = m_dir.filePath("k.key");
        QCOMPARE(cli({"key", "write", key}, "señor\n").code, 0);
        const Result read = cli({"key", "read", key});
        QCOMPARE(read.code, 0);
        QCOMPARE(read.out, QStringLiteral("señor\n"));
        QCOMPARE(cli({"key", "write", key}, "quince-letras-x\n").code, 1);
        QFile::resize(key, 2);
        const Result bad = cli({"key", "read", key});
        QCOMPARE(bad.code, 1);
        QVERIFY(!bad.err.isEmpty());
    }

    void createAndList()
    {
        const QString file = m_dir.filePath("LISTA.pue");
        QCOMPARE(cli({"create", file}, "clave\n").code, 0);
        QVERIFY(QFile::exists(m_dir.filePath("LISTA.key")));
        const Result again = cli({"create", file}, "clave\n");
        QCOMPARE(again.code, 1);
        const Result list = cli({"list", file}, "clave\n");
        QCOMPARE(list.code, 0);
        QCOMPARE(list.out, QString());
        QCOMPARE(cli({"list", m_dir.filePath("NADA.pue")}, "clave\n").code, 1);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addRow("nothing") << QStringList{};
        QTest::addRow("unknown") << QStringList{"fly"};
        QTest::addRow("missing file") << QStringList{"list"};
        QTest::addRow("extra file") << QStringList{"create", "a.pue", "b.pue"};
    }

    void usage()
    {
        QFETCH(QStringList, args);
        const Result r = cli(args);
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("uso"));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"

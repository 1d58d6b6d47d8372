/*
 * Checks the key scheme of MODKEY from both sides. A local copy of the scramble builds keys of any
 * size and content, which the reader must either accept or reject. The program's own ScrambleKey
 * output must round-trip through UnscrambleKey and the code-page conversions. A fixed vector pins
 * the exact bytes, and the file tests write and read keys in a temporary directory, covering
 * missing, truncated and oversized files.
 */
#include "answers/KeyFile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;

namespace {

// The transform applied to raw key bytes of any length N + 1, as another writer of the same
// scheme would apply it: XOR chain, closing XORs and a right rotation of every byte.
QByteArray scrambleBytes(QByteArray b)
{
    // Index n is the last byte, and the chain XORs each byte from 1 to n-1 with its still
    // unchanged right neighbour. For three bytes o0 o1 o2 the chain gives o1^o2 at index 1, and
    // the closing steps give o1 at index 2 and o0^o1 at index 0, before the rotation.
    const int n = int(b.size()) - 1;
    for (int i = 1; i <= n - 1; ++i) {
        b[i] = char(b[i] ^ b[i + 1]);
    }
    b[n] = char(b[n] ^ b[1]);
    b[0] = char(b[0] ^ b[n]);
    for (char& c : b) {
        const quint8 v = quint8(c);
        // This rotates right by one, so the low bit moves to the top: 0x01 becomes 0x80 and 0x80
        // becomes 0x40.
        c = char((v >> 1) | ((v & 1) << 7));
    }
    return b;
}

quint8 markerOfThisProgram()
{
    // With an empty password and zero filler the last byte stays 0, so the first byte is the
    // marker rotated right.
    const quint8 rotated = quint8(MODKEY::ScrambleKey(QString(), QByteArray(14, '\0'))->at(0));
    // Rotating left by one undoes the scheme's right rotation and gives back the marker byte.
    return quint8((rotated << 1) | (rotated >> 7));
}

QByteArray rawKey(quint8 marker, int length, const QByteArray& payload, int total)
{
    // Filler bytes get a fixed non-zero value. The length byte is written as given even when it
    // disagrees with the payload or the size, which lets the rejection rows build malformed keys.
    // Payload bytes that would fall past total are dropped.
    QByteArray b(total, '\x5a');
    b[0] = char(marker);
    b[1] = char(length);
    for (int i = 0; i < payload.size() && i + 2 < total; ++i) {
        b[i + 2] = payload[i];
    }
    return b;
}

QByteArray keyWithLength(const QByteArray& password, int total)
{
    // Builds a key of any total size with this program's marker, as another writer of the scheme
    // might, so the reader can be checked on sizes ScrambleKey itself never writes.
    return scrambleBytes(rawKey(markerOfThisProgram(), int(password.size()), password, total));
}

} // namespace

class TestKeyFile : public QObject
{
    Q_OBJECT

private slots:
    void fixedVector()
    {
        // "AB" with zero filler, worked out by hand from the scheme: marker D7, length 2.
        const QByteArray expected = QByteArray::fromHex("4aa1812100000000000000000000" "00a1");
        QCOMPARE(MODKEY::ScrambleKey(QStringLiteral("AB"), QByteArray(14, '\0')).value(),
                 expected);
        QCOMPARE(MODKEY::UnscrambleKey(expected).value(), QStringLiteral("AB"));
    }

    void roundTripAllLengthsAndBytes_data()
    {
        QTest::addColumn<QByteArray>("password");
        // One row per allowed length, filled with ascending letters from A, so every length up to
        // MaxPasswordLength is written and read back.
        for (int length = 0; length <= MODKEY::MaxPasswordLength; ++length) {
            QByteArray ascending;
            for (int i = 0; i < length; ++i) {
                ascending.append(char(0x41 + i));
            }
            QTest::addRow("length %d", length) << ascending;
        }
        // Every byte value of the code page, fourteen at a time.
        for (int start = 0; start < 256; start += 14) {
            QByteArray chunk;
            // The starts 0, 14, ... 252 give nineteen rows, and the last row holds only the four
            // bytes 252 to 255.
            for (int b = start; b < std::min(256, start + 14); ++b) {
                chunk.append(char(b));
            }
            QTest::addRow("bytes %d", start) << chunk;
        }
    }

    void roundTripAllLengthsAndBytes()
    {
        QFETCH(QByteArray, password);
        // The raw bytes first go to text and back, so each row also proves the code-page
        // conversion loses nothing for those bytes before the key is built from the text.
        const QString text = MODKEY::fromWindows1252(password);
        QCOMPARE(MODKEY::toWindows1252(text).value(), password);
        // The one-argument ScrambleKey is called three times per row, and each result must have
        // KeyLength bytes and decode to the same text.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto key = MODKEY::ScrambleKey(text);
            QVERIFY(key);
            QCOMPARE(key->size(), MODKEY::KeyLength);
            QCOMPARE(MODKEY::UnscrambleKey(*key).value(), text);
        }
    }

    void unwritablePasswords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addRow("15 characters") << QStringLiteral("abcdefghijklmno");
        QTest::addRow("outside the code page") << QStringLiteral("clave\u4e2d");
        QTest::addRow("emoji") << QString::fromUtf8("ok\xF0\x9F\x98\x80");
    }

    void unwritablePasswords()
    {
        QFETCH(QString, password);
        // ScrambleKey refuses these passwords, and WriteKeyFile must then fail without creating
        // the file.
        QVERIFY(!MODKEY::ScrambleKey(password));
        QTemporaryDir dir;
        QVERIFY(!MODKEY::WriteKeyFile(dir.filePath("x.key"), password));
        QVERIFY(!QFile::exists(dir.filePath("x.key")));
    }

    void rejectedContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        const quint8 marker = markerOfThisProgram();
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("one byte") << QByteArray(1, 'x');
        QTest::addRow("two bytes") << QByteArray(2, 'x');
        // Flipping the low bit gives a marker that differs from this program's, while the rest
        // stays a well-formed key.
        QTest::addRow("wrong marker") << scrambleBytes(rawKey(marker ^ 1, 3, "abc", 16));
        // Sixteen bytes leave room for fourteen characters after the marker and length, so a
        // length byte of 15 cannot fit. Likewise three bytes leave room for one character, not the
        // two claimed in the next row.
        QTest::addRow("15 characters in 16 bytes") << scrambleBytes(rawKey(marker, 15, {}, 16));
        QTest::addRow("2 characters in 3 bytes") << scrambleBytes(rawKey(marker, 2, {}, 3));
        QTest::addRow("length byte 255") << scrambleBytes(rawKey(marker, 255, {}, 16));
    }

    void rejectedContent()
    {
        QFETCH(QByteArray, content);
        QVERIFY(!MODKEY::UnscrambleKey(content));
    }

    void readerAcceptsOtherLengths()
    {
        // Twenty bytes hold the marker, the length, five characters and thirteen filler bytes.
        // Three bytes hold only the marker, a zero length and one filler byte.
        const QByteArray twenty = keyWithLength("clave", 20);
        QCOMPARE(twenty.size(), 20);
        QCOMPARE(MODKEY::UnscrambleKey(twenty).value(), QStringLiteral("clave"));
        const QByteArray three = keyWithLength("", 3);
        QCOMPARE(MODKEY::UnscrambleKey(three).value(), QString());
    }

    void filesOnDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("OFICINA.key");
        QVERIFY(!MODKEY::ReadKeyFile(path)); // missing
        QVERIFY(MODKEY::WriteKeyFile(path, QStringLiteral("secreto")));
        // A written key file holds exactly sixteen bytes.
        QCOMPARE(QFileInfo(path).size(), 16);
        QCOMPARE(MODKEY::ReadKeyFile(path).value(), QStringLiteral("secreto"));
        // An empty password is a valid key and reads back as an empty string, not as a failure.
        QVERIFY(MODKEY::WriteKeyFile(path, QString()));
        QCOMPARE(MODKEY::ReadKeyFile(path).value(), QString());

        // A rejected file is closed again at once: it can be replaced and read.
        QFile corrupt(path);
        // Opening write-only truncates the file, so it now holds just these two bytes.
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("zz");
        corrupt.close();
        QVERIFY(!MODKEY::ReadKeyFile(path));
        QVERIFY(MODKEY::WriteKeyFile(path, QStringLiteral("otra")));
        QCOMPARE(MODKEY::ReadKeyFile(path).value(), QStringLiteral("otra"));

        // Only the first 255 bytes are read: a longer file is not a key.
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write(QByteArray(300, '\x11'));
        corrupt.close();
        QVERIFY(!MODKEY::ReadKeyFile(path));
    }

    void keyFilePath()
    {
        // Only the extension changes; the directory and base name are kept.
        QCOMPARE(MODKEY::keyFilePath(QStringLiteral("/eval/OFICINA.pue")),
                 QStringLiteral("/eval/OFICINA.key"));
    }
};

// Runs the slots without a GUI application object. The moc include is needed because TestKeyFile
// is declared in this source file.
QTEST_GUILESS_MAIN(TestKeyFile)
#include "test_keyfile.moc"

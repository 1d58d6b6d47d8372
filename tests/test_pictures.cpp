// The embedded pictures: every item picture and answer face is there, has its size and its
// sixteen colours, is stored as the uncompressed 4-bit bitmap the questionnaire expects, and
// is found by name whatever the case.

#include "platform/PictureStore.h"

#include <QFile>
#include <QSet>
#include <QtEndian>
#include <QtTest>

using namespace desklab;

namespace {

// Size every item picture must have, in pixels; storedAsFourBitBitmaps also expects it in each
// item's bitmap header.
const QSize ItemSize(326, 283);
// Names of the four answer faces; where a size is checked for them it is 70 by 30 pixels.
const QStringList AnswerFaces = {QStringLiteral("SICON"), QStringLiteral("SISIN"),
                                 QStringLiteral("NOCON"), QStringLiteral("NOSIN")};

// Counts distinct colours by converting to ARGB32 and collecting every pixel into a set, so the
// result is the colours actually used, not the palette's length, and two pixels differing only in
// alpha count twice.
int colourCount(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(rgb.pixel(x, y));
    return colours.size();
}

// Reports whether any pixel is a clear green: green at least 0x80 with red and blue both below
// 0x40. For example 0x00C000 passes, while a grey 0x808080 fails on its red. The RGB32 conversion
// lets pixel() return a 32-bit colour whatever the stored format.
bool hasGreen(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            if (qGreen(c) >= 0x80 && qRed(c) < 0x40 && qBlue(c) < 0x40)
                return true;
        }
    return false;
}

// Reads an unsigned 32-bit little-endian value at a byte offset; there is no bounds check, so the
// caller checks the data's length first.
quint32 le32(const QByteArray& data, int offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

// The 16-bit counterpart, for the bits-per-pixel field.
quint16 le16(const QByteArray& data, int offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

} // namespace

// Each slot with a _data partner runs once per row that partner adds, and each row is named after
// its picture so a failure names it.
class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void itemList();
    void itemPictures_data();
    void itemPictures();
    void picturesDiffer();
    void storedAsFourBitBitmaps_data();
    void storedAsFourBitBitmaps();
    void otherPictures_data();
    void otherPictures();
    void answerFacesShowTheirTick_data();
    void answerFacesShowTheirTick();
    void namesIgnoreCase_data();
    void namesIgnoreCase();
    void unknownNames_data();
    void unknownNames();
};

void TestPictures::itemList()
{
    const QStringList names = itemPictureNames();
    QCOMPARE(names.size(), 57);
    // Building a set drops duplicates, so equal sizes mean no name is listed twice.
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    QVERIFY(names.contains(QStringLiteral("P36N")));
    QVERIFY(names.contains(QStringLiteral("PP9")));
    // A name starting with '#' fails, and the message names it.
    for (const QString& name : names)
        QVERIFY2(!name.startsWith(QLatin1Char('#')), qPrintable(name));
}

void TestPictures::itemPictures_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : itemPictureNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestPictures::itemPictures()
{
    QFETCH(QString, name);
    // The existence query and the loader must both accept the name.
    QVERIFY(pictureExists(name));
    const QImage picture = loadPicture(name);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), ItemSize);
    // At most sixteen distinct colours, as the 4-bit format checked below allows.
    QVERIFY(colourCount(picture) <= 16);
    // A picture is a drawing, not a blank sheet.
    QVERIFY(colourCount(picture) >= 3);
}

// Two names drawn alike point at a slip in the drawing table.
void TestPictures::picturesDiffer()
{
    // Keyed by the raw pixel bytes, so an exact repeat is caught together with the name of the
    // picture it repeats.
    QHash<QByteArray, QString> seen;
    for (const QString& name : itemPictureNames() + AnswerFaces) {
        // Converting to RGB32 first makes pictures stored in different formats compare by colour
        // rather than by encoding.
        const QImage picture = loadPicture(name).convertToFormat(QImage::Format_RGB32);
        const QByteArray pixels(reinterpret_cast<const char*>(picture.constBits()),
                                int(picture.sizeInBytes()));
        QVERIFY2(!seen.contains(pixels),
                 qPrintable(name + QStringLiteral(" repeats ") + seen.value(pixels)));
        seen.insert(pixels, name);
    }
}

void TestPictures::storedAsFourBitBitmaps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    // Worked example for an item: a 326-pixel row of 4-bit pixels is 163 bytes, padded to 164; 164
    // × 283 rows is 46412, plus 118 gives 46530.
    QTest::addColumn<int>("fileSize");
    // 118 bytes of headers and palette, then rows of 4-bit pixels padded to 4 bytes.
    for (const QString& name : itemPictureNames())
        QTest::newRow(qPrintable(name)) << name << ItemSize << 46530;
    // For a 70-pixel face row: 35 bytes padded to 36, so 118 + 36 × 30 = 1198.
    for (const QString& name : AnswerFaces)
        QTest::newRow(qPrintable(name)) << name << QSize(70, 30) << 118 + 36 * 30;
}

void TestPictures::storedAsFourBitBitmaps()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, fileSize);
    // Reads the raw resource bytes under the stored upper-case name rather than the decoded image,
    // so the file layout itself is checked.
    QFile file(QStringLiteral(":/pictures/") + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // The length check comes first: a failed QCOMPARE returns, so the header reads below never run
    // past a short file.
    QCOMPARE(data.size(), fileSize);
    // BMP fields by offset: file size at 2; pixel-data offset at 10, which is 118 (14-byte file
    // header, 40-byte info header and 16 four-byte palette entries); info header size at 14; width
    // and height at 18 and 22; bits per pixel at 28; compression 0, meaning none, at 30; colours
    // used at 46.
    QCOMPARE(data.left(2), QByteArray("BM"));
    QCOMPARE(le32(data, 2), quint32(fileSize));
    QCOMPARE(le32(data, 10), quint32(118));
    QCOMPARE(le32(data, 14), quint32(40));
    QCOMPARE(int(le32(data, 18)), size.width());
    QCOMPARE(int(le32(data, 22)), size.height());
    QCOMPARE(le16(data, 28), quint16(4));
    QCOMPARE(le32(data, 30), quint32(0));
    QCOMPARE(le32(data, 46), quint32(16));
}

void TestPictures::otherPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("transparentCorner");
    for (const QString& name : AnswerFaces)
        QTest::newRow(qPrintable(name)) << name << QSize(70, 30) << false;
    // ICONO and the toolbar and button pictures expect a transparent top-left pixel; the answer
    // faces and ABOUT expect an opaque one.
    QTest::newRow("ICONO") << "ICONO" << QSize(32, 32) << true;
    for (const char* name :
         {"TB_SALIR2", "TB_ANYADIR", "TB_BORRAR", "TB_MODIFICAR", "TB_CUESTIONARIO",
          "TB_RESULTADOS", "TB_UTILI", "Q_AYUDA", "Q_PRIMERO", "Q_ANTERIOR", "Q_ULTIMO", "Q_IRA"})
        QTest::newRow(name) << QString::fromLatin1(name) << QSize(32, 32) << true;
    QTest::newRow("TB_ABRIR") << "TB_ABRIR" << QSize(16, 16) << true;
    QTest::newRow("TB_AYUDA") << "TB_AYUDA" << QSize(16, 16) << true;
    QTest::newRow("Q_SIGUIENTE") << "Q_SIGUIENTE" << QSize(64, 32) << true;
    QTest::newRow("LOGO") << "LOGO" << QSize(400, 200) << true;
    QTest::newRow("ABOUT") << "ABOUT" << QSize(420, 280) << false;
}

void TestPictures::otherPictures()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, transparentCorner);
    const QImage picture = loadPicture(name);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), size);
    // Allows one more distinct colour than itemPictures does.
    QVERIFY(colourCount(picture) <= 17);
    // Toolbar and button pictures sit on the button's own face.
    QCOMPARE(qAlpha(picture.pixel(0, 0)) == 0, transparentCorner);
}

void TestPictures::answerFacesShowTheirTick_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ticked");
    // Faces whose name ends in CON expect a green mark, those ending in SIN none.
    QTest::newRow("SICON") << "SICON" << true;
    QTest::newRow("SISIN") << "SISIN" << false;
    QTest::newRow("NOCON") << "NOCON" << true;
    QTest::newRow("NOSIN") << "NOSIN" << false;
}

void TestPictures::answerFacesShowTheirTick()
{
    QFETCH(QString, name);
    QFETCH(bool, ticked);
    // Only the presence of a clear green pixel is checked, not where it is.
    QCOMPARE(hasGreen(loadPicture(name)), ticked);
}

void TestPictures::namesIgnoreCase_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("stored");
    // Lower, mixed and upper case requests, each paired with the name as stored.
    QTest::newRow("sicon") << "sicon"
                           << "SICON";
    QTest::newRow("nosin") << "nosin"
                           << "NOSIN";
    QTest::newRow("icono") << "icono"
                           << "ICONO";
    QTest::newRow("p36n") << "p36n"
                          << "P36N";
    QTest::newRow("P1f") << "P1f"
                         << "P1F";
    QTest::newRow("Tb_Anyadir") << "Tb_Anyadir"
                                << "TB_ANYADIR";
}

void TestPictures::namesIgnoreCase()
{
    QFETCH(QString, asked);
    QFETCH(QString, stored);
    QVERIFY(pictureExists(asked));
    const QImage picture = loadPicture(asked);
    QVERIFY(!picture.isNull());
    // QImage equality compares pixels, so the picture found through the differently cased name
    // must match the stored one exactly.
    QCOMPARE(picture, loadPicture(stored));
}

void TestPictures::unknownNames_data()
{
    QTest::addColumn<QString>("name");
    // The lookup must not trim blanks, strip an extension, accept an empty name or reach other
    // files through a relative path.
    QTest::newRow("unknown") << "P99";
    QTest::newRow("empty") << "";
    QTest::newRow("with extension") << "P10.bmp";
    QTest::newRow("blank around") << " P10 ";
    QTest::newRow("the list") << "../picturelist/pictures.txt";
}

void TestPictures::unknownNames()
{
    QFETCH(QString, name);
    QVERIFY(!pictureExists(name));
    // Rejection shows both ways: no existence, and a null image rather than an error.
    QVERIFY(loadPicture(name).isNull());
}

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"

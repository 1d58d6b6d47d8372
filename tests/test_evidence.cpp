/*
 * Exercises the evidence kept with each workstation: observations and photographs stored in an
 * answers file, and how they pass through session, merge, password change, reports, exports and
 * the command-line tool. Fake phone pictures are built in memory as a JPEG with a hand-written
 * big-endian EXIF block, so the tests can check rotation, scaling and metadata removal. File gives
 * each test a fresh two-workstation answers file with an open session. evidenceIn reads back
 * through a separate connection, so it sees only what reached the file. runShim drives desklab-cli
 * under a preloaded shim that kills the process, or fails a write, at a chosen call.
 */
#include "CliRunner.h"
#include "PairFixture.h"
#include "PdfText.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/Observations.h"
#include "answers/Photos.h"
#include "register/WorkstationRegister.h"
#include "results/PhotoAnnex.h"
#include "utilities/Merge.h"
#include "utilities/PasswordChange.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

using namespace desklab;
using namespace pairfixture;

namespace {

// Appends the low 16 bits of v most significant byte first, the byte order the "MM" TIFF header
// announces.
void put16(QByteArray& b, int v)
{
    b.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}
// Writes the high half before the low half, so the 32-bit value is big-endian too.
void put32(QByteArray& b, quint32 v)
{
    put16(b, int(v >> 16));
    put16(b, int(v & 0xFFFF));
}
// One 12-byte IFD entry: tag, type, count, then a 4-byte value or offset. A value that fits in 4
// bytes is stored inline and left-justified.
void entry(QByteArray& b, int tag, int type, quint32 count, quint32 value)
{
    put16(b, tag);
    put16(b, type);
    put32(b, count);
    put32(b, value);
}

// A big-endian EXIF block: orientation 6 (the picture must be turned a quarter clockwise to
// stand upright), a camera make "CamaraDePrueba" and a GPS latitude of 40° 25' N.
QByteArray exifBlock()
{
    // Offsets below count from this "MM" byte, not from the "Exif" prefix added at the end. After
    // the magic 42, IFD0 starts at offset 8.
    QByteArray t("MM");
    put16(t, 42);
    put32(t, 8);
    // 8 header bytes + 2 for the entry count + 3 entries of 12 + 4 for the next-IFD link gives 50,
    // where the make string starts.
    const quint32 make = 8 + 2 + 3 * 12 + 4; // after IFD0
    // The make takes 16 bytes (15 counted, plus one pad byte), so the GPS IFD starts at 66.
    const quint32 gps = make + 16;
    put16(t, 3);
    entry(t, 0x010F, 2, 15, make);
    // Orientation is a SHORT stored inline: the value 6 in the first two bytes and zero padding in
    // the other two.
    put16(t, 0x0112), put16(t, 3), put32(t, 1), put16(t, 6), put16(t, 0);
    entry(t, 0x8825, 4, 1, gps);
    put32(t, 0);
    // 15 bytes are the 14 letters plus their NUL, matching count 15. The extra NUL pads the string
    // to 16 so the GPS IFD lands at offset 66.
    t.append("CamaraDePrueba", 15).append('\0');
    // 66 + 2 + 2 entries of 12 + 4 puts the three rationals at offset 96.
    const quint32 rationals = gps + 2 + 2 * 12 + 4;
    put16(t, 2);
    // A two-byte ASCII value ('N' and its NUL) fits inline, so 'N' goes in the top byte of the
    // value field.
    entry(t, 0x0001, 2, 2, quint32('N') << 24);
    entry(t, 0x0002, 5, 3, rationals);
    put32(t, 0);
    // Three rationals, each numerator then denominator: 40/1 degrees, 25/1 minutes, 0/1 seconds.
    for (quint32 v : {40u, 1u, 25u, 1u, 0u, 1u}) {
        put32(t, v);
    }
    return QByteArray("Exif\0\0", 6) + t;
}

// A JPEG of width x height, its left half red and right half blue, with the EXIF block in an
// APP1 segment right after the start marker, as a phone writes it.
QByteArray jpegWithExif(int width, int height)
{
    // Red fills the left half, so a quarter turn clockwise must bring red to the top. The tests
    // use that to see whether orientation was applied.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    const QByteArray exif = exifBlock();
    QByteArray app1("\xFF\xE1", 2);
    // The APP1 length counts its own two bytes and the payload, but not the FF E1 marker.
    put16(app1, int(exif.size()) + 2);
    // The first two bytes are the start-of-image marker, so APP1 goes directly after it, ahead of
    // the writer's own segments.
    return plain.left(2) + app1 + exif + plain.mid(2);
}

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // Fully transparent pixels, used to check what colour transparency turns into once stored as
    // JPEG.
    image.fill(Qt::transparent);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Fails on a short write as well as on an open failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// killed reflects a crash exit; code and err only mean something when the process exited normally.
struct ShimRun
{
    bool killed = false;
    int code = 0;
    QString err;
    int calls = -1; // the calls the shim saw, when the process ended by itself
};

// desklab-cli with the crash shim preloaded: killed at the Nth file-changing call, or with
// the Nth write failing as on a full disk.
ShimRun runShim(const QStringList& args, int n, bool enospc, const QString& folder)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString countFile = folder + "/calls.txt";
    // A count left from an earlier step would read as this run's calls, so it is removed first.
    QFile::remove(countFile);
    env.insert("LD_PRELOAD", DESKLAB_CRASH_SHIM);
    // A preloaded library ahead of the ASan runtime would otherwise make ASan refuse to start.
    // Leak reports are turned off as well.
    env.insert("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
    env.insert("DESKLAB_CRASH_AT", QString::number(n));
    env.insert("DESKLAB_CRASH_COUNT", countFile);
    if (enospc) {
        env.insert("DESKLAB_CRASH_MODE", "enospc");
    }
    p.setProcessEnvironment(env);
    p.start(DESKLAB_BIN_DIR "/desklab-cli", args);
    p.waitForStarted();
    // The command reads the file password from standard input; closing the channel ends that
    // input.
    p.write("clave\n");
    p.closeWriteChannel();
    p.waitForFinished(60000);
    ShimRun r;
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.code = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    QFile count(countFile);
    // The count is read only if the file exists. Otherwise calls stays -1, which the tests take to
    // mean the shim stopped the process.
    if (count.open(QIODevice::ReadOnly)) {
        r.calls = count.readAll().trimmed().toInt();
    }
    return r;
}

// Each channel may differ by up to 39, so JPEG compression and PDF rendering still count as the
// same colour.
bool near(QRgb a, QColor b)
{
    return qAbs(qRed(a) - b.red()) < 40 && qAbs(qGreen(a) - b.green()) < 40 &&
           qAbs(qBlue(a) - b.blue()) < 40;
}

// An answers file with workstations 1/1 and 1/2 (password "clave") opened in a session.
struct File
{
    // Declared before session, so it is destroyed after it: the session closes before the
    // temporary folder is removed.
    QTemporaryDir dir;
    QString path;
    AnswersSession session;

    File()
    {
        path = dir.filePath("EVID.pue");
        makeFile(path, "clave", numbered("1", 2, ""));
        // The key must be read before open; open then uses the session's FileConnection.
        session.readKey(path, "clave");
        session.open(nullptr);
    }
    Database* db() { return &session.FileConnection; }
    // Each call builds a fresh 64x32 picture with EXIF, so a batch of them holds equal images.
    PreparedPhoto photo(const QString& numero = {}, const QString& pie = {})
    {
        PreparedPhoto p;
        Photos::prepare(jpegWithExif(64, 32), &p, nullptr);
        p.numero = numero;
        p.pie = pie;
        return p;
    }
    void observe(const QString& numP, const QString& numero, const QString& text)
    {
        QString message;
        // Stores one observation for workstation 1/numP and fails the current test with the
        // message if it is refused.
        QVERIFY2(Observations::store(db(), {{"1", numP, numero, text}}, nullptr, &message, nullptr),
                 qPrintable(message));
    }
    // "item=text;..." and "numero:pie;..." of one workstation, read through a new connection.
    static QString evidenceIn(const QString& path, const QString& password, const QString& grupo,
                              const QString& numP)
    {
        // A new connection rather than the session's, so only data written to the file is seen.
        Database db;
        if (!AnswersFile::open(&db, path, password, nullptr)) {
            // Returns an error string instead of failing, so the comparison prints what went
            // wrong.
            return "not opened";
        }
        QMap<QString, QString> obs;
        QList<PhotoInfo> photos;
        Observations::readWorkstation(&db, grupo, numP, &obs, nullptr);
        Photos::list(&db, grupo, numP, &photos, nullptr);
        QStringList parts;
        // QMap iterates in key order, so observations come out sorted by item, before any
        // photographs. Nothing stored gives an empty string.
        for (auto it = obs.cbegin(); it != obs.cend(); ++it) {
            parts << it.key() + "=" + it.value();
        }
        for (const PhotoInfo& p : photos) {
            QByteArray jpeg;
            // "(no image)" is appended to a listed photo whose image bytes cannot be read.
            parts << p.numero + ":" + p.pie +
                         (Photos::readImage(&db, p.id, &jpeg, nullptr) ? "" : "(no image)");
        }
        return parts.join(';');
    }
};

} // namespace

class TestEvidence : public QObject
{
    Q_OBJECT

private slots:
    // Every test builds JPEGs through QImageWriter, so a missing jpeg plugin stops the whole run
    // here.
    void initTestCase() { QVERIFY(QImageWriter::supportedImageFormats().contains("jpeg")); }

    // The phone's picture arrives upright, scaled to the long side allowed, with nothing of
    // its EXIF block left: no location, no camera.
    void photoRoundTrip()
    {
        File f;
        const QString image = f.dir.filePath("movil.jpg");
        // Orientation 6 turns 2400x1200 into 1200x2400. Scaling the long side to 1600 gives
        // 800x1600, the size checked below.
        QVERIFY(writeFile(image, jpegWithExif(2400, 1200)));
        PreparedPhoto p;
        QString message;
        QVERIFY2(Photos::prepareFile(image, &p, &message), qPrintable(message));
        p.numero = "5";
        p.pie = "Ventana sin persiana";
        QVERIFY2(Photos::add(f.db(), "1", "1", {p}, nullptr, &message, nullptr),
                 qPrintable(message));
        QStringList written;
        const QString out = f.dir.filePath("fuera");
        QDir().mkdir(out);
        QVERIFY2(Photos::extract(f.db(), "1", "1", out, &written, &message), qPrintable(message));
        QCOMPARE(written, QStringList{"Grupo 1 puesto 1 - item 5 - 1.jpg"});
        QFile file(out + "/" + written.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The EXIF marker, the make string and any APP1 marker must all be gone from the stored
        // bytes.
        QVERIFY(!bytes.contains("Exif"));
        QVERIFY(!bytes.contains("CamaraDePrueba"));
        QVERIFY(!bytes.contains(QByteArray("\xFF\xE1", 2)));
        QImage back;
        QVERIFY(back.loadFromData(bytes, "jpeg"));
        QCOMPARE(back.size(), QSize(800, 1600)); // upright, long side 1600
        // After the clockwise turn the red left half is on top: (400,100) near the top is red, and
        // (400,1500) near the bottom is blue.
        QVERIFY(near(back.pixel(400, 100), Qt::red));
        QVERIFY(near(back.pixel(400, 1500), Qt::blue));
        QList<PhotoInfo> list;
        QVERIFY(Photos::list(f.db(), "1", "1", &list, nullptr));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().size, QSize(800, 1600));
        QCOMPARE(list.first().pie, QStringLiteral("Ventana sin persiana"));
        // A second extraction keeps the file already there and says so.
        QVERIFY(!Photos::extract(f.db(), "1", "1", out, &written, &message));
        QVERIFY(message.contains("Ya existen"));
    }

    void badImagesRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("words");
        const QByteArray jpeg = jpegWithExif(300, 200);
        QTest::addRow("text") << QByteArray("no soy una imagen\n") << "no es una imagen";
        QTest::addRow("empty") << QByteArray() << "no es una imagen";
        // Two thirds of a valid JPEG: the header parses but the data ends early.
        QTest::addRow("cut jpeg") << jpeg.left(jpeg.size() * 2 / 3) << "incompleto";
        QByteArray gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
        QTest::addRow("gif") << gif << "no es una imagen";
        // A JPEG whose frame header claims 60000 x 60000 pixels: refused before anything is
        // decoded.
        QByteArray huge = jpeg;
        // In the SOF0 segment, after the FF C0 marker, come a 2-byte length and a 1-byte
        // precision. Height therefore sits at +5 and width at +7, both big-endian.
        const qsizetype frame = huge.indexOf(QByteArray("\xFF\xC0", 2));
        // A 0 here would mean the marker was not found (-1) or was at the very start.
        QVERIFY(frame > 0);
        qToBigEndian<quint16>(60000, huge.data() + frame + 5);
        qToBigEndian<quint16>(60000, huge.data() + frame + 7);
        QTest::addRow("huge header") << huge << "excesivo";
    }

    void badImagesRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, words);
        File f;
        const QString image = f.dir.filePath("foto.jpg");
        QVERIFY(writeFile(image, bytes));
        PreparedPhoto p;
        QString message;
        QVERIFY(!Photos::prepareFile(image, &p, &message));
        // The message must give both the reason and the file's name.
        QVERIFY2(message.contains(words) && message.contains("foto.jpg"), qPrintable(message));
        // A refused file must not even create the photo table.
        QVERIFY(!Photos::exists(f.db())); // nothing stored, not even the table
    }

    void transparentPngBecomesJpeg()
    {
        PreparedPhoto p;
        // 40x20 is under any size limit, so the size survives unchanged. Only the transparency has
        // to be flattened, which the pixel check shows ends up near white.
        QVERIFY(Photos::prepare(pngOf(40, 20), &p, nullptr));
        QImage back;
        QVERIFY(back.loadFromData(p.jpeg, "jpeg"));
        QCOMPARE(back.size(), QSize(40, 20));
        QVERIFY(near(back.pixel(5, 5), Qt::white));
    }

    // At most 30 per workstation: a batch that would pass it stores none of its photos.
    void limitPerWorkstation()
    {
        File f;
        // MaxPerWorkstation - 1 copies of one photo, leaving room for exactly one more.
        QList<PreparedPhoto> batch(Photos::MaxPerWorkstation - 1, f.photo());
        QString message;
        QVERIFY(Photos::add(f.db(), "1", "1", batch, nullptr, &message, nullptr));
        // 29 stored plus 2 would make 31, so the whole batch is refused and the count stays at 29.
        QVERIFY(!Photos::add(f.db(), "1", "1", {f.photo(), f.photo()}, nullptr, &message, nullptr));
        QVERIFY(message.contains("30"));
        QCOMPARE(Photos::count(f.db(), "1", "1"), Photos::MaxPerWorkstation - 1);
        // A single photo still fits and brings the count to exactly the maximum.
        QVERIFY(Photos::add(f.db(), "1", "1", {f.photo()}, nullptr, &message, nullptr));
        QCOMPARE(Photos::count(f.db(), "1", "1"), Photos::MaxPerWorkstation);
        // The limit and the count are per workstation; 1/2 is untouched.
        QCOMPARE(Photos::count(f.db(), "1", "2"), 0);
    }

    void textsChecked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("plain") << "pantalla a 40 cm de los ojos" << true;
        // 250 characters is the longest text accepted; one more is refused.
        QTest::addRow("250 characters") << QString(250, 'x') << true;
        QTest::addRow("251 characters") << QString(251, 'x') << false;
        QTest::addRow("tab") << "ventana\tdetrás" << false;
        QTest::addRow("line end") << "ventana\ndetrás" << false;
        QTest::addRow("escape") << "a\x1b[2Jb" << false;
    }

    void textsChecked()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        File f;
        QString message;
        QCOMPARE(Observations::store(f.db(), {{"1", "1", "5", text}}, nullptr, &message, nullptr),
                 accepted);
        // A refused text must leave nothing behind, so the expected string is empty.
        QCOMPARE(File::evidenceIn(f.path, "clave", "1", "1"), accepted ? "5=" + text : "");
        // The caption check is skipped only for a text accepted as an observation but longer than
        // Photos::CaptionLength. Every other row expects validateCaption to agree with the
        // observation verdict.
        if (text.size() <= Photos::CaptionLength || !accepted) {
            QCOMPARE(Photos::validateCaption(text).isEmpty(), accepted);
        }
    }

    void emptyObservationRemovesIt()
    {
        File f;
        // Surrounding blanks are trimmed before storing, as the read-back shows.
        f.observe("1", "31a", "  silla sin ruedas ");
        QCOMPARE(File::evidenceIn(f.path, "clave", "1", "1"), QStringLiteral("31a=silla sin ruedas"));
        // "31A" matches the stored "31a", and a blank text deletes the observation instead of
        // storing nothing.
        f.observe("1", "31A", "   ");
        QCOMPARE(File::evidenceIn(f.path, "clave", "1", "1"), QString());
    }

    // A file holding the tables opens; one whose tables are not as written is foreign.
    void schemaCheck_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("opens");
        QTest::addRow("as written") << "" << true;
        QTest::addRow("index dropped") << "DROP INDEX FOTOS_PUESTO" << false;
        QTest::addRow("another index") << "CREATE INDEX otro ON OBSERVACIONES (texto)" << false;
        QTest::addRow("wider caption")
            << "DROP TABLE FOTOS; CREATE TABLE FOTOS (id INTEGER PRIMARY KEY, grupo, num_p, "
               "numero, pie, ancho, alto, imagen); CREATE INDEX FOTOS_PUESTO ON FOTOS (grupo, num_p)"
            << false;
    }

    void schemaCheck()
    {
        QFETCH(QString, change);
        QFETCH(bool, opens);
        File f;
        // An observation and a photo are stored first, so both tables exist before the schema is
        // changed.
        f.observe("1", "5", "nota");
        QVERIFY(Photos::add(f.db(), "1", "1", {f.photo()}, nullptr, nullptr, nullptr));
        // An empty change splits into no statements, which leaves the tables as written.
        for (const QString& sql : change.split("; ", Qt::SkipEmptyParts)) {
            QVERIFY(f.db()->exec(sql));
        }
        Database db;
        // A fresh connection runs the open-time schema check on what was changed.
        QCOMPARE(AnswersFile::open(&db, f.path, "clave", nullptr), opens);
    }

    // The evidence follows its workstation through modify and delete.
    void modifyAndDelete()
    {
        File f;
        f.observe("1", "5", "nota uno");
        f.observe("2", "7", "nota dos");
        QVERIFY(Photos::add(f.db(), "1", "1", {f.photo("5", "uno")}, nullptr, nullptr, nullptr));
        QVERIFY(Photos::add(f.db(), "1", "2", {f.photo("", "dos")}, nullptr, nullptr, nullptr));
        // findBuscar positions the session on workstation 1/1, the one modify then changes.
        QVERIFY(f.session.findBuscar(AnswersFile::buscarKey("1", "1")));
        QVERIFY(WorkstationRegister::modify(f.session, {"9", "P1", "4", "G1"}).message.isEmpty());
        QCOMPARE(File::evidenceIn(f.path, "clave", "1", "1"), QString());
        // After the modify the evidence of 1/1 is found under grupo 4, num 9, with nothing left at
        // 1/1.
        QCOMPARE(File::evidenceIn(f.path, "clave", "4", "9"), QStringLiteral("5=nota uno;5:uno"));
        QVERIFY(f.session.findBuscar(AnswersFile::buscarKey("1", "2")));
        // remove acts on the session's current workstation, 1/2 after the findBuscar above.
        WorkstationRegister::remove(f.session);
        QCOMPARE(File::evidenceIn(f.path, "clave", "1", "2"), QString());
        // Deleting 1/2 must not touch the evidence moved to 4/9.
        QCOMPARE(File::evidenceIn(f.path, "clave", "4", "9"), QStringLiteral("5=nota uno;5:uno"));
    }

    void mergeAndPasswordChange()
    {
        File f;
        const QString src = f.dir.filePath("FUENTE.pue");
        QVERIFY(makeFile(src, "fuente", numbered("3", 2, "")));
        {
            // The inner scope closes the source connection before Merge reads the file.
            Database db;
            QVERIFY(AnswersFile::open(&db, src, "fuente", nullptr));
            QVERIFY(Observations::store(&db, {{"3", "2", "12", "reflejos"}}, nullptr, nullptr,
                                        nullptr));
            QVERIFY(Photos::add(&db, "3", "2", {f.photo("12", "reflejo")}, nullptr, nullptr,
                                nullptr));
        }
        // Evidence of the target's own, which must survive the merge next to what arrives.
        f.observe("1", "1", "propia");
        const Merge::Result merged = Merge::run(f.session, src, "fuente");
        QVERIFY2(merged.ok, qPrintable(merged.message));
        QCOMPARE(File::evidenceIn(f.path, "clave", "3", "2"), QStringLiteral("12=reflejos;12:reflejo"));
        QCOMPARE(File::evidenceIn(f.path, "clave", "1", "1"), QStringLiteral("1=propia"));
        // The session is closed before the password change; the reads below then open with the new
        // password.
        f.session.close();
        const PasswordChange::Result changed = PasswordChange::run({f.path, "clave", "nueva", "nueva"});
        QVERIFY(changed.changed);
        QCOMPARE(File::evidenceIn(f.path, "nueva", "3", "2"), QStringLiteral("12=reflejos;12:reflejo"));
        QCOMPARE(File::evidenceIn(f.path, "nueva", "1", "1"), QStringLiteral("1=propia"));
    }

    // Adding three photographs killed at every step, or with every write failing as on a full
    // disk: the file opens, is sound, and holds all three or none.
    void addingKilledOrOnAFullDisk_data()
    {
        QTest::addColumn<bool>("enospc");
        QTest::addRow("killed") << false;
        QTest::addRow("full disk") << true;
    }

    void addingKilledOrOnAFullDisk()
    {
        QFETCH(bool, enospc);
        QTemporaryDir master;
        const QString original = master.filePath("EVID.pue");
        // A clean copy of this file and its key is made for every step, so each run starts from
        // the same state.
        QVERIFY(makeFile(original, "clave", numbered("1", 2, "")));
        const QString image = master.filePath("foto.jpg");
        QVERIFY(writeFile(image, jpegWithExif(400, 300)));
        int refused = 0;
        // Step n stops the process at, or fails, the shim's nth call. The loop ends once n passes
        // the number of calls a run made by itself. The 2000 bound ends the loop if that never
        // happens.
        for (int n = 1; n < 2000; ++n) {
            QTemporaryDir dir;
            const QString path = dir.filePath("EVID.pue");
            QVERIFY(QFile::copy(original, path) && QFile::copy(master.filePath("EVID.key"),
                                                               dir.filePath("EVID.key")));
            const ShimRun run = runShim({"photo", "add", path, "--grupo", "1", "--num", "1", image,
                                         image, image},
                                        n, enospc, dir.path());
            // With write failures the process ends by itself. In kill mode it crashes exactly when
            // the shim left no call count.
            QCOMPARE(run.killed, !enospc && run.calls < 0);
            Database db;
            DbError error;
            QVERIFY2(AnswersFile::open(&db, path, "clave", &error),
                     qPrintable(QString("step %1: %2").arg(n).arg(error.description)));
            // The file must open and pass SQLite's integrity check after every interruption.
            QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            const int stored = Photos::count(&db, "1", "1");
            QVERIFY2(stored == 0 || stored == 3, qPrintable(QString("step %1: %2").arg(n).arg(stored)));
            // A run that ended by itself with a nonzero code refused the add: nothing stored and
            // an error printed.
            if (!run.killed && run.code != 0) {
                ++refused;
                QCOMPARE(stored, 0);
                QVERIFY(!run.err.isEmpty());
            }
            // n beyond the calls counted means the shim never stepped in, so the command must
            // succeed with all three photos. In full-disk mode at least one earlier step must have
            // been refused.
            if (run.calls >= 0 && n > run.calls) {
                QCOMPARE(run.code, 0);
                QCOMPARE(stored, 3);
                QVERIFY(!enospc || refused > 0);
                return;
            }
        }
        QFAIL("the command never completed");
    }

    // The complete report read back: the observation of a failed item under its line (not
    // that of an item that passes), and the annex pages with the photographs seen on them.
    // The observation rows added under the complete report's lines: only under failed items,
    // and a text too long for one row is cut at blanks into rows of about the same length,
    // never a row left with a word or two.
    void observationRows_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("rows");
        QTest::newRow("one row") << 100 << 1;
        QTest::newRow("just over one row") << 150 << 2;
        QTest::newRow("the longest") << 250 << 2;
    }
    void observationRows()
    {
        QFETCH(int, length);
        QFETCH(int, rows);
        QString text;
        // Repeats the 8-character "palabra " and cuts to the length, so breaks fall only at
        // blanks. For example, 150 gives 18 full words plus "pa" after trimming.
        while (text.size() < length) {
            text += QStringLiteral("palabra ");
        }
        text = text.left(length).trimmed();
        ReportData report({"GRUPO", "TITULO", "TIMPRE", "TOTRD", "TOTON", "TOTAL"});
        // Item 1 carries 1 in TOTRD and TOTAL, item 2 zeros. Only item 1's observation gets rows;
        // the text of "2" must not appear.
        report.addRow({"1", "Equipo", "1. Uno", 1, 0, 1});
        report.addRow({"1", "Equipo", "2. Dos", 0, 0, 0});
        QVector<CatalogueItem> catalogue(2);
        catalogue[0].numero = "1";
        catalogue[1].numero = "2";
        const ReportData out = PhotoAnnex::withObservations(report, catalogue,
                                                            {{"1", text}, {"2", "no se imprime"}});
        // The two item rows plus the observation rows inserted after row 0, so "2. Dos" moves to
        // row rows+1.
        QCOMPARE(out.rowCount(), 2 + rows);
        QStringList printed;
        for (int row = 1; row <= rows; ++row) {
            printed << out.value(row, "TIMPRE").toString();
            QCOMPARE(out.value(row, "TOTAL").toInt(), 0);
            QCOMPARE(out.value(row, "TITULO").toString(), QStringLiteral("Equipo"));
            // Each row must exceed the average row length minus 12. A split leaving a short tail
            // row fails this. For example, with 2 rows a 120-character line needs rows of over 48.
            QVERIFY2(printed.last().size() > PhotoAnnex::observationLine(text).size() / rows - 12,
                     qPrintable(printed.last()));
        }
        // Rejoining the rows with single blanks must give back the whole line, so no words are
        // lost or added.
        QCOMPARE(printed.join(' '), PhotoAnnex::observationLine(text));
        QCOMPARE(out.value(rows + 1, "TIMPRE").toString(), QStringLiteral("2. Dos"));
    }

    void reportsCarryTheEvidence()
    {
        File f; // answers "SN…": item 1 passes, item 2 fails
        f.observe("1", "1", "no se imprime");
        f.observe("1", "2", "letra pequeña en la pantalla");
        PreparedPhoto p = f.photo("2", "Pantalla vista de lado");
        // Replaces the 64x32 picture with a 1200x600 one, large enough to show its colours when
        // the annex page is rendered.
        QVERIFY(Photos::prepare(jpegWithExif(1200, 600), &p, nullptr));
        QVERIFY(Photos::add(f.db(), "1", "1", {p, p, p}, nullptr, nullptr, nullptr));
        f.session.close();
        const QString pdf = f.dir.filePath("completo.pdf");
        const QStringList pair{"--grupo", "1", "--num", "1"};
        QCOMPARE(runCli(QStringList{"report", "puesto-completo", f.path, "--pdf", pdf} + pair,
                        "clave\n").code, 0);
        const QString text = pdfToText(pdf);
        QVERIFY(!text.contains("no se imprime"));
        const QStringList lines = text.split('\n');
        int item2 = -1;
        for (int i = 0; i < lines.size(); ++i) {
            // The last line starting "2. " is taken as item 2's row, so an earlier match does not
            // count.
            if (lines[i].trimmed().startsWith("2. ")) {
                item2 = i;
            }
        }
        QVERIFY(item2 >= 0);
        const QString below = lines.mid(item2 + 1, 3).join(' ');
        QVERIFY2(below.contains("Observación: letra pequeña en la pantalla"), qPrintable(below));
        // pdftotext ends each page with a form feed, so the parts count the pages and last is the
        // final page number.
        const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
        const int last = int(pages.size());
        QVERIFY(pdfToText(pdf, last - 1).contains("ANEXO FOTOGRÁFICO"));
        // The annex starts on page last - 1: the page before it has no annex heading.
        QVERIFY(!pdfToText(pdf, last - 2).contains("ANEXO FOTOGRÁFICO"));
        QVERIFY(pdfToText(pdf, last - 1).contains("Fotografía 2 - Pregunta 2: Pantalla vista de lado"));
        QVERIFY(pdfToText(pdf, last).contains("Fotografía 3 - Pregunta 2: Pantalla vista de lado"));
        // The annex pages go on with the report's own numbers, under its page header.
        for (int page : {last - 1, last}) {
            const QString annex = pdfToText(pdf, page);
            QVERIFY2(annex.contains(QStringLiteral("Página %1").arg(page)), qPrintable(annex));
            QVERIFY(annex.contains("INFORME SOBRE LA SITUACIÓN DEL PUESTO"));
        }
        // The annex page as an image: the upright photographs show red above blue.
        QProcess render;
        // Renders only page last - 1 at 30 dpi, one PNG whose name starts with "anexo".
        render.start("pdftoppm", {"-png", "-r", "30", "-f", QString::number(last - 1), "-l",
                                  QString::number(last - 1), pdf, f.dir.filePath("anexo")});
        QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
        const QStringList shots = QDir(f.dir.path()).entryList({"anexo*.png"});
        QCOMPARE(shots.size(), 1);
        const QImage page(f.dir.filePath(shots.first()));
        int red = 0;
        int blue = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                red += near(page.pixel(x, y), Qt::red) ? 1 : 0;
                blue += near(page.pixel(x, y), Qt::blue) ? 1 : 0;
            }
        }
        // Each colour must cover more than a twentieth of the page. That shows the photographs are
        // drawn there and carry both halves.
        QVERIFY2(red > page.width() * page.height() / 20 && blue > page.width() * page.height() / 20,
                 qPrintable(QString("%1 %2").arg(red).arg(blue)));
        const QString summary = f.dir.filePath("resumen.pdf");
        QCOMPARE(runCli(QStringList{"report", "puesto-resumen", f.path, "--pdf", summary} + pair,
                        "clave\n").code, 0);
        QVERIFY(pdfToText(summary).contains("Fotografías del puesto: 3"));
    }

    // The workbook's sheet and the export database's table of observations, for the
    // workstations the user sees.
    void exportsCarryObservations()
    {
        File f;
        f.observe("1", "31a", "silla sin ruedas");
        f.observe("2", "5", "ventana sin persiana");
        f.session.close();
        const QString db = f.dir.filePath("salida.db");
        const QString book = f.dir.filePath("salida.xlsx");
        // The database export gets a second, blank input line. The database it writes then opens
        // below with an empty password.
        QCOMPARE(runCli({"export", f.path, db}, "clave\n\n").code, 0);
        QCOMPARE(runCli({"export", f.path, book}, "clave\n").code, 0);
        Database out;
        QVERIFY(out.open(db, {}, Database::Access::ReadOnly, nullptr));
        QList<DbRow> rows;
        QVERIFY(out.query("SELECT grupo || '|' || num_p || '|' || numero || '|' || texto FROM "
                          "OBSERVACIONES ORDER BY num_p",
                          {}, &rows, nullptr, nullptr));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("1|1|31a|silla sin ruedas"));
        QCOMPARE(rows[1].value(0).toString(), QStringLiteral("1|2|5|ventana sin persiana"));
        QProcess read;
        // Prints each row of the OBSERVACIONES sheet with cells joined by '|', header first, for a
        // plain string comparison.
        read.start("/usr/bin/python3",
                   {"-c",
                    "import openpyxl, sys\n"
                    "for r in openpyxl.load_workbook(sys.argv[1])['OBSERVACIONES'].iter_rows():\n"
                    "    print('|'.join(str(c.value) for c in r))",
                    book});
        QVERIFY(read.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(read.readAllStandardOutput()),
                 QStringLiteral("grupo|num_p|numero|texto\n1|1|31a|silla sin ruedas\n"
                                "1|2|5|ventana sin persiana\n"));
    }

    void cliCommands()
    {
        File f;
        f.session.close();
        const QByteArray pw = "clave\n";
        const QStringList pair{"--grupo", "1", "--num", "2"};
        QCOMPARE(runCli(QStringList{"observe", f.path, "--item", "31A", "--text", "silla"} + pair, pw).code, 0);
        // Item 99 is refused with exit code 1.
        QCOMPARE(runCli(QStringList{"observe", f.path, "--item", "99", "--text", "x"} + pair, pw).code, 1);
        // Stored as "31a", though given as "31A", and printed as item, tab, text.
        QCOMPARE(runCli(QStringList{"observations", f.path} + pair, pw).out, QStringLiteral("31a\tsilla\n"));
        // An empty --text removes the observation, as in emptyObservationRemovesIt.
        QCOMPARE(runCli(QStringList{"observe", f.path, "--item", "31a", "--text", ""} + pair, pw).code, 0);
        QCOMPARE(runCli(QStringList{"observations", f.path} + pair, pw).out, QString());
        const QString a = f.dir.filePath("a.jpg");
        const QString bad = f.dir.filePath("b.jpg");
        QVERIFY(writeFile(a, jpegWithExif(100, 50)));
        QVERIFY(writeFile(bad, "roto"));
        // One bad image among good ones: nothing is stored.
        const CliResult refused =
            runCli(QStringList{"photo", "add", f.path, a, bad} + pair, pw);
        QCOMPARE(refused.code, 1);
        QVERIFY(refused.err.contains("b.jpg"));
        QCOMPARE(runCli(QStringList{"photo", "list", f.path} + pair, pw).out, QString());
        // photo add with no image files exits with code 2, unlike a refusal's 1.
        QCOMPARE(runCli(QStringList{"photo", "add", f.path} + pair, pw).code, 2);
        QCOMPARE(runCli(QStringList{"photo", "add", f.path, "--item", "5", "--caption", "pie", a, a} + pair, pw).code, 0);
        const QStringList lines = runCli(QStringList{"photo", "list", f.path} + pair, pw).out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // Fields after the id: item, size and caption. 100x50 stands upright as 50 wide by 100
        // high, printed "50x100".
        QCOMPARE(lines.first().section('\t', 1), QStringLiteral("5\t50x100\tpie"));
        const QString out = f.dir.filePath("out");
        QDir().mkdir(out);
        const CliResult extracted = runCli(QStringList{"photo", "extract", f.path, "--dir", out} + pair, pw);
        QCOMPARE(extracted.out, QStringLiteral("Grupo 1 puesto 2 - item 5 - 1.jpg\nGrupo 1 puesto 2 - item 5 - 2.jpg\n"));
        // The first field of a listed line is the photo id that delete takes.
        const QString id = lines.first().section('\t', 0, 0);
        QCOMPARE(runCli(QStringList{"photo", "delete", f.path, "--id", id} + pair, pw).code, 0);
        // Deleting the same id again fails with 1, and one photo of the two remains.
        QCOMPARE(runCli(QStringList{"photo", "delete", f.path, "--id", id} + pair, pw).code, 1);
        QCOMPARE(runCli(QStringList{"photo", "list", f.path} + pair, pw).out.count('\n'), 1);
    }
};

QTEST_MAIN(TestEvidence)
#include "test_evidence.moc"

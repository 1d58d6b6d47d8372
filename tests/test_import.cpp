#include "answers/AnswersSession.h"
#include "answers/KeyFile.h"
#include "utilities/Import.h"
#include "utilities/PtoReader.h"

#include <QDataStream>
#include <QTemporaryDir>
#include <QtTest>

using namespace desklab;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(DESKLAB_TEST_DATA "/pto/") + name;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The rows of an imported file as "grupo|num_p|puesto|entidad|Preguntas|FEC_EVALUA|Buscar|
// USUARIO", opened as the program opens it: the password from its key file.
QStringList rowsOf(const QString& path, const QString& typed)
{
    AnswersSession s;
    if (!s.readKey(path, typed) || !s.open(nullptr)) {
        return {QStringLiteral("cannot open")};
    }
    QStringList rows;
    for (s.Workstations.moveFirst(); !s.Workstations.eof(); s.Workstations.moveNext()) {
        QStringList v;
        for (const char* f : {"grupo", "num_p", "puesto", "entidad", "Preguntas", "FEC_EVALUA",
                              "Buscar", "USUARIO"}) {
            v << s.Workstations.text(QLatin1String(f));
        }
        rows << v.join('|');
    }
    return rows;
}

// A small version-1 table in code page 850 (language driver 0x02): group, number, name,
// group name, date and one answer; each record holds its fields' bytes as given.
QByteArray dbaseTable(const QList<QByteArrayList>& records)
{
    const QList<QPair<QByteArray, int>> fields = {{"GRUPO", 3},   {"NUM_P", 9},
                                                  {"PUESTO", 30}, {"ENTIDAD", 30},
                                                  {"FEC_EVALUA", 8}, {"P_1", 1}};
    int recordLength = 1;
    for (const auto& f : fields) {
        recordLength += f.second;
    }
    QByteArray out;
    QDataStream header(&out, QIODevice::WriteOnly);
    header.setByteOrder(QDataStream::LittleEndian);
    header << quint8(3) << quint8(126) << quint8(3) << quint8(1) << quint32(records.size())
           << quint16(32 + 32 * fields.size() + 1) << quint16(recordLength);
    out += QByteArray(17, '\0') + char(0x02) + QByteArray(2, '\0');
    for (const auto& f : fields) {
        out += f.first.leftJustified(11, '\0') + (f.first == "FEC_EVALUA" ? 'D' : 'C') +
               QByteArray(4, '\0') + char(f.second) + QByteArray(15, '\0');
    }
    out += '\r';
    for (const QByteArrayList& values : records) {
        out += ' ';
        for (int i = 0; i < fields.size(); ++i) {
            out += values.value(i).leftJustified(fields[i].second, ' ');
        }
    }
    return out + '\x1a';
}

QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void importsEveryLiveRecord()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("NUEVO.pue");
        int imported = 0;
        const Outcome outcome =
            Import::ImportVersion1(fixture("oficina.PTO"), out, "abc ", false, {}, &imported);
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QCOMPARE(imported, 3); // the deleted record is skipped
        const QStringList rows = rowsOf(out, "abc ");
        QCOMPARE(rows.size(), 3);
        const QString answers81 = "SNS" + QString(77, ' ') + "N";
        // Code page 850 read from the language driver byte; padding gone, leading blanks kept;
        // 81 "P_" fields give 81 characters; lower-case "s" and "SI" read as unanswered; the
        // key is the group and number as read; every row's user is the password as typed.
        QCOMPARE(rows, QStringList({
                           "1|7|Recepción|ESPAÑA Ñandú|" + answers81 + "|2026-03-01|17|abc ",
                           " 2|11|Almacén|Otra| S" + QString(79, ' ') + "|1999-12-31| 211|abc ",
                           "2|10|Caja|| N" + QString(79, ' ') + "||210|abc ",
                       }));
        QCOMPARE(rows[0].section('|', 4, 4).size(), 81);
        // The new file's password keeps its trailing blank: the trimmed one is only a user key.
        QCOMPARE(MODKEY::ReadKeyFile(MODKEY::keyFilePath(out)), std::optional<QString>("abc "));
        QCOMPARE(rowsOf(out, "abc").size(), 0);
        QCOMPARE(filesIn(dir), QStringList({"NUEVO.key", "NUEVO.pue"}));
    }

    void codePages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("row");
        QTest::addRow("1252 driver")
            << "cp1252.PTO" << 1252 << QStringLiteral("1|1|Año ó|Ñ|SN SN|2020-01-01|11|");
        QTest::addRow("no driver reads as 850")
            << "nodriver.PTO" << 850 << QStringLiteral("1|1|Año ó|Ñ|S    ||11|");
    }

    void codePages()
    {
        QFETCH(QString, file);
        QFETCH(int, codePage);
        QFETCH(QString, row);
        PtoReader reader;
        QString error;
        QVERIFY(reader.open(fixture(file), &error));
        QCOMPARE(reader.codePage(), codePage);
        QCOMPARE(reader.answerFieldCount(), 5);
        QTemporaryDir dir;
        QVERIFY(Import::ImportVersion1(fixture(file), dir.filePath("N.pue"), "", false).ok());
        QCOMPARE(rowsOf(dir.filePath("N.pue"), ""), QStringList({row}));
    }

    // A table that names no code page: the one of 850 and 1252 that reads as Spanish is
    // chosen, a table that reads as Spanish both ways is refused until one is chosen, and a
    // choice made by the user is obeyed.
    void codePageChoice_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QStringList>("rows"); // "grupo|puesto|entidad"; empty: refused
        const QStringList spanish = {QStringLiteral("ÁRE|Recepción|Consejería"),
                                     QStringLiteral("ÁRE|Almacén|Año nuevo")};
        QTest::addRow("1252 without mark") << "spanish1252.PTO" << 0 << spanish;
        QTest::addRow("850 without mark") << "spanish850.PTO" << 0 << spanish;
        QTest::addRow("both plausible") << "ambiguous.PTO" << 0 << QStringList();
        QTest::addRow("both plausible, 1252 chosen")
            << "ambiguous.PTO" << 1252 << QStringList({QStringLiteral("1|Zona à|")});
        QTest::addRow("both plausible, 850 chosen")
            << "ambiguous.PTO" << 850 << QStringList({QStringLiteral("1|Zona Ó|")});
        QTest::addRow("a wrong choice is obeyed")
            << "spanish1252.PTO" << 850
            << QStringList({QStringLiteral("┴RE|Recepci¾n|ConsejerÝa"),
                            QStringLiteral("┴RE|AlmacÚn|A±o nuevo")});
        QTest::addRow("437 chosen") << "spanish850.PTO" << 437
                                    << QStringList({QStringLiteral("╡RE|Recepción|Consejería"),
                                                    QStringLiteral("╡RE|Almacén|Año nuevo")});
        QTest::addRow("a named code page wins")
            << "cp1252.PTO" << 0 << QStringList({QStringLiteral("1|Año ó|Ñ")});
    }

    void codePageChoice()
    {
        QFETCH(QString, file);
        QFETCH(int, requested);
        QFETCH(QStringList, rows);
        QTemporaryDir dir;
        const QString out = dir.filePath("N.pue");
        const Outcome outcome =
            Import::ImportVersion1(fixture(file), out, "", false, {}, nullptr, nullptr, requested);
        if (rows.isEmpty()) {
            QCOMPARE(int(outcome.kind), int(Outcome::Kind::Failed));
            QVERIFY2(outcome.error.contains("Elija el juego de caracteres"),
                     qPrintable(outcome.error));
            QCOMPARE(filesIn(dir), QStringList());
            return;
        }
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QStringList shown;
        for (const QString& row : rowsOf(out, "")) {
            shown << QStringList(
                         {row.section('|', 0, 0), row.section('|', 2, 2), row.section('|', 3, 3)})
                         .join('|');
        }
        QCOMPARE(shown, rows);
    }

    // Every failure names what is at fault and leaves no new file, no key file and no
    // temporary file behind.
    void failuresLeaveNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addRow("duplicate pair") << "duplicate.PTO"
                                        << "Registro 3 (grupo «1», puesto «7»): "
                                           "Los cambios no se realizaron";
        QTest::addRow("value too long")
            << "toolong.PTO"
            << "Registro 2 (grupo «1», puesto «2»): El valor es demasiado largo "
               "para el campo puesto";
        QTest::addRow("bad date") << "baddate.PTO"
                                  << "Registro 1: la fecha «20261340» no es válida";
        QTest::addRow("missing field") << "missingfield.PTO"
                                       << "le falta el campo NUM_P";
        QTest::addRow("truncated") << "truncated"
                                   << "El archivo está incompleto: termina en el "
                                      "registro 4 de 4";
        QTest::addRow("not a table") << "text"
                                     << "no es una tabla dBase";
        QTest::addRow("cut in the header") << "header"
                                           << "la cabecera no es válida";
        QTest::addRow("missing file") << "nothere.PTO"
                                      << "No se puede abrir el archivo";
    }

    void failuresLeaveNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QTemporaryDir source;
        QString old = fixture(file);
        const QByteArray good = readAll(fixture("oficina.PTO"));
        if (file == "truncated") {
            old = source.filePath("T.PTO");
            writeAll(old, good.left(good.size() - 60));
        } else if (file == "header") {
            old = source.filePath("H.PTO");
            writeAll(old, good.left(100));
        } else if (file == "text") {
            old = source.filePath("X.PTO");
            writeAll(old, "GRUPO;NUM_P\n1;7\n");
        }
        const Outcome outcome = Import::ImportVersion1(old, dir.filePath("N.pue"), "abc", false);
        QCOMPARE(int(outcome.kind), int(Outcome::Kind::Failed));
        QVERIFY2(outcome.error.contains(message), qPrintable(outcome.error));
        QCOMPARE(filesIn(dir), QStringList());
    }

    // An existing file is replaced only by a complete import; a failed one leaves it and its
    // key file as they were.
    void existingFileReplacedOnlyOnSuccess()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("N.pue");
        writeAll(out, "earlier answers file");
        writeAll(dir.filePath("N.key"), "earlier key");
        QCOMPARE(int(Import::ImportVersion1(fixture("oficina.PTO"), out, "x", false).kind),
                 int(Outcome::Kind::Failed));
        QCOMPARE(int(Import::ImportVersion1(fixture("duplicate.PTO"), out, "x", true).kind),
                 int(Outcome::Kind::Failed));
        QCOMPARE(readAll(out), QByteArray("earlier answers file"));
        QCOMPARE(readAll(dir.filePath("N.key")), QByteArray("earlier key"));
        QVERIFY(Import::ImportVersion1(fixture("oficina.PTO"), out, "x", true).ok());
        QCOMPARE(rowsOf(out, "x").size(), 3);
        QCOMPARE(filesIn(dir), QStringList({"N.key", "N.pue"}));
    }

    // Two records whose groups differ only in the case of a letter beyond A-Z ("Ñu" and
    // "ñu" in code page 850) are one workstation: the import refuses the second and leaves
    // nothing; other numbers in the same group import.
    void caseFoldedDuplicateRefused()
    {
        QTemporaryDir dir;
        const QByteArray upper = "\xA5u"; // Ñu
        const QByteArray lower = "\xA4u"; // ñu
        writeAll(dir.filePath("same.PTO"),
                 dbaseTable({{upper, "1", "Caja"}, {lower, "1", "Sala"}}));
        const Outcome refused =
            Import::ImportVersion1(dir.filePath("same.PTO"), dir.filePath("N.pue"), "x", false);
        QCOMPARE(int(refused.kind), int(Outcome::Kind::Failed));
        QCOMPARE(refused.error,
                 QString::fromUtf8("Registro 2 (grupo «ñu», puesto «1»): el puesto ya está en el "
                                   "archivo como grupo «Ñu», puesto «1»."));
        QCOMPARE(filesIn(dir), QStringList{"same.PTO"});

        writeAll(dir.filePath("two.PTO"), dbaseTable({{upper, "1", "Caja"}, {lower, "2", "Sala"}}));
        QVERIFY(Import::ImportVersion1(dir.filePath("two.PTO"), dir.filePath("N.pue"), "x", false)
                    .ok());
        QCOMPARE(rowsOf(dir.filePath("N.pue"), "x").size(), 2);
    }

    void cancelLeavesNothing()
    {
        QTemporaryDir dir;
        const Outcome outcome =
            Import::ImportVersion1(fixture("oficina.PTO"), dir.filePath("N.pue"), "x", false,
                                   [](qint64, qint64) { return false; });
        QCOMPARE(int(outcome.kind), int(Outcome::Kind::Cancelled));
        QCOMPARE(filesIn(dir), QStringList());
    }

    void fileInAnyFolderAndName()
    {
        // A name with blanks and accents, beside the answers file: the hooks open any name.
        QTemporaryDir dir;
        const QString old = dir.filePath("Año 1999 ó.pto");
        QVERIFY(QFile::copy(fixture("cp1252.PTO"), old));
        QVERIFY(Import::ImportVersion1(old, dir.filePath("N.pue"), "", false).ok());
        QCOMPARE(rowsOf(dir.filePath("N.pue"), "").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"

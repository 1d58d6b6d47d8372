/*
 * Reads version-1 answer tables by running shapelib's DBF reader over a QIODevice that it reaches
 * through file hooks, so both a path and bytes in memory are read the same way. open() and
 * openBytes() only build the device. openDevice() then checks the header against the device size,
 * hands the device to the engine, picks the code page and finds the columns by name. A table that
 * fails any of these steps is closed again. The thread-local variables carry the device into the
 * engine's open hook and collect the engine's error text while a table is opened or a record is
 * read.
 */
#include "utilities/PtoReader.h"
#include "platform/ErrorText.h"

#include "utilities/CodePage.h"

#include <QBuffer>
#include <QFile>
#include <QVector>

#include <cstring>
#include <shapefil.h>

namespace desklab {

namespace {

// The header must hold at least one field descriptor plus its terminating byte, so any header
// length below 32 + 32 + 1 = 65 is refused.
constexpr int HeaderSize = 32;
constexpr int DescriptorSize = 32;
// Used whenever the table's language driver names no code page.
constexpr int DefaultCodePage = 850;

// shapelib's hooks carry no context, so the device to open is handed over through this
// variable for the duration of one DBFOpenLL call, and the reader's errors are gathered in
// the other; both belong to the calling thread.
thread_local QIODevice* pendingDevice = nullptr;
thread_local QString* pendingError = nullptr;

QIODevice* deviceOf(SAFile file)
{
    return reinterpret_cast<QIODevice*>(file);
}

// The device can be taken only once, because the pointer is cleared here, so any later open during
// the same call gets nullptr. It seeks back to 0 because checkHeader() left the position after the
// header.
SAFile hookOpen(const char* name, const char*)
{
    // DBFOpenLL asks for "<name>.dbf" and then for a ".cpg" beside it; only the table exists.
    const size_t length = std::strlen(name);
    if (!pendingDevice || length < 4 || strcasecmp(name + length - 4, ".dbf") != 0) {
        return nullptr;
    }
    QIODevice* device = pendingDevice;
    pendingDevice = nullptr;
    device->seek(0);
    return reinterpret_cast<SAFile>(device);
}

// Returns whole items, as fread does: with size 32 and count 2, a read of 40 bytes returns 1. The
// check for size 0 keeps the division from dividing by zero.
SAOffset hookRead(void* p, SAOffset size, SAOffset count, SAFile file)
{
    if (size == 0) {
        return 0;
    }
    const qint64 got = deviceOf(file)->read(static_cast<char*>(p), qint64(size * count));
    return got <= 0 ? 0 : SAOffset(got) / size;
}

// The table is opened "rb", so every write is refused.
SAOffset hookWrite(void*, SAOffset, SAOffset, SAFile)
{
    return 0;
}

// Turns the relative whence into an absolute position and, like fseek, answers 0 on success and -1
// on failure.
SAOffset hookSeek(SAFile file, SAOffset offset, int whence)
{
    QIODevice* device = deviceOf(file);
    qint64 target = qint64(offset);
    if (whence == SEEK_CUR) {
        target += device->pos();
    } else if (whence == SEEK_END) {
        target += device->size();
    }
    return device->seek(target) ? 0 : SAOffset(-1);
}

SAOffset hookTell(SAFile file)
{
    return SAOffset(deviceOf(file)->pos());
}
int hookFlush(SAFile)
{
    return 0;
}
// Closing does nothing because Private's unique_ptr owns the device, and close() releases it
// there.
int hookClose(SAFile)
{
    return 0;
} // the reader owns the device
int hookRemove(const char*)
{
    return -1;
}

// Only the first message of a call is kept, so the first cause reported is the one the user sees.
void hookError(const char* message)
{
    if (pendingError && pendingError->isEmpty()) {
        *pendingError = QString::fromLocal8Bit(message);
    }
}

// The spaces that pad fixed-width numeric fields are trimmed before conversion; text that cannot
// be converted gives 0.
double hookAtof(const char* text)
{
    return QByteArray(text).trimmed().toDouble();
}

SAHooks hooks()
{
    SAHooks h;
    h.FOpen = hookOpen;
    h.FRead = hookRead;
    h.FWrite = hookWrite;
    h.FSeek = hookSeek;
    h.FTell = hookTell;
    h.FFlush = hookFlush;
    h.FClose = hookClose;
    h.Remove = hookRemove;
    h.Error = hookError;
    h.Atof = hookAtof;
    return h;
}

// p[3] is widened to quint32 before the shift, because shifting a promoted int left by 24 would
// overflow when the byte is 128 or more.
quint32 little32(const uchar* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24);
}
quint16 little16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

const QString NotATable = QStringLiteral("El archivo no es una tabla dBase de DESKLAB versión 1");

// The header's own account of the file: a dBase III family table whose records all lie
// within the file.
bool checkHeader(QIODevice* device, QString* error)
{
    device->seek(0);
    const QByteArray header = device->read(HeaderSize);
    // Only the low three bits are tested, so both 0x03 and 0x83 (0x83 & 0x07 = 3) pass as the
    // dBase III family.
    if (header.size() < HeaderSize || (uchar(header[0]) & 0x07) != 0x03) {
        *error = NotATable + QLatin1Char('.');
        return false;
    }
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    const qint64 records = little32(h + 4);
    const qint64 headerLength = little16(h + 8);
    const qint64 recordLength = little16(h + 10);
    if (headerLength < HeaderSize + DescriptorSize + 1 || recordLength < 2 ||
        headerLength > device->size()) {
        *error = NotATable + QStringLiteral(": la cabecera no es válida.");
        return false;
    }
    // With a size of 1000, a header length of 97 and records of 50 bytes, (1000 - 97) / 50 = 18
    // records are complete. If the header counts 20, the table is refused as ending in record 19
    // of 20.
    const qint64 complete = (device->size() - headerLength) / recordLength;
    if (complete < records) {
        *error = QStringLiteral("El archivo está incompleto: termina en el registro %1 de %2.")
                     .arg(complete + 1)
                     .arg(records);
        return false;
    }
    return true;
}

// Only trailing spaces and NUL bytes go, so leading spaces remain; for example "AB  \0" becomes
// "AB".
QByteArray withoutTrailingPadding(QByteArray bytes)
{
    qsizetype end = bytes.size();
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0')) {
        --end;
    }
    bytes.truncate(end);
    return bytes;
}

} // namespace

// The field indices stay -1 until mapFields() finds their column. answers keeps the "P_" columns
// in table order, and named records whether the header named the code page.
struct PtoReader::Private
{
    std::unique_ptr<QIODevice> device;
    DBFHandle dbf = nullptr;
    int codePage = DefaultCodePage;
    bool named = false;
    int grupo = -1, numP = -1, puesto = -1, entidad = -1, fecha = -1;
    QVector<int> answers;
};

PtoReader::PtoReader() : d(std::make_unique<Private>()) {}
PtoReader::~PtoReader()
{
    close();
}

void PtoReader::close()
{
    if (d->dbf) {
        DBFClose(d->dbf);
        d->dbf = nullptr;
    }
    d->device.reset();
    d->answers.clear();
}

bool PtoReader::open(const QString& path, QString* error)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("No se puede abrir el archivo %1: %2")
                     .arg(path, ErrorText::systemMessage(file->errorString()));
        return false;
    }
    return openDevice(std::move(file), error);
}

bool PtoReader::openBytes(const QByteArray& bytes, QString* error)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return openDevice(std::move(buffer), error);
}

// Any previous table is closed first. The header is checked before the device is stored, so a
// refused device is destroyed when this call returns.
bool PtoReader::openDevice(std::unique_ptr<QIODevice> device, QString* error)
{
    close();
    if (!checkHeader(device.get(), error)) {
        return false;
    }
    d->device = std::move(device);
    if (!openTable(error)) {
        close();
        return false;
    }
    readCodePage();
    if (!mapFields(error) || !checkRequiredFields(error)) {
        close();
        return false;
    }
    return true;
}

// Hands the device to the table engine through its file hooks.
bool PtoReader::openTable(QString* error)
{
    // Both variables are cleared right after the call, whether or not the hook took the device, so
    // a later open cannot pick up a stale device or error pointer.
    SAHooks h = hooks();
    QString engineError;
    pendingDevice = d->device.get();
    pendingError = &engineError;
    // The name only has to end in ".dbf" for the hook to hand over the device.
    d->dbf = DBFOpenLL("version1.dbf", "rb", &h);
    pendingDevice = nullptr;
    pendingError = nullptr;
    if (!d->dbf) {
        *error = NotATable +
                 (engineError.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + engineError);
        return false;
    }
    return true;
}

// The code page the table names, or the default one when it names none.
void PtoReader::readCodePage()
{
    // A result of 0 means the header names no code page the program knows.
    d->codePage = CodePage::fromLanguageDriver(d->dbf->iLanguageDriver);
    d->named = d->codePage != 0;
    if (d->codePage == 0) {
        d->codePage = DefaultCodePage;
    }
}

// Finds the columns by name; a field that does not fit in the record refuses the table.
bool PtoReader::mapFields(QString* error)
{
    const int fields = DBFGetFieldCount(d->dbf);
    for (int i = 0; i < fields; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(d->dbf, i, name, nullptr, nullptr);
        const QString n = QString::fromLatin1(name).trimmed().toUpper();
        // This bound guarantees that the later slices at panFieldOffset with panFieldSize bytes
        // stay inside the record buffer.
        if (d->dbf->panFieldOffset[i] < 0 || d->dbf->panFieldSize[i] < 0 ||
            d->dbf->panFieldOffset[i] + d->dbf->panFieldSize[i] > d->dbf->nRecordLength) {
            *error = NotATable + QStringLiteral(": el campo %1 no cabe en el registro.").arg(n);
            return false;
        }
        // Names are compared trimmed and upper-cased, so "p_1" counts as an answer. When a name
        // repeats, the last such column wins.
        if (n.startsWith(QLatin1String("P_"))) {
            d->answers << i;
        } else if (n == QLatin1String("GRUPO")) {
            d->grupo = i;
        } else if (n == QLatin1String("NUM_P")) {
            d->numP = i;
        } else if (n == QLatin1String("PUESTO")) {
            d->puesto = i;
        } else if (n == QLatin1String("ENTIDAD")) {
            d->entidad = i;
        } else if (n == QLatin1String("FEC_EVALUA")) {
            d->fecha = i;
        }
    }
    return true;
}

bool PtoReader::checkRequiredFields(QString* error) const
{
    const std::pair<int, const char*> required[] = {{d->grupo, "GRUPO"},
                                                    {d->numP, "NUM_P"},
                                                    {d->puesto, "PUESTO"},
                                                    {d->entidad, "ENTIDAD"},
                                                    {d->fecha, "FEC_EVALUA"}};
    for (const auto& [index, name] : required) {
        if (index < 0) {
            *error = NotATable + QStringLiteral(": le falta el campo %1.").arg(QLatin1String(name));
            return false;
        }
    }
    return true;
}

int PtoReader::recordCount() const
{
    return d->dbf ? DBFGetRecordCount(d->dbf) : 0;
}
int PtoReader::answerFieldCount() const
{
    return int(d->answers.size());
}
int PtoReader::codePage() const
{
    return d->codePage;
}

bool PtoReader::namesCodePage() const
{
    return d->named;
}

void PtoReader::setCodePage(int codePage)
{
    d->codePage = codePage;
}

// No error pointer is set here, so engine messages are dropped, and a deleted record and an
// unreadable one both give false.
bool PtoReader::rawTexts(int index, QList<QByteArray>* texts)
{
    const char* tuple = d->dbf ? DBFReadTuple(d->dbf, index) : nullptr;
    if (!tuple || tuple[0] == '*') {
        return false;
    }
    texts->clear();
    for (int field : {d->grupo, d->numP, d->puesto, d->entidad}) {
        texts->append(withoutTrailingPadding(
            QByteArray(tuple + d->dbf->panFieldOffset[field], d->dbf->panFieldSize[field])));
    }
    return true;
}

PtoReader::Read PtoReader::read(int index, PtoRecord* record, QString* error)
{
    QString engineError;
    // The error pointer is set only around the tuple read, so engine messages from other calls are
    // not gathered here.
    pendingError = &engineError;
    const char* tuple = d->dbf ? DBFReadTuple(d->dbf, index) : nullptr;
    pendingError = nullptr;
    if (!tuple) {
        *error = QStringLiteral("No se puede leer el registro %1%2")
                     .arg(index + 1)
                     .arg(engineError.isEmpty() ? QString() : QStringLiteral(": ") + engineError);
        return Read::Failed;
    }
    // The first byte of a record is "*" when the record was deleted.
    if (tuple[0] == '*') {
        return Read::Deleted;
    }
    auto raw = [&](int field) {
        return withoutTrailingPadding(
            QByteArray(tuple + d->dbf->panFieldOffset[field], d->dbf->panFieldSize[field]));
    };
    auto text = [&](int field) {
        QString s;
        CodePage::decode(raw(field), d->codePage, &s);
        return s;
    };
    record->number = index + 1;
    record->grupo = text(d->grupo);
    record->numP = text(d->numP);
    record->puesto = text(d->puesto);
    record->entidad = text(d->entidad);
    // An empty date leaves fecha invalid and the record is still returned. Otherwise the text must
    // be exactly 8 characters and a valid yyyyMMdd date.
    const QByteArray date = raw(d->fecha).trimmed();
    record->fecha = QDate();
    if (!date.isEmpty()) {
        record->fecha = QDate::fromString(QString::fromLatin1(date), QStringLiteral("yyyyMMdd"));
        if (date.size() != 8 || !record->fecha.isValid()) {
            *error = QStringLiteral("Registro %1: la fecha «%2» no es válida.")
                         .arg(index + 1)
                         .arg(QString::fromLatin1(date));
            return Read::Failed;
        }
    }
    record->preguntas.clear();
    for (int field : d->answers) {
        const QByteArray v = raw(field);
        // Only exactly "S" or "N" after the padding is removed is kept; anything else, such as "s"
        // or "SI", becomes a blank. The string therefore always has one character per "P_" field.
        record->preguntas += v == "S" || v == "N" ? QChar::fromLatin1(v[0]) : QLatin1Char(' ');
    }
    return Read::Record;
}

} // namespace desklab

/*
 * Converts between QString and Windows or DOS code pages using iconv, and maps dBase language
 * driver bytes to code page numbers. iconvName builds the name that iconv expects. encode copies
 * ASCII straight through and opens a converter only at the first other character, then converts
 * characters one at a time so a missing one becomes "?". decode converts the whole buffer,
 * replacing each undecodable byte with U+FFFD and carrying on. Converter owns the iconv descriptor
 * so every return path closes it.
 */
#include "utilities/CodePage.h"

#include <QVector>

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace desklab::CodePage {

namespace {

// An open conversion descriptor that is closed on every path.
class Converter
{
public:
    // iconv_open returns (iconv_t)-1 on failure; valid() tests for that value, and the destructor
    // closes only a valid descriptor.
    Converter(const QByteArray& to, const QByteArray& from)
        : m_cd(iconv_open(to.constData(), from.constData()))
    {
    }
    ~Converter()
    {
        if (valid()) {
            iconv_close(m_cd);
        }
    }
    // Copying is deleted so one descriptor is never closed twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != iconv_t(-1); }
    iconv_t handle() const { return m_cd; }

private:
    iconv_t m_cd;
};

// One table row: a header byte and the code page number it maps to.
struct Driver
{
    int id;
    int codePage;
};

// Language driver ids of dBase and its successors and the code pages they stand for.
constexpr Driver Drivers[] = {
    {0x01, 437}, {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},
    {0x0A, 850}, {0x0B, 437},  {0x0D, 437},  {0x0E, 850},   {0x0F, 437},  {0x10, 850},
    {0x11, 437}, {0x12, 850},  {0x13, 932},  {0x14, 850},   {0x15, 437},  {0x16, 850},
    {0x17, 865}, {0x18, 437},  {0x19, 437},  {0x1A, 850},   {0x1B, 437},  {0x1C, 863},
    {0x1D, 850}, {0x1F, 852},  {0x22, 852},  {0x23, 852},   {0x24, 860},  {0x25, 850},
    {0x26, 866}, {0x37, 850},  {0x40, 852},  {0x4D, 936},   {0x4E, 949},  {0x4F, 950},
    {0x50, 874}, {0x57, 1252}, {0x58, 1252}, {0x59, 1252},  {0x64, 852},  {0x65, 866},
    {0x66, 865}, {0x67, 861},  {0x6A, 737},  {0x6B, 857},   {0x6C, 863},  {0x78, 950},
    {0x79, 949}, {0x7A, 936},  {0x7B, 932},  {0x7C, 874},   {0x86, 737},  {0x87, 852},
    {0x88, 857}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},  {0xCB, 1253}, {0xCC, 1257},
};

} // namespace

QByteArray iconvName(int codePage)
{
    // 10000 maps to "MACINTOSH", 1250 to 1258 map to "WINDOWS-" plus the number, and anything else
    // is "CP" plus the number, so 850 gives "CP850".
    if (codePage == 10000) {
        return QByteArrayLiteral("MACINTOSH");
    }
    if (codePage >= 1250 && codePage <= 1258) {
        return QByteArrayLiteral("WINDOWS-") + QByteArray::number(codePage);
    }
    return QByteArrayLiteral("CP") + QByteArray::number(codePage);
}

int fromLanguageDriver(int driver)
{
    // This is a linear search; several ids share a code page, and a byte not in the table gives 0.
    for (const Driver& d : Drivers) {
        if (d.id == driver) {
            return d.codePage;
        }
    }
    return 0;
}

bool encode(const QString& text, int codePage, QByteArray* bytes, int* replaced)
{
    // The output is cleared first. The reserve assumes one byte per character, which every ASCII
    // character takes.
    bytes->clear();
    bytes->reserve(text.size());
    std::unique_ptr<Converter> cd;
    // toUcs4 joins surrogate pairs into one code point before conversion.
    const QList<uint> chars = text.toUcs4();
    for (uint c : chars) {
        // The code pages agree with ASCII below 0x80; only other characters need iconv.
        if (c < 0x80) {
            bytes->append(char(c));
            continue;
        }
        // The converter opens lazily, so text that is entirely ASCII never reaches iconv and
        // returns true even for a code page iconv does not know.
        if (!cd) {
            cd = std::make_unique<Converter>(iconvName(codePage), QByteArrayLiteral("UCS-4LE"));
        }
        if (!cd->valid()) {
            return false;
        }
        // One character at a time, so that one the code page lacks becomes "?" and the rest
        // are kept; eight bytes of room hold any character of any code page.
        char in[4] = {char(c & 0xff), char((c >> 8) & 0xff), char((c >> 16) & 0xff),
                      char((c >> 24) & 0xff)};
        char out[8];
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = sizeof in;
        size_t outLeft = sizeof out;
        // On failure, the null call resets the converter's shift state before the next character,
        // and a "?" takes the character's place.
        if (iconv(cd->handle(), &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            iconv(cd->handle(), nullptr, nullptr, nullptr, nullptr);
            bytes->append('?');
            if (replaced) {
                ++*replaced;
            }
            continue;
        }
        // Only the bytes iconv produced are appended: eight minus what is left in outLeft.
        bytes->append(out, qsizetype(sizeof out - outLeft));
    }
    return true;
}

bool decode(const QByteArray& bytes, int codePage, QString* text)
{
    Converter cd(QByteArrayLiteral("UCS-4LE"), iconvName(codePage));
    if (!cd.valid()) {
        return false;
    }
    text->clear();
    // Each input byte yields at most one character, so one more than the byte count is enough room
    // for a pass.
    QVector<char32_t> out(bytes.size() + 1);
    char* inPtr = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    // Each call converts up to the end or the first bad byte. Characters produced before a failure
    // are appended before the failure is handled.
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(out.data());
        size_t outLeft = size_t(out.size()) * sizeof(char32_t);
        const size_t rc = iconv(cd.handle(), &inPtr, &inLeft, &outPtr, &outLeft);
        const qsizetype produced =
            qsizetype((size_t(out.size()) * sizeof(char32_t) - outLeft) / sizeof(char32_t));
        text->append(QString::fromUcs4(out.constData(), produced));
        if (rc == size_t(-1)) {
            // Other errors return false, leaving in text what was decoded so far.
            if (errno != EILSEQ && errno != EINVAL) {
                return false;
            }
            // A byte without a character in this code page: mark it and go on.
            text->append(QChar::ReplacementCharacter);
            ++inPtr;
            --inLeft;
            iconv(cd.handle(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return true;
}

} // namespace desklab::CodePage

/*
 * Implements a natural sort order for UTF-8 text and registers it with SQLite as a collation. A
 * leading run of digits compares by numeric value, the rest compares without regard to ASCII case,
 * and a final byte comparison breaks any remaining tie, so only identical texts compare equal. The
 * QString overload and the SQLite callback both reach the same byte-level compare().
 */
#include "platform/NaturalOrder.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace desklab::NaturalOrder {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The leading digits of a text, without its leading zeros; `end` is where the rest begins.
struct Number
{
    const char* digits;
    int length;
    int end;
};

// Leading zeros are skipped, so "007" and "7" give the same number; an all-zero run gives length
// 0, while end still counts every digit.
Number leadingNumber(const char* text, int length)
{
    int end = 0;
    while (end < length && isDigit(text[end])) {
        ++end;
    }
    int start = 0;
    while (start < end && text[start] == '0') {
        ++start;
    }
    return {text + start, end - start, end};
}

// Numbers of any length compare by their count of significant digits, then digit by digit.
int compareNumbers(const Number& a, const Number& b)
{
    // More significant digits means a larger number, so no conversion is needed and runs of any
    // length cannot overflow.
    if (a.length != b.length) {
        return a.length < b.length ? -1 : 1;
    }
    return sign(std::memcmp(a.digits, b.digits, size_t(a.length)));
}

int compareFolded(const char* a, int aLength, const char* b, int bLength)
{
    const int common = std::min(aLength, bLength);
    for (int i = 0; i < common; ++i) {
        // Only ASCII letters fold; the bytes of multi-byte UTF-8 characters compare as they are.
        const char x = folded(a[i]);
        const char y = folded(b[i]);
        if (x != y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        }
    }
    return sign(aLength - bLength);
}

int compareBytes(const char* a, int aLength, const char* b, int bLength)
{
    const int cmp = std::memcmp(a, b, size_t(std::min(aLength, bLength)));
    return cmp != 0 ? sign(cmp) : sign(aLength - bLength);
}

int collate(void*, int aLength, const void* a, int bLength, const void* b)
{
    return compare(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

} // namespace

int compare(const char* a, int aLength, const char* b, int bLength)
{
    const Number x = leadingNumber(a, aLength);
    const Number y = leadingNumber(b, bLength);
    const bool xNumber = x.end > 0;
    const bool yNumber = y.end > 0;
    // A text that starts with digits sorts before one that does not, so "9 x" comes before "a".
    if (xNumber != yNumber) {
        return xNumber ? -1 : 1;
    }
    int cmp = xNumber ? compareNumbers(x, y) : 0;
    if (cmp == 0) {
        // After equal numbers, or when neither text starts with one, the rests compare folded;
        // "10b" and "010B" still tie here.
        cmp = compareFolded(a + x.end, aLength - x.end, b + y.end, bLength - y.end);
    }
    // The byte tie-break keeps the order total: "10b" and "010B" differ by bytes, so they never
    // compare equal.
    return cmp != 0 ? cmp : compareBytes(a, aLength, b, bLength);
}

int compare(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return compare(x.constData(), int(x.size()), y.constData(), int(y.size()));
}

QString collated(const QString& column)
{
    return column + QStringLiteral(" COLLATE ") + QLatin1String(CollationName);
}

bool registerCollation(sqlite3* db)
{
    return sqlite3_create_collation(db, CollationName, SQLITE_UTF8, nullptr, collate) == SQLITE_OK;
}

} // namespace desklab::NaturalOrder

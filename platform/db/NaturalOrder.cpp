/*
 * Implements the numeric order and registers it as an SQLite collation. compare ranks texts by
 * numberKey, then compareSameKey breaks ties by ASCII-folded bytes and then by raw bytes, so only
 * identical byte strings compare equal. The QString form compares UTF-8 bytes, as the collation
 * does.
 */
#include "platform/db/NaturalOrder.h"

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

int compareFolded(const char* a, int aLength, const char* b, int bLength)
{
    const int common = std::min(aLength, bLength);
    for (int i = 0; i < common; ++i) {
        const char x = folded(a[i]);
        const char y = folded(b[i]);
        if (x != y) {
            // Comparing as unsigned ranks the non-ASCII bytes of UTF-8 after every ASCII byte.
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        }
    }
    // With an equal common prefix the shorter text comes first, e.g. "ab" before "abc".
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

quint64 numberKey(const char* text, int length)
{
    constexpr quint64 Largest = (quint64(1) << 63) - 1;
    // Leading blanks do not count: workstations are identified by their trimmed texts.
    int start = 0;
    while (start < length && text[start] == ' ') {
        ++start;
    }
    if (start >= length || !isDigit(text[start])) {
        // 2^63 is one past Largest, so a text without leading digits sorts after every number,
        // even a capped one.
        return quint64(1) << 63;
    }
    quint64 value = 0;
    for (int i = start; i < length && isDigit(text[i]); ++i) {
        const quint64 digit = quint64(text[i] - '0');
        // The check comes before the multiplication so value never overflows; once capped it stays
        // at Largest, e.g. twenty nines give 2^63 - 1, and "7a" stops at 7.
        value = value > (Largest - digit) / 10 ? Largest : value * 10 + digit;
    }
    return value;
}

int compare(const char* a, int aLength, const char* b, int bLength)
{
    const quint64 x = numberKey(a, aLength);
    const quint64 y = numberKey(b, bLength);
    if (x != y) {
        return x < y ? -1 : 1;
    }
    return compareSameKey(a, aLength, b, bLength);
}

int compareSameKey(const char* a, int aLength, const char* b, int bLength)
{
    const int cmp = compareFolded(a, aLength, b, bLength);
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
    // With SQLITE_UTF8 the engine hands collate UTF-8 bytes with their lengths, which compare uses
    // without needing a terminator.
    return sqlite3_create_collation(db, CollationName, SQLITE_UTF8, nullptr, collate) == SQLITE_OK;
}

} // namespace desklab::NaturalOrder

/*
 * Decides when two texts name the same group or workstation by comparing their canonical caseless
 * forms. folded() decomposes a text, folds each code point through the table of multi-character
 * foldings or else through Qt's own case folding, and recomposes the result; same(), searchForm()
 * and workstationKey() are built on it. The collation registered on an SQLite connection compares
 * the UTF-8 bytes directly when both sides are ASCII and falls back to folded() otherwise.
 * WorkstationIdentities keys each group-workstation pair by workstationKey() to spot repeats
 * within one pass.
 */
#include "platform/db/TextIdentity.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace desklab {

namespace {

// The characters whose full case folding is longer than one character (the status F entries
// of the Unicode case folding data). Every other character folds as QString::toCaseFolded
// folds it.
struct FullFolding
{
    char16_t from;
    // Up to three UTF-16 units; shorter foldings are padded with zeros, which appendFolded skips.
    char16_t to[3];
};

// Kept in ascending order of `from`, which the binary search in appendFolded depends on, so a new
// entry must go in its sorted place.
constexpr FullFolding FullFoldings[] = {
    {0x00DF, {0x0073, 0x0073}},
    {0x0130, {0x0069, 0x0307}},
    {0x0149, {0x02BC, 0x006E}},
    {0x01F0, {0x006A, 0x030C}},
    {0x0390, {0x03B9, 0x0308, 0x0301}},
    {0x03B0, {0x03C5, 0x0308, 0x0301}},
    {0x0587, {0x0565, 0x0582}},
    {0x1E96, {0x0068, 0x0331}},
    {0x1E97, {0x0074, 0x0308}},
    {0x1E98, {0x0077, 0x030A}},
    {0x1E99, {0x0079, 0x030A}},
    {0x1E9A, {0x0061, 0x02BE}},
    {0x1E9E, {0x0073, 0x0073}},
    {0x1F50, {0x03C5, 0x0313}},
    {0x1F52, {0x03C5, 0x0313, 0x0300}},
    {0x1F54, {0x03C5, 0x0313, 0x0301}},
    {0x1F56, {0x03C5, 0x0313, 0x0342}},
    {0x1F80, {0x1F00, 0x03B9}},
    {0x1F81, {0x1F01, 0x03B9}},
    {0x1F82, {0x1F02, 0x03B9}},
    {0x1F83, {0x1F03, 0x03B9}},
    {0x1F84, {0x1F04, 0x03B9}},
    {0x1F85, {0x1F05, 0x03B9}},
    {0x1F86, {0x1F06, 0x03B9}},
    {0x1F87, {0x1F07, 0x03B9}},
    {0x1F88, {0x1F00, 0x03B9}},
    {0x1F89, {0x1F01, 0x03B9}},
    {0x1F8A, {0x1F02, 0x03B9}},
    {0x1F8B, {0x1F03, 0x03B9}},
    {0x1F8C, {0x1F04, 0x03B9}},
    {0x1F8D, {0x1F05, 0x03B9}},
    {0x1F8E, {0x1F06, 0x03B9}},
    {0x1F8F, {0x1F07, 0x03B9}},
    {0x1F90, {0x1F20, 0x03B9}},
    {0x1F91, {0x1F21, 0x03B9}},
    {0x1F92, {0x1F22, 0x03B9}},
    {0x1F93, {0x1F23, 0x03B9}},
    {0x1F94, {0x1F24, 0x03B9}},
    {0x1F95, {0x1F25, 0x03B9}},
    {0x1F96, {0x1F26, 0x03B9}},
    {0x1F97, {0x1F27, 0x03B9}},
    {0x1F98, {0x1F20, 0x03B9}},
    {0x1F99, {0x1F21, 0x03B9}},
    {0x1F9A, {0x1F22, 0x03B9}},
    {0x1F9B, {0x1F23, 0x03B9}},
    {0x1F9C, {0x1F24, 0x03B9}},
    {0x1F9D, {0x1F25, 0x03B9}},
    {0x1F9E, {0x1F26, 0x03B9}},
    {0x1F9F, {0x1F27, 0x03B9}},
    {0x1FA0, {0x1F60, 0x03B9}},
    {0x1FA1, {0x1F61, 0x03B9}},
    {0x1FA2, {0x1F62, 0x03B9}},
    {0x1FA3, {0x1F63, 0x03B9}},
    {0x1FA4, {0x1F64, 0x03B9}},
    {0x1FA5, {0x1F65, 0x03B9}},
    {0x1FA6, {0x1F66, 0x03B9}},
    {0x1FA7, {0x1F67, 0x03B9}},
    {0x1FA8, {0x1F60, 0x03B9}},
    {0x1FA9, {0x1F61, 0x03B9}},
    {0x1FAA, {0x1F62, 0x03B9}},
    {0x1FAB, {0x1F63, 0x03B9}},
    {0x1FAC, {0x1F64, 0x03B9}},
    {0x1FAD, {0x1F65, 0x03B9}},
    {0x1FAE, {0x1F66, 0x03B9}},
    {0x1FAF, {0x1F67, 0x03B9}},
    {0x1FB2, {0x1F70, 0x03B9}},
    {0x1FB3, {0x03B1, 0x03B9}},
    {0x1FB4, {0x03AC, 0x03B9}},
    {0x1FB6, {0x03B1, 0x0342}},
    {0x1FB7, {0x03B1, 0x0342, 0x03B9}},
    {0x1FBC, {0x03B1, 0x03B9}},
    {0x1FC2, {0x1F74, 0x03B9}},
    {0x1FC3, {0x03B7, 0x03B9}},
    {0x1FC4, {0x03AE, 0x03B9}},
    {0x1FC6, {0x03B7, 0x0342}},
    {0x1FC7, {0x03B7, 0x0342, 0x03B9}},
    {0x1FCC, {0x03B7, 0x03B9}},
    {0x1FD2, {0x03B9, 0x0308, 0x0300}},
    {0x1FD3, {0x03B9, 0x0308, 0x0301}},
    {0x1FD6, {0x03B9, 0x0342}},
    {0x1FD7, {0x03B9, 0x0308, 0x0342}},
    {0x1FE2, {0x03C5, 0x0308, 0x0300}},
    {0x1FE3, {0x03C5, 0x0308, 0x0301}},
    {0x1FE4, {0x03C1, 0x0313}},
    {0x1FE6, {0x03C5, 0x0342}},
    {0x1FE7, {0x03C5, 0x0308, 0x0342}},
    {0x1FF2, {0x1F7C, 0x03B9}},
    {0x1FF3, {0x03C9, 0x03B9}},
    {0x1FF4, {0x03CE, 0x03B9}},
    {0x1FF6, {0x03C9, 0x0342}},
    {0x1FF7, {0x03C9, 0x0342, 0x03B9}},
    {0x1FFC, {0x03C9, 0x03B9}},
    {0xFB00, {0x0066, 0x0066}},
    {0xFB01, {0x0066, 0x0069}},
    {0xFB02, {0x0066, 0x006C}},
    {0xFB03, {0x0066, 0x0066, 0x0069}},
    {0xFB04, {0x0066, 0x0066, 0x006C}},
    {0xFB05, {0x0073, 0x0074}},
    {0xFB06, {0x0073, 0x0074}},
    {0xFB13, {0x0574, 0x0576}},
    {0xFB14, {0x0574, 0x0565}},
    {0xFB15, {0x0574, 0x056B}},
    {0xFB16, {0x057E, 0x0576}},
    {0xFB17, {0x0574, 0x056D}},
};

// Pure ASCII needs no decomposition or full folding, because its lower case already is its folded
// form.
bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Appends the full case folding of one code point. The table's keys are char16_t, so only code
// points up to 0xFFFF are looked up there; any higher one goes straight to QString::toCaseFolded.
void appendFolded(QString* out, char32_t c)
{
    if (c <= 0xFFFF) {
        const auto* end = std::end(FullFoldings);
        const auto* it = std::lower_bound(
            std::begin(FullFoldings), end, char16_t(c),
            [](const FullFolding& f, char16_t key) { return f.from < key; });
        if (it != end && it->from == c) {
            for (char16_t unit : it->to) {
                if (unit) {
                    out->append(QChar(unit));
                }
            }
            return;
        }
    }
    // fromUcs4 builds a surrogate pair when the code point needs one, so folding sees the whole
    // character.
    out->append(QString::fromUcs4(&c, 1).toCaseFolded());
}

bool isAscii(const char* text, int length)
{
    // Every byte of a multibyte UTF-8 sequence has its high bit set, so a clear high bit in all
    // bytes means the text is pure ASCII.
    return std::all_of(text, text + length, [](char c) { return (c & 0x80) == 0; });
}

// Two ASCII texts compare as their lower-case forms, byte by byte, without folding: the
// common case of a large file, kept free of allocations.
int compareAscii(const char* a, int lengthA, const char* b, int lengthB)
{
    const int common = std::min(lengthA, lengthB);
    for (int i = 0; i < common; ++i) {
        const char x = char(std::tolower(static_cast<unsigned char>(a[i])));
        const char y = char(std::tolower(static_cast<unsigned char>(b[i])));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // When one text is a prefix of the other, the shorter one sorts first: "ab" before "ABC".
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

// SQLite's comparison callback for FOLDCASE: it gets UTF-8 bytes with their lengths, not
// null-terminated, and must answer negative, zero or positive; the first argument is the user
// data, null as registered.
int compareFolded(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    const auto* x8 = static_cast<const char*>(a);
    const auto* y8 = static_cast<const char*>(b);
    if (isAscii(x8, lengthA) && isAscii(y8, lengthB)) {
        return compareAscii(x8, lengthA, y8, lengthB);
    }
    // Any non-ASCII byte on either side sends both texts through folded(), compared by UTF-16 code
    // units, so the collation's equality agrees with same().
    const QString left = QString::fromUtf8(static_cast<const char*>(a), lengthA);
    const QString right = QString::fromUtf8(static_cast<const char*>(b), lengthB);
    const QString x = TextIdentity::folded(left);
    const QString y = TextIdentity::folded(right);
    return x < y ? -1 : (y < x ? 1 : 0);
}

} // namespace

namespace TextIdentity {

QString folded(const QString& text)
{
    if (isAscii(text)) {
        return text.toLower();
    }
    QString out;
    // Decomposing first makes a precomposed letter and the same letter written as base plus
    // combining mark fold to one sequence; recomposing at the end gives both a single canonical
    // form.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    out.reserve(decomposed.size());
    // toUcs4 joins surrogate pairs, so each code point is folded whole.
    for (char32_t c : decomposed.toUcs4()) {
        appendFolded(&out, c);
    }
    return out.normalized(QString::NormalizationForm_C);
}

bool same(const QString& a, const QString& b)
{
    // Identical texts skip the folding altogether.
    return a == b || folded(a) == folded(b);
}

QString searchForm(const QString& text)
{
    QString bare;
    // After decomposition an accented letter is its base letter followed by a nonspacing mark;
    // dropping the marks leaves the base letters, which are then folded.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    bare.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            bare.append(c);
        }
    }
    return folded(bare);
}

QString workstationKey(const QString& grupo, const QString& numP)
{
    // The QChar(0) separator keeps pairs apart: without it ("ab", "c") and ("a", "bc") would both
    // give "abc"; with it they give "ab\0c" and "a\0bc".
    return folded(grupo) + QChar(0) + folded(numP);
}

bool registerCollation(sqlite3* db)
{
    // SQLITE_UTF8 makes SQLite hand compareFolded UTF-8 bytes; no user data and no destructor are
    // passed. False when SQLite refuses the registration.
    return sqlite3_create_collation_v2(db, "FOLDCASE", SQLITE_UTF8, nullptr, compareFolded,
                                       nullptr) == SQLITE_OK;
}

} // namespace TextIdentity

bool WorkstationIdentities::add(const QString& grupo, const QString& numP,
                                QPair<QString, QString>* first)
{
    // Pairs that differ only in case or composition share one key; the stored pair keeps the texts
    // as they were first given, not their folded forms.
    const QString key = TextIdentity::workstationKey(grupo, numP);
    const auto found = m_seen.constFind(key);
    if (found != m_seen.constEnd()) {
        if (first) {
            *first = *found;
        }
        return false;
    }
    m_seen.insert(key, {grupo, numP});
    return true;
}

} // namespace desklab

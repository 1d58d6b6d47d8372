#pragma once

#include <QString>

struct sqlite3;

namespace desklab::NaturalOrder {

// Workstation and group numbers in the order people read them: a text that starts with
// digits (blanks before them ignored) comes before one that does not, and such texts compare
// first by the value of their leading digits (up to 2^63 - 1, larger values count as that),
// then as texts without regard to case (1, 2, 7a, 10, 100, a1, B2). Texts equal in that
// order ("a" and "A") keep a fixed order by their bytes.
int compare(const char* a, int aLength, const char* b, int bLength);
// The first step of that order as one number: equal keys leave the order to the texts
// compared without regard to case.
quint64 numberKey(const char* text, int length);
// The order of two texts whose number keys are equal: without regard to case, then by bytes.
// compare() is numberKey() first and this after it, for callers that keep the keys.
int compareSameKey(const char* a, int aLength, const char* b, int bLength);
int compare(const QString& a, const QString& b);
inline bool less(const QString& a, const QString& b)
{
    return compare(a, b) < 0;
}

// The same order as the collation of every connection of the program, for ORDER BY:
// `ORDER BY grupo COLLATE NUMERICO, num_p COLLATE NUMERICO`.
inline constexpr char CollationName[] = "NUMERICO";
// "column COLLATE NUMERICO".
QString collated(const QString& column);
bool registerCollation(sqlite3* db);

} // namespace desklab::NaturalOrder

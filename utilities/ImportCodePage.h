#pragma once

#include <QByteArrayList>
#include <QStringList>

namespace desklab {

class PtoReader;

// Which code page the texts of a version-1 table are written in, when the table does not say:
// 850 (what the first version wrote) or Windows-1252 (what a spreadsheet writes when it saves
// a table again). The one that reads as Spanish text wins: letters with accents, ñ, ¿ and ¡
// where Spanish puts them, rather than box-drawing signs, symbols or letters of other
// languages in the middle of words.
namespace ImportCodePage {

constexpr int Automatic = 0;
// The choices offered: automatic, then the code pages a version-1 table may use.
inline const int Choices[] = {Automatic, 850, 437, 1252};

struct Guess
{
    int codePage = 850;
    bool ambiguous = false; // both read as Spanish, or neither: the user must choose
};

// The guess from the undecoded texts of a table.
Guess guess(const QByteArrayList& texts);
// The guess over the first records of an open table (every record up to `records`).
Guess guess(PtoReader& reader, int records = 5000);

// Sets the reader's code page: the one asked for, else the one its header names, else the
// guess; false with the reason when the guess cannot decide.
bool apply(PtoReader& reader, int requested, QString* error);

// The first records of the table as "grupo G, puesto N: nombre", decoded with the reader's
// code page.
QStringList firstNames(PtoReader& reader, int count);

// The message when the automatic choice cannot decide.
QString ambiguousMessage();

} // namespace ImportCodePage
} // namespace desklab

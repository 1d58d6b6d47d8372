#pragma once

#include <QString>

namespace desklab {

// The one place where the reasons the system and the database engine give in English become
// the Spanish texts the user reads. Each reason is translated by its code; a code without a
// text of its own gets a general Spanish sentence with the code, never the English words.
namespace ErrorText {

// The system's reason for an error number (errno): permission, full disk, missing folder,
// read-only file system...
QString system(int errnoValue);
// The same for a reason already put in words by the C library or Qt ("Permission denied",
// "No space left on device"): the words are matched against the library's own text of each
// number. Text that is already Spanish, or that names no known number, is returned as it is.
QString systemMessage(const QString& message);
// The engine's reason for an extended result code; `englishMessage` is the engine's own text,
// used only to tell which field a constraint names.
QString engine(int extendedCode, const QString& englishMessage);

// A count as Spanish text with a point between thousands: 1.234, 60.000.
QString count(qint64 n);

} // namespace ErrorText
} // namespace desklab

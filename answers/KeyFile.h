#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace desklab {

// The key file beside every answers file holds the file's database password in a scrambled,
// reversible form: 16 bytes, marker, length, the password in Windows-1252 and filler.
namespace MODKEY {

constexpr int MaxPasswordLength = 14;
constexpr int KeyLength = 16;
constexpr int MaxReadLength = 255;

// The answers file's path without its last four characters, followed by ".key".
QString keyFilePath(const QString& answersPath);

// Scrambles a password of at most 14 Windows-1252 characters; nothing for any other text.
std::optional<QByteArray> ScrambleKey(const QString& password);
std::optional<QByteArray> ScrambleKey(const QString& password, const QByteArray& filler);
// Undoes ScrambleKey for any content of 3 to 255 bytes; nothing when it is not a key.
std::optional<QString> UnscrambleKey(const QByteArray& bytes);

// Replaces the file's content with the scrambled password; false on any failure.
bool WriteKeyFile(const QString& path, const QString& password);
// The password, or nothing when the file is missing, unreadable or not a key file.
std::optional<QString> ReadKeyFile(const QString& path);

// What the key file holds is what opens the file, compared exactly. A new password that starts
// or ends with a blank (space, tab, no-break space) is refused rather than trimmed, so the
// password never differs silently from what was typed.
bool hasEdgeBlank(const QString& password);
QString edgeBlankMessage(); // "La contraseña no puede empezar ni terminar con un espacio..."

// Windows-1252, the code page of the key bytes.
std::optional<QByteArray> toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);

} // namespace MODKEY
} // namespace desklab

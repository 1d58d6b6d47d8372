#pragma once

#include <QByteArray>
#include <QString>

namespace desklab {

// Conversion between the program's text and the single-byte code pages of the files it
// exchanges with other programs (Windows-1252 text exports, dBase tables of the first version),
// done by the C library's iconv.
namespace CodePage {

// The iconv name of a Windows or DOS code page number ("CP850", "WINDOWS-1252", ...).
QByteArray iconvName(int codePage);
// Encodes text; every character the code page cannot hold becomes "?" and, when `replaced`
// is given, adds one to it. False only when the code page is unknown to iconv.
bool encode(const QString& text, int codePage, QByteArray* bytes, int* replaced = nullptr);
// Decodes bytes; a byte the code page leaves undefined becomes U+FFFD.
bool decode(const QByteArray& bytes, int codePage, QString* text);

// The code page named by the language driver byte of a dBase table header; 0 when the byte
// names none.
int fromLanguageDriver(int driver);

} // namespace CodePage
} // namespace desklab

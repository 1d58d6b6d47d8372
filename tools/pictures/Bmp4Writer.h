#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace desklab::pictures {

// Encodes an 8-bit indexed image whose indices lie in 0..15 as an uncompressed 4-bit
// Windows bitmap: file header, BITMAPINFOHEADER, the 16-entry palette and bottom-up rows of
// two pixels a byte, each row padded to a multiple of four bytes. Qt reads such files but
// cannot write them, hence this encoder.
QByteArray encodeBmp4(const QImage& indexed);

// Writes encodeBmp4(indexed) to path as a whole file; on failure returns false and sets *error.
bool writeBmp4(const QImage& indexed, const QString& path, QString* error);

} // namespace desklab::pictures

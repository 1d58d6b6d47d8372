/*
 * Writes 8-bit indexed images as 4-bit bitmaps. encodeBmp4 puts the headers computed from the
 * image size, then the palette from paletteColours(), then one packed row per scanline from the
 * bottom up. The header offsets assume paletteColours() yields exactly PaletteEntries colours.
 * writeBmp4 checks the format and hands the bytes to a QSaveFile, so the target is replaced only
 * after a complete write.
 */
#include "Bmp4Writer.h"

#include "Palette16.h"

#include <QSaveFile>

namespace desklab::pictures {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr int PaletteEntries = 16;
// 96 dots per inch divided by 0.0254 metres per inch is about 3779.5, rounded to 3780.
constexpr int PixelsPerMetre = 3780; // 96 dots per inch

void putLe16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

void putLe32(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xff));
}

int rowBytes(int width)
{
    // Two pixels per byte, rounded up, then padded to a multiple of four. Width 5 needs 3 bytes
    // and gets 4; width 9 needs 5 and gets 8.
    return ((width + 1) / 2 + 3) / 4 * 4;
}

void putHeaders(QByteArray& out, const QSize& size)
{
    // Pixels start after 14 + 40 + 16 × 4 = 118 bytes. A 5 × 3 image adds 3 rows of 4 bytes, for a
    // file size of 130.
    const quint32 pixelOffset = FileHeaderSize + InfoHeaderSize + PaletteEntries * 4;
    const quint32 pixelBytes = quint32(rowBytes(size.width()) * size.height());
    out.append("BM", 2);
    putLe32(out, pixelOffset + pixelBytes);
    putLe32(out, 0); // two reserved words
    putLe32(out, pixelOffset);
    putLe32(out, InfoHeaderSize);
    putLe32(out, quint32(size.width()));
    putLe32(out, quint32(size.height())); // positive height: rows run bottom-up
    putLe16(out, 1);                      // planes
    putLe16(out, 4);                      // bits per pixel
    putLe32(out, 0);                      // BI_RGB, no compression
    putLe32(out, pixelBytes);
    putLe32(out, PixelsPerMetre);
    putLe32(out, PixelsPerMetre);
    putLe32(out, PaletteEntries);
    putLe32(out, 0);
}

void putPalette(QByteArray& out)
{
    for (const QRgb colour : paletteColours()) {
        out.append(char(qBlue(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qRed(colour)));
        out.append('\0');
    }
}

void putRow(QByteArray& out, const uchar* indices, int width)
{
    const int start = out.size();
    for (int x = 0; x < width; x += 2) {
        // The first pixel goes in the high nibble. Indices are masked to four bits, and an odd
        // width leaves the last byte's low nibble zero.
        const int high = indices[x] & 0x0f;
        const int low = x + 1 < width ? indices[x + 1] & 0x0f : 0;
        out.append(char(high << 4 | low));
    }
    while (out.size() - start < rowBytes(width))
        out.append('\0');
}

} // namespace

QByteArray encodeBmp4(const QImage& indexed)
{
    QByteArray out;
    out.reserve(FileHeaderSize + InfoHeaderSize + PaletteEntries * 4 +
                rowBytes(indexed.width()) * indexed.height());
    putHeaders(out, indexed.size());
    putPalette(out);
    // Scanlines go out from last to first, matching the bottom-up order that the positive height
    // declares. constScanLine is read as one byte per pixel.
    for (int y = indexed.height() - 1; y >= 0; --y)
        putRow(out, indexed.constScanLine(y), indexed.width());
    return out;
}

bool writeBmp4(const QImage& indexed, const QString& path, QString* error)
{
    if (indexed.format() != QImage::Format_Indexed8) {
        *error = QStringLiteral("%1: the image is not an indexed image").arg(path);
        return false;
    }
    QSaveFile file(path);
    // write returns -1 on error. commit moves the finished file over path; without it, QSaveFile
    // discards the partial file. error must point to a string, since it is set on each failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(encodeBmp4(indexed)) < 0 || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace desklab::pictures

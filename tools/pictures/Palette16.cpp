/*
 * Builds the sixteen-entry colour table from the ink constants and reduces full-colour images to
 * it. quantise converts the input to ARGB32 and maps each pixel through nearestPaletteIndex, which
 * scans the table from paletteColours for the smallest squared RGB distance. The table is built
 * once as a function-local static and returned by value.
 */
#include "Palette16.h"

#include <climits>

namespace desklab::pictures {

QList<QRgb> paletteColours()
{
    static const QList<QRgb> colours = {
        ink::Black.rgb(), ink::DarkRed.rgb(), ink::DarkGreen.rgb(), ink::Olive.rgb(),
        ink::Navy.rgb(),  ink::Purple.rgb(),  ink::Teal.rgb(),      ink::Silver.rgb(),
        ink::Grey.rgb(),  ink::Red.rgb(),     ink::Green.rgb(),     ink::Yellow.rgb(),
        ink::Blue.rgb(),  ink::Magenta.rgb(), ink::Cyan.rgb(),      ink::White.rgb()};
    return colours;
}

int nearestPaletteIndex(QRgb rgb)
{
    const QList<QRgb> colours = paletteColours();
    int best = 0;
    // Starting at INT_MAX lets the first colour always win, and the strict < keeps the lower index
    // on ties. Example: (0x60, 0x60, 0x60) is 3 × 32² = 3072 from Grey but 27648 from Black, so it
    // maps to 8.
    int bestDistance = INT_MAX;
    for (int i = 0; i < colours.size(); ++i) {
        const int dr = qRed(rgb) - qRed(colours[i]);
        const int dg = qGreen(rgb) - qGreen(colours[i]);
        const int db = qBlue(rgb) - qBlue(colours[i]);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

QImage quantise(const QImage& image, bool keepTransparency)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_Indexed8);
    QList<QRgb> table = paletteColours();
    if (keepTransparency)
        table.append(qRgba(0, 0, 0, 0));
    result.setColorTable(table);
    // Index 16 exists only as the appended transparent entry, and is written only when
    // keepTransparency is true.
    const int transparentIndex = 16;
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            // Below alpha 128 a pixel counts as clear; otherwise alpha is ignored and only RGB
            // decides the index.
            const bool clear = keepTransparency && qAlpha(in[x]) < 128;
            out[x] = uchar(clear ? transparentIndex : nearestPaletteIndex(in[x]));
        }
    }
    return result;
}

} // namespace desklab::pictures

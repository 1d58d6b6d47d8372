#pragma once

#include <QColor>
#include <QImage>
#include <QList>

namespace desklab::pictures {

// The sixteen colours every picture is drawn with: the classic Windows/VGA set, in the
// order of a 4-bit bitmap's colour table. Painting only with these keeps the reduction
// to sixteen colours exact.
namespace ink {
inline const QColor Black{0x00, 0x00, 0x00};
inline const QColor DarkRed{0x80, 0x00, 0x00};
inline const QColor DarkGreen{0x00, 0x80, 0x00};
inline const QColor Olive{0x80, 0x80, 0x00};
inline const QColor Navy{0x00, 0x00, 0x80};
inline const QColor Purple{0x80, 0x00, 0x80};
inline const QColor Teal{0x00, 0x80, 0x80};
inline const QColor Silver{0xC0, 0xC0, 0xC0};
inline const QColor Grey{0x80, 0x80, 0x80};
inline const QColor Red{0xFF, 0x00, 0x00};
inline const QColor Green{0x00, 0xFF, 0x00};
inline const QColor Yellow{0xFF, 0xFF, 0x00};
inline const QColor Blue{0x00, 0x00, 0xFF};
inline const QColor Magenta{0xFF, 0x00, 0xFF};
inline const QColor Cyan{0x00, 0xFF, 0xFF};
inline const QColor White{0xFF, 0xFF, 0xFF};
} // namespace ink

// The colour table in bitmap order: index 0 is black, index 15 white.
QList<QRgb> paletteColours();

// Index of the palette colour nearest to rgb (plain distance in RGB space).
int nearestPaletteIndex(QRgb rgb);

// Maps every pixel to the nearest palette colour and returns an 8-bit indexed image whose
// indices lie in 0..15. With keepTransparency, pixels that are less than half opaque get the
// extra index 16, a fully transparent colour-table entry.
QImage quantise(const QImage& image, bool keepTransparency);

} // namespace desklab::pictures

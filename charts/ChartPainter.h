#pragma once

#include "charts/ModGra.h"

#include <QColor>
#include <QImage>
#include <QRectF>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace desklab {

// Draws a chart with QPainter alone, so desklab-cli (no widgets) and the chart window's
// print, save and copy actions give the same picture: the title above, one group of bars (one
// per series) per row label, the value axis on the left and the legend below the plot.
namespace ChartPainter {

enum class Format
{
    Png,
    Svg,
    Pdf
};

// The colour of the series at index k: the Real Decreto's blue and the other norms' green
// first, then a colour of its own for each year of a chart of several series.
QColor seriesColour(int k);

// The picture's own coordinate space.
QSizeF logicalSize();
// Saved charts are as wide as the text of an A4 page unless another width is asked for.
inline constexpr qreal TextWidthMm = 170;
// The document title of a saved chart: the chart's title and the group counted.
QString titleOf(const ChartData& data);

// Paints the chart scaled into target.
void paint(QPainter* painter, const QRectF& target, const ChartData& data);
// The chart as a bitmap of logicalSize() times scale, marked to print widthMm wide.
QImage image(const ChartData& data, qreal scale = 2, qreal widthMm = TextWidthMm);

// The chart as an SVG document, for the clipboard.
QByteArray svg(const ChartData& data);

// Prints the chart on one page of device at the size it has on the window's design, a little
// above and to the left of the page centre (by half the printed size of its width and height
// written as numbers of twips); shrunk to fit a smaller page. False when the page could not be
// painted.
bool printPage(QPagedPaintDevice* device, const ChartData& data);
// Where printPage puts the chart, in the device's units.
QRectF printedRect(QPaintDevice* device);

// The format a file name asks for by its extension (case ignored); false for any other.
bool formatOf(const QString& path, Format* format);
// Writes the chart whole to path, widthMm wide on paper (a PNG has as many pixels to the
// millimetre at any width), or leaves the file as it was; on failure answers false with a
// Spanish description.
bool write(const QString& path, Format format, const ChartData& data, QString* error,
           qreal widthMm = TextWidthMm);

} // namespace ChartPainter
} // namespace desklab

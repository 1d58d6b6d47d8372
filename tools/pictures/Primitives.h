#pragma once

#include "Palette16.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// Small drawing helpers shared by all pictures: pens, labels, arrows, dimension lines and the
// marks for right and wrong. Everything is drawn without antialiasing, in palette colours.
namespace desklab::pictures {

// Outline pen of the given colour and width; Qt::NoPen when colour is invalid.
void pen(QPainter& p, const QColor& colour, int width = 2, Qt::PenStyle style = Qt::SolidLine);
// Solid fill of the given colour; no fill when colour is invalid.
void fill(QPainter& p, const QColor& colour);
// A flat fill inside an outline, black unless given: how most shapes here are drawn.
void outlined(QPainter& p, const QColor& fillColour, const QColor& line = ink::Black,
              int width = 2);

// DejaVu Sans at a pixel size, without antialiasing so that letters keep the palette colours.
QFont pictureFont(int pixelSize, bool bold = true);
void label(QPainter& p, const QRect& box, const QString& text, int pixelSize,
           const QColor& colour = ink::Black, int align = Qt::AlignCenter, bool bold = true);
// A label on a white patch, readable across lines drawn beneath it.
void boxedLabel(QPainter& p, const QPoint& centre, const QString& text, int pixelSize,
                const QColor& colour = ink::Black);

// The grey floor line across the whole picture.
void floorLine(QPainter& p, int y);

// Straight arrow with a filled head at `to` (and at `from` when bothEnds).
void arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& colour, int width = 2,
           bool bothEnds = false);
// Arrow along an arc of the ellipse in rect, angles in degrees counter-clockwise from three
// o'clock as QPainter::drawArc takes them; the head sits at the end of the span.
void arcArrow(QPainter& p, const QRectF& rect, double startDeg, double spanDeg,
              const QColor& colour, int width = 2, bool bothEnds = false);
// Measurement between a and b: a double arrow with end marks and the text on a white patch.
void dimensionLine(QPainter& p, const QPoint& a, const QPoint& b, const QString& text,
                   const QColor& colour = ink::Blue);
// An angle at vertex: an arc of the given radius from startDeg over spanDeg, and its text.
void angleMark(QPainter& p, const QPoint& vertex, int radius, double startDeg, double spanDeg,
               const QString& text, const QColor& colour = ink::Blue);

// Marks for wrong and right.
void crossOut(QPainter& p, const QRect& box, int width = 6);
void tick(QPainter& p, const QRect& box, const QColor& colour = ink::DarkGreen);

// Concentric arcs around centre, for sound, radiation and vibration.
void waves(QPainter& p, const QPoint& centre, int firstRadius, int gap, int count, double startDeg,
           double spanDeg, const QColor& colour, int width = 3);
// Short rays around a centre, for the sun, a light source or a shine.
void rays(QPainter& p, const QPoint& centre, int inner, int outer, int count, const QColor& colour,
          int width = 2);
// Free space: a dashed green outline over green hatching.
void hatchedArea(QPainter& p, const QRect& area);
// Bubble with a pointed tail towards tail; the bubble's inside is left to the caller.
void speechBubble(QPainter& p, const QRect& box, const QPoint& tail,
                  const QColor& fillColour = ink::White);

} // namespace desklab::pictures

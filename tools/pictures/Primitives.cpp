/*
 * Implements the drawing helpers shared by all pictures. pen, fill and outlined set the painter
 * state that every following call uses, and an invalid QColor means no outline or no fill. Text
 * goes through pictureFont, and straight and curved arrows share one arrowHead. arcArrow and
 * angleMark convert drawArc angles into points and directions with pointOnEllipse and
 * tangentOnEllipse. Most helpers leave the pen and brush changed, so each caller sets its own
 * before drawing.
 */
#include "Primitives.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace desklab::pictures {

namespace {

constexpr double HeadLength = 11.0;
constexpr double HeadHalfWidth = 5.5;

void arrowHead(QPainter& p, const QPointF& tip, const QPointF& direction, const QColor& colour)
{
    // Normalising the direction keeps the head the same size whatever the length of the vector
    // passed in.
    const QLineF unit = QLineF(QPointF(0, 0), direction).unitVector();
    const QPointF d(unit.dx(), unit.dy());
    const QPointF normal(-d.y(), d.x());
    const QPointF base = tip - d * HeadLength;
    pen(p, colour, 1);
    fill(p, colour);
    // The triangle's base lies 11 px behind the tip, with corners 5.5 px to each side.
    p.drawPolygon(QPolygonF{tip, base + normal * HeadHalfWidth, base - normal * HeadHalfWidth});
}

QPointF pointOnEllipse(const QRectF& rect, double degrees)
{
    const double radians = qDegreesToRadians(degrees);
    // y is subtracted because screen y grows downward, which matches drawArc's counter-clockwise
    // angles: 90° gives the top of the ellipse.
    return {rect.center().x() + rect.width() / 2 * std::cos(radians),
            rect.center().y() - rect.height() / 2 * std::sin(radians)};
}

// Direction of travel along the ellipse at an angle, for a span going counter-clockwise.
QPointF tangentOnEllipse(const QRectF& rect, double degrees)
{
    const double radians = qDegreesToRadians(degrees);
    // The derivative of (a cos t, -b sin t): at 0° this is (0, -b), straight up, the way a
    // counter-clockwise span leaves three o'clock.
    return {-rect.width() / 2 * std::sin(radians), -rect.height() / 2 * std::cos(radians)};
}

} // namespace

void pen(QPainter& p, const QColor& colour, int width, Qt::PenStyle style)
{
    // Callers pass QColor(), which is invalid, to draw shapes without an outline.
    if (!colour.isValid()) {
        p.setPen(Qt::NoPen);
        return;
    }
    // Square caps and mitre joins keep corners sharp.
    p.setPen(QPen(colour, width, style, Qt::SquareCap, Qt::MiterJoin));
}

void fill(QPainter& p, const QColor& colour)
{
    p.setBrush(colour.isValid() ? QBrush(colour) : QBrush(Qt::NoBrush));
}

void outlined(QPainter& p, const QColor& fillColour, const QColor& line, int width)
{
    pen(p, line, width);
    fill(p, fillColour);
}

QFont pictureFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void label(QPainter& p, const QRect& box, const QString& text, int pixelSize, const QColor& colour,
           int align, bool bold)
{
    p.setFont(pictureFont(pixelSize, bold));
    pen(p, colour, 1);
    p.drawText(box, align, text);
}

void boxedLabel(QPainter& p, const QPoint& centre, const QString& text, int pixelSize,
                const QColor& colour)
{
    const QFontMetrics metrics(pictureFont(pixelSize));
    // Sized to the text's advance plus 6 px and the font's height, then centred on the point, with
    // no outline.
    QRect box(0, 0, metrics.horizontalAdvance(text) + 6, metrics.height());
    box.moveCenter(centre);
    pen(p, QColor());
    fill(p, ink::White);
    p.drawRect(box);
    label(p, box, text, pixelSize, colour);
}

void floorLine(QPainter& p, int y)
{
    // Wide enough to cross the picture also inside a scaled or shifted drawing.
    pen(p, ink::Grey, 3);
    p.drawLine(-2000, y, 4000, y);
}

void arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& colour, int width,
           bool bothEnds)
{
    const QLineF line(from, to);
    const QLineF unit = line.unitVector();
    const QPointF d(unit.dx(), unit.dy());
    pen(p, colour, width);
    // Each headed end is shortened by 9 px so that the line's cap cannot poke past the tip and
    // stays 2 px under the head: a double arrow from x 128 to 198 has a shaft from 137 to 189.
    p.drawLine(QLineF(bothEnds ? from + d * (HeadLength - 2) : from, to - d * (HeadLength - 2)));
    // The heads come after the shaft so they cover it; arrowHead leaves a 1 px pen set.
    arrowHead(p, to, d, colour);
    if (bothEnds)
        arrowHead(p, from, -d, colour);
}

void arcArrow(QPainter& p, const QRectF& rect, double startDeg, double spanDeg,
              const QColor& colour, int width, bool bothEnds)
{
    pen(p, colour, width);
    fill(p, QColor());
    // drawArc takes sixteenths of a degree; int() drops any fraction.
    p.drawArc(rect, int(startDeg * 16), int(spanDeg * 16));
    // tangentOnEllipse points counter-clockwise, so a negative span flips it: start 65 with span
    // -85 puts the head at -20°, pointing clockwise.
    const double sign = spanDeg >= 0 ? 1.0 : -1.0;
    const double end = startDeg + spanDeg;
    arrowHead(p, pointOnEllipse(rect, end), tangentOnEllipse(rect, end) * sign, colour);
    if (bothEnds)
        arrowHead(p, pointOnEllipse(rect, startDeg), tangentOnEllipse(rect, startDeg) * -sign,
                  colour);
}

void dimensionLine(QPainter& p, const QPoint& a, const QPoint& b, const QString& text,
                   const QColor& colour)
{
    const QLineF unit = QLineF(a, b).unitVector();
    const QPointF normal(-unit.dy() * 7, unit.dx() * 7);
    pen(p, colour, 2);
    p.drawLine(QPointF(a) - normal, QPointF(a) + normal);
    p.drawLine(QPointF(b) - normal, QPointF(b) + normal);
    arrow(p, a, b, colour, 2, true);
    if (!text.isEmpty())
        boxedLabel(p, (a + b) / 2, text, 13, colour);
}

void angleMark(QPainter& p, const QPoint& vertex, int radius, double startDeg, double spanDeg,
               const QString& text, const QColor& colour)
{
    const QRectF rect(vertex.x() - radius, vertex.y() - radius, 2 * radius, 2 * radius);
    pen(p, colour, 2);
    fill(p, QColor());
    p.drawArc(rect, int(startDeg * 16), int(spanDeg * 16));
    // The text sits 16 px outside the arc at its middle angle: radius 40, start 0 and span 90 put
    // it at 45° on radius 56.
    const QRectF textRing = rect.adjusted(-16, -16, 16, 16);
    const QPointF at = pointOnEllipse(textRing, startDeg + spanDeg / 2);
    if (!text.isEmpty())
        boxedLabel(p, at.toPoint(), text, 12, colour);
}

void crossOut(QPainter& p, const QRect& box, int width)
{
    p.setPen(QPen(ink::Red, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

void tick(QPainter& p, const QRect& box, const QColor& colour)
{
    // The stroke is a fifth of the box width, at least 3 px: 10 px for a 50 px box.
    const int width = qMax(3, box.width() / 5);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    fill(p, QColor());
    const QPointF start(box.left() + box.width() * 0.1, box.top() + box.height() * 0.55);
    const QPointF bottom(box.left() + box.width() * 0.4, box.top() + box.height() * 0.85);
    const QPointF end(box.left() + box.width() * 0.9, box.top() + box.height() * 0.15);
    p.drawPolyline(QPolygonF{start, bottom, end});
}

void waves(QPainter& p, const QPoint& centre, int firstRadius, int gap, int count, double startDeg,
           double spanDeg, const QColor& colour, int width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    fill(p, QColor());
    for (int i = 0; i < count; ++i) {
        const int r = firstRadius + i * gap;
        p.drawArc(QRect(centre.x() - r, centre.y() - r, 2 * r, 2 * r), int(startDeg * 16),
                  int(spanDeg * 16));
    }
}

void rays(QPainter& p, const QPoint& centre, int inner, int outer, int count, const QColor& colour,
          int width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < count; ++i) {
        // count rays at equal steps from three o'clock; a count of zero draws nothing.
        const double a = 2 * M_PI * i / count;
        const QPointF d(std::cos(a), std::sin(a));
        p.drawLine(QPointF(centre) + d * inner, QPointF(centre) + d * outer);
    }
}

void hatchedArea(QPainter& p, const QRect& area)
{
    // The hatching is drawn without an outline, and then the dashed outline with no brush, so the
    // border stays unbroken.
    pen(p, QColor());
    p.setBrush(QBrush(ink::Green, Qt::BDiagPattern));
    p.drawRect(area);
    pen(p, ink::DarkGreen, 2, Qt::DashLine);
    fill(p, QColor());
    p.drawRect(area);
}

void speechBubble(QPainter& p, const QRect& box, const QPoint& tail, const QColor& fillColour)
{
    QPainterPath bubble;
    bubble.addRoundedRect(box, 14, 14);
    const QPointF c = box.center();
    const QPointF toTail = QPointF(tail) - c;
    // The tail triangle has a 20 px base through the box centre, at right angles to the line
    // towards the tail.
    const QPointF side(-toTail.y(), toTail.x());
    const double scale = 10.0 / std::hypot(side.x(), side.y());
    QPainterPath pointer;
    pointer.addPolygon(QPolygonF{c + side * scale, QPointF(tail), c - side * scale});
    outlined(p, fillColour);
    // Uniting and simplifying the two paths gives one outline, with no edge where the tail meets
    // the bubble.
    p.drawPath(bubble.united(pointer).simplified());
}

} // namespace desklab::pictures

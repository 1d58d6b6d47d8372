// Light, windows, the eye, clocks and program windows.

#include "Figures.h"

#include "Primitives.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>

namespace desklab::pictures {

// Draws scenery pictures with a QPainter: a ceiling light fitting, a desk lamp with an optional
// light cone, a sun, a window with an optional sun, a window blind lowered by a fraction, an eye
// looking left or right, a clock face, a program window and a raised button face. Each function
// takes the painter and a rectangle or centre point, and picks its colours through the Primitives
// helpers before its shapes. Shapes drawn later in a function cover earlier ones. windowFrame
// draws through sun, and programWindow returns the client area so the caller can draw the window's
// contents into it.
void ceilingLuminaire(QPainter& p, const QRect& body, LuminaireKind kind)
{
    // Two hangers, each 12 pixels long, sit a third of the width to either side of the centre and
    // end on the body's top edge.
    pen(p, ink::Black, 2);
    p.drawLine(body.center().x() - body.width() / 3, body.top() - 12,
               body.center().x() - body.width() / 3, body.top());
    p.drawLine(body.center().x() + body.width() / 3, body.top() - 12,
               body.center().x() + body.width() / 3, body.top());
    outlined(p, ink::Silver);
    p.drawRect(body);
    // The opening is an 8-pixel strip starting 2 pixels above the body's bottom, inset 4 pixels at
    // each side. For a body QRect(0,0,100,20), bottom() is 19, so the opening is (4,17,92,8).
    const QRect opening(body.left() + 4, body.bottom() - 2, body.width() - 8, 8);
    // A bare tube is a rounded yellow strip moved 2 pixels down, with no grille, so the function
    // returns before the slats are drawn.
    if (kind == LuminaireKind::BareTube) {
        outlined(p, ink::Yellow);
        p.drawRoundedRect(opening.adjusted(0, 2, 0, 2), 4, 4);
        return;
    }
    outlined(p, ink::White);
    p.drawRect(opening);
    // Louvres get black bars every 6 pixels and other kinds get silver bars every 4 pixels; the
    // loop stops before the opening's right edge.
    pen(p, kind == LuminaireKind::Louvres ? ink::Black : ink::Silver, 1);
    const int step = kind == LuminaireKind::Louvres ? 6 : 4;
    for (int x = opening.left() + step; x < opening.right(); x += step)
        p.drawLine(x, opening.top(), x, opening.bottom());
}

void deskLamp(QPainter& p, const QPoint& base, int size, bool lightOn)
{
    // The elbow sits a quarter of the size to the right and 70% of it up, and the head sits 60%
    // further left and a sixth higher. With base (200,300) and size 100, the elbow is (225,230)
    // and the head is (165,214).
    const QPoint elbow = base + QPoint(size / 4, -size * 7 / 10);
    const QPoint head = elbow + QPoint(-size * 3 / 5, -size / 6);
    // The cone is painted first so the arm and shade cover its top. It widens from under the shade
    // down to the base's y.
    if (lightOn) {
        pen(p, QColor());
        fill(p, ink::Yellow);
        p.drawPolygon(
            QPolygon{head + QPoint(-size / 8, size / 6), head + QPoint(size / 6, size / 8),
                     QPoint(head.x() + size / 3, base.y()), QPoint(head.x() - size / 2, base.y())});
    }
    outlined(p, ink::Navy);
    // The base plate is 7 pixels high and half the size wide, centred on base.x() and resting on
    // base.y().
    p.drawRoundedRect(base.x() - size / 4, base.y() - 7, size / 2, 7, 3, 3);
    pen(p, ink::Navy, 5);
    // The arm starts 6 pixels above the base point, inside the plate, so no gap shows between
    // them.
    p.drawLine(base + QPoint(0, -6), elbow);
    p.drawLine(elbow, head);
    outlined(p, ink::Silver);
    p.drawEllipse(elbow, 4, 4);
    outlined(p, ink::Navy);
    p.drawPolygon(QPolygon{head + QPoint(6, -8), head + QPoint(-size / 5, size / 7),
                           head + QPoint(size / 7, size / 7)});
}

void sun(QPainter& p, const QPoint& centre, int radius)
{
    // The rays are painted before the disc so the disc lies on top of them.
    rays(p, centre, radius + 4, radius * 2, 12, ink::Red, 2);
    outlined(p, ink::Yellow);
    p.drawEllipse(centre, radius, radius);
}

void windowFrame(QPainter& p, const QRect& frame, bool withSun)
{
    outlined(p, ink::Silver);
    p.drawRect(frame);
    const QRect glass = frame.adjusted(6, 6, -6, -6);
    outlined(p, ink::Cyan);
    p.drawRect(glass);
    // The sun is centred a quarter of the glass in from its top-right corner. Its radius is a
    // ninth of the glass width but at least 5, so a 90-pixel glass gets radius 10.
    if (withSun)
        sun(p, glass.topRight() + QPoint(-glass.width() / 4, glass.height() / 4),
            qMax(5, glass.width() / 9));
    // The 6-pixel glazing bars are drawn after the sun so they cross over it.
    outlined(p, ink::Silver);
    p.drawRect(glass.center().x() - 3, glass.top(), 6, glass.height());
    p.drawRect(glass.left(), glass.center().y() - 3, glass.width(), 6);
    // The sill lies under the frame and reaches 6 pixels past it on each side.
    p.drawRect(frame.left() - 6, frame.bottom(), frame.width() + 12, 6);
}

void blind(QPainter& p, const QRect& frame, double lowered)
{
    const QRect glass = frame.adjusted(4, 4, -4, -4);
    // lowered is a fraction of the glass height and is not limited here. Glass 100 high with
    // lowered 0.5 gives bottom = top + 50.
    const int bottom = glass.top() + int(glass.height() * lowered);
    outlined(p, ink::Silver, ink::Black, 1);
    p.drawRect(glass.left(), glass.top(), glass.width(), bottom - glass.top());
    outlined(p, ink::White, ink::Black, 1);
    // Only slats that fit wholly above bottom are drawn, 5 pixels tall every 7 pixels. For 50
    // pixels they start at 0, 7, ... 42, which makes seven slats, because 49 + 5 passes 50.
    for (int y = glass.top(); y + 5 <= bottom; y += 7)
        p.drawRect(glass.left(), y, glass.width(), 5);
    outlined(p, ink::Grey);
    // The bottom rail straddles the blind's lower edge, and the head box sits on the frame's top.
    p.drawRect(glass.left() - 2, bottom - 2, glass.width() + 4, 5);
    p.drawRect(glass.left() - 4, frame.top() - 6, glass.width() + 8, 8);
    pen(p, ink::Black, 1);
    // The cord hangs 8 pixels in from the right edge and reaches 30 pixels below the rail.
    p.drawLine(glass.right() - 8, frame.top(), glass.right() - 8, bottom + 30);
}

void eye(QPainter& p, const QPoint& centre, int width, bool lookRight)
{
    // Each lid is a quadratic curve whose control point lies 1.05·h from the centre line. The
    // curve's midpoint reaches half that distance, so the eye is about 0.44 of its width tall:
    // width 100 gives h 42 and a height near 44.
    const double h = width * 0.42;
    QPainterPath almond;
    almond.moveTo(centre.x() - width / 2.0, centre.y());
    almond.quadTo(centre.x(), centre.y() - h * 1.05, centre.x() + width / 2.0, centre.y());
    almond.quadTo(centre.x(), centre.y() + h * 1.05, centre.x() - width / 2.0, centre.y());
    outlined(p, ink::White);
    p.drawPath(almond);
    // The clip keeps the iris and pupil inside the lids, and the save/restore pair removes the
    // clip again before the outline.
    p.save();
    p.setClipPath(almond);
    // The iris is moved 12% of the width towards the side the eye looks.
    const QPointF iris(centre.x() + (lookRight ? 1 : -1) * width * 0.12, centre.y());
    outlined(p, ink::Teal, ink::Black, 1);
    p.drawEllipse(iris, h * 0.5, h * 0.5);
    outlined(p, ink::Black);
    p.drawEllipse(iris, h * 0.22, h * 0.22);
    p.restore();
    // The outline is stroked again after restore, at 3 pixels, so it covers the iris edge that the
    // clip cut.
    pen(p, ink::Black, 3);
    fill(p, QColor());
    p.drawPath(almond);
}

void clockFace(QPainter& p, const QPoint& centre, int radius, int hour, int minute)
{
    outlined(p, ink::White, ink::Black, 4);
    p.drawEllipse(centre, radius, radius);
    for (int i = 0; i < 12; ++i) {
        // Ticks go clockwise from 12 at 30 degrees each. d is (sin, -cos) because screen y grows
        // downward: i = 3 gives (1,0), which is 3 o'clock.
        const double a = qDegreesToRadians(30.0 * i);
        const QPointF d(std::sin(a), -std::cos(a));
        // Every third tick, the quarter hours, is drawn thicker.
        pen(p, ink::Black, i % 3 == 0 ? 4 : 2);
        p.drawLine(QPointF(centre) + d * radius * 0.78, QPointF(centre) + d * radius * 0.9);
    }
    // The hour hand moves half a degree per minute and hour is taken modulo 12. For 15:30 this
    // gives 90 + 15 = 105 degrees.
    const double hourAngle = qDegreesToRadians(30.0 * (hour % 12) + minute / 2.0);
    const double minuteAngle = qDegreesToRadians(6.0 * minute);
    p.setPen(QPen(ink::Black, 5, Qt::SolidLine, Qt::RoundCap));
    // The hour hand is half the radius long and the minute hand three quarters of it.
    p.drawLine(QPointF(centre),
               QPointF(centre) + QPointF(std::sin(hourAngle), -std::cos(hourAngle)) * radius * 0.5);
    p.setPen(QPen(ink::Black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(centre),
               QPointF(centre) +
                   QPointF(std::sin(minuteAngle), -std::cos(minuteAngle)) * radius * 0.75);
    // The red cap is drawn last so it covers the hands' inner ends.
    outlined(p, ink::Red, ink::Red, 1);
    p.drawEllipse(centre, 3, 3);
}

QRect programWindow(QPainter& p, const QRect& frame, const QString& title)
{
    outlined(p, ink::Silver, ink::Black, 1);
    p.drawRect(frame);
    // The title bar is 16 pixels high, 2 pixels inside the frame.
    const QRect titleBar(frame.left() + 2, frame.top() + 2, frame.width() - 4, 16);
    pen(p, QColor());
    fill(p, ink::Navy);
    p.drawRect(titleBar);
    label(p, titleBar.adjusted(4, 0, 0, 0), title, 11, ink::White,
          Qt::AlignLeft | Qt::AlignVCenter);
    outlined(p, ink::Silver, ink::Black, 1);
    // The close box is 12 by 11 pixels at the title bar's right end, crossed by two diagonal
    // lines.
    p.drawRect(titleBar.right() - 14, titleBar.top() + 2, 12, 11);
    pen(p, ink::Black, 1);
    p.drawLine(titleBar.right() - 11, titleBar.top() + 5, titleBar.right() - 6,
               titleBar.top() + 10);
    p.drawLine(titleBar.right() - 6, titleBar.top() + 5, titleBar.right() - 11,
               titleBar.top() + 10);
    // The client area starts below the 20 pixels of border and title bar, 3 pixels in from the
    // other sides.
    const QRect client = frame.adjusted(3, 20, -3, -3);
    outlined(p, ink::White, ink::Grey, 1);
    p.drawRect(client);
    // The returned rectangle moves in 1 pixel on the left and top only. For a frame
    // QRect(0,0,200,100), the client is (3,20,194,77) and the result is (4,21,193,76).
    return client.adjusted(1, 1, 0, 0);
}

void buttonFace(QPainter& p, const QRect& face, const QString& caption, int pixelSize)
{
    pen(p, QColor());
    fill(p, ink::Silver);
    p.drawRect(face);
    // The bevel has white top and left edges, black bottom and right edges, and a grey line one
    // pixel inside those, so the face looks raised.
    pen(p, ink::White, 1);
    p.drawLine(face.topLeft(), face.topRight());
    p.drawLine(face.topLeft(), face.bottomLeft());
    pen(p, ink::Black, 1);
    p.drawLine(face.bottomLeft(), face.bottomRight());
    p.drawLine(face.topRight(), face.bottomRight());
    pen(p, ink::Grey, 1);
    p.drawLine(face.left() + 1, face.bottom() - 1, face.right() - 1, face.bottom() - 1);
    p.drawLine(face.right() - 1, face.top() + 1, face.right() - 1, face.bottom() - 1);
    // An empty caption leaves a plain button face.
    if (!caption.isEmpty())
        label(p, face, caption, pixelSize);
}

} // namespace desklab::pictures

// Equipment and furniture.

#include "Figures.h"

#include "Primitives.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

namespace desklab::pictures {

// Draws the optional stand first, so the body covers its top, then the body, the inset screen and
// a small green mark in the bottom border. The border is max(4, width/22), with an extra half
// border under the screen. A 220-wide body gets a border of 10, so the screen is inset 10 on three
// sides and 15 at the bottom. The returned rectangle lies 2 inside the screen at top and left, and
// 1 at right and bottom.
QRect monitorFront(QPainter& p, const QRect& body, const QColor& glass, bool withStand)
{
    if (withStand) {
        // The neck is at least 6 wide and reaches at least 8 below the body. A 6-high base, half
        // as wide as the body, sits at its foot.
        const int neckWidth = qMax(6, body.width() / 8);
        const int neckBottom = body.bottom() + qMax(8, body.height() / 4);
        outlined(p, ink::Grey);
        p.drawRect(body.center().x() - neckWidth / 2, body.bottom(), neckWidth,
                   neckBottom - body.bottom());
        const int baseWidth = body.width() / 2;
        p.drawRoundedRect(body.center().x() - baseWidth / 2, neckBottom, baseWidth, 6, 2, 2);
    }
    outlined(p, ink::Silver);
    p.drawRoundedRect(body, 4, 4);
    const int border = qMax(4, body.width() / 22);
    const QRect screen = body.adjusted(border, border, -border, -border - border / 2);
    outlined(p, glass);
    p.drawRect(screen);
    pen(p, QColor());
    fill(p, ink::Green);
    p.drawRect(body.right() - 2 * border, body.bottom() - border + 1, 3, 2);
    return screen.adjusted(2, 2, -1, -1);
}

QLineF monitorSide(QPainter& p, const QPoint& baseCentre, int screenHeight, double tiltDeg)
{
    // The hinge sits 4 right of the base centre and 8 plus 0.3 of the screen height above it. The
    // slab is built around the hinge, 0.7 of its height above and 0.3 below, then turned with it.
    const QPointF hinge(baseCentre.x() + 4, baseCentre.y() - 8 - screenHeight * 0.3);
    outlined(p, ink::Grey);
    p.drawRoundedRect(QRect(baseCentre.x() - 22, baseCentre.y() - 6, 44, 6), 2, 2);
    p.drawRect(QRectF(baseCentre.x(), hinge.y(), 8, baseCentre.y() - 6 - hinge.y()));
    QTransform turn;
    turn.translate(hinge.x(), hinge.y());
    // A positive tiltDeg turns the slab counter-clockwise on the picture, since Qt's positive
    // angles run clockwise with y pointing down.
    turn.rotate(-tiltDeg);
    const QRectF slab(-8, -screenHeight * 0.7, 10, screenHeight);
    const QPolygonF back{QPointF(2, slab.top() + 8), QPointF(10, slab.top() + 16),
                         QPointF(10, slab.bottom() - 14), QPointF(2, slab.bottom() - 6)};
    outlined(p, ink::Silver);
    p.drawPolygon(turn.map(back));
    p.drawPolygon(turn.map(QPolygonF(slab)));
    pen(p, ink::Navy, 3);
    // The glass line runs along the slab's left edge, inset 1 and shortened by 3 at each end. It
    // is returned in picture coordinates, already turned.
    const QLineF glass(turn.map(slab.topLeft() + QPointF(1, 3)),
                       turn.map(slab.bottomLeft() + QPointF(1, -3)));
    p.drawLine(glass);
    return glass;
}

void monitorTopView(QPainter& p, const QRect& screen)
{
    outlined(p, ink::Grey);
    const int standWidth = screen.width() / 3;
    // The stand is half its width tall and reaches 2 below the screen's top edge, so the screen
    // drawn after it covers the overlap.
    p.drawRoundedRect(screen.center().x() - standWidth / 2, screen.top() - standWidth / 2,
                      standWidth, standWidth / 2 + 2, 3, 3);
    outlined(p, ink::Silver);
    p.drawRoundedRect(screen, 2, 2);
    pen(p, ink::Navy, 3);
    p.drawLine(screen.left() + 3, screen.bottom(), screen.right() - 3, screen.bottom());
}

void textLines(QPainter& p, const QRect& area, int lineCount, const QColor& colour, int thickness)
{
    static const double lengths[] = {1.0, 0.86, 0.94, 0.55, 0.9, 0.78, 0.97, 0.4};
    // Lines are spread so the first starts at the top and the last ends at the bottom. Height 50,
    // thickness 2 and 5 lines give a step of 12 and tops at 0, 12, 24, 36 and 48. A single line
    // gets step 0.
    const double step = lineCount > 1 ? double(area.height() - thickness) / (lineCount - 1) : 0;
    pen(p, QColor());
    fill(p, colour);
    for (int i = 0; i < lineCount; ++i) {
        const int width = int(area.width() * lengths[i % 8]);
        p.drawRect(area.left(), area.top() + int(i * step), width, thickness);
    }
}

void keyboardTop(QPainter& p, const QRect& body)
{
    outlined(p, ink::Silver);
    p.drawRoundedRect(body, 3, 3);
    const int rows = 5;
    // Pitch is the height less 6, split into five rows. The column count is how many pitches fit
    // the width, at least 4. A 120 × 36 body gives pitch 6, 19 columns and keys 6 wide.
    const int pitch = (body.height() - 6) / rows;
    const int columns = qMax(4, (body.width() - 6) / pitch);
    const double keyWidth = double(body.width() - 6) / columns;
    outlined(p, ink::White, ink::Black, 1);
    for (int r = 0; r < rows; ++r) {
        const int y = body.top() + 4 + r * pitch;
        // The bottom row is a single space bar, starting after three key widths and spanning
        // columns - 6 of them.
        if (r == rows - 1) {
            p.drawRect(
                QRectF(body.left() + 4 + keyWidth * 3, y, keyWidth * (columns - 6) - 2, pitch - 2));
            continue;
        }
        for (int c = 0; c < columns; ++c)
            p.drawRect(QRectF(body.left() + 4 + c * keyWidth, y, keyWidth - 2, pitch - 2));
    }
}

void keyboardSide(QPainter& p, const QPoint& frontBottom, int length, double tiltDeg)
{
    // rise is how far the rear is lifted for the tilt; length 140 at 5 degrees gives about 12.2.
    const double rise = length * std::tan(qDegreesToRadians(tiltDeg));
    const QPointF front(frontBottom);
    const QPointF rear(front.x() + length, front.y());
    outlined(p, ink::Black);
    p.drawRect(QRectF(rear.x() - 8, rear.y() - rise, 5, rise));
    const QPointF rearTop = rear + QPointF(0, -rise - 14);
    const QPointF frontTop = front + QPointF(0, -9);
    outlined(p, ink::Silver);
    p.drawPolygon(QPolygonF{front + QPointF(0, -1), rear + QPointF(0, -rise), rearTop, frontTop});
    outlined(p, ink::White, ink::Black, 1);
    // One key per 14 of length, each centred at (k + 0.5)/keys along the top edge. save and
    // restore keep each key's turn from affecting the next.
    const int keys = length / 14;
    for (int k = 0; k < keys; ++k) {
        const double t = (k + 0.5) / keys;
        const QPointF top = frontTop + (rearTop - frontTop) * t;
        p.save();
        p.translate(top);
        p.rotate(-tiltDeg);
        p.drawRect(QRectF(-5, -5, 10, 5));
        p.restore();
    }
}

void mouseTop(QPainter& p, const QPoint& centre, int length)
{
    // The cable is drawn first, from the body's top edge to a point 1.3 lengths above the centre,
    // so the body covers its start.
    const int width = length * 3 / 5;
    pen(p, ink::Black, 2);
    fill(p, QColor());
    QPainterPath cable;
    cable.moveTo(centre.x(), centre.y() - length / 2);
    cable.cubicTo(centre.x(), centre.y() - length, centre.x() + length / 2,
                  centre.y() - length * 0.6, centre.x() + length / 3, centre.y() - length * 1.3);
    p.drawPath(cable);
    outlined(p, ink::White);
    const QRect body(centre.x() - width / 2, centre.y() - length / 2, width, length);
    p.drawEllipse(body);
    pen(p, ink::Black, 1);
    p.drawLine(body.left() + 2, body.top() + length * 2 / 5, body.right() - 2,
               body.top() + length * 2 / 5);
    p.drawLine(centre.x(), body.top(), centre.x(), body.top() + length * 2 / 5);
}

void documentSheet(QPainter& p, const QRect& sheet)
{
    // The fold cuts max(6, width/5) off the top-right corner in both directions. The text starts 2
    // below the fold, with margins of max(3, width/8), and gets about one line per 7 of height, at
    // least 2.
    const int fold = qMax(6, sheet.width() / 5);
    outlined(p, ink::White);
    p.drawPolygon(QPolygon{sheet.topLeft(), QPoint(sheet.right() - fold, sheet.top()),
                           QPoint(sheet.right(), sheet.top() + fold), sheet.bottomRight(),
                           sheet.bottomLeft()});
    pen(p, ink::Black, 1);
    p.drawPolyline(QPolygon{QPoint(sheet.right() - fold, sheet.top()),
                            QPoint(sheet.right() - fold, sheet.top() + fold),
                            QPoint(sheet.right(), sheet.top() + fold)});
    const int margin = qMax(3, sheet.width() / 8);
    const QRect text = sheet.adjusted(margin, fold + 2, -margin, -margin);
    textLines(p, text, qMax(2, text.height() / 7), ink::Grey, 2);
}

void telephone(QPainter& p, const QRect& body)
{
    outlined(p, ink::DarkRed);
    const int h = body.height();
    // The base fills the lower two thirds. The handset spans the top third plus 2 and sticks out 4
    // on each side.
    p.drawRoundedRect(body.adjusted(0, h / 3, 0, 0), 5, 5);
    p.drawRoundedRect(QRect(body.left() - 4, body.top(), body.width() + 8, h / 3 + 2), 6, 6);
    outlined(p, ink::White, ink::Black, 1);
    // The 3 × 3 keypad sits in the middle half of the width, from half the height to an eighth of
    // it above the bottom.
    const QRect pad = body.adjusted(body.width() / 4, h / 2, -body.width() / 4, -h / 8);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRect(pad.left() + c * pad.width() / 3, pad.top() + r * pad.height() / 3,
                       pad.width() / 3 - 2, pad.height() / 3 - 2);
}

void deskSide(QPainter& p, int front, int back, int top, int floor)
{
    // front must be less than back, and top less than floor, for the widths and heights to be
    // positive. The legs start 8 below top, where the 8-high top drawn last lies over them.
    outlined(p, ink::Silver);
    p.drawRect(back - 16, top + 8, 9, floor - top - 8);
    p.drawRect(front + 6, top + 8, 6, floor - top - 8);
    p.drawRect(front + 2, floor - 5, 16, 5);
    p.drawRect(back - 22, floor - 5, 20, 5);
    outlined(p, ink::Olive);
    p.drawRect(front, top, back - front, 8);
}

void deskTopView(QPainter& p, const QRect& top)
{
    outlined(p, ink::Silver, ink::Black, 3);
    p.drawRect(top);
}

void chairSide(QPainter& p, const ChairSide& c)
{
    // The column sits 6 right of the midpoint between the back and the seat front. It runs from 10
    // below the seat top to 20 above the floor, over an 84-wide base whose three wheels sit 1
    // above the floor.
    const int column = (c.back + c.seatFront) / 2 + 6;
    pen(p, ink::Black, 5);
    p.drawLine(c.back + 8, c.seatTop - 14, c.back + 12, c.seatTop + 8);
    p.drawLine(c.back + 12, c.seatTop + 8, column, c.seatTop + 10);
    outlined(p, ink::Silver);
    p.drawRect(column - 4, c.seatTop + 10, 8, c.floor - c.seatTop - 30);
    pen(p, ink::Black, 5);
    p.drawLine(column - 42, c.floor - 16, column + 42, c.floor - 16);
    outlined(p, ink::Black);
    for (const int x : {column - 40, column + 2, column + 40})
        p.drawEllipse(QPoint(x, c.floor - 6), 5, 5);
    // Cushions are drawn after the frame so they cover its joints. The backrest is 72 tall and
    // ends 14 above the seat top.
    outlined(p, c.upholstery);
    p.drawRoundedRect(c.back, c.seatTop - 86, 14, 72, 6, 6);
    p.drawRoundedRect(c.back + 6, c.seatTop, c.seatFront - c.back - 6, 11, 5, 5);
    if (c.armrest) {
        outlined(p, ink::Black);
        p.drawRect(c.back + 34, c.seatTop - 26, 5, 26);
        outlined(p, c.upholstery);
        p.drawRoundedRect(c.back + 20, c.seatTop - 32, 50, 7, 3, 3);
    }
}

void chairTopView(QPainter& p, const QPoint& seatCentre, int size)
{
    const QRect seat(seatCentre.x() - size / 2, seatCentre.y() - size / 2, size, size);
    pen(p, ink::Black, 3);
    // Five legs 72 degrees apart, the first at 90 degrees, which points down the picture since y
    // grows downward. At 0.7 of size they reach past the seat's half-size edge, so their tips
    // show.
    for (int i = 0; i < 5; ++i) {
        const double a = qDegreesToRadians(90.0 + 72 * i);
        p.drawLine(seatCentre, seatCentre + QPoint(int(size * 0.7 * std::cos(a)),
                                                   int(size * 0.7 * std::sin(a))));
    }
    outlined(p, ink::Grey);
    p.drawRoundedRect(seat, size / 4, size / 4);
    p.drawRoundedRect(seat.left() - 2, seat.bottom() - 2, size + 4, size / 5, 4, 4);
}

} // namespace desklab::pictures

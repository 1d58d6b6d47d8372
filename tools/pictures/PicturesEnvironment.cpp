// Item pictures of the third section: space, light, noise, heat, humidity and radiation.

#include "Figures.h"
#include "PictureCatalogue.h"
#include "Primitives.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>

namespace desklab::pictures {

namespace {

// Draws the standard workstation side view shrunk and shifted, to leave room around it.
void smallWorkstation(QPainter& p, const QPoint& offset, double scale)
{
    // The offset is applied before the scale, so it is in picture pixels. save and restore keep
    // both from reaching later drawing.
    p.save();
    p.translate(offset);
    p.scale(scale, scale);
    workstationSide(p);
    p.restore();
}

void ceiling(QPainter& p, int y)
{
    pen(p, ink::Grey, 3);
    // 326 is the item picture width, so the ceiling spans the whole picture.
    p.drawLine(0, y, 326, y);
}

void roomWalls(QPainter& p, const QRect& room)
{
    outlined(p, QColor(), ink::Black, 6);
    p.drawRect(room);
}

// One workstation of the room seen from above: desk, screen, keyboard, chair and worker.
void roomWorkstation(QPainter& p, const QPoint& deskTopLeft)
{
    // Screen (24 + 48/2), keyboard (26 + 44/2), chair and head all centre on x offset 48, half the
    // 96-pixel desk. The person follows the chair so the body sits over the seat.
    const QPoint o = deskTopLeft;
    deskTopView(p, QRect(o, QSize(96, 40)));
    monitorTopView(p, QRect(o + QPoint(24, 6), QSize(48, 9)));
    keyboardTop(p, QRect(o + QPoint(26, 22), QSize(44, 14)));
    chairTopView(p, o + QPoint(48, 66), 28);
    personTopView(p, o + QPoint(48, 58), 30);
}

// Floor plan of a room for three workers: the free floor (hatched) is the room's area less
// what furniture and equipment occupy, and it is shared among the workers of the room.
void drawP40(QPainter& p)
{
    const QRect room(14, 14, 298, 254);
    // The hatch goes first, so walls, furniture and the label cover it and only free floor stays
    // hatched.
    hatchedArea(p, room.adjusted(3, 3, -3, -3));
    roomWalls(p, room);
    // The door: a white stroke opens 50 pixels of the bottom wall, and the arc, centred at (240,
    // 268) with radius 50, swings from 0° to 90°.
    pen(p, ink::White, 6);
    p.drawLine(240, 268, 290, 268);
    pen(p, ink::Black, 1);
    p.drawArc(QRect(190, 218, 100, 100), 0, 90 * 16);
    roomWorkstation(p, QPoint(26, 24));
    roomWorkstation(p, QPoint(132, 24));
    roomWorkstation(p, QPoint(26, 124));
    outlined(p, ink::Silver);
    p.drawRect(248, 24, 56, 80);
    // Two lines split the 80-pixel cabinet into three drawers of 26, 27 and 27 pixels.
    pen(p, ink::Black, 1);
    p.drawLine(248, 50, 304, 50);
    p.drawLine(248, 77, 304, 77);
    outlined(p, ink::White, ink::DarkGreen, 2);
    p.drawRect(134, 150, 170, 58);
    label(p, QRect(134, 150, 170, 58),
          QStringLiteral("superficie libre\n÷ 3 trabajadores\n≥ 2 m² cada uno"), 13,
          ink::DarkGreen);
}

void lightCone(QPainter& p, const QPoint& top, int width, int bottom)
{
    p.setPen(QPen(ink::Olive, 2, Qt::DashLine));
    // Upper ends sit 12 apart around top and lower ends width/4 apart, so for width 120 the cone
    // widens from 48 to 120 pixels.
    for (int i = -2; i <= 2; ++i)
        p.drawLine(top + QPoint(i * 12, 0), QPoint(top.x() + i * width / 4, bottom));
}

void drawP41(QPainter& p)
{
    ceiling(p, 8);
    // The cone tops at x 90 and 240 are the luminaire centres (46 + 88/2, 196 + 88/2).
    lightCone(p, QPoint(90, 40), 120, 120);
    lightCone(p, QPoint(240, 40), 120, 120);
    ceilingLuminaire(p, QRect(46, 24, 88, 12), LuminaireKind::Diffuser);
    ceilingLuminaire(p, QRect(196, 24, 88, 12), LuminaireKind::Diffuser);
    // At 0.78 the floor lands at 74 + 256 × 0.78 ≈ 274, inside the 283-pixel height.
    smallWorkstation(p, QPoint(40, 74), 0.78);
}

void luxMeter(QPainter& p, const QRect& body)
{
    pen(p, ink::Black, 2);
    fill(p, QColor());
    QPainterPath cable;
    // The cable ends at (left − 50, top − 40), the centre of the sensor's 44-pixel base starting
    // at left − 72.
    cable.moveTo(body.left() + 20, body.top());
    cable.cubicTo(body.left() + 10, body.top() - 40, body.left() - 40, body.top() - 10,
                  body.left() - 50, body.top() - 40);
    p.drawPath(cable);
    outlined(p, ink::Grey);
    p.drawRect(body.left() - 72, body.top() - 44, 44, 8);
    outlined(p, ink::White);
    // The dome is the top half of a 36-pixel circle centred on y top − 44, the base's top edge, so
    // it sits on the base.
    p.drawChord(QRect(body.left() - 68, body.top() - 62, 36, 36), 0, 180 * 16);
    outlined(p, ink::Yellow);
    p.drawRoundedRect(body, 10, 10);
    // The display takes the upper half less margins: 41 pixels tall for the 110-pixel body in
    // drawP42.
    const QRect display = body.adjusted(12, 14, -12, -body.height() / 2);
    outlined(p, ink::Silver);
    p.drawRect(display);
    label(p, display, QStringLiteral("500 lux"), 22);
    buttonFace(p, QRect(body.left() + 20, body.bottom() - 30, 30, 18), QString());
    buttonFace(p, QRect(body.right() - 50, body.bottom() - 30, 30, 18), QString());
}

void drawP42(QPainter& p)
{
    ceiling(p, 8);
    ceilingLuminaire(p, QRect(20, 22, 100, 12), LuminaireKind::Diffuser);
    lightCone(p, QPoint(70, 38), 140, 110);
    // The meter's bottom (110 + 110 − 1 = 219) rests on the desk top at 220, and the cone starts
    // at the luminaire centre, x 70.
    deskSide(p, 6, 320, 220, 290);
    luxMeter(p, QRect(150, 110, 150, 110));
}

void curtain(QPainter& p, const QRect& area)
{
    outlined(p, ink::DarkRed);
    p.drawRect(area);
    pen(p, ink::Black, 1);
    // Folds every 9 pixels from 8 in, stopping 4 short of the top and bottom.
    for (int x = area.left() + 8; x < area.right(); x += 9)
        p.drawLine(x, area.top() + 4, x, area.bottom() - 4);
}

void drawP44(QPainter& p)
{
    // The frame spans x 66..259, and the curtains at 26..65 and 260..299 hang flush against it,
    // below the rod at y 20.
    const QRect frame(66, 30, 194, 200);
    windowFrame(p, frame);
    sun(p, QPoint(210, 180), 12);
    // The blind comes after the sun, so it paints over whatever part of the sun it reaches.
    blind(p, frame, 0.45);
    pen(p, ink::Black, 4);
    p.drawLine(20, 20, 306, 20);
    curtain(p, QRect(26, 22, 40, 232));
    curtain(p, QRect(260, 22, 40, 232));
    arrow(p, QPoint(244, 160), QPoint(244, 110), ink::Blue, 3, true);
}

void windowWall(QPainter& p)
{
    pen(p, ink::Black, 6);
    // For each opening, a white stroke erases 80 pixels of wall, and two cyan lines at x 17 and 23
    // edge it.
    p.drawLine(20, 8, 20, 276);
    for (const int top : {30, 168}) {
        pen(p, ink::White, 6);
        p.drawLine(20, top, 20, top + 80);
        pen(p, ink::Cyan, 2);
        p.drawLine(17, top, 17, top + 80);
        p.drawLine(23, top, 23, top + 80);
        // Starting at top + 16 with a step of 22, each window gets three arrows, at +16, +38 and
        // +60, each 40 pixels long.
        for (int y = top + 16; y < top + 80; y += 22)
            arrow(p, QPoint(30, y), QPoint(70, y), ink::Olive, 2);
    }
}

void drawP45(QPainter& p)
{
    windowWall(p);
    // Monitor, keyboard, chair and gaze arrow all centre on x 208 (170 + 76/2), so the gaze runs
    // parallel to the wall at x 20.
    deskTopView(p, QRect(120, 60, 170, 86));
    monitorTopView(p, QRect(170, 76, 76, 14));
    keyboardTop(p, QRect(176, 110, 64, 24));
    chairTopView(p, QPoint(208, 186), 40);
    personTopView(p, QPoint(208, 178), 44);
    pen(p, ink::Blue, 2, Qt::DashLine);
    // The dashed line runs from the wall to just below the screen's lower edge at 89, meeting the
    // wall where the angle mark is.
    p.drawLine(24, 90, 170, 90);
    angleMark(p, QPoint(24, 90), 28, 270, 90, QStringLiteral("90°"), ink::Blue);
    arrow(p, QPoint(208, 160), QPoint(208, 96), ink::Red, 2);
    tick(p, QRect(262, 214, 46, 44));
}

void drawP46(QPainter& p)
{
    ceiling(p, 8);
    ceilingLuminaire(p, QRect(180, 22, 110, 12), LuminaireKind::BareTube);
    // Rays and the middle arrow start at x 235, the tube's centre (180 + 110/2). All three arrows
    // meet at (100, 160), just right of the eye, which spans x 21..91.
    rays(p, QPoint(235, 40), 12, 30, 9, ink::Yellow, 3);
    eye(p, QPoint(56, 172), 70, true);
    for (const int x : {200, 235, 270})
        arrow(p, QPoint(x, 46), QPoint(100, 160), ink::Red, 3);
    outlined(p, ink::Olive);
    p.drawRect(170, 250, 156, 9);
    const QRect glass = monitorFront(p, QRect(200, 160, 110, 72));
    textLines(p, glass.adjusted(6, 6, -6, -6), 4);
}

void drawP47(QPainter& p)
{
    ceiling(p, 8);
    ceilingLuminaire(p, QRect(30, 22, 100, 12), LuminaireKind::BareTube);
    deskSide(p, 100, 320, 214, 290);
    // The face runs top to bottom, so pointAt(0.35) lies 35 % of the way down from the top.
    const QLineF glass = monitorSide(p, QPoint(262, 214), 110, 14);
    eye(p, QPoint(44, 150), 60, true);
    const QPointF hit = glass.pointAt(0.35);
    // Two paths lead from the lamp to the eye, one by way of the screen and one by way of
    // (150..156, 212) on the desk top at 214, where the rays are drawn.
    arrow(p, QPoint(90, 38), hit, ink::Olive, 3);
    arrow(p, hit, QPoint(80, 146), ink::Red, 3);
    arrow(p, QPoint(70, 38), QPoint(150, 212), ink::Olive, 3);
    arrow(p, QPoint(156, 212), QPoint(82, 162), ink::Red, 3);
    rays(p, QPoint(154, 212), 6, 16, 8, ink::Yellow, 2);
}

void luminaireBottom(QPainter& p, const QRect& body, bool louvres)
{
    outlined(p, ink::Silver);
    p.drawRect(body);
    if (!louvres) {
        outlined(p, ink::Yellow);
        // Each tube is 12 tall, one 14 below the top and one ending 14 above the bottom. For top
        // 120 and h 74 they span y 134..145 and 168..179.
        p.drawRoundedRect(body.adjusted(10, 14, -10, -body.height() + 26), 6, 6);
        p.drawRoundedRect(body.adjusted(10, body.height() - 26, -10, -14), 6, 6);
        return;
    }
    // The grid is inset 6 with lines every 12; the loops stop short of the far edges, which
    // drawRect already drew.
    const QRect grid = body.adjusted(6, 6, -6, -6);
    outlined(p, ink::White, ink::Black, 1);
    p.drawRect(grid);
    for (int x = grid.left() + 12; x < grid.right(); x += 12)
        p.drawLine(x, grid.top(), x, grid.bottom());
    for (int y = grid.top() + 12; y < grid.bottom(); y += 12)
        p.drawLine(grid.left(), y, grid.right(), y);
}

void drawP48(QPainter& p)
{
    ceiling(p, 8);
    ceilingLuminaire(p, QRect(24, 22, 116, 14), LuminaireKind::BareTube);
    rays(p, QPoint(82, 42), 14, 40, 10, ink::Red, 2);
    ceilingLuminaire(p, QRect(186, 22, 116, 14), LuminaireKind::Louvres);
    luminaireBottom(p, QRect(24, 120, 116, 74), false);
    luminaireBottom(p, QRect(186, 120, 116, 74), true);
    // This cross covers the bare-tube view (x 24..139, y 120..193); the tick goes under the
    // louvred one.
    crossOut(p, QRect(14, 100, 136, 114));
    tick(p, QRect(220, 216, 48, 46));
}

void drawP49(QPainter& p)
{
    deskSide(p, 6, 320, 214, 290);
    // The lamp base shares y 214 with the desk top, and the sheet's bottom (168 + 44 − 1 = 211)
    // lies on the desk.
    deskLamp(p, QPoint(250, 214), 150, true);
    documentSheet(p, QRect(96, 168, 70, 44));
    arcArrow(p, QRectF(266, 84, 52, 52), 300, 120, ink::Red, 3, true);
    arcArrow(p, QRectF(130, 40, 60, 60), 150, 110, ink::Red, 3, true);
}

void drawP4F(QPainter& p)
{
    windowFrame(p, QRect(70, 14, 186, 170), true);
    outlined(p, ink::Olive);
    p.drawRect(6, 240, 314, 9);
    const QRect glass = monitorFront(p, QRect(100, 100, 126, 98), ink::Navy);
    textLines(p, glass.adjusted(8, 8, -8, -8), 5, ink::Silver);
    crossOut(p, QRect(50, 10, 226, 236), 8);
}

void loudspeaker(QPainter& p, const QPoint& at)
{
    outlined(p, ink::Grey);
    p.drawRect(at.x(), at.y() - 18, 22, 36);
    outlined(p, ink::Black);
    // The cone widens from the box's 36-pixel face to 88 pixels over 32, ending at x + 54.
    p.drawPolygon(QPolygon{at + QPoint(22, -18), at + QPoint(54, -44), at + QPoint(54, 44),
                           at + QPoint(22, 18)});
}

void drawP50(QPainter& p)
{
    loudspeaker(p, QPoint(16, 120));
    // The waves start at x 72, just past the cone mouth at 70. The bubble tail aims at (232, 130),
    // above the head top at 168 − 32 = 136.
    waves(p, QPoint(72, 120), 20, 16, 4, -45, 90, ink::Red, 4);
    personBust(p, QPoint(252, 168), 32, ink::Purple);
    speechBubble(p, QRect(150, 20, 160, 64), QPoint(232, 130));
    label(p, QRect(150, 20, 160, 64), QStringLiteral("¿Cómo?"), 24, ink::Navy);
    label(p, QRect(10, 220, 160, 30), QStringLiteral("≤ 55 dB(A)"), 18, ink::Red);
}

void printer(QPainter& p, const QRect& body)
{
    // The sheet is drawn first and runs 12 pixels into the body, so it seems to come out of the
    // top.
    documentSheet(p, QRect(body.left() + 14, body.top() - 28, body.width() - 28, 40));
    outlined(p, ink::Silver);
    p.drawRoundedRect(body, 6, 6);
    outlined(p, ink::Grey);
    p.drawRect(body.left() + 10, body.bottom() - 14, body.width() - 20, 8);
    outlined(p, ink::Green, ink::Black, 1);
    p.drawRect(body.right() - 16, body.top() + 8, 6, 4);
}

void drawP51(QPainter& p)
{
    // At 0.6 the floor lands at 72 + 256 × 0.6 ≈ 226 and the desk back at 314 × 0.6 − 10 ≈ 178.
    // The table, the floor line and the dimension line from 178 to the table front use these
    // values.
    smallWorkstation(p, QPoint(-10, 72), 0.6);
    deskSide(p, 236, 320, 196, 226);
    // The printer bottom (160 + 36 − 1 = 195) rests on the table top at 196, and the waves centre
    // on its x 279.
    printer(p, QRect(246, 160, 66, 36));
    waves(p, QPoint(279, 170), 40, 12, 3, 100, 60, ink::Red, 3);
    dimensionLine(p, QPoint(178, 246), QPoint(238, 246), QString());
    floorLine(p, 226);
}

// The height on the thermometer's scale of a temperature in °C: 0 just above the bulb, a
// tick every 10 degrees.
int scaleY(const QPoint& bulb, int height, double celsius)
{
    // Each 10 °C is (height − 40)/5 pixels: 34 for height 210. With the bulb at y 236, 17 °C gives
    // 236 − 20 − int(57.8) = 159 and 27 °C gives 125. Truncation rounds towards the bulb.
    return bulb.y() - 20 - int(celsius / 10 * (height - 40) / 5);
}

// A thermometer reading `celsius`, with the legal range for sedentary office work (17 to
// 27 °C) marked in green beside the scale.
void thermometer(QPainter& p, const QPoint& bulb, int height, double celsius)
{
    const QRect tube(bulb.x() - 10, bulb.y() - height, 20, height);
    const int low = scaleY(bulb, height, 17);
    const int high = scaleY(bulb, height, 27);
    pen(p, QColor());
    fill(p, ink::Green);
    // The band lies 4..14 pixels left of the tube, so the tube drawn next does not hide it.
    p.drawRect(tube.left() - 14, high, 10, low - high);
    outlined(p, ink::White, ink::Black, 3);
    p.drawRoundedRect(tube, 10, 10);
    pen(p, QColor());
    fill(p, ink::Red);
    const int top = scaleY(bulb, height, celsius);
    // The column reaches the bulb centre, and the bulb drawn after it covers the lower end.
    p.drawRect(bulb.x() - 4, top, 8, bulb.y() - top);
    outlined(p, ink::Red, ink::Black, 3);
    p.drawEllipse(bulb, 18, 18);
    for (int i = 1; i <= 4; ++i) {
        // Same spacing as scaleY: for height 210, the ticks 10..40 fall at y 182, 148, 114 and 80.
        const int y = bulb.y() - 20 - i * (height - 40) / 5;
        pen(p, ink::Black, 2);
        p.drawLine(tube.right() + 2, y, tube.right() + 12, y);
        label(p, QRect(tube.right() + 14, y - 9, 30, 18), QString::number(i * 10), 12, ink::Black,
              Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void drawP53(QPainter& p)
{
    thermometer(p, QPoint(60, 236), 210, 22);
    label(p, QRect(14, 6, 60, 24), QStringLiteral("°C"), 20);
    boxedLabel(p, QPoint(190, 262), QStringLiteral("17 – 27 °C"), 18, ink::DarkGreen);
    tick(p, QRect(276, 244, 38, 34));
    outlined(p, ink::Olive);
    p.drawRect(110, 230, 210, 9);
    const QRect glass = monitorFront(p, QRect(140, 100, 160, 104));
    textLines(p, glass.adjusted(8, 8, -8, -8), 5);
    pen(p, ink::Red, 2);
    fill(p, QColor());
    // Three wisps at x 176, 220 and 264, centred on the monitor's middle (140 + 160/2), rise from
    // 90 to 12 above its top at 100.
    for (int x = 176; x <= 264; x += 44) {
        QPainterPath heat;
        heat.moveTo(x, 90);
        heat.cubicTo(x - 10, 76, x + 10, 64, x, 50);
        heat.cubicTo(x - 10, 36, x + 10, 24, x, 12);
        p.drawPath(heat);
    }
}

void waterDrop(QPainter& p, const QPoint& bottom, int size)
{
    QPainterPath drop;
    // The tip is 1.6 × size above bottom. The lower curve, running between (±0.6, −0.3) with both
    // controls at +0.1, passes through bottom exactly at t = 0.5. For size 90 at (80, 196) the tip
    // is at y 52.
    drop.moveTo(bottom.x(), bottom.y() - size * 1.6);
    drop.cubicTo(bottom.x() + size * 0.2, bottom.y() - size * 1.1, bottom.x() + size * 0.75,
                 bottom.y() - size * 0.7, bottom.x() + size * 0.6, bottom.y() - size * 0.3);
    drop.cubicTo(bottom.x() + size * 0.4, bottom.y() + size * 0.1, bottom.x() - size * 0.4,
                 bottom.y() + size * 0.1, bottom.x() - size * 0.6, bottom.y() - size * 0.3);
    drop.cubicTo(bottom.x() - size * 0.75, bottom.y() - size * 0.7, bottom.x() - size * 0.2,
                 bottom.y() - size * 1.1, bottom.x(), bottom.y() - size * 1.6);
    outlined(p, ink::Cyan, ink::Blue, 3);
    p.drawPath(drop);
}

void hygrometer(QPainter& p, const QPoint& c, int r)
{
    outlined(p, ink::White, ink::Black, 4);
    p.drawEllipse(c, r, r);
    for (int i = 0; i <= 10; ++i) {
        // Eleven ticks 27° apart run from 225° to −45°, a 270° dial. −sin is used because screen y
        // grows downward. Ticks 0, 5 and 10 are thicker and labelled 0, 50 and 100.
        const double a = qDegreesToRadians(225.0 - 27.0 * i);
        const QPointF d(std::cos(a), -std::sin(a));
        pen(p, ink::Black, i % 5 == 0 ? 3 : 2);
        p.drawLine(QPointF(c) + d * r * 0.72, QPointF(c) + d * r * 0.88);
        if (i % 5 == 0)
            label(p, QRectF(QPointF(c) + d * r * 0.56 - QPointF(18, 9), QSizeF(36, 18)).toRect(),
                  QString::number(i * 10), 12);
    }
    p.setPen(QPen(ink::Red, 4, Qt::SolidLine, Qt::RoundCap));
    // At i = 5 the angle is 90°, straight up at the 50 mark. The 0.7 r length stays inside the
    // ticks, which start at 0.72 r.
    const double a = qDegreesToRadians(225.0 - 27.0 * 5);
    p.drawLine(QPointF(c), QPointF(c) + QPointF(std::cos(a), -std::sin(a)) * r * 0.7);
    outlined(p, ink::Black);
    p.drawEllipse(c, 5, 5);
    label(p, QRect(c.x() - 36, c.y() + r * 56 / 100, 72, 24), QStringLiteral("% HR"), 18);
}

void drawP56(QPainter& p)
{
    waterDrop(p, QPoint(80, 196), 90);
    hygrometer(p, QPoint(226, 142), 84);
}

void drawP5F(QPainter& p)
{
    outlined(p, ink::Olive);
    p.drawRect(6, 230, 314, 9);
    const QRect glass = monitorFront(p, QRect(98, 80, 130, 106));
    textLines(p, glass.adjusted(8, 8, -8, -8), 5);
    const QPoint c(163, 133);
    // Both wave calls centre on the monitor body's middle (98 + 130/2, 80 + 106/2), and the
    // cross-outs sit one each side of it.
    waves(p, c, 80, 14, 4, 150, 60, ink::Purple, 3);
    waves(p, c, 80, 14, 4, -30, 60, ink::Purple, 3);
    crossOut(p, QRect(14, 90, 60, 84));
    crossOut(p, QRect(252, 90, 60, 84));
}

} // namespace

QList<PictureEntry> environmentPictures()
{
    // Each name must appear exactly once across all groups and in the item list, which
    // tableMatchesList verifies.
    return {itemPicture("P40", drawP40), itemPicture("P41", drawP41), itemPicture("P42", drawP42),
            itemPicture("P44", drawP44), itemPicture("P45", drawP45), itemPicture("P46", drawP46),
            itemPicture("P47", drawP47), itemPicture("P48", drawP48), itemPicture("P49", drawP49),
            itemPicture("P4F", drawP4F), itemPicture("P50", drawP50), itemPicture("P51", drawP51),
            itemPicture("P53", drawP53), itemPicture("P56", drawP56), itemPicture("P5F", drawP5F)};
}

} // namespace desklab::pictures

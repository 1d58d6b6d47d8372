// Item pictures of the first section: the screen, the keyboard and the mouse.

#include "Figures.h"
#include "PictureCatalogue.h"
#include "Primitives.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace desklab::pictures {

namespace {

// Draws the desk front as a 314×9 rectangle spanning x 6 to 320 with its top at y. Callers pass
// the y where the monitor's stand should rest, so each picture chooses its own desk height.
void deskEdge(QPainter& p, int y)
{
    outlined(p, ink::Olive);
    p.drawRect(6, y, 314, 9);
}

// The text is laid out from the glass rectangle that monitorFront returns, so it follows the
// screen if the body rectangle changes. Each line takes a 20-pixel box at a 21-pixel pitch. Six
// lines therefore need 8 + 5·21 + 20 = 133 pixels below the glass top.
void drawP10(QPainter& p)
{
    deskEdge(p, 228);
    const QRect glass = monitorFront(p, QRect(58, 22, 210, 158));
    const QStringList lines = {
        QStringLiteral("Evaluación del puesto"),  QStringLiteral("Caracteres bien definidos,"),
        QStringLiteral("de tamaño suficiente y"), QStringLiteral("con espacio entre líneas."),
        QStringLiteral("La imagen es estable y"), QStringLiteral("se lee sin esfuerzo.")};
    for (int i = 0; i < lines.size(); ++i)
        label(p, QRect(glass.left() + 8, glass.top() + 8 + i * 21, glass.width() - 10, 20),
              lines[i], i == 0 ? 14 : 13, i == 0 ? ink::Navy : ink::Black,
              Qt::AlignLeft | Qt::AlignVCenter, i == 0);
    tick(p, QRect(268, 180, 44, 40));
}

void drawP11(QPainter& p)
{
    deskEdge(p, 240);
    const QRect glass = monitorFront(p, QRect(20, 24, 230, 170));
    // This box is the glass minus a 70-pixel strip at the bottom, which keeps the large sample
    // letters above the text lines that start 60 pixels down.
    label(p, glass.adjusted(8, 6, 0, -70), QStringLiteral("Aa Bb Cc"), 30, ink::Black,
          Qt::AlignLeft | Qt::AlignTop);
    textLines(p, QRect(glass.left() + 10, glass.top() + 60, 120, 60), 5);
    const QPoint lens(222, 136);
    // The handle is drawn twice, first as a 14-wide black stroke and then as an 8-wide olive
    // stroke inside it, so it ends up with a black border. Its inner end starts at offset (38,38),
    // about 54 pixels from the centre, just outside the 52-pixel lens.
    p.setPen(QPen(ink::Black, 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(lens + QPoint(38, 38), lens + QPoint(80, 80));
    p.setPen(QPen(ink::Olive, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(lens + QPoint(44, 44), lens + QPoint(78, 78));
    // The lens is drawn after the handle so that its white disc covers the start of the handle
    // strokes.
    outlined(p, ink::White, ink::Black, 8);
    p.drawEllipse(lens, 52, 52);
    label(p, QRect(lens.x() - 50, lens.y() - 50, 100, 100), QStringLiteral("Bb"), 50);
}

void shakyMonitor(QPainter& p, const QRect& body)
{
    const QRect glass = monitorFront(p, body);
    pen(p, ink::Teal, 2);
    // The fill is reset before the waves are drawn. The wave paths are open, and QPainter fills an
    // open path as if it were closed.
    fill(p, QColor());
    // There are four wavy rows 18 pixels apart. Each cubic segment covers 16 pixels, with control
    // points 7 pixels above and below the row's y. New segments are added while their start lies
    // left of glass.right() − 10.
    for (int row = 0; row < 4; ++row) {
        QPainterPath wave;
        const int y = glass.top() + 12 + row * 18;
        wave.moveTo(glass.left() + 6, y);
        for (int x = glass.left() + 6; x < glass.right() - 10; x += 16)
            wave.cubicTo(x + 4, y - 7, x + 12, y + 7, x + 16, y);
        p.drawPath(wave);
    }
    // Both wave groups are centred on the body. Their start angles, −25 and 155, are 180 apart, so
    // one group sits on each side. The radius, half the width plus 6, puts them just outside the
    // monitor.
    waves(p, body.center(), body.width() / 2 + 6, 8, 3, -25, 50, ink::Purple, 2);
    waves(p, body.center(), body.width() / 2 + 6, 8, 3, 155, 50, ink::Purple, 2);
}

void drawP12(QPainter& p)
{
    deskEdge(p, 190);
    shakyMonitor(p, QRect(28, 50, 118, 96));
    // The cross box extends 14 pixels past the left monitor on the left, top and right, and 30
    // pixels below it.
    crossOut(p, QRect(14, 36, 146, 140));
    const QRect glass = monitorFront(p, QRect(190, 50, 118, 96));
    textLines(p, glass.adjusted(8, 8, -8, -10), 5);
    tick(p, QRect(226, 210, 46, 44));
}

void controlButton(QPainter& p, const QPoint& centre, const QString& sign)
{
    // Centres a 22×20 face on the given point, so each − and + pair sits 44 pixels apart with a
    // 22-pixel gap between them.
    buttonFace(p, QRect(centre.x() - 11, centre.y() - 10, 22, 20), sign, 16);
}

void drawP13(QPainter& p)
{
    deskEdge(p, 236);
    const QRect glass = monitorFront(p, QRect(12, 40, 190, 146));
    const QColor steps[] = {ink::Black, ink::Grey, ink::Silver, ink::White};
    // The glass width minus a 10-pixel margin on each side is shared between four bars. For
    // example, a width of 170 gives bar = 37, and each bar is drawn 33 wide, leaving a 4-pixel
    // gap.
    const int bar = (glass.width() - 20) / 4;
    for (int i = 0; i < 4; ++i) {
        outlined(p, steps[i], ink::Black, 1);
        p.drawRect(glass.left() + 10 + i * bar, glass.top() + 16, bar - 4, glass.height() - 32);
    }
    sun(p, QPoint(262, 62), 14);
    controlButton(p, QPoint(240, 112), QStringLiteral("−"));
    controlButton(p, QPoint(284, 112), QStringLiteral("+"));
    outlined(p, ink::White, ink::Black, 3);
    // The circle has radius 22 at (262,166), the same square as the pie rectangle (240,144,44,44).
    // drawPie measures angles in 1/16 degree, counter-clockwise from 3 o'clock, so starting at 90°
    // and sweeping 180° blackens the left half.
    p.drawEllipse(QPoint(262, 166), 22, 22);
    fill(p, ink::Black);
    p.drawPie(QRect(240, 144, 44, 44), 90 * 16, 180 * 16);
    controlButton(p, QPoint(240, 214), QStringLiteral("−"));
    controlButton(p, QPoint(284, 214), QStringLiteral("+"));
}

void drawP14(QPainter& p)
{
    deskEdge(p, 236);
    const QPoint base(150, 236);
    monitorSide(p, base, 150, 12);
    // This arc's rectangle is centred on base.x(): it spans x 20 to 280 and its centre is at y
    // 176. The flat 160×40 arc below is centred on the same x.
    arcArrow(p, QRectF(base.x() - 130, base.y() - 190, 260, 260), 70, 42, ink::Blue, 3, true);
    label(p, QRect(10, 8, 120, 20), QStringLiteral("inclinación"), 14, ink::Blue);
    arcArrow(p, QRectF(base.x() - 80, base.y() - 62, 160, 40), 200, 140, ink::Red, 3, true);
    label(p, QRect(222, 178, 100, 20), QStringLiteral("giro"), 14, ink::Red);
}

void drawP15(QPainter& p)
{
    const SeatedPose pose;
    const QLineF glass = workstationSide(p, pose);
    const QPoint eyePoint = pose.head + QPoint(8, -3);
    pen(p, ink::DarkGreen, 2, Qt::DashLine);
    p.drawLine(eyePoint, QPoint(320, eyePoint.y()));
    pen(p, ink::Blue, 2, Qt::DashLine);
    p.drawLine(QLineF(eyePoint, glass.center()));
    // QLineF::angle() counts counter-clockwise from 3 o'clock on screen. A sight line that runs
    // down and to the right lies between 270 and 360, so subtracting 360 gives a small negative
    // angle; for example 335 becomes −25. Passing the negated value as the span sweeps the mark
    // back up to the horizontal. This assumes the screen centre lies below and to the right of the
    // eye.
    const double downward = QLineF(eyePoint, glass.center()).angle() - 360;
    angleMark(p, eyePoint, 70, downward, -downward, QString(), ink::Blue);
    boxedLabel(p, QPoint(208, 96), QStringLiteral("≤ 60°"), 13, ink::Blue);
    arrow(p, QPoint(290, 20), QPoint(270, eyePoint.y() + 12), ink::DarkGreen);
    label(p, QRect(206, 4, 118, 18), QStringLiteral("borde superior"), 12, ink::DarkGreen);
}

void drawP16(QPainter& p)
{
    outlined(p, ink::Olive);
    // Only the part of the desk under the monitor is drawn, from x 190 to 320, which leaves the
    // eye on the left unobstructed.
    p.drawRect(190, 200, 130, 9);
    eye(p, QPoint(52, 120), 70, true);
    const QLineF glass = monitorSide(p, QPoint(274, 200), 110);
    pen(p, ink::Grey, 2, Qt::DashLine);
    // The sight line starts 36 pixels right of the eye's centre (52,120), and the distance is
    // measured from that centre's x to the glass line's first end.
    p.drawLine(QLineF(QPointF(88, 120), glass.center()));
    dimensionLine(p, QPoint(52, 176), QPoint(int(glass.x1()), 176), QStringLiteral("≥ 40 cm"));
}

void drawP17(QPainter& p)
{
    windowFrame(p, QRect(10, 16, 92, 118), true);
    deskEdge(p, 244);
    const QRect glass = monitorFront(p, QRect(124, 60, 190, 148), ink::Navy);
    textLines(p, glass.adjusted(10, 10, -10, -12), 7, ink::Silver);
    const QPolygon reflection{glass.topLeft() + QPoint(60, 12), glass.topLeft() + QPoint(130, 12),
                              glass.topLeft() + QPoint(114, 96), glass.topLeft() + QPoint(44, 96)};
    outlined(p, ink::Cyan, ink::White, 2);
    p.drawPolygon(reflection);
    pen(p, ink::White, 4);
    p.drawLine(glass.topLeft() + QPoint(87, 12), glass.topLeft() + QPoint(79, 96));
    // Row 54 lies midway between the reflection's top (12) and bottom (96).
    p.drawLine(glass.topLeft() + QPoint(52, 54), glass.topLeft() + QPoint(122, 54));
    arrow(p, QPoint(100, 60), QPoint(178, 90), ink::Red, 3);
    arrow(p, QPoint(104, 116), QPoint(176, 140), ink::Red, 3);
}

void drawP18(QPainter& p)
{
    deskEdge(p, 232);
    outlined(p, ink::Grey);
    // The stand parts are drawn before the screen: the neck spans y 120 to 180 and the screen body
    // ends at y 140, so the screen covers the top of the neck.
    p.drawRoundedRect(96, 224, 136, 8, 3, 3);
    p.drawRect(148, 170, 32, 56);
    outlined(p, ink::Silver);
    p.drawRect(156, 120, 16, 60);
    const QRect glass = monitorFront(p, QRect(66, 16, 196, 124), ink::White, false);
    textLines(p, glass.adjusted(10, 10, -10, -10), 5);
    arrow(p, QPoint(210, 150), QPoint(210, 216), ink::Blue, 3, true);
    arcArrow(p, QRectF(110, 186, 108, 30), 200, 140, ink::Red, 3, true);
}

void drawP1F(QPainter& p)
{
    deskEdge(p, 196);
    // The two screens are identical in size and differ only in screen colour and text colour.
    // glass is reused for the second screen.
    QRect glass = monitorFront(p, QRect(14, 50, 140, 108), ink::White);
    textLines(p, glass.adjusted(8, 8, -8, -8), 6, ink::Black);
    glass = monitorFront(p, QRect(172, 50, 140, 108), ink::Navy);
    textLines(p, glass.adjusted(8, 8, -8, -8), 6, ink::Purple);
    tick(p, QRect(62, 216, 46, 44));
    crossOut(p, QRect(168, 40, 148, 146));
}

void drawP24(QPainter& p)
{
    outlined(p, ink::Olive);
    p.drawRect(6, 206, 314, 10);
    keyboardSide(p, QPoint(40, 206), 240, 10);
    // The angle mark starts at the keyboard's rear point (40,206), the same point passed to
    // keyboardSide.
    angleMark(p, QPoint(40, 206), 110, 0, 10, QString(), ink::Blue);
    label(p, QRect(60, 216, 140, 22), QStringLiteral("0° – 15°"), 15, ink::Blue);
    arrow(p, QPoint(292, 250), QPoint(276, 214), ink::Red, 3);
    label(p, QRect(200, 248, 120, 24), QStringLiteral("patas"), 14, ink::Red);
}

void drawP26(QPainter& p)
{
    deskTopView(p, QRect(16, 14, 294, 196));
    monitorTopView(p, QRect(103, 40, 120, 16));
    keyboardTop(p, QRect(93, 104, 140, 44));
    mouseTop(p, QPoint(266, 126), 28);
    personTopView(p, QPoint(163, 262), 104);
    pen(p, ink::Blue, 1);
    // The keyboard's front edge is at 104 + 44 = 148. This line carries that edge out to the
    // margin, and the dimension below measures from it down to the desk's front edge at 14 + 196 =
    // 210, which is 62 pixels.
    p.drawLine(30, 148, 93, 148);
    dimensionLine(p, QPoint(42, 210), QPoint(42, 148), QString());
    boxedLabel(p, QPoint(90, 180), QStringLiteral("≥ 10 cm"), 14, ink::Blue);
}

void keyCap(QPainter& p, const QRect& key, const QString& symbol)
{
    outlined(p, ink::Grey);
    p.drawRoundedRect(key, 8, 8);
    outlined(p, ink::Silver, ink::Black, 1);
    // The symbol face is inset 7 pixels at the sides, 4 at the top and 14 at the bottom, so the
    // thicker strip of the outer key shows below it.
    p.drawRoundedRect(key.adjusted(7, 4, -7, -14), 6, 6);
    label(p, key.adjusted(7, 4, -7, -14), symbol, 30);
}

void drawP28(QPainter& p)
{
    const QStringList top = {QStringLiteral("Q"), QStringLiteral("W"), QStringLiteral("E")};
    const QStringList middle = {QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("D")};
    // Keys sit at an 84-pixel pitch and are 78 wide, which leaves 6-pixel gaps. The middle row is
    // shifted 20 pixels to the right of the top row.
    for (int i = 0; i < 3; ++i) {
        keyCap(p, QRect(26 + i * 84, 36, 78, 74), top[i]);
        keyCap(p, QRect(46 + i * 84, 116, 78, 74), middle[i]);
    }
    // A wide key with an empty string as its symbol.
    keyCap(p, QRect(110, 196, 160, 74), QString());
    tick(p, QRect(24, 210, 50, 48));
}

// The coordinates are fixed to the mouse that drawP2F places at (166,138). The palm ellipse is
// drawn after the fingers and covers their lower ends. The thumb is rotated −35° about (132,168),
// which is on the palm's left edge.
void hand(QPainter& p)
{
    outlined(p, ink::Teal);
    p.drawRect(140, 214, 54, 80);
    outlined(p, ink::White);
    p.drawRoundedRect(141, 98, 15, 56, 7, 7);
    p.drawRoundedRect(158, 92, 15, 62, 7, 7);
    p.drawRoundedRect(175, 104, 14, 54, 7, 7);
    p.drawRoundedRect(190, 120, 12, 44, 6, 6);
    p.drawEllipse(QRect(132, 138, 74, 86));
    p.save();
    p.translate(132, 168);
    p.rotate(-35);
    p.drawRoundedRect(-10, -26, 16, 44, 8, 8);
    p.restore();
}

// A desk seen from above with the worker's chair; the screen at `screen`, the keyboard in
// front of the chair and the worker turned by `turnDeg` (clockwise) towards the screen.
void topViewDesk(QPainter& p, int left, const QRect& screen, double turnDeg)
{
    // All x positions are relative to left. The desk, from left + 6 and 146 wide, and the
    // keyboard, from left + 52 and 54 wide, are both centred on left + 79, which is also where the
    // head goes.
    deskTopView(p, QRect(left + 6, 22, 146, 72));
    monitorTopView(p, screen);
    keyboardTop(p, QRect(left + 52, 66, 54, 18));
    const QPoint head(left + 79, 136);
    chairTopView(p, head + QPoint(0, 18), 40);
    // Translating to the head, rotating and translating back turns only the person about the head.
    // save/restore keeps that rotation away from the sight line drawn next.
    p.save();
    p.translate(head);
    p.rotate(turnDeg);
    p.translate(-head);
    personTopView(p, head, 40);
    p.restore();
    // The dashed sight line is green only when turnDeg is exactly 0 and red for any other turn.
    p.setPen(QPen(turnDeg == 0 ? ink::DarkGreen : ink::Red, 2, Qt::DashLine));
    p.drawLine(head, QPoint(screen.center().x(), screen.bottom()));
}

// Item 13 from above: on the left the screen straight in front of the worker; on the right
// the screen off to one side, so that the worker turns head and trunk to see it.
void drawP19(QPainter& p)
{
    // On the left the screen's centre x is 49 + 30 = 79, the same as the head. On the right the
    // head is at 166 + 79 = 245 while the screen's centre is at 283, 38 pixels to one side.
    topViewDesk(p, 0, QRect(49, 36, 60, 10), 0);
    topViewDesk(p, 166, QRect(258, 40, 50, 10), 28);
    pen(p, ink::Grey, 2);
    // The divider lies between the panels, which start at x 0 and 166.
    p.drawLine(163, 8, 163, 275);
    arcArrow(p, QRectF(187, 78, 116, 116), 125, -55, ink::Red, 3);
    tick(p, QRect(56, 214, 46, 44));
    crossOut(p, QRect(222, 214, 46, 44), 6);
}

void drawP2F(QPainter& p)
{
    outlined(p, ink::Teal);
    p.drawRoundedRect(48, 40, 230, 200, 14, 14);
    mouseTop(p, QPoint(166, 138), 100);
    // The hand is drawn last so that it lies over the mouse.
    hand(p);
}

} // namespace

QList<PictureEntry> equipmentPictures()
{
    // Pairs each name with its drawing function. All fifteen drawP functions in this file are
    // listed once, and the helper functions are not.
    return {itemPicture("P10", drawP10), itemPicture("P11", drawP11), itemPicture("P12", drawP12),
            itemPicture("P13", drawP13), itemPicture("P14", drawP14), itemPicture("P15", drawP15),
            itemPicture("P16", drawP16), itemPicture("P17", drawP17), itemPicture("P18", drawP18),
            itemPicture("P19", drawP19), itemPicture("P1F", drawP1F), itemPicture("P24", drawP24), itemPicture("P26", drawP26),
            itemPicture("P28", drawP28), itemPicture("P2F", drawP2F)};
}

} // namespace desklab::pictures

// Item pictures of the second section: desk, document holder, chair, footrest and posture.

#include "Figures.h"
#include "PictureCatalogue.h"
#include "Primitives.h"

#include <QPainter>
#include <QPolygon>
#include <QPolygonF>

namespace desklab::pictures {

namespace {

// The standard chair drawn larger, on its own, for the pictures about the chair. Its
// backrest then spans x 95..115 and y 29..130, the seat's front edge lies at x 213 and y 150,
// the gas column at x 162, the rear castor touches the floor at x 106 and the floor is at
// y 256.
void bigChairAlone(QPainter& p)
{
    p.save();
    p.translate(14, -102.4);
    p.scale(1.4, 1.4);
    chairSide(p, ChairSide());
    p.restore();
}

void bigChair(QPainter& p)
{
    floorLine(p, side::Floor);
    bigChairAlone(p);
}

void drawP31(QPainter& p)
{
    deskTopView(p, QRect(20, 14, 232, 196));
    monitorTopView(p, QRect(90, 34, 96, 14));
    keyboardTop(p, QRect(80, 118, 116, 38));
    mouseTop(p, QPoint(222, 140), 26);
    documentSheet(p, QRect(32, 56, 44, 60));
    documentSheet(p, QRect(42, 120, 44, 60));
    telephone(p, QRect(200, 40, 36, 34));
    dimensionLine(p, QPoint(20, 236), QPoint(252, 236), QStringLiteral("≥ 120 cm"));
    dimensionLine(p, QPoint(282, 14), QPoint(282, 210), QStringLiteral("≥ 80 cm"));
}

void drawP32(QPainter& p)
{
    pen(p, ink::Grey, 3);
    p.drawLine(0, 10, 326, 10);
    ceilingLuminaire(p, QRect(30, 22, 90, 12), LuminaireKind::BareTube);
    deskSide(p, 6, 320, 190, 276);
    outlined(p, ink::White, ink::Black, 1);
    p.drawEllipse(QPoint(160, 193), 34, 5);
    rays(p, QPoint(160, 186), 10, 24, 8, ink::Yellow, 3);
    eye(p, QPoint(280, 96), 56, false);
    arrow(p, QPoint(80, 44), QPoint(156, 180), ink::Olive, 3);
    arrow(p, QPoint(166, 180), QPoint(250, 104), ink::Red, 3);
    crossOut(p, QRect(126, 150, 70, 60));
    label(p, QRect(60, 236, 206, 22), QStringLiteral("superficie mate"), 14, ink::DarkGreen);
}

void drawP33(QPainter& p)
{
    floorLine(p, side::Floor);
    deskSide(p, side::DeskFront, side::DeskBack, side::DeskTop, side::Floor);
    hatchedArea(p, QRect(side::DeskFront + 14, side::DeskTop + 10, 132, 90));
    chairSide(p, ChairSide());
    monitorSide(p, side::MonitorBase, side::MonitorHeight);
    keyboardSide(p, QPoint(166, side::DeskTop), 44, 6);
    personSeated(p, SeatedPose());
    boxedLabel(p, QPoint(250, 206), QStringLiteral("espacio libre"), 13, ink::DarkGreen);
}

void documentHolder(QPainter& p, const QRect& board)
{
    outlined(p, ink::Grey);
    p.drawRect(board.center().x() - 4, board.bottom(), 8, 44);
    p.drawRoundedRect(board.center().x() - 30, board.bottom() + 40, 60, 7, 3, 3);
    outlined(p, ink::Black);
    p.drawRect(board);
    documentSheet(p, board.adjusted(6, 6, -6, -10));
    outlined(p, ink::Silver);
    p.drawRect(board.left() - 2, board.bottom() - 8, board.width() + 4, 8);
}

void drawP34(QPainter& p)
{
    outlined(p, ink::Olive);
    p.drawRect(6, 208, 314, 9);
    const QRect glass = monitorFront(p, QRect(128, 48, 178, 126));
    textLines(p, glass.adjusted(10, 10, -10, -10), 6);
    documentHolder(p, QRect(22, 52, 86, 112));
    pen(p, ink::DarkGreen, 2, Qt::DashLine);
    p.drawLine(10, 108, 316, 108);
    tick(p, QRect(140, 228, 46, 44));
}

void drawP36(QPainter& p)
{
    bigChair(p);
    // The seat turns on its column and the castors roll: freedom of movement.
    arcArrow(p, QRectF(118, 184, 88, 20), 200, 300, ink::Blue, 3);
    arrow(p, QPoint(96, 272), QPoint(228, 272), ink::Blue, 3, true);
    tick(p, QRect(246, 26, 56, 52));
}

// An unstable chair: the standard chair tipping backwards over its rear castor, its front
// lifted off the floor. Stability is what counts, not the shape of the base.
void drawP36N(QPainter& p)
{
    const QPoint pivot(106, side::Floor);
    floorLine(p, side::Floor);
    p.save();
    p.translate(pivot);
    p.rotate(-20);
    p.translate(-pivot);
    bigChairAlone(p);
    p.restore();
    // The way it falls, and the gap under the lifted front.
    arcArrow(p, QRectF(-134, 16, 480, 480), 92, 20, ink::Red, 4);
    pen(p, ink::Red, 3);
    for (const int x : {196, 214, 232})
        p.drawLine(x, side::Floor - 8, x + 10, side::Floor - 26);
    crossOut(p, QRect(246, 150, 62, 62), 7);
}

void drawP37(QPainter& p)
{
    bigChair(p);
    arrow(p, QPoint(244, 96), QPoint(244, 206), ink::Blue, 4, true);
    pen(p, ink::Red, 4);
    p.drawLine(168, 172, 200, 178);
    outlined(p, ink::Red, ink::Black, 1);
    p.drawEllipse(QPoint(202, 178), 6, 6);
    arcArrow(p, QRectF(180, 164, 44, 44), 300, -80, ink::Red, 3);
}

void drawP39(QPainter& p)
{
    bigChair(p);
    arrow(p, QPoint(72, 40), QPoint(72, 124), ink::Blue, 4, true);
    arcArrow(p, QRectF(15, 20, 200, 200), 80, 50, ink::Red, 4, true);
}

void drawP39N(QPainter& p)
{
    workstationSide(p);
    outlined(p, ink::Red);
    p.drawPolygon(QPolygon{QPoint(72, 124), QPoint(84, 140), QPoint(84, 158), QPoint(72, 170)});
    label(p, QRect(2, 4, 120, 36), QStringLiteral("apoyo\nlumbar"), 14, ink::Red,
          Qt::AlignLeft | Qt::AlignTop);
    arrow(p, QPoint(30, 44), QPoint(70, 136), ink::Red, 3);
}

void drawP3A(QPainter& p)
{
    ChairSide chair;
    chair.armrest = true;
    floorLine(p, side::Floor);
    deskSide(p, side::DeskFront, side::DeskBack, side::DeskTop, side::Floor);
    chairSide(p, chair);
    monitorSide(p, side::MonitorBase, side::MonitorHeight);
    keyboardSide(p, QPoint(166, side::DeskTop), 44, 6);
    pen(p, ink::DarkGreen, 2, Qt::DashLine);
    p.drawLine(40, side::DeskTop - 1, 320, side::DeskTop - 1);
    arrow(p, QPoint(100, 96), QPoint(100, 142), ink::Red, 3);
    arrow(p, QPoint(200, 96), QPoint(200, 144), ink::Red, 3);
    tick(p, QRect(130, 80, 40, 36));
}

void drawP3B(QPainter& p)
{
    SeatedPose pose;
    pose.knee = QPoint(172, 166);
    pose.ankle = QPoint(186, 226);
    pose.footTiltDeg = 14;
    workstationSide(p, pose);
    outlined(p, ink::Yellow);
    p.drawPolygon(QPolygon{QPoint(164, 256), QPoint(164, 246), QPoint(236, 228), QPoint(236, 256)});
    arrow(p, QPoint(290, 196), QPoint(236, 236), ink::Red, 3);
    label(p, QRect(238, 168, 86, 24), QStringLiteral("reposapiés"), 13, ink::Red);
}

// The right-angle sign: a small square in the corner between two limbs.
void rightAngle(QPainter& p, const QPoint& joint, const QPoint& towardsA, const QPoint& towardsB)
{
    const QLineF a = QLineF(joint, towardsA).unitVector();
    const QLineF b = QLineF(joint, towardsB).unitVector();
    const QPointF da(a.dx() * 14, a.dy() * 14);
    const QPointF db(b.dx() * 14, b.dy() * 14);
    pen(p, ink::Red, 3);
    fill(p, QColor());
    p.drawPolyline(QPolygonF{QPointF(joint) + da, QPointF(joint) + da + db, QPointF(joint) + db});
}

void drawP3F(QPainter& p)
{
    const SeatedPose pose;
    workstationSide(p, pose);
    // The joints sit close together, so each label goes to the nearest free space.
    rightAngle(p, pose.elbow, pose.shoulder, pose.hand);
    rightAngle(p, pose.hip, pose.shoulder, pose.knee);
    rightAngle(p, pose.knee, pose.hip, pose.ankle);
    boxedLabel(p, QPoint(146, 114), QStringLiteral("90°"), 14, ink::Red);
    boxedLabel(p, QPoint(130, 156), QStringLiteral("90°"), 14, ink::Red);
    boxedLabel(p, QPoint(130, 218), QStringLiteral("90°"), 14, ink::Red);
    // Seat depth: the back rests on the backrest and a gap is left between the seat's front
    // edge and the back of the knee.
    const int front = ChairSide().seatFront + 1;
    const int calf = pose.knee.x() - 6;
    pen(p, ink::DarkGreen, 3);
    p.drawLine(front, 193, front, 207);
    p.drawLine(calf, 193, calf, 207);
    p.drawLine(front, 200, calf, 200);
}

} // namespace

QList<PictureEntry> furniturePictures()
{
    return {itemPicture("P31", drawP31), itemPicture("P32", drawP32), itemPicture("P33", drawP33),
            itemPicture("P34", drawP34), itemPicture("P36", drawP36), itemPicture("P36N", drawP36N),
            itemPicture("P37", drawP37), itemPicture("P39", drawP39), itemPicture("P39N", drawP39N),
            itemPicture("P3A", drawP3A), itemPicture("P3B", drawP3B), itemPicture("P3F", drawP3F)};
}

} // namespace desklab::pictures

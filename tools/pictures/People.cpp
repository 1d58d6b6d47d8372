// People, and the standard side view of a seated workstation.

#include "Figures.h"

#include "Primitives.h"

#include <QPainter>

#include <initializer_list>
#include <utility>

namespace desklab::pictures {

namespace {

using Segment = std::pair<QPoint, QPoint>;

// Limbs are thick round-ended strokes with a black outline. All outlines of a group go first
// so that joints inside the group stay the group's colour.
void limbs(QPainter& p, std::initializer_list<Segment> segments, int width, const QColor& colour)
{
    // The outline pass is 4 pixels wider, so 2 pixels of black remain on each side once the
    // coloured pass covers it.
    p.setPen(QPen(ink::Black, width + 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const Segment& s : segments)
        p.drawLine(s.first, s.second);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const Segment& s : segments)
        p.drawLine(s.first, s.second);
}

// A head in profile looking right: hair at the back, an eye and a nose.
void headInProfile(QPainter& p, const QPoint& c, int r)
{
    outlined(p, ink::White);
    p.drawEllipse(c, r, r);
    outlined(p, ink::Black);
    // Qt angles are sixteenths of a degree, counter-clockwise from three o'clock: 75° plus 150°
    // reaches 225°, the upper-left back of the head, opposite the face on the right.
    p.drawPie(QRect(c.x() - r, c.y() - r, 2 * r, 2 * r), 75 * 16, 150 * 16);
    fill(p, ink::Black);
    p.drawEllipse(c + QPoint(r / 2, -r / 5), 2, 2);
    pen(p, ink::Black, 2);
    p.drawLine(c + QPoint(r, -r / 8), c + QPoint(r + 4, r / 4));
    p.drawLine(c + QPoint(r + 4, r / 4), c + QPoint(r, r / 3));
}

// A head from the front: hair on top, two eyes and a smile.
void headFromFront(QPainter& p, const QPoint& c, int r)
{
    outlined(p, ink::White);
    p.drawEllipse(c, r, r);
    outlined(p, ink::Black);
    // From 15° to 165°: the cap across the top of the head.
    p.drawChord(QRect(c.x() - r, c.y() - r, 2 * r, 2 * r), 15 * 16, 150 * 16);
    fill(p, ink::Black);
    p.drawEllipse(c + QPoint(-r / 3, r / 6), 1 + r / 10, 1 + r / 10);
    p.drawEllipse(c + QPoint(r / 3, r / 6), 1 + r / 10, 1 + r / 10);
    // An empty fill keeps the mouth an open arc; 200° to 340° is the lower part of its ellipse.
    fill(p, QColor());
    p.drawArc(QRect(c.x() - r / 3, c.y() + r / 5, 2 * r / 3, r / 2), 200 * 16, 140 * 16);
}

} // namespace

void personSeated(QPainter& p, const SeatedPose& pose)
{
    limbs(p, {{pose.hip, pose.knee}, {pose.knee, pose.ankle}}, 16, pose.trousers);
    // The foot is drawn in a frame at the ankle. rotate(−tilt) turns it counter-clockwise on
    // screen, lifting its right end (x up to 23), the toes. restore stops the transform from
    // reaching later parts.
    p.save();
    p.translate(pose.ankle);
    p.rotate(-pose.footTiltDeg);
    outlined(p, ink::Black);
    p.drawRoundedRect(-9, 2, 32, 12, 5, 5);
    p.restore();
    limbs(p, {{pose.hip, pose.shoulder}}, 26, pose.shirt);
    // The neck joins shoulder to head midway; for the default pose that is (111, 82).
    const QPoint neck = pose.shoulder + (pose.head - pose.shoulder) / 2;
    limbs(p, {{pose.shoulder, neck}}, 8, ink::White);
    headInProfile(p, pose.head, 16);
    limbs(p, {{pose.shoulder, pose.elbow}, {pose.elbow, pose.hand}}, 11, pose.shirt);
    outlined(p, ink::White);
    p.drawEllipse(pose.hand, 6, 5);
}

void personTopView(QPainter& p, const QPoint& head, int reach, const QColor& shirt)
{
    for (const int side : {-1, 1}) {
        const QPoint shoulder = head + QPoint(side * 30, 4);
        const QPoint elbow = shoulder + QPoint(side * 8, -reach / 2);
        const QPoint hand = head + QPoint(side * 20, -reach);
        limbs(p, {{shoulder, elbow}, {elbow, hand}}, 11, shirt);
        outlined(p, ink::White);
        p.drawEllipse(hand, 6, 6);
    }
    outlined(p, shirt);
    // The shoulders go after the arms, covering their roots, and the head goes last.
    p.drawEllipse(QRect(head.x() - 40, head.y() - 8, 80, 26));
    outlined(p, ink::Black);
    p.drawEllipse(head, 13, 13);
}

void personBust(QPainter& p, const QPoint& head, int r, const QColor& shirt)
{
    outlined(p, shirt);
    // This is the upper half of a 4r circle whose top lies 2r/3 below the head centre, so the head
    // drawn next overlaps it.
    p.drawChord(QRect(head.x() - 2 * r, head.y() + r - r / 3, 4 * r, 4 * r), 0, 180 * 16);
    headFromFront(p, head, r);
}

void personStanding(QPainter& p, const QPoint& feet, int height, const QColor& shirt, bool pointing)
{
    // Proportions follow height: for 140, r = 10, the head centre is at feet − 130, the shoulders
    // 20 below it and the hips at feet − 64.
    const int r = height / 14;
    const QPoint head(feet.x(), feet.y() - height + r);
    const int shoulderY = head.y() + 2 * r;
    const int hipY = feet.y() - height * 46 / 100;
    const QPoint leftShoulder(feet.x() - r * 3 / 2, shoulderY + 4);
    const QPoint rightShoulder(feet.x() + r * 3 / 2, shoulderY + 4);
    const QPoint rightHand =
        pointing ? rightShoulder + QPoint(3 * r, -2 * r) : rightShoulder + QPoint(r / 2, 3 * r);
    limbs(p,
          {{QPoint(feet.x() - r * 2 / 3, hipY), QPoint(feet.x() - r, feet.y() - 4)},
           {QPoint(feet.x() + r * 2 / 3, hipY), QPoint(feet.x() + r, feet.y() - 4)}},
          r, ink::Navy);
    limbs(p, {{leftShoulder, leftShoulder + QPoint(-r / 2, 3 * r)}, {rightShoulder, rightHand}},
          r * 2 / 3, shirt);
    outlined(p, shirt);
    p.drawRoundedRect(feet.x() - r * 3 / 2 - 2, shoulderY, 3 * r + 4, hipY - shoulderY + 4, 6, 6);
    headFromFront(p, head, r);
}

QLineF workstationSide(QPainter& p, const SeatedPose& pose, const ChairSide& chair)
{
    // The furniture and keyboard come before the person, so the body and hand overlap them.
    floorLine(p, side::Floor);
    deskSide(p, side::DeskFront, side::DeskBack, side::DeskTop, side::Floor);
    chairSide(p, chair);
    const QLineF glass = monitorSide(p, side::MonitorBase, side::MonitorHeight);
    keyboardSide(p, QPoint(166, side::DeskTop), 44, 6);
    personSeated(p, pose);
    return glass;
}

} // namespace desklab::pictures

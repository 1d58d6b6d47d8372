#pragma once

#include "Palette16.h"

#include <QLineF>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// The things the pictures are made of: equipment, furniture, people, lamps, windows. Each
// picture composes a few of these and adds its own marks (see Primitives.h).
namespace desklab::pictures {

// The common side view of a seated workstation, the user on the left facing right. Pictures
// that show the whole workstation share these coordinates so that their marks line up.
namespace side {
constexpr int Floor = 256;
constexpr int DeskTop = 150;   // upper face of the desk top
constexpr int DeskFront = 150; // the edge at the user's side
constexpr int DeskBack = 314;
constexpr int SeatTop = 180;
constexpr QPoint MonitorBase{266, DeskTop};
constexpr int MonitorHeight = 62;
} // namespace side

struct SeatedPose
{
    QPoint head{116, 64};
    QPoint shoulder{106, 100};
    QPoint hip{96, 170};
    QPoint elbow{108, 146};
    QPoint hand{172, 141};
    QPoint knee{170, 170};
    QPoint ankle{174, 240};
    double footTiltDeg = 0; // toes raised, for a footrest
    QColor shirt = ink::Teal;
    QColor trousers = ink::Navy;
};

struct ChairSide
{
    int back = 58;       // outer face of the backrest
    int seatFront = 142; // front edge of the seat
    int seatTop = side::SeatTop;
    int floor = side::Floor;
    bool armrest = false;
    QColor upholstery = ink::Grey;
};

// Monitors. monitorFront draws the bezel filling body, the stand below it (unless
// withStand is false) and returns the glass area. monitorSide draws a flat screen seen from
// the side, its glass facing left, standing on baseCentre, and returns the glass face from
// top to bottom.
QRect monitorFront(QPainter& p, const QRect& body, const QColor& glass = ink::White,
                   bool withStand = true);
QLineF monitorSide(QPainter& p, const QPoint& baseCentre, int screenHeight, double tiltDeg = 0);
void monitorTopView(QPainter& p, const QRect& screen);
// Pseudo-text: lines of varying length filling area.
void textLines(QPainter& p, const QRect& area, int lineCount, const QColor& colour = ink::Black,
               int thickness = 3);

void keyboardTop(QPainter& p, const QRect& body);
// A keyboard on a desk seen from the side, its front edge at frontBottom, rising to the rear.
void keyboardSide(QPainter& p, const QPoint& frontBottom, int length, double tiltDeg);
void mouseTop(QPainter& p, const QPoint& centre, int length);
void documentSheet(QPainter& p, const QRect& sheet);
void telephone(QPainter& p, const QRect& body);

// Furniture.
void deskSide(QPainter& p, int front, int back, int top, int floor);
void deskTopView(QPainter& p, const QRect& top);
void chairSide(QPainter& p, const ChairSide& chair);
void chairTopView(QPainter& p, const QPoint& seatCentre, int size);

// People. personSeated draws the side view given by pose; personTopView a person seen from
// above at a desk towards the top of the picture; personBust a head and shoulders from the
// front; personStanding a whole figure from the front, one arm raised when pointing.
void personSeated(QPainter& p, const SeatedPose& pose);
void personTopView(QPainter& p, const QPoint& head, int reach = 34,
                   const QColor& shirt = ink::Teal);
void personBust(QPainter& p, const QPoint& head, int headRadius, const QColor& shirt);
void personStanding(QPainter& p, const QPoint& feet, int height, const QColor& shirt,
                    bool pointing);

// The standard side view: floor, desk, chair, seated person, monitor and keyboard. Returns
// the monitor's glass face, for sight lines.
QLineF workstationSide(QPainter& p, const SeatedPose& pose = SeatedPose(),
                       const ChairSide& chair = ChairSide());

// Light and surroundings.
enum class LuminaireKind
{
    BareTube,
    Louvres,
    Diffuser
};
void ceilingLuminaire(QPainter& p, const QRect& body, LuminaireKind kind);
// An articulated desk lamp whose base stands on base, its head reaching towards the left.
void deskLamp(QPainter& p, const QPoint& base, int size, bool lightOn);
void windowFrame(QPainter& p, const QRect& frame, bool sun = false);
// Venetian blind lowered over the top share (0..1) of the window's glass.
void blind(QPainter& p, const QRect& frame, double lowered);
void sun(QPainter& p, const QPoint& centre, int radius);

// An eye seen from the front, its pupil turned towards the right or the left.
void eye(QPainter& p, const QPoint& centre, int width, bool lookRight = true);
void clockFace(QPainter& p, const QPoint& centre, int radius, int hour, int minute);
// A program window with a navy title bar; returns its client area.
QRect programWindow(QPainter& p, const QRect& frame, const QString& title);
// A raised button face in the classic style, its caption centred.
void buttonFace(QPainter& p, const QRect& face, const QString& caption, int pixelSize = 11);

} // namespace desklab::pictures

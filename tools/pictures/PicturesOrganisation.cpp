// Item pictures of the fifth section: breaks, tasks, training, information and health.

#include "Figures.h"
#include "PictureCatalogue.h"
#include "Primitives.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace desklab::pictures {

namespace {

// Draws the item pictures for the codes PF5 to PP9, each a fixed scene painted at absolute
// coordinates, and lists them with their codes for the catalogue. Each drawXXX function combines
// the local helpers (cup, pinnedNote, leaflet, clipboard, stethoscope) with the shared primitives
// and figures. The helpers set pen and brush before each shape because those carry over from
// whatever was drawn last. Shapes are painted back to front, so a later call covers an earlier one
// where they overlap.
void cup(QPainter& p, const QRect& body)
{
    outlined(p, ink::Silver);
    // The saucer comes first so that the body covers its middle; it reaches 24 px past each side
    // and starts 8 px above the body's bottom.
    p.drawEllipse(QRect(body.left() - 24, body.bottom() - 8, body.width() + 48, 22));
    pen(p, ink::Black, 10);
    fill(p, QColor());
    // Handle: the right half of a circle, from six o'clock counter-clockwise to twelve in
    // drawArc's sixteenths of a degree, drawn 10 px black and then again 5 px white, so a white
    // handle with a black edge remains.
    p.drawArc(QRect(body.right() - 16, body.top() + 12, 44, 44), -90 * 16, 180 * 16);
    pen(p, ink::White, 5);
    p.drawArc(QRect(body.right() - 16, body.top() + 12, 44, 44), -90 * 16, 180 * 16);
    outlined(p, ink::White);
    p.drawRoundedRect(body, 12, 12);
    outlined(p, ink::DarkRed);
    // The dark red top is inset 2 px at each side and drawn after the body so that it lies over
    // the rim.
    p.drawEllipse(QRect(body.left() + 2, body.top() - 6, body.width() - 4, 14));
    pen(p, ink::Grey, 3);
    fill(p, QColor());
    // Wisps every 26 px while x stays left of the right edge: for the 90 px body at x 40 in
    // drawPF5, x is 60, 86 and 112 (138 passes 129), giving three.
    for (int x = body.left() + 20; x < body.right(); x += 26) {
        QPainterPath steam;
        steam.moveTo(x, body.top() - 12);
        // Each wisp is an S-curve that rises 50 px from 12 px above the top, swinging 12 px to
        // each side and ending straight above its start.
        steam.cubicTo(x - 12, body.top() - 30, x + 12, body.top() - 44, x, body.top() - 62);
        p.drawPath(steam);
    }
}

void drawPF5(QPainter& p)
{
    cup(p, QRect(40, 130, 90, 90));
    clockFace(p, QPoint(236, 128), 72, 10, 30);
}

void drawPF6(QPainter& p)
{
    // monitorFront returns the screen rect, and the text lines sit 5 px inside it.
    const QRect glass = monitorFront(p, QRect(118, 14, 90, 66));
    textLines(p, glass.adjusted(5, 5, -5, -5), 4);
    documentSheet(p, QRect(26, 176, 54, 70));
    // The second sheet, shifted 16 and 14 px, is drawn over the first to form a stack.
    documentSheet(p, QRect(42, 190, 54, 70));
    telephone(p, QRect(240, 194, 56, 54));
    const QRectF ring(63, 60, 200, 190);
    // Three arrows on one ellipse, each with a negative span so it runs clockwise: 65 to -20, -58
    // to -126 and 162 to 114, with gaps between them so they chase each other round.
    arcArrow(p, ring, 65, -85, ink::Red, 4);
    arcArrow(p, ring, -58, -68, ink::Red, 4);
    arcArrow(p, ring, 162, -48, ink::Red, 4);
}

void drawPF7(QPainter& p)
{
    const QPoint c(163, 124);
    const int r = 106;
    const QRect face(c.x() - r, c.y() - r, 2 * r, 2 * r);
    pen(p, ink::Black, 1);
    // Seven boundaries that the conversion below reads as degrees clockwise from twelve o'clock;
    // they give six sectors, cyan ones of 100, 100 and 70 and yellow ones of 30 each.
    const int minutes[] = {0, 100, 130, 230, 260, 330, 360};
    for (int i = 0; i + 1 < 7; ++i) {
        fill(p, i % 2 == 0 ? ink::Cyan : ink::Yellow);
        // (90 - m) turns a clockwise-from-twelve value into drawPie's counter-clockwise-from-three
        // start, and the negative span runs clockwise: the sector from 100 to 130 starts at -10°
        // with a span of -30°.
        p.drawPie(face, (90 - minutes[i]) * 16, -(minutes[i + 1] - minutes[i]) * 16);
    }
    // The ring is drawn after the sectors with no brush, so it outlines them without hiding them.
    fill(p, QColor());
    pen(p, ink::Black, 4);
    p.drawEllipse(face);
    clockFace(p, c, 40, 3, 0);
    outlined(p, ink::Cyan, ink::Black, 1);
    // The legend squares repeat the sector colours: cyan labelled "pantalla", yellow "otras
    // tareas".
    p.drawRect(20, 254, 16, 16);
    label(p, QRect(40, 252, 110, 20), QStringLiteral("pantalla"), 13, ink::Black,
          Qt::AlignLeft | Qt::AlignVCenter);
    outlined(p, ink::Yellow, ink::Black, 1);
    p.drawRect(160, 254, 16, 16);
    label(p, QRect(180, 252, 140, 20), QStringLiteral("otras tareas"), 13, ink::Black,
          Qt::AlignLeft | Qt::AlignVCenter);
}

void drawPP1(QPainter& p)
{
    floorLine(p, 262);
    outlined(p, ink::White, ink::Grey, 6);
    p.drawRect(120, 16, 194, 150);
    // save/restore limits the translate and scale to the workstation; without restore the legs and
    // the person would also be drawn at 0.52 scale.
    p.save();
    p.translate(134, 34);
    p.scale(0.52, 0.52);
    workstationSide(p);
    p.restore();
    pen(p, ink::Grey, 4);
    // The two legs reach y 262, the floor line and the person's foot point.
    p.drawLine(150, 166, 140, 262);
    p.drawLine(284, 166, 294, 262);
    personStanding(p, QPoint(64, 262), 226, ink::DarkGreen, true);
}

void pinnedNote(QPainter& p, const QRect& sheet)
{
    documentSheet(p, sheet);
    outlined(p, ink::Red, ink::Black, 1);
    // Red pin, centred horizontally, 4 px below the sheet's top.
    p.drawEllipse(QPoint(sheet.center().x(), sheet.top() + 4), 4, 4);
}

void leaflet(QPainter& p, const QRect& box)
{
    // Integer thirds: for width 138 the panels start at 0, 46 and 92 px from the left, and the
    // outer two are slanted 8 px at their outer edges to look folded.
    const int third = box.width() / 3;
    outlined(p, ink::White);
    p.drawPolygon(QPolygon{box.topLeft() + QPoint(0, 8), box.topLeft() + QPoint(third, 0),
                           box.bottomLeft() + QPoint(third, 0), box.bottomLeft() + QPoint(0, -8)});
    p.drawRect(box.left() + third, box.top(), third, box.height());
    p.drawPolygon(QPolygon{box.topLeft() + QPoint(2 * third, 0), box.topRight() + QPoint(0, 8),
                           box.bottomRight() + QPoint(0, -8),
                           box.bottomLeft() + QPoint(2 * third, 0)});
    outlined(p, ink::Blue);
    // third * 3 / 2 is the middle of the centre panel, 69 px for width 138.
    const QPoint info(box.left() + third * 3 / 2, box.top() + 26);
    p.drawEllipse(info, 14, 14);
    label(p, QRect(info.x() - 14, info.y() - 14, 28, 28), QStringLiteral("i"), 22, ink::White);
    // The middle panel's text starts 50 px down, below the info circle, while the side panels
    // start at 20 px.
    textLines(p, QRect(box.left() + third + 6, box.top() + 50, third - 12, box.height() - 60), 7,
              ink::Grey, 2);
    textLines(p, QRect(box.left() + 6, box.top() + 20, third - 12, box.height() - 36), 8, ink::Grey,
              2);
    textLines(p, QRect(box.left() + 2 * third + 6, box.top() + 20, third - 12, box.height() - 36),
              8, ink::Grey, 2);
}

void drawPP5(QPainter& p)
{
    outlined(p, ink::Olive, ink::DarkRed, 6);
    p.drawRect(14, 14, 210, 160);
    pinnedNote(p, QRect(30, 30, 56, 70));
    pinnedNote(p, QRect(96, 26, 60, 56));
    pinnedNote(p, QRect(164, 36, 46, 62));
    pinnedNote(p, QRect(40, 106, 70, 56));
    pinnedNote(p, QRect(124, 96, 56, 66));
    // The leaflet is drawn last and overlaps the board's lower right corner, since the board ends
    // at (224, 174).
    leaflet(p, QRect(176, 130, 138, 140));
}

void drawPP6(QPainter& p)
{
    personBust(p, QPoint(76, 178), 32, ink::Teal);
    personBust(p, QPoint(250, 178), 32, ink::Purple);
    // Each bubble's tail points down at its speaker, 134 px above the busts' base point.
    speechBubble(p, QRect(14, 20, 138, 70), QPoint(70, 134));
    textLines(p, QRect(30, 36, 106, 38), 3, ink::Navy);
    speechBubble(p, QRect(176, 44, 138, 64), QPoint(246, 134));
    textLines(p, QRect(192, 58, 106, 34), 3, ink::DarkRed);
    arrow(p, QPoint(128, 220), QPoint(198, 220), ink::DarkGreen, 3, true);
}

void clipboard(QPainter& p, const QRect& board)
{
    outlined(p, ink::Olive);
    p.drawRoundedRect(board, 8, 8);
    outlined(p, ink::White);
    const QRect paper = board.adjusted(12, 20, -12, -12);
    p.drawRect(paper);
    outlined(p, ink::Silver);
    // The clip is centred on the board and starts 8 px above its top.
    p.drawRoundedRect(board.center().x() - 26, board.top() - 8, 52, 22, 5, 5);
    // Five rows 30 px apart; the third row (i == 2) stays unticked.
    for (int i = 0; i < 5; ++i) {
        const QRect box(paper.left() + 10, paper.top() + 16 + i * 30, 14, 14);
        outlined(p, ink::White, ink::Black, 1);
        p.drawRect(box);
        if (i != 2)
            tick(p, box.adjusted(-2, -4, 4, 2));
        textLines(p, QRect(box.right() + 10, box.top() + 5, paper.width() - 44, 4), 1, ink::Grey);
    }
}

void stethoscope(QPainter& p)
{
    QPainterPath tube;
    tube.moveTo(200, 36);
    tube.cubicTo(196, 110, 230, 140, 244, 140);
    tube.cubicTo(258, 140, 292, 110, 288, 36);
    // A second subpath starts at the joint of the two ear tubes and runs down to the chest piece.
    tube.moveTo(244, 140);
    tube.cubicTo(244, 210, 170, 190, 186, 240);
    fill(p, QColor());
    // The path is drawn 9 px black and then 5 px grey, leaving a grey tube with a black edge.
    p.setPen(QPen(ink::Black, 9, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(tube);
    p.setPen(QPen(ink::Grey, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(tube);
    outlined(p, ink::Black);
    p.drawEllipse(QPoint(200, 32), 5, 5);
    p.drawEllipse(QPoint(288, 32), 5, 5);
    outlined(p, ink::Silver, ink::Black, 3);
    p.drawEllipse(QPoint(190, 250), 22, 22);
    outlined(p, ink::White, ink::Grey, 2);
    p.drawEllipse(QPoint(190, 250), 12, 12);
}

void drawPP8(QPainter& p)
{
    clipboard(p, QRect(24, 30, 140, 220));
    stethoscope(p);
}

void drawPP9(QPainter& p)
{
    outlined(p, ink::White, ink::Black, 3);
    p.drawRect(18, 10, 170, 262);
    const QStringList rows = {QStringLiteral("E"),         QStringLiteral("F P"),
                              QStringLiteral("T O Z"),     QStringLiteral("L P E D"),
                              QStringLiteral("P E C F D"), QStringLiteral("E D F C Z P")};
    const int sizes[] = {64, 40, 28, 20, 15, 11};
    int y = 14;
    for (int i = 0; i < rows.size(); ++i) {
        // Each row's box is its letter size plus 10 high and the next row starts size plus 12
        // lower, so the rows end at y 264, inside the chart's bottom at 272.
        label(p, QRect(18, y, 170, sizes[i] + 10), rows[i], sizes[i]);
        y += sizes[i] + 12;
    }
    eye(p, QPoint(262, 140), 96, false);
}

} // namespace

QList<PictureEntry> organisationPictures()
{
    // Pairs each code with its drawing function; the list follows this order.
    return {itemPicture("PF5", drawPF5), itemPicture("PF6", drawPF6), itemPicture("PF7", drawPF7),
            itemPicture("PP1", drawPP1), itemPicture("PP5", drawPP5), itemPicture("PP6", drawPP6),
            itemPicture("PP8", drawPP8), itemPicture("PP9", drawPP9)};
}

} // namespace desklab::pictures

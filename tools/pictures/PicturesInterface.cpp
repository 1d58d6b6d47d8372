// The program's own pictures: answer faces, window icon, toolbar and questionnaire buttons,
// the logo and the About picture.

#include "Figures.h"
#include "PictureCatalogue.h"
#include "Primitives.h"

#include <QPainter>
#include <QPolygon>

namespace desklab::pictures {

namespace {

// Answer faces: the word stays in the same place with and without the tick, so that the
// button does not seem to jump when it is pressed.
void answerFace(QPainter& p, const QString& word, bool ticked)
{
    // The face spans the whole 70×30 picture. The tick box covers x 4 to 26 and the word box
    // covers x 26 to 68, so the two never overlap.
    buttonFace(p, QRect(0, 0, 70, 30), QString());
    label(p, QRect(26, 0, 42, 30), word, 17);
    if (ticked)
        tick(p, QRect(4, 4, 22, 22));
}

// The four answer faces differ only in the word and in whether the tick is drawn. Their 70×30 size
// matches the entries registered at the end.
void drawSiCon(QPainter& p)
{
    answerFace(p, QStringLiteral("Sí"), true);
}
void drawSiSin(QPainter& p)
{
    answerFace(p, QStringLiteral("Sí"), false);
}
void drawNoCon(QPainter& p)
{
    answerFace(p, QStringLiteral("No"), true);
}
void drawNoSin(QPainter& p)
{
    answerFace(p, QStringLiteral("No"), false);
}

void drawIcon(QPainter& p)
{
    // The stand is drawn before the monitor body; the body's rectangle ends at y 24, where the
    // neck begins, so it covers the neck's top edge.
    outlined(p, ink::Grey, ink::Black, 1);
    p.drawRect(13, 24, 6, 4);
    p.drawRect(7, 27, 18, 4);
    outlined(p, ink::Silver, ink::Black, 1);
    p.drawRect(0, 1, 31, 23);
    outlined(p, ink::White, ink::Black, 1);
    p.drawRect(3, 4, 25, 16);
    tick(p, QRect(8, 5, 16, 15));
}

// A sheet of paper, the base of several toolbar pictures.
void sheetIcon(QPainter& p, const QRect& sheet)
{
    outlined(p, ink::White, ink::Black, 1);
    // The outline cuts a 6-pixel diagonal off the top-right corner of the sheet.
    p.drawPolygon(QPolygon{sheet.topLeft(), QPoint(sheet.right() - 6, sheet.top()),
                           QPoint(sheet.right(), sheet.top() + 6), sheet.bottomRight(),
                           sheet.bottomLeft()});
    textLines(p, sheet.adjusted(4, 8, -5, -5), 4, ink::Grey, 1);
}

void plusBadge(QPainter& p, const QPoint& c)
{
    outlined(p, ink::DarkGreen, ink::Black, 1);
    // The twelve corners outline a plus sign with arms 6 pixels wide, reaching 9 pixels from c. At
    // c = (21,21) it spans 12 to 30, inside the 32-pixel icon.
    p.drawPolygon(QPolygon{c + QPoint(-3, -9), c + QPoint(3, -9), c + QPoint(3, -3),
                           c + QPoint(9, -3), c + QPoint(9, 3), c + QPoint(3, 3), c + QPoint(3, 9),
                           c + QPoint(-3, 9), c + QPoint(-3, 3), c + QPoint(-9, 3),
                           c + QPoint(-9, -3), c + QPoint(-3, -3)});
}

void crossBadge(QPainter& p, const QPoint& c, int r)
{
    // The round caps of the 4-pixel pen extend each stroke about 2 pixels beyond ±r. At (23,23)
    // with r = 6, the cross reaches roughly 15 to 31.
    p.setPen(QPen(ink::Red, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPoint(-r, -r), c + QPoint(r, r));
    p.drawLine(c + QPoint(r, -r), c + QPoint(-r, r));
}

void folderIcon(QPainter& p, const QRect& body, bool open)
{
    outlined(p, ink::Olive, ink::Black, 1);
    // The tab is a third of the body's width and sits 3 pixels above the body.
    p.drawRect(body.left(), body.top() - 3, body.width() / 3, 4);
    p.drawRect(body);
    outlined(p, ink::Yellow, ink::Black, 1);
    // The open flap starts a quarter of the width in and a third of the height down. For the 14×11
    // body of TB_ABRIR that is x 3 and y 7. The closed front leaves only the top 3 pixels of the
    // back showing.
    if (open)
        p.drawPolygon(QPolygon{body.topLeft() + QPoint(body.width() / 4, body.height() / 3),
                               body.topRight() + QPoint(3, body.height() / 3), body.bottomRight(),
                               body.bottomLeft()});
    else
        p.drawRect(body.adjusted(0, 3, 0, 0));
}

void drawTbSalir2(QPainter& p)
{
    folderIcon(p, QRect(1, 8, 26, 20), false);
    crossBadge(p, QPoint(23, 23), 6);
}

void drawTbAnyadir(QPainter& p)
{
    sheetIcon(p, QRect(3, 1, 20, 26));
    plusBadge(p, QPoint(21, 21));
}

void drawTbBorrar(QPainter& p)
{
    outlined(p, ink::Silver, ink::Black, 1);
    p.drawRect(6, 9, 20, 22);
    p.drawRect(3, 5, 26, 4);
    p.drawRect(12, 2, 8, 3);
    pen(p, ink::Grey, 2);
    // Three ribs at x 11, 16 and 21 are drawn under the red cross, which is centred at x 16 on the
    // middle rib.
    for (const int x : {11, 16, 21})
        p.drawLine(x, 13, x, 27);
    crossBadge(p, QPoint(16, 20), 5);
}

void drawTbModificar(QPainter& p)
{
    sheetIcon(p, QRect(2, 1, 20, 26));
    p.save();
    p.translate(23, 18);
    // The rotation is clockwise on screen because y points down. The tip at local (0,11) lands
    // near (23 − 7, 18 + 8), which is over the sheet.
    p.rotate(40);
    outlined(p, ink::Yellow, ink::Black, 1);
    p.drawRect(-3, -14, 6, 20);
    outlined(p, ink::Red, ink::Black, 1);
    p.drawRect(-3, -17, 6, 4);
    outlined(p, ink::Black, ink::Black, 1);
    p.drawPolygon(QPolygon{QPoint(-3, 6), QPoint(3, 6), QPoint(0, 11)});
    p.restore();
}

void drawTbCuestionario(QPainter& p)
{
    outlined(p, ink::Olive, ink::Black, 1);
    p.drawRect(4, 3, 24, 28);
    outlined(p, ink::White, ink::Black, 1);
    p.drawRect(7, 7, 18, 21);
    outlined(p, ink::Silver, ink::Black, 1);
    p.drawRect(11, 1, 10, 5);
    // Rows are 6 pixels apart. Each tick box starts at 9 + 6i and its line at 13 + 6i, so the line
    // sits level with the lower part of the tick.
    for (int i = 0; i < 3; ++i) {
        tick(p, QRect(8, 9 + i * 6, 6, 6));
        pen(p, ink::Grey, 1);
        p.drawLine(16, 13 + i * 6, 23, 13 + i * 6);
    }
}

void drawTbResultados(QPainter& p)
{
    pen(p, ink::Black, 2);
    p.drawLine(3, 2, 3, 29);
    p.drawLine(3, 29, 30, 29);
    const int heights[] = {10, 18, 14, 24};
    const QColor colours[] = {ink::Blue, ink::Red, ink::DarkGreen, ink::Yellow};
    for (int i = 0; i < 4; ++i) {
        outlined(p, colours[i], ink::Black, 1);
        // Each bar's bottom is at y 28, just above the axis at y 29. The bars are 5 wide at a
        // 6-pixel pitch, and the tallest, 24, reaches y 4.
        p.drawRect(6 + i * 6, 28 - heights[i], 5, heights[i]);
    }
}

void drawTbUtili(QPainter& p)
{
    p.save();
    p.translate(16, 16);
    p.rotate(45);
    outlined(p, ink::Silver, ink::Black, 1);
    p.drawRect(-3, -6, 6, 20);
    p.drawEllipse(QPoint(0, -9), 8, 8);
    // With CompositionMode_Source and a transparent fill, this rectangle replaces the pixels under
    // it instead of blending with them. It cuts a 6-pixel slot through the top of the ring.
    // save/restore also restores the composition mode.
    outlined(p, QColor(Qt::transparent), QColor(), 1);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawRect(-3, -18, 6, 10);
    p.restore();
}

void drawTbAbrir(QPainter& p)
{
    folderIcon(p, QRect(0, 4, 14, 11), true);
}

void helpDisc(QPainter& p, const QRect& disc)
{
    outlined(p, ink::Blue, ink::Navy, 1);
    p.drawEllipse(disc);
    // The text size is three quarters of the disc height in integer arithmetic: 15 gives 11, and
    // 27 gives 20.
    label(p, disc, QStringLiteral("?"), disc.height() * 3 / 4, ink::White);
}

void drawTbAyuda(QPainter& p)
{
    helpDisc(p, QRect(0, 0, 15, 15));
}
void drawQAyuda(QPainter& p)
{
    helpDisc(p, QRect(2, 2, 27, 27));
}

void triangle(QPainter& p, int tipX, int baseX, int height, int centreY)
{
    outlined(p, ink::Navy, ink::Black, 1);
    // The tip is at tipX on centreY and the base is a vertical edge at baseX. The triangle points
    // left when tipX < baseX and right otherwise.
    p.drawPolygon(QPolygon{QPoint(tipX, centreY), QPoint(baseX, centreY - height / 2),
                           QPoint(baseX, centreY + height / 2)});
}

void drawQPrimero(QPainter& p)
{
    outlined(p, ink::Navy, ink::Black, 1);
    // The bar is drawn at x 5 to 9, just left of the left-pointing tip at x 10. drawQUltimo
    // mirrors this with the tip at 22 and the bar at 23.
    p.drawRect(5, 6, 4, 20);
    triangle(p, 10, 26, 20, 16);
}

void drawQAnterior(QPainter& p)
{
    triangle(p, 7, 25, 22, 16);
}

void drawQSiguiente(QPainter& p)
{
    outlined(p, ink::DarkGreen, ink::Black, 1);
    // A 52-pixel arrow in the 64-wide picture: the shaft is 10 pixels high (y 11 to 21) and the
    // head is 26 pixels high (y 3 to 29).
    p.drawPolygon(QPolygon{QPoint(6, 11), QPoint(38, 11), QPoint(38, 3), QPoint(58, 16),
                           QPoint(38, 29), QPoint(38, 21), QPoint(6, 21)});
}

void drawQUltimo(QPainter& p)
{
    triangle(p, 22, 6, 20, 16);
    outlined(p, ink::Navy, ink::Black, 1);
    p.drawRect(23, 6, 4, 20);
}

void drawQIra(QPainter& p)
{
    outlined(p, ink::White, ink::Black, 1);
    p.drawRect(13, 5, 18, 22);
    label(p, QRect(13, 5, 18, 22), QStringLiteral("nº"), 10, ink::Navy);
    // The arrow ends at x 13, the left edge of the box.
    arrow(p, QPoint(1, 16), QPoint(13, 16), ink::DarkGreen, 3);
}

// A small workstation beside the name, shared by the logo and the About picture.
void brand(QPainter& p, const QPoint& at, double scale, int titleSize)
{
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    // The clip is set after the scale, so 326×283 is in the drawing's own units. At 0.48 it covers
    // about 156×136 pixels, and restore() removes it before the title is drawn.
    p.setClipRect(QRect(0, 0, 326, 283));
    workstationSide(p);
    p.restore();
    // The title starts 336 scaled units to the right, 10 units past the clip. At 0.48 that is x
    // 161 and y 33 from at.
    const QRect title(at.x() + int(336 * scale), at.y() + int(70 * scale), 240, titleSize + 12);
    label(p, title, QStringLiteral("DESKLAB"), titleSize, ink::Navy,
          Qt::AlignLeft | Qt::AlignVCenter);
    pen(p, QColor());
    fill(p, ink::Teal);
    // The underline's length grows with the text size: at 40 it is 200 pixels long.
    p.drawRect(title.left() + 2, title.bottom() + 2, titleSize * 5, 4);
}

void subtitle(QPainter& p, const QRect& box, int pixelSize)
{
    label(p, box,
          QStringLiteral("Evaluación de puestos de trabajo\ncon pantallas de visualización"),
          pixelSize, ink::Black, Qt::AlignCenter);
}

void drawLogo(QPainter& p)
{
    brand(p, QPoint(0, 6), 0.48, 40);
    subtitle(p, QRect(0, 140, 400, 48), 16);
}

// The lower third stays plain white: the About box writes its version labels there.
void drawAbout(QPainter& p)
{
    brand(p, QPoint(16, 8), 0.5, 40);
    subtitle(p, QRect(0, 146, 420, 40), 15);
    pen(p, ink::Teal, 2);
    // The rule at y 190 runs just below the subtitle box, which ends at y 186.
    p.drawLine(20, 190, 400, 190);
}

PictureEntry interfacePicture(const char* name, int width, int height, PictureFormat format,
                              DrawFunction draw)
{
    // Interface entries carry their own size and format; only the name is converted from Latin-1.
    return {QString::fromLatin1(name), QSize(width, height), PictureKind::Interface, format, draw};
}

} // namespace

QList<PictureEntry> interfacePictures()
{
    const PictureFormat bmp = PictureFormat::Bmp4;
    const PictureFormat png = PictureFormat::TransparentPng;
    // The four answer faces and ABOUT use Bmp4, and every other entry uses transparent PNG. The
    // drawing functions use fixed coordinates, so each size here must match the one its function
    // was drawn for.
    return {interfacePicture("SICON", 70, 30, bmp, drawSiCon),
            interfacePicture("SISIN", 70, 30, bmp, drawSiSin),
            interfacePicture("NOCON", 70, 30, bmp, drawNoCon),
            interfacePicture("NOSIN", 70, 30, bmp, drawNoSin),
            interfacePicture("ICONO", 32, 32, png, drawIcon),
            interfacePicture("TB_SALIR2", 32, 32, png, drawTbSalir2),
            interfacePicture("TB_ANYADIR", 32, 32, png, drawTbAnyadir),
            interfacePicture("TB_BORRAR", 32, 32, png, drawTbBorrar),
            interfacePicture("TB_MODIFICAR", 32, 32, png, drawTbModificar),
            interfacePicture("TB_CUESTIONARIO", 32, 32, png, drawTbCuestionario),
            interfacePicture("TB_RESULTADOS", 32, 32, png, drawTbResultados),
            interfacePicture("TB_UTILI", 32, 32, png, drawTbUtili),
            interfacePicture("TB_ABRIR", 16, 16, png, drawTbAbrir),
            interfacePicture("TB_AYUDA", 16, 16, png, drawTbAyuda),
            interfacePicture("Q_AYUDA", 32, 32, png, drawQAyuda),
            interfacePicture("Q_PRIMERO", 32, 32, png, drawQPrimero),
            interfacePicture("Q_ANTERIOR", 32, 32, png, drawQAnterior),
            interfacePicture("Q_SIGUIENTE", 64, 32, png, drawQSiguiente),
            interfacePicture("Q_ULTIMO", 32, 32, png, drawQUltimo),
            interfacePicture("Q_IRA", 32, 32, png, drawQIra),
            interfacePicture("LOGO", 400, 200, png, drawLogo),
            interfacePicture("ABOUT", 420, 280, bmp, drawAbout)};
}

} // namespace desklab::pictures

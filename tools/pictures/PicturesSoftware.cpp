// Item pictures of the fourth section: the program the user works with.

#include "Figures.h"
#include "PictureCatalogue.h"
#include "Primitives.h"

#include <QPainter>
#include <QPolygon>

namespace desklab::pictures {

namespace {

// Draws the item pictures P63 to PDF, most of them a program window made by programWindow, which
// paints the frame and returns its client rect. Content inside a window is placed relative to that
// rect, while ticks and other marks outside it use absolute coordinates. The local helpers
// (menuBar, textField, grid, helpButton, hourglass, errorIcon) each set their own pen and brush
// before drawing. softwarePictures lists every drawing under its code.
void menuBar(QPainter& p, const QRect& client, const QStringList& menus)
{
    int x = client.left() + 6;
    for (const QString& menu : menus) {
        label(p, QRect(x, client.top() + 1, 80, 16), menu, 11, ink::Black,
              Qt::AlignLeft | Qt::AlignVCenter, false);
        // The next menu starts 12 px after this one's measured width; the measurement uses the
        // same 11 px plain font as label, so the gaps match the drawn text.
        x += 12 + QFontMetrics(pictureFont(11, false)).horizontalAdvance(menu);
    }
    pen(p, ink::Silver, 1);
    // The separator is 18 px below the client top, under the 16 px menu labels.
    p.drawLine(client.left(), client.top() + 18, client.right(), client.top() + 18);
}

void textField(QPainter& p, const QRect& box, const QString& caption, const QString& value)
{
    // The caption is right-aligned in a 112 px box that ends 6 px before the field, so a caller
    // must leave 118 px to the left of box; drawPCF does so with its 124 px offset.
    label(p, QRect(box.left() - 118, box.top(), 112, box.height()), caption, 12, ink::Black,
          Qt::AlignRight | Qt::AlignVCenter);
    outlined(p, ink::White, ink::Grey, 1);
    p.drawRect(box);
    label(p, box.adjusted(4, 0, 0, 0), value, 12, ink::Navy, Qt::AlignLeft | Qt::AlignVCenter,
          false);
}

void grid(QPainter& p, const QRect& area, int rows, int columns)
{
    pen(p, ink::Silver, 1);
    // rows + 1 lines include both edges; multiplying before dividing spreads the integer rounding,
    // and rows and columns must be above zero as both are divisors.
    for (int r = 0; r <= rows; ++r)
        p.drawLine(area.left(), area.top() + r * area.height() / rows, area.right(),
                   area.top() + r * area.height() / rows);
    for (int c = 0; c <= columns; ++c)
        p.drawLine(area.left() + c * area.width() / columns, area.top(),
                   area.left() + c * area.width() / columns, area.bottom());
}

void drawP63(QPainter& p)
{
    const QRect client = programWindow(p, QRect(14, 14, 298, 214), QStringLiteral("Facturas"));
    const QStringList tools = {QStringLiteral("Σ"), QStringLiteral("%"), QStringLiteral("€"),
                               QStringLiteral("+"), QStringLiteral("÷")};
    // Five toolbar buttons, 28 px wide at a 30 px pitch.
    for (int i = 0; i < tools.size(); ++i)
        buttonFace(p, QRect(client.left() + 4 + i * 30, client.top() + 4, 28, 26), tools[i], 16);
    const QRect table = client.adjusted(6, 38, -8, -8);
    grid(p, table, 6, 4);
    // Amounts fill the first five rows of the right column: 120,00, 155,00 and so on up to 260,00.
    for (int r = 0; r < 5; ++r)
        label(p, QRect(table.right() - 70, table.top() + 2 + r * table.height() / 6, 66, 20),
              QStringLiteral("%1,00").arg(120 + r * 35), 12, ink::Black, Qt::AlignRight, false);
    // The tick lies at absolute coordinates just below the window, which ends at y 228.
    tick(p, QRect(250, 230, 50, 48));
}

void helpButton(QPainter& p, const QPoint& centre, int radius)
{
    outlined(p, ink::Yellow, ink::Black, 3);
    p.drawEllipse(centre, radius, radius);
    // The question mark's pixel size is 1.5 times the radius, 60 px for the radius of 40.
    label(p, QRect(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
          QStringLiteral("?"), radius * 3 / 2, ink::Navy);
}

void drawP6F(QPainter& p)
{
    const QRect client = programWindow(p, QRect(14, 14, 270, 214), QStringLiteral("Programa"));
    menuBar(p, client,
            {QStringLiteral("Archivo"), QStringLiteral("Edición"), QStringLiteral("Ayuda")});
    outlined(p, ink::Yellow, ink::Black, 1);
    // The yellow highlight uses a fixed 104 px offset, not menuBar's measured positions, so
    // renaming the menus or changing their font means moving it by hand.
    p.drawRect(client.left() + 104, client.top() + 2, 42, 15);
    label(p, QRect(client.left() + 104, client.top() + 2, 42, 15), QStringLiteral("Ayuda"), 11,
          ink::Black, Qt::AlignCenter, false);
    // Text stops 60 px short of the right edge, leaving room for the help button.
    textLines(p, client.adjusted(10, 30, -60, -20), 6, ink::Grey);
    // The button is centred at (262, 214) and overlaps the window's lower right corner.
    helpButton(p, QPoint(262, 214), 40);
}

void drawP7F(QPainter& p)
{
    const QRect client = programWindow(p, QRect(14, 40, 298, 190), QStringLiteral("Guardar datos"));
    label(p, QRect(client.left() + 14, client.top() + 16, 260, 20),
          QStringLiteral("Guardando 12 de 20 puestos..."), 13, ink::Black,
          Qt::AlignLeft | Qt::AlignVCenter, false);
    const QRect bar(client.left() + 14, client.top() + 50, 264, 24);
    outlined(p, ink::White, ink::Grey, 1);
    p.drawRect(bar);
    // No pen, so the progress blocks are flat navy.
    pen(p, QColor());
    fill(p, ink::Navy);
    // Twelve 11 px blocks at a 13 px pitch reach 3 + 12 × 13 = 159 px of the 264 px bar, about the
    // 60 % in the label.
    for (int i = 0; i < 12; ++i)
        p.drawRect(bar.left() + 3 + i * 13, bar.top() + 3, 11, bar.height() - 5);
    label(p, QRect(bar.left(), bar.bottom() + 6, bar.width(), 20), QStringLiteral("60 %"), 14);
    buttonFace(p, QRect(client.center().x() - 40, client.bottom() - 34, 80, 24),
               QStringLiteral("Cancelar"));
}

void hourglass(QPainter& p, const QRect& box)
{
    outlined(p, ink::Olive);
    p.drawRect(box.left(), box.top(), box.width(), 10);
    p.drawRect(box.left(), box.bottom() - 10, box.width(), 10);
    const int l = box.left() + 8;
    const int r = box.right() - 8;
    const int mid = box.center().y();
    outlined(p, ink::White);
    // The glass narrows to an 8 px neck (centre ± 4) at mid height between the two 10 px caps.
    p.drawPolygon(QPolygon{QPoint(l, box.top() + 10), QPoint(r, box.top() + 10),
                           QPoint(box.center().x() + 4, mid), QPoint(r, box.bottom() - 10),
                           QPoint(l, box.bottom() - 10), QPoint(box.center().x() - 4, mid)});
    outlined(p, ink::Yellow, ink::Black, 1);
    // With box (246, 16, 66, 112), mid is 71 and sandTop is 53; inset = 27 × 49 / 2 / 45 = 14, so
    // by similar triangles the sand's top edge roughly meets the glass walls.
    const int sandTop = box.top() + 10 + (mid - box.top()) / 2;
    const int inset = (sandTop - box.top() - 10) * (r - l) / 2 / (mid - box.top() - 10);
    p.drawPolygon(QPolygon{QPoint(l + inset, sandTop), QPoint(r - inset, sandTop),
                           QPoint(box.center().x(), mid)});
    // The lower pile rises 40 px from the bottom cap, and the yellow stream joins it to the neck.
    p.drawPolygon(QPolygon{QPoint(box.center().x(), box.bottom() - 40),
                           QPoint(r - 2, box.bottom() - 11), QPoint(l + 2, box.bottom() - 11)});
    pen(p, ink::Yellow, 2);
    p.drawLine(box.center().x(), mid, box.center().x(), box.bottom() - 40);
}

void drawP8F(QPainter& p)
{
    // Shifted and scaled inside save/restore so that the hourglass is drawn at full size.
    p.save();
    p.translate(-16, 60);
    p.scale(0.8, 0.8);
    workstationSide(p);
    p.restore();
    hourglass(p, QRect(246, 16, 66, 112));
}

void drawPAF(QPainter& p)
{
    outlined(p, ink::Olive);
    p.drawRect(6, 262, 314, 9);
    const QRect glass = monitorFront(p, QRect(76, 110, 174, 120));
    textLines(p, glass.adjusted(10, 10, -10, -10), 6);
    eye(p, QPoint(163, 56), 120, true);
    // The red cross covers the area around the eye above the monitor.
    crossOut(p, QRect(90, 10, 146, 92), 8);
}

void drawPCF(QPainter& p)
{
    const QRect client =
        programWindow(p, QRect(12, 14, 302, 254), QStringLiteral("Ficha del puesto"));
    menuBar(p, client,
            {QStringLiteral("Archivo"), QStringLiteral("Edición"), QStringLiteral("Ver"),
             QStringLiteral("Ayuda")});
    const QStringList captions = {QStringLiteral("Puesto:"), QStringLiteral("Denominación:"),
                                  QStringLiteral("Grupo:"), QStringLiteral("Fecha:")};
    const QStringList values = {QStringLiteral("12"), QStringLiteral("Administración"),
                                QStringLiteral("3"), QStringLiteral("14/03/2024")};
    // captions and values are paired by index; the loop runs over captions, so values needs at
    // least as many entries.
    for (int i = 0; i < captions.size(); ++i)
        textField(p, QRect(client.left() + 124, client.top() + 34 + i * 36, 160, 24), captions[i],
                  values[i]);
    buttonFace(p, QRect(client.left() + 60, client.bottom() - 40, 84, 26),
               QStringLiteral("Aceptar"));
    buttonFace(p, QRect(client.left() + 158, client.bottom() - 40, 84, 26),
               QStringLiteral("Cancelar"));
}

void errorIcon(QPainter& p, const QPoint& centre)
{
    outlined(p, ink::Red, ink::DarkRed, 2);
    p.drawEllipse(centre, 20, 20);
    p.setPen(QPen(ink::White, 5, Qt::SolidLine, Qt::RoundCap));
    // A white cross of 8 px in each direction inside the 20 px red disc.
    p.drawLine(centre + QPoint(-8, -8), centre + QPoint(8, 8));
    p.drawLine(centre + QPoint(8, -8), centre + QPoint(-8, 8));
}

void drawPDF(QPainter& p)
{
    const QRect client = programWindow(p, QRect(24, 50, 278, 170), QStringLiteral("Error"));
    // The client area is repainted silver with no outline to give the dialog its background.
    pen(p, QColor());
    fill(p, ink::Silver);
    p.drawRect(client);
    errorIcon(p, client.topLeft() + QPoint(34, 38));
    label(p, QRect(client.left() + 64, client.top() + 12, 196, 80),
          QStringLiteral("No se ha podido guardar el archivo porque el disco está lleno. "
                         "Libere espacio y vuelva a intentarlo."),
          12, ink::Black, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, false);
    buttonFace(p, QRect(client.center().x() - 42, client.bottom() - 36, 84, 26),
               QStringLiteral("Aceptar"));
    tick(p, QRect(266, 226, 48, 46));
}

} // namespace

QList<PictureEntry> softwarePictures()
{
    return {itemPicture("P63", drawP63), itemPicture("P6F", drawP6F), itemPicture("P7F", drawP7F),
            itemPicture("P8F", drawP8F), itemPicture("PAF", drawPAF), itemPicture("PCF", drawPCF),
            itemPicture("PDF", drawPDF)};
}

} // namespace desklab::pictures

/*
 * Builds a frameless, fixed-size About dialog the size of the ABOUT picture, with labels placed at
 * absolute positions below the picture's rule and an accept button in the bottom-right corner. No
 * layout is used, so each position is computed from the fixed size. paintEvent draws the picture
 * and a black frame on every paint. versionText passes straight through to the program-wide
 * function.
 */
#include "app/FormAbout.h"

#include "platform/ui/DialogKit.h"
#include "platform/Pictures.h"
#include "platform/Version.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace desklab {

namespace {
constexpr int FrameWidth = 4;
}

FormAbout::FormAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Acerca de DESKLAB"));
    const QPixmap background = picturePixmap(QStringLiteral("ABOUT"));
    // When the picture is missing, the dialog falls back to 420 by 280, so the labels and the
    // button still have room.
    const QSize size = background.isNull() ? QSize(420, 280) : background.size();
    setFixedSize(size);

    // Without a layout, adjustSize is what gives each label the size of its text.
    auto addLabel = [this](const QString& name, const QString& text, int x, int y) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->move(x, y);
        label->adjustSize();
        return label;
    };
    // The texts start below the coloured rule the picture draws at 190 pixels from its top.
    const int base = 198;
    // Titles sit at x 24 and values at x 130, with rows 20 pixels apart: y 198, 218 and 238.
    addLabel(QStringLiteral("lblVersionTitulo"), QStringLiteral("Versión"), 24, base);
    // The same text as "desklab --version" prints first.
    addLabel(QStringLiteral("lblVersion"), programVersion(), 130, base);
    // The legal deposit and publication numbers are assigned with the published edition.
    addLabel(QStringLiteral("lblDLTitulo"), QStringLiteral("Depósito legal"), 24, base + 20);
    addLabel(QStringLiteral("lblDL"), QStringLiteral(": en trámite"), 130, base + 20);
    addLabel(QStringLiteral("lblNIPOTitulo"), QStringLiteral("NIPO"), 24, base + 40);
    addLabel(QStringLiteral("lblNIPO"), QStringLiteral(": en trámite"), 130, base + 40);

    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("CmdOk"));
    ok->adjustSize();
    // The button's place depends on width() and height(), so it must follow setFixedSize. For
    // example, at 420 by 280 with an 80 by 30 button, its corner lands at (324, 236).
    ok->move(width() - ok->width() - 16, height() - ok->height() - 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    DialogKit::centreOnScreen(this);
}

QString FormAbout::versionText(int major, int minor, int revision)
{
    return desklab::versionText(major, minor, revision);
}

void FormAbout::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The picture is fetched again on each paint and drawn unscaled at the top-left corner.
    painter.drawPixmap(0, 0, picturePixmap(QStringLiteral("ABOUT")));
    painter.setPen(QPen(Qt::black, FrameWidth));
    // A 4-pixel pen is centred on the path, so insetting by 2 keeps the whole stroke inside the
    // dialog. At width 420, the rectangle runs from x 2 to x 417.
    painter.drawRect(rect().adjusted(FrameWidth / 2, FrameWidth / 2, -FrameWidth / 2,
                                     -FrameWidth / 2));
}

} // namespace desklab

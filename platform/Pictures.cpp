/*
 * Converts the named embedded pictures into pixmaps and icons, passing a null result through at
 * each step; the window icon is loaded once and kept in a static.
 */
#include "platform/Pictures.h"

#include "platform/PictureStore.h"

namespace desklab {

QPixmap picturePixmap(const QString& name)
{
    const QImage image = loadPicture(name);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QIcon pictureIcon(const QString& name)
{
    const QPixmap pixmap = picturePixmap(name);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QIcon windowIcon()
{
    static const QIcon icon = pictureIcon(QStringLiteral("icono"));
    return icon;
}

} // namespace desklab

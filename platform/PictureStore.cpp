#include "platform/PictureStore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Q_INIT_RESOURCE declares a function of the global namespace, so it is called from here.
static void registerDesklabPictures()
{
    Q_INIT_RESOURCE(desklab_pictures);
}

namespace desklab {

namespace {

// Picture names are letters, digits and underscores; anything else (a path, an extension)
// names no picture rather than some other resource.
QString resourcePath(const QString& name)
{
    static const QRegularExpression pictureName(QStringLiteral("^[A-Z0-9_]+$"));
    const QString upper = name.toUpper();
    if (!pictureName.match(upper).hasMatch())
        return {};
    return QStringLiteral(":/pictures/") + upper;
}

} // namespace

void initPictureResources()
{
    static const bool registered = [] {
        registerDesklabPictures();
        return true;
    }();
    Q_UNUSED(registered);
}

QImage loadPicture(const QString& name)
{
    initPictureResources();
    const QString path = resourcePath(name);
    return path.isEmpty() ? QImage() : QImage(path);
}

bool pictureExists(const QString& name)
{
    initPictureResources();
    const QString path = resourcePath(name);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QStringList itemPictureNames()
{
    initPictureResources();
    QFile list(QStringLiteral(":/picturelist/pictures.txt"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList names;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            names << line.section(blanks, 0, 0).toUpper();
    }
    return names;
}

} // namespace desklab

#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace desklab {

// Registers the pictures embedded in desklab_core. The functions below do it themselves;
// code that reads ":/pictures/NAME" directly (a QIcon made from the path, say) calls this once
// at start.
void initPictureResources();

// The picture called name, unscaled; names are compared without regard to case ("sicon",
// "P36N"). A null image when there is no picture of that name.
QImage loadPicture(const QString& name);
bool pictureExists(const QString& name);

// The names of the item pictures, upper case, in the order of the list they are drawn from.
QStringList itemPictureNames();

} // namespace desklab

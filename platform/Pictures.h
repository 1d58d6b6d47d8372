#pragma once

#include <QIcon>
#include <QPixmap>

namespace desklab {

// Widgets' view of the program's picture resources: names compare without regard to case.
QPixmap picturePixmap(const QString& name);
QIcon pictureIcon(const QString& name);
// The window icon "icono" of every window of the program.
QIcon windowIcon();

} // namespace desklab

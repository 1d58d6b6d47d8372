#pragma once

#include "PictureCatalogue.h"

#include <QImage>

namespace desklab::pictures {

// Paints the picture at full colour without antialiasing, on white (bitmaps) or on a
// transparent background (PNG files), and reduces it to the sixteen palette colours.
QImage renderPicture(const PictureEntry& entry);

// File name of the picture inside the output folder: NAME.bmp or NAME.png.
QString pictureFileName(const PictureEntry& entry);

// Writes the rendered picture into outDir; on failure returns false and sets *error.
bool writePicture(const PictureEntry& entry, const QImage& indexed, const QString& outDir,
                  QString* error);

} // namespace desklab::pictures

/*
 * Turns a catalogue entry into its file. renderPicture paints through the entry's draw function
 * and quantises the result, and writePicture sends bitmaps to writeBmp4 and saves PNG files
 * itself. pictureFileName picks the extension from the same format field.
 */
#include "PictureRenderer.h"

#include "Bmp4Writer.h"
#include "Palette16.h"

#include <QDir>
#include <QPainter>
#include <QSaveFile>

namespace desklab::pictures {

QImage renderPicture(const PictureEntry& entry)
{
    const bool transparent = entry.format == PictureFormat::TransparentPng;
    QImage canvas(entry.size, QImage::Format_ARGB32);
    canvas.fill(transparent ? QColor(Qt::transparent) : ink::White);
    QPainter painter(&canvas);
    // With antialiasing off, edges produce no blended pixels, so drawing with ink colours
    // quantises exactly.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    entry.draw(painter);
    painter.end();
    return quantise(canvas, transparent);
}

QString pictureFileName(const PictureEntry& entry)
{
    const bool png = entry.format == PictureFormat::TransparentPng;
    return entry.name + (png ? QStringLiteral(".png") : QStringLiteral(".bmp"));
}

bool writePicture(const PictureEntry& entry, const QImage& indexed, const QString& outDir,
                  QString* error)
{
    const QString path = QDir(outDir).filePath(pictureFileName(entry));
    if (entry.format == PictureFormat::Bmp4)
        return writeBmp4(indexed, path, error);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves no partial file.
    if (!file.open(QIODevice::WriteOnly) || !indexed.save(&file, "PNG") || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace desklab::pictures

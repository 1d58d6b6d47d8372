#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

namespace desklab::pictures {

// Item pictures illustrate the questionnaire's items and must match the list of item
// pictures one to one; interface pictures are the answer faces, icons, buttons and logos.
enum class PictureKind
{
    Item,
    Interface
};

// Item pictures and answer faces are opaque 4-bit bitmaps; icons and button pictures are
// PNG files with a transparent background so that they sit on any toolbar or button.
enum class PictureFormat
{
    Bmp4,
    TransparentPng
};

using DrawFunction = void (*)(QPainter&);

struct PictureEntry
{
    QString name;
    QSize size;
    PictureKind kind;
    PictureFormat format;
    DrawFunction draw;
};

inline const QSize ItemPictureSize{326, 283};

// An item picture: 326 x 283 pixels, written as a 4-bit bitmap.
PictureEntry itemPicture(const char* name, DrawFunction draw);

// The drawing table, one group per section of the questionnaire plus the interface pictures.
QList<PictureEntry> equipmentPictures();
QList<PictureEntry> furniturePictures();
QList<PictureEntry> environmentPictures();
QList<PictureEntry> softwarePictures();
QList<PictureEntry> organisationPictures();
QList<PictureEntry> interfacePictures();
QList<PictureEntry> allPictures();

// Names in the list of item pictures: the first word of every line that is neither blank nor
// a comment ("#").
QStringList parsePictureList(const QString& text);

// True when the table has exactly one item picture for every listed name and nothing else,
// and no name twice; otherwise false with the differences in *error.
bool tableMatchesList(const QList<PictureEntry>& table, const QStringList& itemNames,
                      QString* error);

} // namespace desklab::pictures

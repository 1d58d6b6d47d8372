#pragma once

// Layer: answers/ — core. The photographs of a workstation, kept inside the answers file so
// that they are encrypted with it.

#include "platform/db/Database.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace desklab {

// What is known of a stored photograph without reading its image.
struct PhotoInfo
{
    qint64 id = 0;
    QString grupo;
    QString numP;
    QString numero; // the item it shows, empty when none
    QString pie;    // its caption
    QSize size;
};

// A photograph ready to be stored: upright, at most MaxLongSide pixels on its long side,
// encoded as JPEG with no metadata at all (no location, no camera).
struct PreparedPhoto
{
    QByteArray jpeg;
    QSize size;
    QString numero;
    QString pie;
};

// The table FOTOS of an answers file, created with the first photograph. The images are read
// only one at a time, when a photograph is shown, printed or extracted.
namespace Photos {

constexpr int MaxPerWorkstation = 30;
constexpr int MaxLongSide = 1600;
constexpr int CaptionLength = 120;
constexpr int JpegQuality = 85;
// Image files larger than this are refused before they are read.
constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;
// And so are images whose decoded size would pass this (pixels).
constexpr qint64 MaxPixels = 60LL * 1000 * 1000;

extern const QString TableName;
extern const QString IndexName;
QString createTableSql();
QString createIndexSql();
bool exists(Connection* db);

// Turns the bytes of a JPEG or PNG file into a photograph to store: the EXIF orientation
// applied, scaled down, re-encoded. Anything else, a broken file or an image too large to
// decode safely gives a Spanish message and false.
bool prepare(const QByteArray& data, PreparedPhoto* photo, QString* message);
bool prepareFile(const QString& path, PreparedPhoto* photo, QString* message);
// A picture already decoded (the clipboard's).
bool prepareImage(const QImage& image, PreparedPhoto* photo, QString* message);
// The caption's check: length and control characters; empty when it may be stored.
QString validateCaption(const QString& caption);

// The photographs of one workstation, oldest first, without their images.
bool list(Connection* db, const QString& grupo, const QString& numP, QList<PhotoInfo>* photos,
          DbError* error);
// How many photographs the workstation has.
int count(Connection* db, const QString& grupo, const QString& numP, DbError* error = nullptr);
// The stored JPEG of one photograph.
bool readImage(Connection* db, qint64 id, QByteArray* jpeg, DbError* error);

// Adds the photographs to the workstation as one transaction: all of them or none. Refused
// with a message when the workstation is not in the file (or not the user's own when `user`
// is non-null) or when it would hold more than MaxPerWorkstation.
bool add(Connection* db, const QString& grupo, const QString& numP,
         const QList<PreparedPhoto>& photos, const QString* user, QString* message,
         DbError* error);
// Removes one photograph of the workstation; false with a message when it is not there.
bool remove(Connection* db, const QString& grupo, const QString& numP, qint64 id,
            const QString* user, QString* message, DbError* error);
bool setCaption(Connection* db, const QString& grupo, const QString& numP, qint64 id,
                const QString& caption, const QString* user, QString* message, DbError* error);

// Keep the photographs with their workstation, inside a transaction the caller may hold.
bool deleteOf(Connection* db, const QString& grupo, const QString& numP, DbError* error);
bool move(Connection* db, const QString& oldGrupo, const QString& oldNumP, const QString& newGrupo,
          const QString& newNumP, DbError* error);
// Copies the photographs of `source` for the workstations `dest` holds, one image in memory
// at a time; a workstation already holding photographs in `dest` keeps its own.
bool copyWithin(Database* source, Database* dest, DbError* error);

// "Grupo G puesto N - item X - K.jpg" (without " - item X" when the photograph shows no
// item); characters a file name cannot hold become "_".
QString exportName(const PhotoInfo& photo, int k);
// Writes every photograph of the workstation into the folder, each file written beside and
// put in place whole; an existing file of the same name is kept and reported. The names
// written go to `written`.
bool extract(Connection* db, const QString& grupo, const QString& numP, const QString& folder,
             QStringList* written, QString* message);

} // namespace Photos
} // namespace desklab

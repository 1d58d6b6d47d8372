/*
 * Keeps the photographs of each workstation in the table FOTOS and moves them in and out of it.
 * Incoming pictures pass through prepare, prepareFile or prepareImage, which check them, decode
 * them upright and re-encode them as JPEG. add, remove and setCaption each run as one transaction
 * and first confirm through RESPUESTAS that the workstation exists (and is the user's). deleteOf,
 * move and copyWithin run inside the caller's transaction. The table and its index are created by
 * the first add; until then every reader answers as if the workstation had no photographs.
 */
#include "answers/Photos.h"

#include "answers/Medidas.h"
#include "platform/db/SafeFile.h"
#include "platform/db/Transaction.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace desklab::Photos {

const QString TableName = QStringLiteral("FOTOS");
const QString IndexName = QStringLiteral("FOTOS_PUESTO");

namespace {

// The image is the last column: a pass that reads the other columns never reads it.
const char* const TableSql =
    "CREATE TABLE FOTOS ("
    "id INTEGER PRIMARY KEY, "
    "grupo TEXT NOT NULL COLLATE NOCASE CONSTRAINT grupo_largo CHECK (length(grupo) <= 3), "
    "num_p TEXT NOT NULL COLLATE NOCASE CONSTRAINT num_p_largo CHECK (length(num_p) <= 9), "
    "numero TEXT COLLATE NOCASE CONSTRAINT numero_largo "
    "CHECK (numero IS NULL OR length(numero) BETWEEN 1 AND 4), "
    "pie TEXT CONSTRAINT pie_largo CHECK (pie IS NULL OR length(pie) <= 120), "
    "ancho INTEGER NOT NULL, alto INTEGER NOT NULL, "
    "imagen BLOB NOT NULL)";
// Serves every per-workstation query here: list, count, the ownership check in changeOne, deleteOf
// and move.
const char* const IndexSql = "CREATE INDEX FOTOS_PUESTO ON FOTOS (grupo, num_p)";

const QString BrokenMessage =
    QStringLiteral("El archivo no es una imagen JPEG o PNG válida: %1");

// Stores the text only when a message pointer was given, and always returns false. That lets every
// failure path end with `return say(...)`, and lets `commit(e) || say(...)` turn a failed commit
// into false with its description.
bool say(QString* message, const QString& text)
{
    if (message) {
        *message = text;
    }
    return false;
}

// Trims the text and turns an empty or blank one into NULL, which the CHECK on numero accepts
// while rejecting a zero-length text. For example "  " becomes NULL and " 31a " becomes "31a".
QVariant textOrNull(const QString& s)
{
    return s.trimmed().isEmpty() ? QVariant() : QVariant(s.trimmed());
}

// Creates the table and its index together, and only when the table is absent. An existing table
// is accepted without looking at its index.
bool ensureTable(Connection* db, DbError* error)
{
    return exists(db) || (db->exec(createTableSql(), {}, error) &&
                          db->exec(createIndexSql(), {}, error));
}

// The pair is compared under the columns' own collation, but the user is compared with COLLATE
// BINARY, so the user check is case-sensitive. A failed query yields an invalid QVariant whose
// toInt() is 0, so it reads as "not reachable".
bool workstationReachable(Connection* db, const QString& grupo, const QString& numP,
                          const QString* user, DbError* error)
{
    QString sql = QStringLiteral("SELECT count(*) FROM RESPUESTAS WHERE grupo = ? AND num_p = ?");
    QVariantList params{grupo, numP};
    if (user) {
        sql += QStringLiteral(" AND USUARIO = ? COLLATE BINARY");
        params << *user;
    }
    return db->scalar(sql, params, error).toInt() > 0;
}

// Flattens the picture onto white (JPEG has no transparency) into a new image that carries
// nothing of the original but its pixels, scaled down to the long side allowed.
QImage cleanCopy(const QImage& image)
{
    // Only larger pictures are scaled, and never upward. A 4000×3000 picture fits into 1600×1600
    // as 1600×1200, while an 800×600 one keeps its size.
    QSize size = image.size();
    if (qMax(size.width(), size.height()) > MaxLongSide) {
        size.scale(MaxLongSide, MaxLongSide, Qt::KeepAspectRatio);
    }
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    painter.end();
    return out;
}

} // namespace

QString createTableSql()
{
    return QString::fromLatin1(TableSql);
}

QString createIndexSql()
{
    return QString::fromLatin1(IndexSql);
}

bool exists(Connection* db)
{
    return db->hasTable(QStringLiteral("FOTOS"));
}

bool prepareImage(const QImage& image, PreparedPhoto* photo, QString* message)
{
    // A null or zero-sized image is refused before anything is written into the photograph.
    if (image.isNull() || image.width() < 1 || image.height() < 1) {
        return say(message, QStringLiteral("No hay ninguna imagen que añadir"));
    }
    const QImage clean = cleanCopy(image);
    // The encoder writes straight into photo->jpeg through the buffer.
    QBuffer buffer(&photo->jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(JpegQuality);
    if (!writer.write(clean)) {
        return say(message, QStringLiteral("No se puede convertir la imagen: %1")
                                .arg(writer.errorString()));
    }
    // The recorded size is that of the scaled copy, so it matches the stored JPEG and the
    // ancho/alto columns.
    photo->size = clean.size();
    return true;
}

namespace {

// The decoder fills a JPEG cut short with grey and calls it read: a whole one ends with its
// end marker after its last scan (neither marker can occur inside the coded data).
bool jpegComplete(const QByteArray& data)
{
    // The last start-of-scan marker must be followed by an end marker. A file cut off inside its
    // final scan has no FF D9 after the last FF DA and is refused. Bytes trailing after the end
    // marker do not matter.
    const qsizetype lastScan = data.lastIndexOf(QByteArray("\xFF\xDA", 2));
    return lastScan >= 0 && data.lastIndexOf(QByteArray("\xFF\xD9", 2)) > lastScan;
}

} // namespace

bool prepare(const QByteArray& data, PreparedPhoto* photo, QString* message)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader has no file name, so the format comes from the content. Other formats Qt can
    // read, such as GIF, are still refused.
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png") {
        return say(message, BrokenMessage.arg(QStringLiteral("formato no admitido")));
    }
    if (format == "jpeg" && !jpegComplete(data)) {
        return say(message, BrokenMessage.arg(QStringLiteral("el archivo está incompleto")));
    }
    const QSize size = reader.size();
    // The product is taken in qint64, so a 60000×60000 header (3.6 billion pixels) cannot overflow
    // int. The same limit sets the decoder's allowance below: 60,000,000 pixels × 4 bytes is about
    // 228.9 MiB, truncated to 228 and raised by one to 229.
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPixels) {
        return say(message, BrokenMessage.arg(QStringLiteral("tamaño no válido o excesivo")));
    }
    // Bounds what a hostile header could make the decoder allocate (in megabytes).
    reader.setAllocationLimit(int(MaxPixels * 4 / (1024 * 1024)) + 1);
    // Applies the EXIF orientation while decoding. The orientation tag then disappears with the
    // rest of the metadata when cleanCopy redraws the pixels.
    reader.setAutoTransform(true);
    QImage image;
    if (!reader.read(&image)) {
        return say(message, BrokenMessage.arg(reader.errorString()));
    }
    return prepareImage(image, photo, message);
}

bool prepareFile(const QString& path, PreparedPhoto* photo, QString* message)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // Anything SafeFile does not report as a regular file is refused, even if it could be opened.
    // The size is checked after opening but before readAll, so an oversized file is never loaded.
    if (SafeFile::kind(path) != SafeFile::Kind::Regular || !file.open(QIODevice::ReadOnly)) {
        return say(message, QStringLiteral("No se puede leer el archivo %1").arg(name));
    }
    if (file.size() > MaxFileBytes) {
        return say(message, QStringLiteral("El archivo %1 es demasiado grande").arg(name));
    }
    QString why;
    // The reason from prepare is kept and the file name appended, e.g. "…: el archivo está
    // incompleto (foto.jpg)".
    if (!prepare(file.readAll(), photo, &why)) {
        return say(message, QStringLiteral("%1 (%2)").arg(why, name));
    }
    return true;
}

QString validateCaption(const QString& caption)
{
    // Control characters are looked for in the raw caption, but the length is counted after
    // trimming. A caption of 120 characters plus surrounding spaces passes, and textOrNull stores
    // it trimmed, within the table's 120 limit.
    if (Medidas::hasControlCharacter(caption)) {
        return Medidas::ControlCharacterMessage;
    }
    if (caption.trimmed().size() > CaptionLength) {
        return QStringLiteral("El pie de la fotografía tiene más de %1 caracteres")
            .arg(CaptionLength);
    }
    return {};
}

bool list(Connection* db, const QString& grupo, const QString& numP, QList<PhotoInfo>* photos,
          DbError* error)
{
    // Cleared first, so a file without the table yields an empty list and success.
    photos->clear();
    if (!exists(db)) {
        return true;
    }
    return db->forEach(
        QStringLiteral("SELECT id, grupo, num_p, numero, pie, ancho, alto FROM FOTOS "
                       "WHERE grupo = ? AND num_p = ? ORDER BY id"),
        {grupo, numP},
        [photos](const DbRow& r) {
            PhotoInfo p;
            p.id = r.value(0).toLongLong();
            p.grupo = r.value(1).toString();
            p.numP = r.value(2).toString();
            // A NULL number or caption becomes an empty string here.
            p.numero = r.value(3).toString();
            p.pie = r.value(4).toString();
            p.size = QSize(r.value(5).toInt(), r.value(6).toInt());
            *photos << p;
        },
        error);
}

int count(Connection* db, const QString& grupo, const QString& numP, DbError* error)
{
    if (!exists(db)) {
        return 0;
    }
    // A failed query also gives 0, since the invalid result converts to 0.
    return db->scalar(QStringLiteral("SELECT count(*) FROM FOTOS WHERE grupo = ? AND num_p = ?"),
                      {grupo, numP}, error)
        .toInt();
}

bool readImage(Connection* db, qint64 id, QByteArray* jpeg, DbError* error)
{
    jpeg->clear();
    const QVariant v =
        exists(db) ? db->scalar(QStringLiteral("SELECT imagen FROM FOTOS WHERE id = ?"), {id}, error)
                   : QVariant();
    *jpeg = v.toByteArray();
    // A missing table, an unknown id and a failed query all end with an empty array and false.
    // Only `error` tells them apart.
    return !jpeg->isEmpty();
}

namespace {

// Runs before any transaction is begun, and the first bad photograph decides the message. The
// number's length is measured untrimmed, though it is stored trimmed.
bool checkNewPhotos(const QList<PreparedPhoto>& photos, QString* message)
{
    for (const PreparedPhoto& p : photos) {
        const QString invalid = validateCaption(p.pie);
        if (!invalid.isEmpty()) {
            return say(message, invalid);
        }
        if (p.numero.size() > 4) {
            return say(message, QStringLiteral("Número de pregunta no válido: %1").arg(p.numero));
        }
        if (p.jpeg.isEmpty()) {
            return say(message, QStringLiteral("No hay ninguna imagen que añadir"));
        }
    }
    return true;
}

bool insertPhoto(Connection* db, const QString& grupo, const QString& numP, const PreparedPhoto& p,
                 DbError* error)
{
    return db->exec(QStringLiteral("INSERT INTO FOTOS (grupo, num_p, numero, pie, ancho, alto, "
                                   "imagen) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {grupo, numP, textOrNull(p.numero), textOrNull(p.pie), p.size.width(),
                     p.size.height(), p.jpeg},
                    error);
}

} // namespace

bool add(Connection* db, const QString& grupo, const QString& numP,
         const QList<PreparedPhoto>& photos, const QString* user, QString* message,
         DbError* error)
{
    // The order matters: reachability and the count are checked inside the transaction before the
    // table is created. For example, 28 stored plus 3 new exceeds 30 and is refused with "(tiene
    // 28)". Any early return leaves the transaction uncommitted.
    if (!checkNewPhotos(photos, message)) {
        return false;
    }
    DbError local;
    // The local error lets e->description fill the message even when the caller passes no DbError.
    DbError* e = error ? error : &local;
    Transaction work(db);
    if (!work.begin(e)) {
        return say(message, e->description);
    }
    if (!workstationReachable(db, grupo, numP, user, e)) {
        return say(message, QStringLiteral("El puesto no existe o no es de este usuario"));
    }
    const int already = count(db, grupo, numP, e);
    if (already + photos.size() > MaxPerWorkstation) {
        return say(message, QStringLiteral("Un puesto puede tener como mucho %1 fotografías "
                                           "(tiene %2)")
                                .arg(MaxPerWorkstation)
                                .arg(already));
    }
    if (!ensureTable(db, e)) {
        return say(message, e->description);
    }
    for (const PreparedPhoto& p : photos) {
        if (!insertPhoto(db, grupo, numP, p, e)) {
            return say(message, e->description);
        }
    }
    return work.commit(e) || say(message, e->description);
}

namespace {

// Runs one statement on a photograph of the workstation as a transaction of its own.
bool changeOne(Connection* db, const QString& grupo, const QString& numP, qint64 id,
               const QString* user, const QString& sql, const QVariantList& params,
               QString* message, DbError* error)
{
    // The same pattern as add: a local error, then one transaction around the checks and the
    // statement.
    DbError local;
    DbError* e = error ? error : &local;
    Transaction work(db);
    if (!work.begin(e)) {
        return say(message, e->description);
    }
    if (!workstationReachable(db, grupo, numP, user, e)) {
        return say(message, QStringLiteral("El puesto no existe o no es de este usuario"));
    }
    // Exactly one row must match the id together with the pair. This refuses an id belonging to
    // another workstation, even when the user owns this one.
    if (!exists(db) || db->scalar(QStringLiteral("SELECT count(*) FROM FOTOS WHERE id = ? AND "
                                                 "grupo = ? AND num_p = ?"),
                                  {id, grupo, numP}, e)
                               .toInt() != 1) {
        return say(message, QStringLiteral("No existe la fotografía %1 de este puesto").arg(id));
    }
    if (!db->exec(sql, params, e)) {
        return say(message, e->description);
    }
    return work.commit(e) || say(message, e->description);
}

} // namespace

bool remove(Connection* db, const QString& grupo, const QString& numP, qint64 id,
            const QString* user, QString* message, DbError* error)
{
    // The id is checked against the workstation in changeOne before this statement runs.
    return changeOne(db, grupo, numP, id, user, QStringLiteral("DELETE FROM FOTOS WHERE id = ?"),
                     {id}, message, error);
}

bool setCaption(Connection* db, const QString& grupo, const QString& numP, qint64 id,
                const QString& caption, const QString* user, QString* message, DbError* error)
{
    // Checked before any transaction. An empty or blank caption passes and is stored as NULL,
    // which clears it.
    const QString invalid = validateCaption(caption);
    if (!invalid.isEmpty()) {
        return say(message, invalid);
    }
    return changeOne(db, grupo, numP, id, user,
                     QStringLiteral("UPDATE FOTOS SET pie = ? WHERE id = ?"),
                     {textOrNull(caption), id}, message, error);
}

bool deleteOf(Connection* db, const QString& grupo, const QString& numP, DbError* error)
{
    // A missing table counts as success. There is no transaction of its own here.
    return !exists(db) || db->exec(QStringLiteral("DELETE FROM FOTOS WHERE grupo = ? AND num_p = ?"),
                                   {grupo, numP}, error);
}

bool move(Connection* db, const QString& oldGrupo, const QString& oldNumP, const QString& newGrupo,
          const QString& newNumP, DbError* error)
{
    // The new pair is not checked against RESPUESTAS; the caller decides it.
    return !exists(db) ||
           db->exec(QStringLiteral("UPDATE FOTOS SET grupo = ?, num_p = ? WHERE grupo = ? AND "
                                   "num_p = ?"),
                    {newGrupo, newNumP, oldGrupo, oldNumP}, error);
}

bool copyWithin(Database* source, Database* dest, DbError* error)
{
    // A source without the table has nothing to copy.
    if (!exists(source)) {
        return true;
    }
    bool ok = ensureTable(dest, error);
    // A workstation that already had photographs in the destination before the copy keeps
    // only its own; the ids of the destination are new.
    ok = ok && dest->exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS fotos_antes AS SELECT "
                                         "DISTINCT grupo, num_p FROM FOTOS"),
                          {}, error);
    // Each source row carries 7 values, plus the pair twice for the two subqueries, filling the 11
    // placeholders. Ids are not copied, so the destination assigns new ones. Suppose the
    // destination already has photographs for (A,1) and lists both (A,1) and (B,2). Then only the
    // source rows of (B,2) are inserted. After a failure the lambda skips the remaining inserts
    // while the scan runs on.
    ok = ok && source->forEach(
                   QStringLiteral("SELECT grupo, num_p, numero, pie, ancho, alto, imagen FROM FOTOS "
                                  "ORDER BY id"),
                   {},
                   [&](const DbRow& r) {
                       ok = ok && dest->exec(
                                      QStringLiteral(
                                          "INSERT INTO FOTOS (grupo, num_p, numero, pie, ancho, "
                                          "alto, imagen) SELECT ?, ?, ?, ?, ?, ?, ? WHERE EXISTS "
                                          "(SELECT 1 FROM RESPUESTAS WHERE grupo = ? AND num_p = ?) "
                                          "AND NOT EXISTS (SELECT 1 FROM fotos_antes WHERE "
                                          "grupo = ? AND num_p = ?)"),
                                      r + DbRow{r[0], r[1], r[0], r[1]}, error);
                   },
                   error);
    // The snapshot is dropped whether or not the copy succeeded, and the drop's own result is not
    // checked.
    dest->exec(QStringLiteral("DROP TABLE IF EXISTS temp.fotos_antes"));
    return ok;
}

QString exportName(const PhotoInfo& photo, int k)
{
    // For example, grupo " 1 ", puesto "12", item "31a" and k = 2 give "Grupo 1 puesto 12 - item
    // 31a - 2.jpg".
    QString name = QStringLiteral("Grupo %1 puesto %2").arg(photo.grupo.trimmed(),
                                                             photo.numP.trimmed());
    if (!photo.numero.isEmpty()) {
        name += QStringLiteral(" - item %1").arg(photo.numero);
    }
    name += QStringLiteral(" - %1.jpg").arg(k);
    // Replaces slash, backslash, colon and control characters. Other characters pass unchanged.
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.category() == QChar::Other_Control) {
            c = QLatin1Char('_');
        }
    }
    return name;
}

namespace {

// Writes one file beside its destination and gives it the name only when the name is free.
SafeFile::Placed writeNew(const QString& path, const QByteArray& bytes, QString* reason)
{
    // The bytes go to a temporary file beside the destination. Only a complete, flushed and synced
    // file is offered to placeNew. On any outcome other than Done the temporary is removed, so
    // only the named file can remain. `reason` must be non-null.
    SafeFile::HeldTemporary temp;
    if (!temp.create(path, reason)) {
        return SafeFile::Placed::Failed;
    }
    QFile out(temp.path());
    const bool written = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() &&
                         out.flush();
    out.close();
    if (!written || !SafeFile::sync(temp.path())) {
        *reason = out.errorString();
        QFile::remove(temp.path());
        return SafeFile::Placed::Failed;
    }
    const SafeFile::Placed placed = SafeFile::placeNew(temp.path(), path, reason);
    if (placed != SafeFile::Placed::Done) {
        QFile::remove(temp.path());
    }
    return placed;
}

} // namespace

// Files are numbered from 1 in the order of list(). A failed write stops the loop, but files
// already placed stay and remain listed in `written`, which must be non-null.
bool extract(Connection* db, const QString& grupo, const QString& numP, const QString& folder,
             QStringList* written, QString* message)
{
    QList<PhotoInfo> photos;
    DbError error;
    if (!QFileInfo(folder).isDir()) {
        return say(message, QStringLiteral("No existe la carpeta %1").arg(folder));
    }
    if (!list(db, grupo, numP, &photos, &error)) {
        return say(message, error.description);
    }
    QStringList kept;
    for (int k = 0; k < photos.size(); ++k) {
        QByteArray jpeg;
        const QString name = exportName(photos[k], k + 1);
        QString reason;
        if (!readImage(db, photos[k].id, &jpeg, &error)) {
            return say(message, error.description);
        }
        const SafeFile::Placed placed = writeNew(QDir(folder).filePath(name), jpeg, &reason);
        if (placed == SafeFile::Placed::Failed) {
            return say(message, QStringLiteral("No se puede escribir %1: %2").arg(name, reason));
        }
        (placed == SafeFile::Placed::Done ? *written : kept) << name;
    }
    if (!kept.isEmpty()) {
        return say(message, QStringLiteral("Ya existen y se han conservado: %1")
                                .arg(kept.join(QStringLiteral(", "))));
    }
    return true;
}

} // namespace desklab::Photos

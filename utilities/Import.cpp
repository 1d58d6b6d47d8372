#include "utilities/Import.h"

#include "answers/AnswersFile.h"
#include "answers/InterruptedChange.h"
#include "answers/KeyFile.h"
#include "platform/db/Database.h"
#include "platform/db/FileLock.h"
#include "platform/db/SafeFile.h"
#include "platform/db/TextIdentity.h"
#include "platform/db/Transaction.h"
#include "utilities/ImportCodePage.h"
#include "utilities/PtoReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace desklab::Import {

namespace {

constexpr int ProgressEvery = 256;
// Another import or password change in the folder holds its lock while it runs.
constexpr int FolderWaitMs = 30000;

const QString InsertSql =
    QStringLiteral("INSERT INTO RESPUESTAS (num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, "
                   "Buscar, USUARIO) VALUES (?,?,?,?,?,?,?,?)");

// Control characters (line ends, tabs, escapes) in a record's texts become blanks: they would
// forge columns and lines in listings and exports, and the register refuses them.
struct Cleaned
{
    int characters = 0;
    int records = 0;
};

int blankControls(QString* text)
{
    int replaced = 0;
    for (QChar& c : *text) {
        if (c.category() == QChar::Other_Control) {
            c = QLatin1Char(' ');
            ++replaced;
        }
    }
    return replaced;
}

void cleanRecord(PtoRecord* record, Cleaned* cleaned)
{
    int replaced = 0;
    for (QString* text : {&record->grupo, &record->numP, &record->puesto, &record->entidad}) {
        replaced += blankControls(text);
    }
    if (replaced > 0) {
        cleaned->characters += replaced;
        ++cleaned->records;
    }
}

QString cleanedNote(const Cleaned& cleaned)
{
    if (cleaned.characters == 0) {
        return {};
    }
    return QStringLiteral("Se han sustituido por espacios %1 caracteres de control (saltos de "
                          "línea, tabuladores o secuencias de escape) en %2 registros.")
        .arg(cleaned.characters)
        .arg(cleaned.records);
}

// The empty answers file: the same table and index as every answers file. The password is
// the one typed, blanks included, as the key file keeps it; a blank one gives a plain file.
bool createAnswersFile(Database* db, const QString& path, const QString& password,
                       const QString& fileTitle, DbError* error)
{
    return db->open(path, password, Database::Access::Create, error) &&
           AnswersFile::createSchema(*db, fileTitle, error);
}

Outcome insertRecord(Database& db, const PtoRecord& record, const QString& password)
{
    DbError error;
    const QVariant fecha =
        record.fecha.isValid() ? QVariant(record.fecha.toString(Qt::ISODate)) : QVariant();
    if (!db.exec(InsertSql,
                 {record.numP, record.puesto, record.grupo, record.entidad, record.preguntas, fecha,
                  record.grupo + record.numP, password},
                 &error)) {
        return Outcome::failed(QStringLiteral("Registro %1 (grupo «%2», puesto «%3»): %4")
                                   .arg(record.number)
                                   .arg(record.grupo, record.numP, error.description));
    }
    return Outcome::done();
}

// A record whose group and number are those of an earlier one, compared with full case
// folding ("Ñu"/"ñu"): the answers file keeps one workstation per pair.
QString repeated(const PtoRecord& record, const QPair<QString, QString>& first)
{
    return QStringLiteral("Registro %1 (grupo «%2», puesto «%3»): el puesto ya está en el "
                          "archivo como grupo «%4», puesto «%5».")
        .arg(record.number)
        .arg(record.grupo, record.numP, first.first, first.second);
}

// Every record of the old file into the new one, in the old file's order.
Outcome insertRecords(PtoReader& reader, Database& db, const QString& password,
                      const Progress& progress, int* imported, Cleaned* cleaned)
{
    const int total = reader.recordCount();
    PtoRecord record;
    WorkstationIdentities seen;
    for (int i = 0; i < total; ++i) {
        if (progress && i % ProgressEvery == 0 && !progress(i, total)) {
            return Outcome::cancelled();
        }
        QString why;
        const PtoReader::Read read = reader.read(i, &record, &why);
        if (read == PtoReader::Read::Deleted) {
            continue;
        }
        if (read == PtoReader::Read::Failed) {
            return Outcome::failed(why);
        }
        cleanRecord(&record, cleaned);
        if (const Outcome inserted = insertRecord(db, record, password); !inserted.ok()) {
            return inserted;
        }
        // The file's index has refused an equal pair; a pair equal beyond A-Z is caught here.
        if (QPair<QString, QString> first; !seen.add(record.grupo, record.numP, &first)) {
            return Outcome::failed(repeated(record, first));
        }
        ++*imported;
    }
    if (progress && !progress(total, total)) {
        return Outcome::cancelled();
    }
    return Outcome::done();
}

// All the records in one transaction: rolled back unless every one of them arrived.
Outcome writeRows(PtoReader& reader, Database& db, const QString& password,
                  const Progress& progress, int* imported, Cleaned* cleaned)
{
    DbError error;
    Transaction work(&db);
    if (!work.begin(&error)) {
        return Outcome::failed(error.description);
    }
    const Outcome outcome = insertRecords(reader, db, password, progress, imported, cleaned);
    if (!outcome.ok()) {
        return outcome;
    }
    if (!work.commit(&error)) {
        return Outcome::failed(error.description);
    }
    return Outcome::done();
}

bool isAnswersFileName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.size() > 4 && name.endsWith(QLatin1String(".pue"), Qt::CaseInsensitive);
}

// Another answers file of the folder whose key file is keyPath too: its name differs from
// path's only in the case of the extension.
QString sharingTheKey(const QString& path)
{
    const QFileInfo info(path);
    const QString stem = info.fileName().chopped(4);
    const QStringList entries = QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry != info.fileName() && entry.size() == info.fileName().size() &&
            entry.startsWith(stem) && entry.endsWith(QLatin1String(".pue"), Qt::CaseInsensitive)) {
            return info.absoluteDir().filePath(entry);
        }
    }
    return {};
}

// Why the pair cannot go to path: a key file is written only where it belongs to path alone.
std::optional<QString> destinationProblem(const QString& path, bool replace)
{
    const SafeFile::Kind there = SafeFile::kind(path);
    if (there != SafeFile::Kind::Missing && !replace) {
        return QStringLiteral("Ya existe un archivo con el nombre %1.").arg(path);
    }
    if (there == SafeFile::Kind::Other) {
        return QStringLiteral("%1 no es un archivo normal; no se reemplaza.").arg(path);
    }
    const QString key = MODKEY::keyFilePath(path);
    if (const QString other = sharingTheKey(path); !other.isEmpty()) {
        return QStringLiteral("El archivo de claves %1 es también el de %2; no se sobrescribe.")
            .arg(key, other);
    }
    if (SafeFile::kind(key) != SafeFile::Kind::Missing && there == SafeFile::Kind::Missing) {
        return QStringLiteral("Ya existe el archivo de claves %1; no se sobrescribe.").arg(key);
    }
    if (SafeFile::kind(key) == SafeFile::Kind::Other) {
        return QStringLiteral("El archivo de claves %1 no es un archivo normal.").arg(key);
    }
    return std::nullopt;
}

bool renameFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The new pair is built under the folder's temporary names, as a password change builds its
// own, and switched in the same order: the database over the destination, then the key file
// over its key file. An import stopped before the first rename leaves the earlier pair whole
// (the leftovers go with the next change or import in the folder); one stopped between the two
// renames is finished by the next open of the destination, which finds the new key under the
// temporary name.
class Destination
{
public:
    explicit Destination(const QString& path)
        : m_path(QFileInfo(path).absoluteFilePath()), m_folder(InterruptedChange::folderOf(m_path)),
          m_key(MODKEY::keyFilePath(m_path)),
          m_database(InterruptedChange::temporaryDatabasePath(m_folder)),
          m_newKey(InterruptedChange::temporaryKeyPath(m_folder))
    {
    }
    ~Destination()
    {
        if (m_prepared && !m_switched) {
            InterruptedChange::removeTemporaryFiles(m_folder);
        }
    }
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    std::optional<QString> prepare(bool replace);
    QString temporaryDatabase() const { return m_database; }
    std::optional<QString> install(const QString& password);

private:
    bool putDatabaseInPlace();

    QString m_path;
    QString m_folder;
    QString m_key;
    QString m_database;
    QString m_newKey;
    FileLock m_folderLock;
    FileLock m_oldLock;
    FileLock m_newLock;
    bool m_prepared = false;
    bool m_switched = false;
    bool m_replacing = false;
};

std::optional<QString> Destination::prepare(bool replace)
{
    if (!m_folderLock.lock(m_folder, FileLock::Mode::Exclusive, FolderWaitMs)) {
        return QStringLiteral("Otro programa está usando la carpeta %1; inténtelo de nuevo.")
            .arg(m_folder);
    }
    QString blocked;
    if (!InterruptedChange::settleFolder(m_folder, &blocked, nullptr)) {
        return blocked.isEmpty()
                   ? QStringLiteral("No se puede crear Fichero Temporal en la carpeta %1.")
                         .arg(m_folder)
                   : InterruptedChange::blockedMessage(blocked);
    }
    m_prepared = true;
    if (const std::optional<QString> problem = destinationProblem(m_path, replace)) {
        return problem;
    }
    m_replacing = SafeFile::kind(m_path) == SafeFile::Kind::Regular;
    // Nobody may have the file open while it is replaced.
    if (m_replacing && !m_oldLock.lock(m_path, FileLock::Mode::Exclusive)) {
        return QStringLiteral("El archivo %1 está abierto en otro programa; ciérrelo antes de "
                              "reemplazarlo.")
            .arg(m_path);
    }
    return std::nullopt;
}

bool Destination::putDatabaseInPlace()
{
    // A new file gets the usual permissions; a replaced one keeps those it had.
    QFile::setPermissions(m_database, m_replacing ? QFile::permissions(m_path)
                                                  : QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ReadGroup |
                                                        QFileDevice::ReadOther);
    if (!SafeFile::sync(m_database) || !SafeFile::sync(m_newKey) || !SafeFile::sync(m_folder) ||
        !m_newLock.lock(m_database, FileLock::Mode::Exclusive)) {
        return false;
    }
    if (m_replacing) {
        return renameFile(m_database, m_path);
    }
    // A name that was free is taken only if it still is.
    return SafeFile::placeNew(m_database, m_path, nullptr) == SafeFile::Placed::Done;
}

std::optional<QString> Destination::install(const QString& password)
{
    if (!MODKEY::WriteKeyFile(m_newKey, password)) {
        return QStringLiteral("No se puede registrar la clave");
    }
    // The new key must open the new database before either replaces anything.
    if (!InterruptedChange::keyOpens(m_database, m_newKey) || !putDatabaseInPlace()) {
        return QStringLiteral("No se puede escribir el archivo %1.").arg(m_path);
    }
    m_switched = true;
    SafeFile::sync(m_folder);
    if (!renameFile(m_newKey, m_key) && !renameFile(m_newKey, m_key)) {
        return QStringLiteral("No se puede registrar la clave de %1; se completará al abrirlo.")
            .arg(m_path);
    }
    SafeFile::sync(m_folder);
    return std::nullopt;
}

Outcome buildDatabase(PtoReader& reader, const QString& temporary, const QString& fileTitle,
                      const QString& password, const Progress& progress, int* written,
                      Cleaned* cleaned)
{
    Database db;
    DbError error;
    if (!createAnswersFile(&db, temporary, password, fileTitle, &error)) {
        return Outcome::failed(error.description);
    }
    const Outcome outcome = writeRows(reader, db, password, progress, written, cleaned);
    if (!outcome.ok()) {
        *written = 0;
    }
    return outcome;
}

} // namespace

Outcome ImportVersion1(const QString& oldPath, const QString& newPath, const QString& password,
                       bool replace, const Progress& progress, int* imported, QString* note,
                       int codePage)
{
    int count = 0;
    int& written = imported ? *imported : count;
    written = 0;
    if (!isAnswersFileName(newPath)) {
        return Outcome::failed(
            QStringLiteral("El nombre del archivo de respuestas debe terminar en .pue: %1")
                .arg(newPath));
    }
    if (QFileInfo::exists(newPath) && !replace) {
        return Outcome::failed(
            QStringLiteral("Ya existe un archivo con el nombre %1.").arg(newPath));
    }
    if (password.size() > MODKEY::MaxPasswordLength || !MODKEY::toWindows1252(password)) {
        return Outcome::failed(QStringLiteral("La contraseña admite como máximo 14 caracteres "
                                              "de Windows-1252."));
    }
    PtoReader reader;
    QString reason;
    if (!reader.open(oldPath, &reason) || !ImportCodePage::apply(reader, codePage, &reason)) {
        return Outcome::failed(reason);
    }
    Destination destination(newPath);
    if (const std::optional<QString> problem = destination.prepare(replace)) {
        return Outcome::failed(*problem);
    }
    Cleaned cleaned;
    const Outcome outcome =
        buildDatabase(reader, destination.temporaryDatabase(), QFileInfo(newPath).fileName(),
                      password, progress, &written, &cleaned);
    if (!outcome.ok()) {
        return outcome;
    }
    if (const std::optional<QString> problem = destination.install(password)) {
        return Outcome::failed(*problem);
    }
    if (note) {
        *note = cleanedNote(cleaned);
    }
    return Outcome::done();
}

} // namespace desklab::Import

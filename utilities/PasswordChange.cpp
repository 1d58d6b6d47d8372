#include "utilities/PasswordChange.h"

#include "answers/Evidence.h"
#include "answers/History.h"
#include "answers/Medidas.h"
#include "answers/SelfAssessment.h"
#include "platform/db/Transaction.h"

#include "answers/AnswersFile.h"
#include "answers/CrearX.h"
#include "answers/InterruptedChange.h"
#include "answers/KeyFile.h"
#include "platform/db/FileLock.h"
#include "platform/db/SafeFile.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>
#include <sqlite3.h>

namespace desklab::PasswordChange {

namespace {

constexpr int ProgressStep = 200;

// The old file is attached to the new file's connection under this name while its rows are
// copied, so the engine moves them from one file to the other without a round trip per row.
const char* const AttachOld = "ATTACH DATABASE ? AS copied KEY ?";
const char* const DetachOld = "DETACH DATABASE copied";

// The search key joins group and number as read, without trimming. The rows of the old
// password (?1) pass to the new one (?2); other user keys stay, an absent user is written
// blank. Every row read goes through desklab_row_copied(), which counts it for the progress.
const char* const CopyRows =
    "INSERT INTO main.RESPUESTAS (Buscar, num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, "
    "USUARIO) SELECT coalesce(grupo, '') || coalesce(num_p, ''), num_p, puesto, grupo, entidad, "
    "Preguntas, FEC_EVALUA, CASE WHEN USUARIO IS NULL THEN '' "
    "WHEN ?1 <> '' AND CAST(USUARIO AS TEXT) = ?1 COLLATE BINARY THEN ?2 "
    "ELSE CAST(USUARIO AS TEXT) END FROM copied.RESPUESTAS WHERE desklab_row_copied() "
    "ORDER BY rowid";

// What desklab_row_copied() counts and tells.
struct RowCounter
{
    const Progress* progress = nullptr;
    int total = 0;
    int done = 0;
};

void countCopiedRow(sqlite3_context* context, int, sqlite3_value**)
{
    auto* counter = static_cast<RowCounter*>(sqlite3_user_data(context));
    if (++counter->done % ProgressStep == 0 && *counter->progress) {
        (*counter->progress)(counter->done, counter->total);
    }
    sqlite3_result_int(context, 1);
}

// Keeps the old file attached to the new file's connection for as long as it lives.
class AttachedOld
{
public:
    AttachedOld(Database* into, const QString& path, const QString& password) : m_into(into)
    {
        // The key travels as a bound value and never appears in the statement's text. A plain
        // file is attached with an empty key, which leaves it unencrypted.
        const QByteArray key =
            Database::isPlainSqliteFile(path) ? QByteArray("", 0) : password.toUtf8();
        m_attached = into->exec(QString::fromLatin1(AttachOld), {path, key});
    }
    ~AttachedOld()
    {
        if (m_attached) {
            m_into->exec(QString::fromLatin1(DetachOld));
        }
    }
    AttachedOld(const AttachedOld&) = delete;
    AttachedOld& operator=(const AttachedOld&) = delete;
    bool attached() const { return m_attached; }

private:
    Database* m_into;
    bool m_attached = false;
};

bool renameFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// One run of the change: the checks, the temporary pair, the copy and the switch.
class Change
{
public:
    Change(const Request& request, const Progress& progress)
        : m_request(request), m_progress(progress),
          m_folder(InterruptedChange::folderOf(request.path)),
          m_key(MODKEY::keyFilePath(request.path)),
          m_tempDatabase(InterruptedChange::temporaryDatabasePath(m_folder)),
          m_tempKey(InterruptedChange::temporaryKeyPath(m_folder))
    {
    }

    Result run();

private:
    std::optional<Result> check();
    std::optional<QString> prepareFolder();
    Result change();
    bool writeUnjournaled();
    bool copyRows();
    bool copyInOneTransaction(const QString& count, qlonglong* total);
    bool copyAll(int total);
    bool setIndexesAside(QStringList* definitions);
    bool switchPair();
    Result refuse(const QStringList& messages);
    Result fail();

    Request m_request;
    Progress m_progress;
    QString m_newPassword;
    QString m_folder;
    QString m_key;
    QString m_tempDatabase;
    QString m_tempKey;
    QString m_finishedNote; // this file's interrupted change, finished before the checks
    int m_stage = 0;
    bool m_switched = false;
    FileLock m_folderLock;
    FileLock m_oldLock;
    FileLock m_newLock;
    Database m_old;
    Database m_new;
};

Result Change::refuse(const QStringList& messages)
{
    Result r;
    r.stage = m_stage;
    r.messages = messages;
    return r;
}

Result Change::fail()
{
    m_old.close();
    m_new.close();
    if (!m_switched) {
        InterruptedChange::removeTemporaryFiles(m_folder);
    }
    return refuse({stageMessage(m_stage)});
}

Result Change::run()
{
    if (const std::optional<Result> refused = check()) {
        return *refused;
    }
    return change();
}

// The checks before anything is built. The key file is read only once the folder is settled:
// a change of this file left half-way is finished first, so the key file says what opens the
// file, and the current password is compared with it exactly.
std::optional<Result> Change::check()
{
    const Request& r = m_request;
    if (r.newPassword != r.confirmation) {
        return refuse({QStringLiteral("No coincide la Nueva contraseña")});
    }
    if (r.newPassword == r.current) {
        return refuse({QStringLiteral("Clave anterior es igual a la nueva")});
    }
    if (MODKEY::hasEdgeBlank(r.newPassword)) {
        return refuse({MODKEY::edgeBlankMessage()});
    }
    if (const std::optional<QString> problem = prepareFolder()) {
        return refuse({*problem});
    }
    const auto stored = MODKEY::ReadKeyFile(m_key);
    if (!stored) {
        return refuse({QStringLiteral("Archivo corrupto")});
    }
    if (r.current != *stored) {
        QStringList messages{QStringLiteral("Contraseña errónea")};
        if (!m_finishedNote.isEmpty()) {
            messages.prepend(m_finishedNote);
        }
        return refuse(messages);
    }
    m_newPassword = r.newPassword;
    return std::nullopt;
}

Result Change::change()
{
    const Request& r = m_request;
    QString tag;
    DbError error;
    // The folder's lock stays held while the temporary file is built, so no other change in
    // the folder can remove or take it.
    const CreateResult created = CrearXInLockedFolder(
        m_newPassword, m_tempDatabase, QFileInfo(r.path).fileName(), &tag, &error);
    if (created == CreateResult::KeyNotWritten) {
        InterruptedChange::removeTemporaryFiles(m_folder);
        return refuse({QStringLiteral("No se puede registrar la clave"),
                       QStringLiteral("No se puede crear Fichero Temporal")});
    }
    if (created == CreateResult::DatabaseFailed) {
        // The engine's own words say why (a full disk, a folder without write access).
        Result failed = fail();
        failed.messages.first() += QStringLiteral("\r\n") + error.description;
        return failed;
    }
    m_stage = 1;
    // Nobody else may have the file open while it is replaced.
    if (!m_oldLock.lock(r.path, FileLock::Mode::Exclusive) ||
        !AnswersFile::open(&m_old, r.path, r.current, nullptr)) {
        return fail();
    }
    m_stage = 2;
    if (!AnswersFile::open(&m_new, m_tempDatabase, m_newPassword, nullptr) || !writeUnjournaled()) {
        return fail();
    }
    m_stage = 3;
    if (!copyRows()) {
        return fail();
    }
    m_old.close();
    m_new.close();
    m_stage = 4;
    if (!switchPair()) {
        return fail();
    }
    Result done;
    done.changed = true;
    done.stage = m_stage;
    return done;
}

// Takes the folder's lock for the temporary names, finishes any change left half-way in the
// folder (its new key file lies under the temporary name) and removes what else is left over.
// A temporary key file that another program's open file may still need is left alone, and
// this change is refused.
std::optional<QString> Change::prepareFolder()
{
    // Another change in the folder holds the lock while it runs: wait for it rather than
    // refuse at once.
    constexpr int FolderWaitMs = 30000;
    if (!m_folderLock.lock(m_folder, FileLock::Mode::Exclusive, FolderWaitMs)) {
        return QStringLiteral("No se puede crear Fichero Temporal");
    }
    QString blocked;
    QStringList finished;
    const bool free = InterruptedChange::settleFolder(m_folder, &blocked, &finished);
    if (finished.contains(QFileInfo(m_request.path).absoluteFilePath())) {
        m_finishedNote = QStringLiteral("Se ha completado el cambio de contraseña que quedó "
                                        "interrumpido en el archivo %1.")
                             .arg(m_request.path);
    }
    if (!blocked.isEmpty()) {
        return InterruptedChange::blockedMessage(blocked);
    }
    if (!free) {
        return QStringLiteral("No se puede crear Fichero Temporal");
    }
    return std::nullopt;
}

// The temporary database is nobody's file until the switch: a failure or a stop before it
// throws it away whole, and the switch flushes it to disk first. So it is written without a
// rollback journal and without waiting for the disk at each commit, which would only guard
// a file that is never kept half made.
bool Change::writeUnjournaled()
{
    return m_new.scalar(QStringLiteral("PRAGMA main.journal_mode = OFF")).toString() ==
               QLatin1String("off") &&
           m_new.exec(QStringLiteral("PRAGMA main.synchronous = OFF"));
}

bool Change::copyRows()
{
    const QString count = QStringLiteral("SELECT count(*) FROM RESPUESTAS");
    qlonglong total = 0;
    if (!copyInOneTransaction(count, &total)) {
        return false;
    }
    // Every row must have arrived before the old file is given up.
    if (m_new.scalar(count).toLongLong() != total) {
        return false;
    }
    // The action plan, the evaluation history, the self-assessments, the observations and the
    // photographs travel with their workstations.
    if (!Medidas::copyMeasures(&m_old, &m_new, nullptr) ||
        !History::copy(&m_old, &m_new, false, nullptr) ||
        !SelfAssessment::copyTables(&m_old, &m_new, nullptr)) {
        return false;
    }
    Transaction evidence(&m_new);
    return evidence.begin() && Evidence::copyWithin(&m_old, &m_new, nullptr) && evidence.commit();
}

// The rows go into the new file in one transaction, rolled back unless all of them arrive.
// The new file's indexes are built once the rows are in, in one sorted pass, rather than row by
// row; all within the same transaction, so a failure leaves nothing to use.
bool Change::copyInOneTransaction(const QString& count, qlonglong* total)
{
    // The old file is held exclusively: its rows cannot change while they are copied.
    *total = m_old.scalar(count).toLongLong();
    if (m_progress) {
        m_progress(0, int(*total)); // a large file shows its progress from the start
    }
    const AttachedOld old(&m_new, m_request.path, m_request.current);
    if (!old.attached()) {
        return false;
    }
    Transaction work(&m_new);
    QStringList indexes;
    if (!work.begin() || !setIndexesAside(&indexes) || !copyAll(int(*total))) {
        return false;
    }
    for (const QString& definition : std::as_const(indexes)) {
        if (!m_new.exec(definition)) {
            return false;
        }
    }
    return work.commit();
}

// Drops the indexes of the new file's table, answering the statements that make them again.
bool Change::setIndexesAside(QStringList* definitions)
{
    QStringList names;
    const bool read = m_new.forEachRow(
        QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND "
                       "tbl_name = 'RESPUESTAS' AND sql IS NOT NULL"),
        {},
        [&](sqlite3_stmt* row) {
            names << columnValue(row, 0).toString();
            *definitions << columnValue(row, 1).toString();
        },
        nullptr);
    if (!read) {
        return false;
    }
    for (const QString& name : std::as_const(names)) {
        QString quoted = name;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        if (!m_new.exec(QStringLiteral("DROP INDEX main.\"%1\"").arg(quoted))) {
            return false;
        }
    }
    return true;
}

// Copies the attached old file's rows in one statement, counting them for the progress.
bool Change::copyAll(int total)
{
    RowCounter counter{&m_progress, total};
    sqlite3* db = m_new.handle();
    if (sqlite3_create_function_v2(db, "desklab_row_copied", 0, SQLITE_UTF8, &counter,
                                   countCopiedRow, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return false;
    }
    const bool copied = m_new.exec(QString::fromLatin1(CopyRows),
                                   {m_request.current, m_newPassword});
    sqlite3_create_function_v2(db, "desklab_row_copied", 0, SQLITE_UTF8, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
    return copied && counter.done == total;
}

// The new pair is on disk before anything is replaced; the database goes first, so a stop
// between the renames leaves the new key beside a file that only it opens, which the next
// open puts in place.
bool Change::switchPair()
{
    // The new key must open the new database before either replaces anything.
    if (!InterruptedChange::keyOpens(m_tempDatabase, m_tempKey) ||
        !SafeFile::sync(m_tempDatabase) || !SafeFile::sync(m_tempKey) ||
        !SafeFile::sync(m_folder) ||
        !m_newLock.lock(m_tempDatabase, FileLock::Mode::Exclusive) ||
        !renameFile(m_tempDatabase, m_request.path)) {
        return false;
    }
    m_switched = true;
    SafeFile::sync(m_folder);
    if (!renameFile(m_tempKey, m_key) && !renameFile(m_tempKey, m_key)) {
        return false;
    }
    SafeFile::sync(m_folder);
    return true;
}

} // namespace

QString stageMessage(int stage)
{
    switch (stage) {
    case 1:
        return QStringLiteral("Error al abrir archivo. Por favor verifique que no existe ningún "
                              "otro usuario compartiendo el archivo.");
    case 2:
        return QStringLiteral("No se puede cambiar contraseña. Error al abrir Tablas");
    case 3:
        return QStringLiteral("No se puede cambiar contraseña. Error al crear Archivo temporal");
    case 4:
        return QStringLiteral("No se puede cambiar contraseña. Error al reemplazar por archivo "
                              "temporal");
    default:
        return QStringLiteral("No se puede cambiar contraseña. Por favor verifique que es "
                              "correcta");
    }
}

Result run(const Request& request, const Progress& progress)
{
    Change change(request, progress);
    return change.run();
}

} // namespace desklab::PasswordChange

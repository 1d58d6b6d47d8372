#include "utilities/PasswordChange.h"

#include "answers/Medidas.h"

#include "answers/AnswersFile.h"
#include "answers/CrearX.h"
#include "answers/InterruptedChange.h"
#include "answers/KeyFile.h"
#include "platform/FileLock.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sqlite3.h>

namespace desklab::PasswordChange {

namespace {

constexpr int ProgressStep = 200;

const char* const SelectOld = "SELECT num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, "
                              "USUARIO FROM RESPUESTAS ORDER BY rowid";
const char* const InsertNew =
    "INSERT INTO RESPUESTAS (Buscar, num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, "
    "USUARIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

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
    bool prepareFolder();
    void settleInterruptedChanges();
    void removeTemporaryFiles();
    bool createTemporary();
    bool copyRows();
    bool copyAll(sqlite3_stmt* insert, int total);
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
        removeTemporaryFiles();
    }
    return refuse({stageMessage(m_stage)});
}

Result Change::run()
{
    const Request& r = m_request;
    if (r.newPassword != r.confirmation) {
        return refuse({QStringLiteral("No coincide la Nueva contraseña")});
    }
    if (r.newPassword == r.current) {
        return refuse({QStringLiteral("Clave anterior es igual a la nueva")});
    }
    const auto stored = MODKEY::ReadKeyFile(m_key);
    if (!stored) {
        return refuse({QStringLiteral("Archivo corrupto")});
    }
    if (r.current.trimmed() != *stored) {
        return refuse({QStringLiteral("Contraseña errónea")});
    }
    // Passwords are stored trimmed, as the create dialog stores them: the key file and the
    // database must hold the very same text.
    m_newPassword = r.newPassword.trimmed();
    if (!prepareFolder()) {
        return refuse({QStringLiteral("No se puede crear Fichero Temporal")});
    }
    QString tag;
    DbError error;
    // The folder's lock stays held while the temporary file is built, so no other change in
    // the folder can remove or take it.
    const CreateResult created = CrearXInLockedFolder(
        m_newPassword, m_tempDatabase, QFileInfo(r.path).fileName(), &tag, &error);
    if (created == CreateResult::KeyNotWritten) {
        removeTemporaryFiles();
        return refuse({QStringLiteral("No se puede registrar la clave"),
                       QStringLiteral("No se puede crear Fichero Temporal")});
    }
    if (created == CreateResult::DatabaseFailed) {
        // The engine's own words say why (a full disk, a folder without write access).
        Result r = fail();
        r.messages.first() += QStringLiteral("\r\n") + error.description;
        return r;
    }
    m_stage = 1;
    // Nobody else may have the file open while it is replaced.
    if (!m_oldLock.lock(r.path, FileLock::Mode::Exclusive) ||
        !AnswersFile::open(&m_old, r.path, r.current, nullptr)) {
        return fail();
    }
    m_stage = 2;
    if (!AnswersFile::open(&m_new, m_tempDatabase, m_newPassword, nullptr)) {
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
bool Change::prepareFolder()
{
    // Another change in the folder holds the lock while it runs: wait for it rather than
    // refuse at once.
    constexpr int FolderWaitMs = 30000;
    if (!m_folderLock.lock(m_folder, FileLock::Mode::Exclusive, FolderWaitMs)) {
        return false;
    }
    settleInterruptedChanges();
    removeTemporaryFiles();
    return !QFile::exists(m_tempDatabase) && !QFile::exists(m_tempKey);
}

void Change::settleInterruptedChanges()
{
    if (!QFile::exists(m_tempKey) || QFile::exists(m_tempDatabase)) {
        return;
    }
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*.pue")}, QDir::Files);
    for (const QFileInfo& file : files) {
        FileLock lock;
        if (lock.lock(file.absoluteFilePath(), FileLock::Mode::Exclusive)) {
            InterruptedChange::finish(file.absoluteFilePath(), nullptr);
        } else if (!InterruptedChange::keyOpens(file.absoluteFilePath(),
                                                MODKEY::keyFilePath(file.absoluteFilePath()))) {
            return; // it may still need the new key: leave it where it is
        }
    }
}

void Change::removeTemporaryFiles()
{
    // The temporary database, its journal, the half-built files of an interrupted create and
    // the temporary key file.
    const QString prefix = InterruptedChange::temporaryDatabaseName();
    const QFileInfoList files = QDir(m_folder).entryInfoList(
        {prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    for (const QFileInfo& file : files) {
        QFile::remove(file.absoluteFilePath());
    }
    if (QFile::exists(m_tempKey) && !QFile::remove(m_tempKey)) {
        return;
    }
    SafeFile::sync(m_folder);
}

bool Change::copyRows()
{
    if (!m_new.begin()) {
        return false;
    }
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(m_new.handle(), InsertNew, -1, &insert, nullptr) != SQLITE_OK) {
        m_new.rollback();
        return false;
    }
    // The old file is held exclusively: its rows cannot change while they are copied.
    const QString count = QStringLiteral("SELECT count(*) FROM RESPUESTAS");
    const qlonglong total = m_old.scalar(count).toLongLong();
    if (m_progress) {
        m_progress(0, int(total)); // a large file shows its progress from the start
    }
    const bool copied = copyAll(insert, int(total));
    sqlite3_finalize(insert);
    if (!copied || !m_new.commit()) {
        m_new.rollback();
        return false;
    }
    // Every row must have arrived before the old file is given up.
    if (m_new.scalar(count).toLongLong() != total) {
        return false;
    }
    // The action plan travels with its workstations.
    return Medidas::copyMeasures(&m_old, &m_new, nullptr);
}

bool Change::copyAll(sqlite3_stmt* insert, int total)
{
    int done = 0;
    bool ok = true;
    const bool read = m_old.forEachRow(
        QString::fromLatin1(SelectOld), {},
        [&](sqlite3_stmt* row) {
            if (!ok) {
                return;
            }
            // The search key joins group and number as read, without trimming.
            const QByteArray buscar =
                (columnValue(row, 2).toString() + columnValue(row, 0).toString()).toUtf8();
            sqlite3_bind_text(insert, 1, buscar.constData(), int(buscar.size()), SQLITE_TRANSIENT);
            for (int c = 0; c < 6; ++c) {
                sqlite3_bind_value(insert, c + 2, sqlite3_column_value(row, c));
            }
            // The rows of the old password pass to the new one; other user keys stay.
            const QString user = columnValue(row, 6).toString();
            const QByteArray usuario =
                (!user.isEmpty() && user == m_request.current ? m_newPassword : user).toUtf8();
            sqlite3_bind_text(insert, 8, usuario.constData(), int(usuario.size()),
                              SQLITE_TRANSIENT);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
            if (ok && ++done % ProgressStep == 0 && m_progress) {
                m_progress(done, total);
            }
        },
        nullptr);
    return ok && read;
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

#include "answers/AnswersSession.h"

#include "answers/AnswersFile.h"
#include "answers/InterruptedChange.h"
#include "answers/KeyFile.h"
#include "answers/ServerSchema.h"
#include "platform/db/ServerConnection.h"

#include <QFile>
#include <QFileInfo>

namespace desklab {

namespace {

void lockFailed(const QString& path, DbError* error)
{
    if (!error) {
        return;
    }
    const QFileInfo file(path);
    if (!file.exists()) {
        error->set(DbError::FileNotFound,
                   QStringLiteral("No se encuentra el archivo %1.").arg(path));
    } else if (!file.isReadable()) {
        error->set(DbError::General, QStringLiteral("No se puede leer el archivo %1.").arg(path));
    } else {
        error->set(DbError::Busy,
                   QStringLiteral("Otro programa está cambiando la contraseña del archivo %1.")
                       .arg(path));
    }
}

} // namespace

AnswersSession::AnswersSession() = default;

AnswersSession::~AnswersSession()
{
    close();
}

Connection& AnswersSession::store()
{
    return m_server ? static_cast<Connection&>(*m_server) : FileConnection;
}

const Connection& AnswersSession::store() const
{
    return m_server ? static_cast<const Connection&>(*m_server) : FileConnection;
}

ServerConnection* AnswersSession::server() const
{
    return m_server.get();
}

QString AnswersSession::title() const
{
    return m_server ? m_server->databaseName() : QFileInfo(CurrentFile).completeBaseName();
}

bool AnswersSession::openServer(const QString& address, const QString& password,
                                DbError* error, bool readView)
{
    close();
    auto server = std::make_unique<ServerConnection>();
    if (!server->open(address, password, error) || !ServerSchema::check(*server, error)) {
        return false;
    }
    m_server = std::move(server);
    CurrentFile = address;
    // The server decides which rows the role sees: the program filters nothing itself.
    DatabasePassword.clear();
    UserKey.clear();
    if (readView && !requery(error)) {
        close();
        return false;
    }
    return true;
}

bool AnswersSession::readKey(const QString& path, const QString& typed)
{
    CurrentFile = path;
    m_keyNote.clear();
    const QString keyPath = MODKEY::keyFilePath(path);
    auto password = MODKEY::ReadKeyFile(keyPath);
    if (!password && finishMissingKey(path, keyPath)) {
        password = MODKEY::ReadKeyFile(keyPath);
    }
    DatabasePassword = password.value_or(QString());
    UserKey = typed;
    return password.has_value();
}

// A switch stopped between its two renames on a file that had no key file before (an import
// to a new name) leaves the answers file without one, its key under the folder's temporary
// name: it is put in place as an interrupted password change's is.
bool AnswersSession::finishMissingKey(const QString& path, const QString& keyPath)
{
    const QString folder = InterruptedChange::folderOf(path);
    if (QFileInfo::exists(keyPath) || !QFileInfo::exists(path) ||
        !QFile::exists(InterruptedChange::temporaryKeyPath(folder))) {
        return false;
    }
    FileLock fileLock;
    FileLock folderLock;
    return fileLock.lock(path, FileLock::Mode::Exclusive, LockWaitMs) &&
           folderLock.lock(folder, FileLock::Mode::Exclusive, LockWaitMs) &&
           InterruptedChange::finish(path, &m_keyNote) == InterruptedChange::Outcome::Finished;
}

bool AnswersSession::open(DbError* error)
{
    if (!openFile(error)) {
        return false;
    }
    if (!requery(error)) {
        FileConnection.close();
        m_lock.unlock();
        return false;
    }
    return true;
}

bool AnswersSession::openFile(DbError* error)
{
    CaptionUpdates = QStringLiteral("s");
    Workstations.close();
    m_server.reset();
    FileConnection.close();
    m_recoveryNote = m_keyNote;
    m_keyNote.clear();
    if (!m_lock.lock(CurrentFile, FileLock::Mode::Shared, LockWaitMs)) {
        lockFailed(CurrentFile, error);
        return false;
    }
    if (!connect(error)) {
        FileConnection.close();
        m_lock.unlock();
        return false;
    }
    return true;
}

bool AnswersSession::connect(DbError* error)
{
    // A key that does not fit the file (blank for an encrypted file, or the other way round)
    // is what a change stopped half-way leaves; so is a key that does not open it.
    const bool keyFits =
        Database::isPlainSqliteFile(CurrentFile) == DatabasePassword.trimmed().isEmpty();
    if (keyFits && AnswersFile::open(&FileConnection, CurrentFile, DatabasePassword, error)) {
        return true;
    }
    FileConnection.close();
    const QString readAtPrompt = DatabasePassword;
    const bool finished = finishInterruptedChange();
    // Whether or not a change was finished here, the key file is read once more: a change
    // that ended after the prompt read it has put the new key in place.
    if (const auto now = MODKEY::ReadKeyFile(MODKEY::keyFilePath(CurrentFile))) {
        DatabasePassword = *now;
    }
    if (!m_lock.isLocked()) {
        if (error) {
            error->set(DbError::Busy,
                       QStringLiteral("El archivo está bloqueado por otro usuario o programa."));
        }
        return false;
    }
    if (!finished && DatabasePassword != readAtPrompt && UserKey == readAtPrompt) {
        // What was typed was the password a moment ago; it must not now open a restricted
        // view without a word.
        if (error) {
            error->set(DbError::WrongPassword,
                       QStringLiteral("La contraseña del archivo %1 acaba de cambiar mientras se "
                                      "abría. Escriba la nueva contraseña.")
                           .arg(CurrentFile));
        }
        return false;
    }
    if (AnswersFile::open(&FileConnection, CurrentFile, DatabasePassword, error)) {
        return true;
    }
    explainUnfinishedChange(error);
    return false;
}

// A key that does not open the file while the new key of an unfinished change lies beside it:
// the change could not be finished because another program has the file open.
void AnswersSession::explainUnfinishedChange(DbError* error) const
{
    const QString folder = InterruptedChange::folderOf(CurrentFile);
    if (error && error->number == DbError::WrongPassword &&
        QFile::exists(InterruptedChange::temporaryKeyPath(folder))) {
        error->set(DbError::Busy,
                   QStringLiteral("El archivo %1 tiene un cambio de contraseña sin terminar que "
                                  "no se puede completar mientras otro programa lo tiene "
                                  "abierto. Ciérrelo en ese programa e inténtelo de nuevo.")
                       .arg(CurrentFile));
    }
}

bool AnswersSession::finishInterruptedChange()
{
    const QString folder = InterruptedChange::folderOf(CurrentFile);
    if (!QFile::exists(InterruptedChange::temporaryKeyPath(folder))) {
        return false;
    }
    // Finishing renames a key file: nobody else may have the file open meanwhile, and no
    // change may be using the temporary names of the folder.
    bool finished = false;
    if (m_lock.relock(FileLock::Mode::Exclusive, LockWaitMs)) {
        FileLock folderLock;
        if (folderLock.lock(folder, FileLock::Mode::Exclusive, LockWaitMs)) {
            finished = InterruptedChange::finish(CurrentFile, &m_recoveryNote) ==
                       InterruptedChange::Outcome::Finished;
        }
        m_lock.relock(FileLock::Mode::Shared, LockWaitMs);
    } else {
        m_lock.lock(CurrentFile, FileLock::Mode::Shared, LockWaitMs);
    }
    return finished;
}

namespace {
// Group first, then workstation: the index's order, in which the recordset puts the numbers
// in the order people read them (1, 2, 10).
const QString IndexOrder = QStringLiteral("grupo, num_p");
}

// The user key is a value, never part of the statement: any text works as a key. It must
// match exactly, so the password typed in another case does not show the rows added under the
// password.
QString AnswersSession::viewWhere(QVariantList* params) const
{
    if (fullAccess()) {
        return {};
    }
    *params << UserKey;
    return QStringLiteral("USUARIO = ? COLLATE BINARY");
}

bool AnswersSession::viewHasWorkstations(bool* any, DbError* error)
{
    QVariantList params;
    const QString where = viewWhere(&params);
    const QVariant found = store().scalar(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM RESPUESTAS%1)")
            .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
        params, error);
    *any = found.toBool();
    return found.isValid();
}

bool AnswersSession::requery(DbError* error)
{
    QVariantList params;
    const QString where = viewWhere(&params);
    Workstations.setNumericOrder(true);
    return Workstations.open(&store(), QStringLiteral("RESPUESTAS"), where, params, IndexOrder,
                             error);
}

bool AnswersSession::forEachWorkstation(const QStringList& fields,
                                        const std::function<void(const DbRow&)>& row,
                                        DbError* error)
{
    QStringList columns;
    for (const QString& f : fields) {
        columns << store().identifier(f);
    }
    QVariantList params;
    const QString where = viewWhere(&params);
    QString sql = QStringLiteral("SELECT %1 FROM RESPUESTAS").arg(columns.join(QLatin1Char(',')));
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    sql += QStringLiteral(" ORDER BY ") + store().naturalOrder(QStringLiteral("grupo")) +
           QStringLiteral(", ") + store().naturalOrder(QStringLiteral("num_p"));
    return store().forEach(sql, params, row, error);
}

void AnswersSession::close()
{
    Workstations.close();
    m_server.reset();
    // The lock's descriptor is closed only after the connection: closing a descriptor of the
    // file drops the engine's own locks held by this process.
    FileConnection.close();
    m_lock.unlock();
    CurrentFile.clear();
    CaptionUpdates = QStringLiteral("s");
}

bool AnswersSession::findBuscar(const QString& key)
{
    Workstations.moveFirst();
    return Workstations.find(QStringLiteral("Buscar"), key);
}

} // namespace desklab

#include "answers/AnswersSession.h"

#include "answers/AnswersFile.h"
#include "answers/InterruptedChange.h"
#include "answers/KeyFile.h"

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

bool AnswersSession::readKey(const QString& path, const QString& typed)
{
    CurrentFile = path;
    const auto password = MODKEY::ReadKeyFile(MODKEY::keyFilePath(path));
    DatabasePassword = password.value_or(QString());
    UserKey = typed;
    return password.has_value();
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
    FileConnection.close();
    m_recoveryNote.clear();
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
    if (finishInterruptedChange()) {
        DatabasePassword =
            MODKEY::ReadKeyFile(MODKEY::keyFilePath(CurrentFile)).value_or(QString());
    }
    if (!m_lock.isLocked()) {
        if (error) {
            error->set(DbError::Busy,
                       QStringLiteral("El archivo está bloqueado por otro usuario o programa."));
        }
        return false;
    }
    return AnswersFile::open(&FileConnection, CurrentFile, DatabasePassword, error);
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
// The same order for a statement of its own.
const QString ViewOrder = QStringLiteral("grupo COLLATE NUMERICO, num_p COLLATE NUMERICO");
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

bool AnswersSession::requery(DbError* error)
{
    QVariantList params;
    const QString where = viewWhere(&params);
    Workstations.setNumericOrder(true);
    return Workstations.open(&FileConnection, QStringLiteral("RESPUESTAS"), where, params,
                             IndexOrder, error);
}

bool AnswersSession::forEachWorkstation(const QStringList& fields,
                                        const std::function<void(const DbRow&)>& row,
                                        DbError* error)
{
    QStringList columns;
    for (const QString& f : fields) {
        columns << QLatin1Char('"') + QString(f).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                       QLatin1Char('"');
    }
    QVariantList params;
    const QString where = viewWhere(&params);
    QString sql = QStringLiteral("SELECT %1 FROM RESPUESTAS").arg(columns.join(QLatin1Char(',')));
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    sql += QStringLiteral(" ORDER BY ") + ViewOrder;
    return FileConnection.forEach(sql, params, row, error);
}

void AnswersSession::close()
{
    Workstations.close();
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

#pragma once

// Layer: answers/ — core (files, key file, session) and its dialogs (gui). May include
// platform/ only.

#include "platform/db/Database.h"
#include "platform/db/FileLock.h"
#include "platform/db/Recordset.h"

#include <memory>

namespace desklab {

class ServerConnection;

// The open answers file and what the rest of the program reads of it: the path, the
// database password from the key file, what the user typed at the prompt, the connection and
// the workstation recordset (all rows in full access, the user's own rows otherwise, ordered
// by group and workstation number). The same session may hold a database on a PostgreSQL
// server instead of a file (openServer): store() is then the server, whose own rules decide
// which rows the user sees.
class AnswersSession
{
public:
    AnswersSession();
    ~AnswersSession();
    AnswersSession(const AnswersSession&) = delete;
    AnswersSession& operator=(const AnswersSession&) = delete;

    QString CurrentFile;
    // The name the data goes by in what the program writes for people (the company of a
    // self-assessment form): the answers file's name without its extension, or the server's
    // database.
    QString title() const;
    QString DatabasePassword;
    QString UserKey;
    QString CaptionUpdates = QStringLiteral("s");
    Database FileConnection;
    Recordset Workstations;

    // Full access when what was typed is exactly the database password.
    bool fullAccess() const { return UserKey == DatabasePassword; }
    // The user key that limits what is read and written to this user's own workstations, or
    // null with full access: what every filtered read and write of the core takes.
    const QString* restrictedUser() const { return fullAccess() ? nullptr : &UserKey; }
    bool isOpen() const { return store().isOpen(); }
    // Where the answers are: the file's connection or the server's.
    Connection& store();
    const Connection& store() const;
    // The server's connection, or null when the answers are in a file.
    ServerConnection* server() const;

    // Connects to the server database the address names, as the role it names, with the
    // role's password, and reads the workstations the role may see (unless readView is false,
    // for passes that read the rows themselves). CurrentFile becomes the address.
    bool openServer(const QString& address, const QString& password, DbError* error,
                    bool readView = true);

    // Opens CurrentFile with DatabasePassword and reads the view UserKey selects. While the
    // file is open the session holds a shared lock on it, so its password cannot be changed
    // underneath. A file left half-way by an interrupted password change is finished first
    // (recoveryNote() then says so).
    bool open(DbError* error);
    // Opens CurrentFile with DatabasePassword (and its lock) without reading the view, for
    // passes that read the file themselves.
    bool openFile(DbError* error);
    // Reads the given fields of every workstation of the view UserKey selects, in the view's
    // order, and hands each row to `row` as it is read: the memory stays flat.
    bool forEachWorkstation(const QStringList& fields, const std::function<void(const DbRow&)>& row,
                            DbError* error);
    // Sets *any to whether the view UserKey selects holds a workstation, asked of the file
    // (the view need not have been read); false when the file cannot be read.
    bool viewHasWorkstations(bool* any, DbError* error);
    // Re-reads the workstation view (the position goes to the first row).
    bool requery(DbError* error);
    void close();

    // Reads the key file beside path and sets the three texts; false when the key file is
    // missing or unreadable. A key file missing because a switch of the pair stopped half-way
    // is put in place first.
    bool readKey(const QString& path, const QString& typed);

    // Moves the workstation recordset to the first row whose Buscar equals key, searching from
    // the first row.
    bool findBuscar(const QString& key);

    // What the last open did to finish an interrupted password change; empty when nothing.
    QString recoveryNote() const { return m_recoveryNote; }

    // How long an open waits for a password change of the file to end.
    static constexpr int LockWaitMs = 5000;

private:
    bool connect(DbError* error);
    // The view's condition, with its bound values.
    QString viewWhere(QVariantList* params) const;
    bool finishInterruptedChange();
    bool finishMissingKey(const QString& path, const QString& keyPath);
    void explainUnfinishedChange(DbError* error) const;

    FileLock m_lock;
    std::unique_ptr<ServerConnection> m_server;
    QString m_recoveryNote;
    QString m_keyNote; // what readKey did to finish a switch, passed on by the next open
};

} // namespace desklab

#pragma once

#include <QString>

namespace desklab {

// A password change builds the new pair (database and key file) under temporary names beside
// the answers file, then renames the database over the answers file and the key file over its
// key file, in that order. A change stopped between the two renames leaves an answers file
// that its key file does not open and the new key file still under its temporary name; the
// next open finishes the change from there.
namespace InterruptedChange {

QString temporaryDatabaseName(); // "T_M_P_X_68YT.TMP"
QString temporaryDatabasePath(const QString& folder);
// The key file that CrearX writes for the temporary database.
QString temporaryKeyPath(const QString& folder);
QString folderOf(const QString& path);

// True when the key file at keyPath opens the answers file at path as what it is: a readable
// key, blank for a plain file and not blank for an encrypted one, that opens the file.
bool keyOpens(const QString& path, const QString& keyPath);

enum class Outcome
{
    NothingPending,
    Finished,
    Failed
};

// Called by the open path when the answers file at path does not open with its key file. If a
// complete new key from an interrupted change lies beside it and opens it, puts that key in
// place (renamed over the key file, the folder flushed) and answers Finished with a note for
// the user. The caller holds the exclusive lock on the answers file and the lock on its folder
// that a password change holds while it uses the temporary names.
Outcome finish(const QString& path, QString* note);

} // namespace InterruptedChange
} // namespace desklab

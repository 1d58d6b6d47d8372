#pragma once

#include <QStringList>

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

// For a program about to use the folder's temporary names (a password change, an import), which
// holds the folder's lock: finishes the change left half-way on every answers file of the folder
// that nobody holds open (their paths go to `finished`), then removes the temporary files. A
// temporary key file that may still be the only key of an answers file that another program
// holds open is never removed: then nothing is removed, `blocked` receives that file's path and
// the answer is false, and the next open of that file finishes its change.
bool settleFolder(const QString& folder, QString* blocked, QStringList* finished);
// Removes the temporary database, its journal and the temporary key file of the folder.
void removeTemporaryFiles(const QString& folder);
// The refusal for a folder whose temporary key file must stay (see settleFolder).
QString blockedMessage(const QString& blockedFile);

} // namespace InterruptedChange
} // namespace desklab

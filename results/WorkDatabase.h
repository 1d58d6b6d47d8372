#pragma once

#include <QString>

namespace desklab {

// The report work database: a private copy of the template "listdklb.lst", made when a report
// first needs it, shared by every report of the run and deleted when the program ends. It
// holds evaluation results in plain form, so it lives in a folder of the temporary folder that
// only this user can open (mode 0700), locked while the run lives; what a killed run left
// there is removed at the next start and before the next copy is made. Each report empties
// and refills its own tables.
namespace WorkDatabase {

QString templatePath();
// The copy's path; empty until it has been made.
QString WorkDatabasePath();
// True when the copy exists or has just been made; a failure leaves nothing behind and the
// next report tries again.
bool EnsureWorkDatabase();
// Removes the copy and its folder; false with a description when it could not be removed.
bool DeleteWorkDatabase(QString* error);
// Removes the copies that ended runs left (their folders are no longer locked), and the
// plain "P_V*.TMP" copies of earlier versions, of this user only; how many were removed.
int RemoveStale();

} // namespace WorkDatabase

// The open answers file's name without folder and extension, in upper case; for a server's
// address, its database's name.
QString AnswersFileTitle(const QString& currentFile);

} // namespace desklab

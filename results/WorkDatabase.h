#pragma once

#include <QString>

namespace desklab {

// The report work database: a private copy of the template "listdklb.lst" in the temporary
// folder, made when a report first needs it, shared by every report of the run and deleted
// when the program ends. Each report empties and refills its own tables.
namespace WorkDatabase {

QString templatePath();
// The copy's path; empty until it has been made.
QString WorkDatabasePath();
// True when the copy exists or has just been made; a failure leaves nothing behind and the
// next report tries again.
bool EnsureWorkDatabase();
// Removes the copy; false with a description when it could not be removed.
bool DeleteWorkDatabase(QString* error);

} // namespace WorkDatabase

// The open answers file's name without folder and extension, in upper case.
QString AnswersFileTitle(const QString& currentFile);

} // namespace desklab

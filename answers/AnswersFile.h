#pragma once

#include "platform/db/Database.h"

namespace desklab {

// The answers file: one table RESPUESTAS with a row per workstation.
namespace AnswersFile {

constexpr int AnswerLength = 90;
constexpr int ItemCount = 81;

QString createTableSql();
// The table and its unique index in a new, empty database, in one transaction.
bool createSchema(Database& db, const QString& fileTitle, DbError* error);
// "I" followed by the file name without its last four characters.
QString indexName(const QString& fileTitle);
// Trimmed group immediately followed by the trimmed workstation number.
QString buscarKey(const QString& grupo, const QString& numP);
QString blankAnswers();

// Creates a new answers file at path: encrypted with the password when it is not blank,
// plain otherwise. Never replaces an existing file; a failure leaves no file behind.
bool create(const QString& path, const QString& password, const QString& fileTitle,
            DbError* error);
// Builds the complete answers file under a temporary name (see temporaryName); the caller
// puts it in place.
bool build(const QString& temporary, const QString& password, const QString& fileTitle,
           DbError* error);
// A fresh temporary name beside path: path, a dot, eight hex digits and ".tmp".
QString temporaryName(const QString& path);
// Removes what an interrupted create of path left beside it: temporary files and their
// journals, and a key file that no answers file ever joined. The caller holds the folder's
// lock, so no create in progress is mistaken for an interrupted one.
void removeLeftovers(const QString& path);
// Opens an existing answers file and checks that its schema is exactly ours.
bool open(Database* db, const QString& path, const QString& password, DbError* error);
bool verifySchema(Database* db, DbError* error);

} // namespace AnswersFile
} // namespace desklab

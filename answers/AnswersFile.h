#pragma once

#include "platform/Database.h"

namespace desklab {

// The answers file: one table RESPUESTAS with a row per workstation.
namespace AnswersFile {

constexpr int AnswerLength = 90;
constexpr int ItemCount = 81;

QString createTableSql();
// "I" followed by the file name without its last four characters.
QString indexName(const QString& fileTitle);
// Trimmed group immediately followed by the trimmed workstation number.
QString buscarKey(const QString& grupo, const QString& numP);
QString blankAnswers();

// Creates a new answers file at path: encrypted with the password when it is not blank,
// plain otherwise. Never replaces an existing file; a failure leaves no file behind.
bool create(const QString& path, const QString& password, const QString& fileTitle,
            DbError* error);
// Opens an existing answers file and checks that its schema is exactly ours.
bool open(Database* db, const QString& path, const QString& password, DbError* error);
bool verifySchema(Database* db, DbError* error);

} // namespace AnswersFile
} // namespace desklab

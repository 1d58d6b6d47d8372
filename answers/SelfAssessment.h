#pragma once

// Layer: answers/ — core. The worker self-assessment kept beside the evaluations: the
// forms handed out (AUTOEVAL_FORMULARIOS) and the answers the workers sent back
// (AUTOEVAL_RESPUESTAS). The workers' answers never become the evaluation: the evaluator sees
// them as suggestions and decides.

#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

namespace desklab {

// One form handed out for a workstation.
struct IssuedForm
{
    QString id;     // the form's identifier: 32 hexadecimal digits
    QString fileId; // the identifier every form of the same answers file shares
    QString grupo;
    QString numP;
    QDate issued;
    QDate returned; // invalid while pending
    QString state;  // "Pendiente" or "Devuelto"
    QString worker; // the worker's name as typed in the form
    QDate answeredOn;
};

// One item the worker answered.
struct WorkerAnswer
{
    QString numero; // item number as shown: "31a"
    QChar answer;   // 'S' or 'N'
    QString comment;
};

namespace SelfAssessment {

extern const QString Pending;  // "Pendiente"
extern const QString Returned; // "Devuelto"
// What a report says of a workstation never evaluated whose worker returned a form.
extern const QString UnreviewedText; // "Autoevaluación sin revisar"
constexpr int WorkerLength = 60;
constexpr int CommentLength = 250;

QString formsTableSql();
QString answersTableSql();
bool exists(Connection* db);
// Whether a row of sqlite_master (type, name, tbl_name, sql) is one of the objects the two
// tables make, exactly as written: the tables and their two primary-key indexes.
bool isSchemaObject(const QString& type, const QString& name, const QString& table,
                    const QVariant& sql);
constexpr int SchemaObjects = 4;
// Both tables, created together the first time a form is issued.
bool ensureTables(Connection* db, DbError* error);

// The identifier of the answers file's forms: the one already used, or a new random one.
bool fileId(Connection* db, QString* id, DbError* error);
// A new random identifier of 32 hexadecimal digits.
QString newIdentifier();

// Records a new pending form for the pair (inside the caller's transaction).
bool issue(Connection* db, const QString& grupo, const QString& numP, const QDate& issued,
           IssuedForm* form, DbError* error);

// Every issued form, or those of one group (grupo non-null), by pair and date issued.
bool readForms(Connection* db, const QString* grupo, QList<IssuedForm>* forms, DbError* error);
bool readForm(Connection* db, const QString& id, IssuedForm* form, bool* found, DbError* error);
// The answers of one returned form, in item order as stored.
bool readAnswers(Connection* db, const QString& formId, QList<WorkerAnswer>* answers,
                 DbError* error);
// The last form returned for the pair and its answers; *found false when there is none.
bool latestReturned(Connection* db, const QString& grupo, const QString& numP, IssuedForm* form,
                    QList<WorkerAnswer>* answers, bool* found, DbError* error);
// The pairs with a returned form, as pairKey() writes them.
QSet<QString> returnedPairs(Connection* db);
// The pair compared without regard to case, as the workstation keys are.
QString pairKey(const QString& grupo, const QString& numP);
// Whether the pair has a returned form.
bool hasReturned(Connection* db, const QString& grupo, const QString& numP);

// Marks the form returned and stores its answers (inside the caller's transaction).
bool storeReturned(Connection* db, const IssuedForm& form, const QList<WorkerAnswer>& answers,
                   DbError* error);

// Keeps the forms with their workstation: deleted with it, carried to its new pair.
bool deleteFormsOf(Connection* db, const QString& grupo, const QString& numP, DbError* error);
bool moveForms(Connection* db, const QString& oldGrupo, const QString& oldNumP,
               const QString& newGrupo, const QString& newNumP, DbError* error);
// Copies both tables whole into `dest` (the password change writes a new file).
bool copyTables(Database* source, Database* dest, DbError* error);

} // namespace SelfAssessment
} // namespace desklab

#pragma once

// Layer: answers/ — core. The past evaluations of each workstation, kept beside the current
// one, and what says when a workstation is due to be evaluated again.

#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace desklab {

// One evaluation of a workstation: a past one from HISTORIAL, or the current one of RESPUESTAS
// (`current`), with the reason of the visit and who evaluated.
struct Evaluation
{
    QString grupo;
    QString numP;
    QDate fecha;
    QString preguntas;
    QString motivo;
    QString evaluador;
    bool current = false;
};

// The tables of an answers file that keep the history:
//  - HISTORIAL, the past evaluations, with an index on the pair and the date;
//  - SEGUIMIENTO, per workstation the reason and evaluator of its current evaluation and the
//    date of its next evaluation when set by hand;
//  - OPCIONES, the file's own settings (the re-evaluation interval).
// All are created the first time they are needed; a file without them opens and works as
// before, and RESPUESTAS keeps the current evaluation exactly as always. The pair compares as
// the workstation keys do, without regard to case.
namespace History {

extern const QString Initial;   // "Inicial"
extern const QString Periodic;  // "Periódica"
extern const QString Changed;   // "Cambio en el puesto"
extern const QString Discomfort; // "Molestias del trabajador"
extern const QString AfterMeasures; // "Tras medidas correctoras"
QStringList reasons();
constexpr int EvaluatorLength = 60;
constexpr int DefaultIntervalMonths = 24;

// What the schema check accepts besides the answers' table: these objects exactly.
// Returns true when the object is one of the history's, and counts it.
bool isHistoryObject(const QString& type, const QString& name, const QString& table,
                     const QVariant& sql, int* count);
// How many objects a file with the history holds (a file without it holds none).
int historyObjectCount();

bool exists(Connection* db);
bool ensureTables(Connection* db, DbError* error);

// Every evaluation of the workstation, oldest first, the current one last when it has answers
// or a date. With `user` non-null, nothing unless the workstation's USUARIO is exactly *user.
bool read(Connection* db, const QString& grupo, const QString& numP, const QString* user,
          QList<Evaluation>* evaluations, DbError* error);

// The past evaluations of the whole file (or of the workstations whose USUARIO is *user), in
// key order, for exports.
bool readAllPast(Connection* db, const QString* user, QList<Evaluation>* evaluations,
                 DbError* error);

struct Visit
{
    QString motivo;
    QString evaluador;
    QDate fecha;              // the new visit's date; invalid leaves it undated
    bool keepAnswers = false; // the previous answers stay as a draft to be confirmed
};

// Starts a new visit in one transaction: the current answers and date move into HISTORIAL
// with the reason and evaluator they were made with, and the workstation takes the new
// visit's reason, evaluator and date, with blank answers or the previous ones undated. The
// workstation must have answers and a date; the new date may not be earlier than the stored
// one. Empty on success, otherwise the Spanish reason for the refusal.
QString newVisit(Connection* db, const QString& grupo, const QString& numP, const QString* user,
                 const Visit& visit, DbError* error);
// Checks the reason and evaluator; empty when they are valid.
QString validate(const Visit& visit);

// Records the reason and evaluator of the current evaluation (the questionnaire's first save of
// a workstation). Inside a transaction the caller may hold.
bool setCurrentVisit(Connection* db, const QString& grupo, const QString& numP,
                     const QString& motivo, const QString& evaluador, DbError* error);

// Keep the history with its workstation: deleted with it (or kept for a workstation added
// again later, when `withHistory` is false), carried to its new pair. Inside a transaction the
// caller holds; without the tables they do nothing.
bool deleteOf(Connection* db, const QString& grupo, const QString& numP, bool withHistory,
              DbError* error);
bool move(Connection* db, const QString& oldGrupo, const QString& oldNumP,
          const QString& newGrupo, const QString& newNumP, DbError* error);
// How many past evaluations the workstation has.
int pastCount(Connection* db, const QString& grupo, const QString& numP);

// Copies the history from `source` to `dest` (every past evaluation, the current visits'
// reasons and the hand-set dates, the file's options when `dest` has none), in a transaction
// the caller holds. With `heldOnly` (the merge) only what belongs to a workstation `dest`
// holds; without it (the password change) everything, so that a history kept after its
// workstation was deleted is not lost.
bool copyWithin(Database* source, Database* dest, bool heldOnly, DbError* error);
// The same in its own transaction.
bool copy(Database* source, Database* dest, bool heldOnly, DbError* error);

// Writes the table HISTORIAL of an export database `dest` (inside the transaction the caller
// holds) with the past evaluations `source` holds for the workstations the user sees; nothing
// when `source` has no history.
bool writeExportTable(Connection* source, const QString* user, Database* dest, DbError* error);

// The re-evaluation interval of the file, in months.
int intervalMonths(Connection* db);
bool setIntervalMonths(Connection* db, int months, DbError* error);
// The next evaluation date set by hand (invalid when none); an invalid date clears it.
QDate nextDate(Connection* db, const QString& grupo, const QString& numP);
bool setNextDate(Connection* db, const QString& grupo, const QString& numP, const QDate& date,
                 DbError* error);

} // namespace History
} // namespace desklab

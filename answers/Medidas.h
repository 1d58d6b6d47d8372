#pragma once

// Layer: answers/ — core. The table of corrective measures kept beside the workstations.

#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace desklab {

// One corrective measure: the workstation's pair, the item number as shown ("31a"), the
// measure, the person responsible, the deadline, its state and the date of the last change.
struct Measure
{
    QString grupo;
    QString numP;
    QString numero;
    QString medida;
    QString responsable;
    QDate plazo; // invalid when there is no deadline
    QString estado = QStringLiteral("Pendiente");
    QDate fecha;         // the date of the last change
    bool stored = false; // read from the file (false for an item with no measure yet)

    // Nothing worth keeping: no measure, no person, no deadline and still pending.
    bool isBlank() const;
    // The values the original-value check compares.
    bool sameValues(const Measure& other) const;
};

// The table MEDIDAS of an answers file. Files without it open and work as before; it is
// created the first time a measure is stored. The pair (grupo, num_p) compares as the
// workstation keys do, without regard to case.
namespace Medidas {

constexpr int MeasureLength = 250;
constexpr int PersonLength = 60;
extern const QString Pending;    // "Pendiente"
extern const QString InProgress; // "En curso"
extern const QString Done;       // "Hecha"
QStringList states();
extern const QString ChangedMessage;

QString createTableSql();
bool exists(Connection* db);
// Creates the table in a file that lacks it. A server's tables come with its database
// (server init): there a missing table is refused with missingOnServer().
bool ensureTable(Connection* db, DbError* error);
// Sets the refusal for a server database without the table of `what` ("medidas"); false.
bool missingOnServer(const QString& what, DbError* error);

// The measures of one workstation, by item number (none when the table is missing).
bool readWorkstation(Connection* db, const QString& grupo, const QString& numP,
                     QList<Measure>* measures, DbError* error);
// The measures of the workstations of the file or of one group (grupo non-null) whose rows
// the user sees: every row when `user` is null, otherwise only those whose USUARIO is exactly
// *user. Measures of workstations no longer in the file are left out.
bool readAll(Connection* db, const QString* grupo, const QString* user, QList<Measure>* measures,
             DbError* error);

// Checks lengths, state and item before anything is written, and refuses control characters
// in the measure and the person as the workstation register does; empty when the measure is
// valid.
QString validate(const Measure& m);
// The refusal of a text with a control character, the register's own words.
extern const QString ControlCharacterMessage;
// True when the text holds a control character (line end, tab, escape...): such a text could
// forge lines of listings and exports or send commands to the terminal that shows it.
bool hasControlCharacter(const QString& text);

enum class StoreOutcome
{
    Done,
    Changed,
    Invalid,
    Failed
};
// Stores `changed` when the row still holds `original` (an item without a stored measure
// must still have none): a change made meanwhile through another connection gives Changed
// and writes nothing. A blank measure deletes the row. The pair must be a workstation of the
// file (and the user's own when `user` is non-null). The date of the change is today's.
StoreOutcome store(Connection* db, const Measure& original, const Measure& changed,
                   const QString* user, QString* message, DbError* error);

// Keeps the measures with their workstation: deleted with it, carried to its new pair.
// Both work inside a transaction the caller may hold; without the table they do nothing.
bool deleteMeasuresOf(Connection* db, const QString& grupo, const QString& numP, DbError* error);
bool moveMeasures(Connection* db, const QString& oldGrupo, const QString& oldNumP,
                  const QString& newGrupo, const QString& newNumP, DbError* error);
// Copies the measures of `source` into `dest` for the workstations `dest` holds, creating the
// table there when there is something to copy; a measure `dest` already has for the same item
// is kept. For the merge and the password change, after the rows have been copied.
bool copyMeasures(Database* source, Database* dest, DbError* error);
// The same inside a transaction the caller holds (the merge copies rows and measures as one).
bool copyMeasuresWithin(Database* source, Database* dest, DbError* error);

} // namespace Medidas
} // namespace desklab

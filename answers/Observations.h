#pragma once

// Layer: answers/ — core. The evaluator's observation on each item of a workstation.

#include "platform/db/Database.h"

#include <QList>
#include <QMap>
#include <QString>

namespace desklab {

// One observation: the workstation's pair, the item number as shown ("31a") and the text.
struct Observation
{
    QString grupo;
    QString numP;
    QString numero;
    QString texto;
};

// The table OBSERVACIONES of an answers file, created when the first observation is stored.
// The pair compares as the workstation keys do, without regard to case; an empty text is
// no row at all.
namespace Observations {

constexpr int TextLength = 250;
extern const QString TableName;

QString createTableSql();
bool exists(Connection* db);
bool ensureTable(Connection* db, DbError* error);

// Trims the text and checks its length and that it holds no control character; empty when
// the text may be stored.
QString validate(const QString& text);

// The observations of one workstation by item number (none when the table is missing).
bool readWorkstation(Connection* db, const QString& grupo, const QString& numP,
                     QMap<QString, QString>* byItem, DbError* error);
// The observations of the workstations the user sees (all when `user` is null), in the order
// of the workstations and items; those of workstations no longer in the file are left out.
bool readAll(Connection* db, const QString* user, QList<Observation>* list, DbError* error);

// Writes (or, for an empty text, removes) one observation inside a transaction the caller
// holds. The text must have passed validate().
bool storeWithin(Connection* db, const Observation& o, DbError* error);
// Writes the observations given for one workstation as one transaction; the workstation must
// be in the file (and the user's own when `user` is non-null). An invalid text refuses all of
// them with its message.
bool store(Connection* db, const QList<Observation>& list, const QString* user, QString* message,
           DbError* error);

// Keep the observations with their workstation, inside a transaction the caller may hold.
bool deleteOf(Connection* db, const QString& grupo, const QString& numP, DbError* error);
bool move(Connection* db, const QString& oldGrupo, const QString& oldNumP, const QString& newGrupo,
          const QString& newNumP, DbError* error);
// Copies the observations of `source` for the workstations `dest` holds; an observation
// `dest` already has for the same item is kept. Inside a transaction the caller holds.
bool copyWithin(Database* source, Database* dest, DbError* error);

} // namespace Observations
} // namespace desklab

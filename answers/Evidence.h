#pragma once

// Layer: answers/ — core. The evidence kept beside a workstation's answers (observations and
// photographs) as the rest of the program sees it: one call for each thing done to a
// workstation as a whole.

#include "platform/db/Database.h"

#include <QStringList>
#include <QVariant>

namespace desklab::Evidence {

// Whether the schema object (from sqlite_master) is one of the evidence tables or their
// index, defined exactly as this program writes them; its name goes to `seen`.
bool recognise(const QString& type, const QString& name, const QString& table, const QVariant& sql,
               QStringList* seen);
// Empty when each evidence table is present with all of its objects or not at all; otherwise
// the name of the table that is not as expected.
QString incomplete(const QStringList& seen);

// The evidence follows its workstation, inside the transaction the caller holds.
bool deleteOf(Connection* db, const QString& grupo, const QString& numP, DbError* error);
bool move(Connection* db, const QString& oldGrupo, const QString& oldNumP, const QString& newGrupo,
          const QString& newNumP, DbError* error);
bool copyWithin(Database* source, Database* dest, DbError* error);

} // namespace desklab::Evidence

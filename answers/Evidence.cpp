/*
 * Passes each operation on a workstation's evidence to the observations table and then to the
 * photos table, and checks schema rows read from sqlite_master against the definitions those two
 * tables give. recognise adds each matching name to a list, and incomplete reads that list
 * afterwards, so a caller passes every schema row to recognise before it asks incomplete.
 */
#include "answers/Evidence.h"

#include "answers/Observations.h"
#include "answers/Photos.h"

namespace desklab::Evidence {

namespace {

bool sameSql(const QVariant& sql, const QString& expected)
{
    // simplified() trims the text and turns each run of whitespace into one space, so a stored
    // CREATE statement that differs only in spacing or line breaks still matches; a difference in
    // letter case does not.
    return sql.toString().simplified() == expected.simplified();
}

} // namespace

bool recognise(const QString& type, const QString& name, const QString& table, const QVariant& sql,
               QStringList* seen)
{
    const bool isTable = type == QLatin1String("table");
    const bool isIndex = type == QLatin1String("index");
    bool known = false;
    if (isTable && name == Observations::TableName) {
        known = sameSql(sql, Observations::createTableSql());
    } else if (isIndex && name == QLatin1String("sqlite_autoindex_OBSERVACIONES_1")) {
        // An automatic index has no SQL text of its own in sqlite_master, so it is accepted only
        // when its sql is null and it belongs to the observations table.
        known = table == Observations::TableName && sql.isNull();
    } else if (isTable && name == Photos::TableName) {
        known = sameSql(sql, Photos::createTableSql());
    } else if (isIndex && name == Photos::IndexName) {
        known = table == Photos::TableName && sameSql(sql, Photos::createIndexSql());
    }
    if (known) {
        *seen << name;
    }
    return known;
}

QString incomplete(const QStringList& seen)
{
    const bool observations = seen.contains(Observations::TableName);
    // A table and its index must be seen together; a table without its index, or an index without
    // its table, returns that table's name. Example: if seen holds only Photos::IndexName, the
    // second test differs and Photos::TableName is returned.
    if (observations != seen.contains(QStringLiteral("sqlite_autoindex_OBSERVACIONES_1"))) {
        return Observations::TableName;
    }
    if (seen.contains(Photos::TableName) != seen.contains(Photos::IndexName)) {
        return Photos::TableName;
    }
    return {};
}

bool deleteOf(Connection* db, const QString& grupo, const QString& numP, DbError* error)
{
    // Short-circuits: if the observations step fails, photos are not touched and error holds that
    // first failure. Rolling back any partial work is left to the caller's transaction.
    return Observations::deleteOf(db, grupo, numP, error) &&
           Photos::deleteOf(db, grupo, numP, error);
}

bool move(Connection* db, const QString& oldGrupo, const QString& oldNumP, const QString& newGrupo,
          const QString& newNumP, DbError* error)
{
    return Observations::move(db, oldGrupo, oldNumP, newGrupo, newNumP, error) &&
           Photos::move(db, oldGrupo, oldNumP, newGrupo, newNumP, error);
}

bool copyWithin(Database* source, Database* dest, DbError* error)
{
    return Observations::copyWithin(source, dest, error) &&
           Photos::copyWithin(source, dest, error);
}

} // namespace desklab::Evidence

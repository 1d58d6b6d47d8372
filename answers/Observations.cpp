/*
 * Keeps the OBSERVACIONES table, one trimmed free text per item of a workstation, in the same way
 * as the measures. A missing table reads as empty and is created only when something is written to
 * a local file. store validates every observation before writing any. Then, in one transaction, it
 * checks that each workstation is reachable and replaces each item's row, so an empty text deletes
 * it. deleteOf and move keep observations with their workstation, and copyWithin carries them into
 * another database without overwriting.
 */
#include "answers/Observations.h"

#include "answers/Medidas.h"
#include "platform/db/Transaction.h"

namespace desklab::Observations {

const QString TableName = QStringLiteral("OBSERVACIONES");

namespace {

// Unlike MEDIDAS, every row must hold a text of 1 to 250 characters, so an empty observation
// exists only as a missing row.
const char* const TableSql =
    "CREATE TABLE OBSERVACIONES ("
    "grupo TEXT NOT NULL COLLATE NOCASE CONSTRAINT grupo_largo CHECK (length(grupo) <= 3), "
    "num_p TEXT NOT NULL COLLATE NOCASE CONSTRAINT num_p_largo CHECK (length(num_p) <= 9), "
    "numero TEXT NOT NULL COLLATE NOCASE CONSTRAINT numero_largo "
    "CHECK (length(numero) BETWEEN 1 AND 4), "
    "texto TEXT NOT NULL CONSTRAINT texto_largo CHECK (length(texto) BETWEEN 1 AND 250), "
    "PRIMARY KEY (grupo, num_p, numero))";

// Each row's four columns are taken by index, in the order every SELECT below lists them: grupo,
// num_p, numero, texto.
bool readRows(Connection* db, const QString& sql, const QVariantList& params,
              QList<Observation>* list, DbError* error)
{
    list->clear();
    if (!exists(db)) {
        return true;
    }
    return db->forEach(
        sql, params,
        [list](const DbRow& r) {
            *list << Observation{r.value(0).toString(), r.value(1).toString(),
                                 r.value(2).toString(), r.value(3).toString()};
        },
        error);
}

// The workstation must be in the store and, under a user key, the user's own. A server
// shows the role only the workstations it may write to.
bool workstationReachable(Connection* db, const QString& grupo, const QString& numP,
                          const QString* user, DbError* error)
{
    QString sql = QStringLiteral("SELECT count(*) FROM RESPUESTAS WHERE grupo = ? AND num_p = ?");
    QVariantList params{grupo, numP};
    if (user) {
        sql += QStringLiteral(" AND ") + db->sameValue(QStringLiteral("USUARIO"));
        params << *user;
    }
    return db->scalar(sql, params, error).toInt() > 0;
}

bool refuse(QString* message, const QString& text)
{
    if (message) {
        *message = text;
    }
    return false;
}

} // namespace

QString createTableSql()
{
    return QString::fromLatin1(TableSql);
}

bool exists(Connection* db)
{
    return db->hasTable(QStringLiteral("OBSERVACIONES"));
}

bool ensureTable(Connection* db, DbError* error)
{
    if (exists(db)) {
        return true;
    }
    return db->isServer() ? Medidas::missingOnServer(QStringLiteral("observaciones"), error)
                          : db->exec(createTableSql(), {}, error);
}

// Control characters are sought in the untrimmed text, but the length is measured after trimming,
// as storeWithin writes it. So 252 characters with one blank at each end pass as 250.
QString validate(const QString& text)
{
    if (Medidas::hasControlCharacter(text)) {
        return Medidas::ControlCharacterMessage;
    }
    if (text.trimmed().size() > TextLength) {
        return QStringLiteral("La observación tiene más de %1 caracteres").arg(TextLength);
    }
    return {};
}

// The keys are lower-cased item numbers, so a lookup must lower-case too. The NOCASE key allows
// one row per item in any case, so no text is lost.
bool readWorkstation(Connection* db, const QString& grupo, const QString& numP,
                     QMap<QString, QString>* byItem, DbError* error)
{
    QList<Observation> list;
    byItem->clear();
    if (!readRows(db,
                  QStringLiteral("SELECT grupo, num_p, numero, texto FROM OBSERVACIONES "
                                 "WHERE grupo = ? AND num_p = ?"),
                  {grupo, numP}, &list, error)) {
        return false;
    }
    for (const Observation& o : list) {
        byItem->insert(o.numero.toLower(), o.texto);
    }
    return true;
}

// numero sorts by natural order here, unlike in the measures' readAll, and there is no group
// filter.
bool readAll(Connection* db, const QString* user, QList<Observation>* list, DbError* error)
{
    QString sql = QStringLiteral(
        "SELECT o.grupo, o.num_p, o.numero, o.texto FROM OBSERVACIONES o WHERE EXISTS "
        "(SELECT 1 FROM RESPUESTAS r WHERE r.grupo = o.grupo AND r.num_p = o.num_p");
    QVariantList params;
    if (user) {
        sql += QStringLiteral(" AND ") + db->sameValue(QStringLiteral("r.USUARIO"));
        params << *user;
    }
    sql += QStringLiteral(") ORDER BY %1, %2, %3")
               .arg(db->naturalOrder(QStringLiteral("o.grupo")),
                    db->naturalOrder(QStringLiteral("o.num_p")),
                    db->naturalOrder(QStringLiteral("o.numero")));
    return readRows(db, sql, params, list, error);
}

bool storeWithin(Connection* db, const Observation& o, DbError* error)
{
    // A blank text with no table has nothing to delete, so no table is created just to stay empty.
    const QString text = o.texto.trimmed();
    if (text.isEmpty() && !exists(db)) {
        return true;
    }
    // Deleting before inserting replaces any earlier text of the item; an empty text stops after
    // the delete.
    if (!ensureTable(db, error) ||
        !db->exec(QStringLiteral("DELETE FROM OBSERVACIONES WHERE grupo = ? AND num_p = ? AND "
                                 "numero = ?"),
                  {o.grupo, o.numP, o.numero}, error)) {
        return false;
    }
    return text.isEmpty() ||
           db->exec(QStringLiteral("INSERT INTO OBSERVACIONES (grupo, num_p, numero, texto) "
                                   "VALUES (?, ?, ?, ?)"),
                    {o.grupo, o.numP, o.numero, text}, error);
}

bool store(Connection* db, const QList<Observation>& list, const QString* user, QString* message,
           DbError* error)
{
    // Every observation is validated before the transaction begins, so one invalid text keeps all
    // of them from being written.
    for (const Observation& o : list) {
        const QString invalid = validate(o.texto);
        if (!invalid.isEmpty()) {
            return refuse(message, invalid);
        }
    }
    // A local error stands in when the caller passes none, so e->description is always there for
    // the message.
    DbError local;
    DbError* e = error ? error : &local;
    Transaction work(db);
    if (!work.begin(e)) {
        return refuse(message, e->description);
    }
    for (const Observation& o : list) {
        // Reachability is checked for each observation, inside the transaction, before its row is
        // touched.
        if (!workstationReachable(db, o.grupo, o.numP, user, e)) {
            return refuse(message, QStringLiteral("El puesto no existe o no es de este usuario"));
        }
        if (!storeWithin(db, o, e)) {
            return refuse(message, e->description);
        }
    }
    // A failed commit still answers false, with the database's description as the message.
    return work.commit(e) || refuse(message, e->description);
}

bool deleteOf(Connection* db, const QString& grupo, const QString& numP, DbError* error)
{
    return !exists(db) ||
           db->exec(QStringLiteral("DELETE FROM OBSERVACIONES WHERE grupo = ? AND num_p = ?"),
                    {grupo, numP}, error);
}

bool move(Connection* db, const QString& oldGrupo, const QString& oldNumP, const QString& newGrupo,
          const QString& newNumP, DbError* error)
{
    return !exists(db) ||
           db->exec(QStringLiteral("UPDATE OBSERVACIONES SET grupo = ?, num_p = ? WHERE "
                                   "grupo = ? AND num_p = ?"),
                    {newGrupo, newNumP, oldGrupo, oldNumP}, error);
}

// Runs no transaction of its own. Source texts are inserted as stored, only for workstations dest
// holds. INSERT OR IGNORE keeps a text dest already has for the same item, and the first failure
// stops the loop.
bool copyWithin(Database* source, Database* dest, DbError* error)
{
    QList<Observation> list;
    if (!readRows(source, QStringLiteral("SELECT grupo, num_p, numero, texto FROM OBSERVACIONES"),
                  {}, &list, error)) {
        return false;
    }
    if (list.isEmpty()) {
        return true;
    }
    bool ok = ensureTable(dest, error);
    for (const Observation& o : list) {
        if (!ok) {
            break;
        }
        ok = dest->exec(QStringLiteral("INSERT OR IGNORE INTO OBSERVACIONES (grupo, num_p, numero, "
                                       "texto) SELECT ?, ?, ?, ? WHERE EXISTS (SELECT 1 FROM "
                                       "RESPUESTAS WHERE grupo = ? AND num_p = ?)"),
                        {o.grupo, o.numP, o.numero, o.texto, o.grupo, o.numP}, error);
    }
    return ok;
}

} // namespace desklab::Observations

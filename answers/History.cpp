/*
 * Keeps each workstation's past evaluations in HISTORIAL beside the current one in RESPUESTAS.
 * SEGUIMIENTO holds, per workstation, the current visit's reason, its evaluator and a hand-set
 * next date, and OPCIONES holds the file's settings. ensureTables creates all four objects
 * together the first time a writer needs them, and readers first check exists() and give empty
 * results or defaults when there is no HISTORIAL. newVisit validates the visit, reads the current
 * row under the owner condition, refuses when it cannot proceed, and otherwise moves the row into
 * HISTORIAL inside one transaction. copyRows streams rows between databases for merges and
 * exports, and isHistoryObject lets the schema check accept exactly these objects.
 */
#include "answers/History.h"

#include "answers/Medidas.h"
#include "platform/db/Transaction.h"

namespace desklab::History {

// These texts must match the CHECK lists in HistoryTableSql and TrackingTableSql character for
// character. Changing one also changes the definition that isHistoryObject compares, so files that
// already exist would stop matching.
const QString Initial = QStringLiteral("Inicial");
const QString Periodic = QStringLiteral("Periódica");
const QString Changed = QStringLiteral("Cambio en el puesto");
const QString Discomfort = QStringLiteral("Molestias del trabajador");
const QString AfterMeasures = QStringLiteral("Tras medidas correctoras");

QStringList reasons()
{
    // validate accepts a reason only if this list contains it exactly, so a case difference makes
    // the reason invalid.
    return {Initial, Periodic, Changed, Discomfort, AfterMeasures};
}

namespace {

// Every text keeps within its size and every date is an ISO date, whatever program writes the
// file; the reasons are the five the program offers.
const char* const HistoryTableSql =
    "CREATE TABLE HISTORIAL ("
    "grupo TEXT NOT NULL COLLATE NOCASE CONSTRAINT grupo_largo CHECK (length(grupo) <= 3), "
    "num_p TEXT NOT NULL COLLATE NOCASE CONSTRAINT num_p_largo CHECK (length(num_p) <= 9), "
    "fecha TEXT NOT NULL CONSTRAINT fecha_fecha "
    "CHECK (length(fecha) = 10 AND date(fecha, '+0 days') IS fecha), "
    "Preguntas TEXT CONSTRAINT Preguntas_largo CHECK (length(Preguntas) <= 90), "
    "motivo TEXT NOT NULL CONSTRAINT motivo_valor CHECK (motivo IN ('Inicial', 'Periódica', "
    "'Cambio en el puesto', 'Molestias del trabajador', 'Tras medidas correctoras')), "
    "evaluador TEXT CONSTRAINT evaluador_largo CHECK (length(evaluador) <= 60))";

// Fits read's lookup by pair ordered by date. HISTORIAL has no primary key, so several rows per
// pair, or even identical rows, are allowed.
const char* const HistoryIndexSql =
    "CREATE INDEX HISTORIAL_PUESTO ON HISTORIAL (grupo, num_p, fecha)";

// The NOCASE primary key gives one row per pair regardless of case. trackingRow's INSERT OR IGNORE
// and the DELETE in move both rely on it. A NULL motivo or proxima means nothing is recorded.
const char* const TrackingTableSql =
    "CREATE TABLE SEGUIMIENTO ("
    "grupo TEXT NOT NULL COLLATE NOCASE CONSTRAINT grupo_largo CHECK (length(grupo) <= 3), "
    "num_p TEXT NOT NULL COLLATE NOCASE CONSTRAINT num_p_largo CHECK (length(num_p) <= 9), "
    "motivo TEXT CONSTRAINT motivo_valor CHECK (motivo IS NULL OR motivo IN ('Inicial', "
    "'Periódica', 'Cambio en el puesto', 'Molestias del trabajador', "
    "'Tras medidas correctoras')), "
    "evaluador TEXT CONSTRAINT evaluador_largo CHECK (length(evaluador) <= 60), "
    "proxima TEXT CONSTRAINT proxima_fecha CHECK (proxima IS NULL OR "
    "(length(proxima) = 10 AND date(proxima, '+0 days') IS proxima)), "
    "PRIMARY KEY (grupo, num_p))";

// clave is the primary key, so setIntervalMonths's INSERT OR REPLACE overwrites the single row for
// a key.
const char* const OptionsTableSql =
    "CREATE TABLE OPCIONES ("
    "clave TEXT NOT NULL PRIMARY KEY CONSTRAINT clave_largo CHECK (length(clave) <= 30), "
    "valor TEXT CONSTRAINT valor_largo CHECK (length(valor) <= 250))";

const QString IntervalKey = QStringLiteral("intervalo_meses");

// Stores empty text as NULL, which passes the length CHECKs; reading it back with toString gives
// an empty string again.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}
// A valid date becomes "yyyy-MM-dd", ten characters, which satisfies the fecha and proxima CHECKs.
// An invalid date becomes NULL, which HISTORIAL.fecha (NOT NULL) would reject.
QVariant dateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

// The owner condition of restricted mode: the key compares exactly, as the view does.
QString ownerCondition(const QString* user, QVariantList* params)
{
    // A null user means unrestricted mode: no condition is added and params is left as it was.
    if (!user) {
        return {};
    }
    *params << *user;
    return QStringLiteral(" AND USUARIO = ? COLLATE BINARY");
}

// Makes sure the workstation has its SEGUIMIENTO row (the engine of older files has no
// upsert), so that an UPDATE can set its fields.
bool trackingRow(Connection* db, const QString& grupo, const QString& numP, DbError* error)
{
    return db->exec(QStringLiteral("INSERT OR IGNORE INTO SEGUIMIENTO (grupo, num_p) VALUES (?, ?)"),
                    {grupo, numP}, error);
}

} // namespace

namespace {

// A definition as the catalogue compares it: UTF-8 (the reasons hold accents), blanks
// normalised.
QString definition(const char* sql)
{
    // simplified() trims the text and collapses each run of whitespace to one space, so spacing
    // differences in the stored definition do not matter.
    return QString::fromUtf8(sql).simplified();
}

} // namespace

// Accepts six objects: the three tables, HISTORIAL_PUESTO, and the two automatic indexes for the
// primary keys of SEGUIMIENTO and OPCIONES, which have no SQL text. HISTORIAL has no primary key,
// so it has no such index. count rises only for an accepted object.
bool isHistoryObject(const QString& type, const QString& name, const QString& table,
                     const QVariant& sql, int* count)
{
    // A NULL sql gives an empty text, which matches none of the definitions; only the automatic
    // indexes are accepted through sql.isNull().
    const QString text = sql.toString().simplified();
    const bool known =
        (type == QLatin1String("table") &&
         ((name == QLatin1String("HISTORIAL") && text == definition(HistoryTableSql)) ||
          (name == QLatin1String("SEGUIMIENTO") && text == definition(TrackingTableSql)) ||
          (name == QLatin1String("OPCIONES") && text == definition(OptionsTableSql)))) ||
        (type == QLatin1String("index") && name == QLatin1String("HISTORIAL_PUESTO") &&
         table == QLatin1String("HISTORIAL") && text == definition(HistoryIndexSql)) ||
        (type == QLatin1String("index") && sql.isNull() &&
         ((name == QLatin1String("sqlite_autoindex_SEGUIMIENTO_1") &&
           table == QLatin1String("SEGUIMIENTO")) ||
          (name == QLatin1String("sqlite_autoindex_OPCIONES_1") &&
           table == QLatin1String("OPCIONES"))));
    if (known) {
        ++*count;
    }
    return known;
}

int historyObjectCount()
{
    // Three tables, one named index and two automatic indexes; this must stay equal to what
    // isHistoryObject accepts.
    return 6;
}

bool exists(Connection* db)
{
    // Only HISTORIAL is looked for; the other three objects are assumed to be present because
    // ensureTables creates them right after it.
    return db->hasTable(QStringLiteral("HISTORIAL"));
}

bool ensureTables(Connection* db, DbError* error)
{
    // Returns at once when HISTORIAL exists, without looking for the other tables.
    if (exists(db)) {
        return true;
    }
    // && stops at the first failing statement, leaving its error. fromUtf8 is needed for the two
    // statements whose reasons carry accents; the other two are ASCII.
    return db->exec(QString::fromUtf8(HistoryTableSql), {}, error) &&
           db->exec(QString::fromLatin1(HistoryIndexSql), {}, error) &&
           db->exec(QString::fromUtf8(TrackingTableSql), {}, error) &&
           db->exec(QString::fromLatin1(OptionsTableSql), {}, error);
}

namespace {

// Column order matches the SELECT lists in read and readAllPast. An unparsable fecha gives an
// invalid QDate, and current stays false.
Evaluation pastFromRow(const DbRow& r)
{
    Evaluation e;
    e.grupo = r.value(0).toString();
    e.numP = r.value(1).toString();
    e.fecha = QDate::fromString(r.value(2).toString(), Qt::ISODate);
    e.preguntas = r.value(3).toString();
    e.motivo = r.value(4).toString();
    e.evaluador = r.value(5).toString();
    return e;
}

// The reason and evaluator recorded for the current evaluation; without a record, "Inicial"
// for a workstation with no past evaluation and "Periódica" otherwise.
void currentVisit(Connection* db, const QString& grupo, const QString& numP, int past,
                  QString* motivo, QString* evaluador)
{
    // Cleared first so that values from the caller never survive when no row is found.
    motivo->clear();
    evaluador->clear();
    if (exists(db)) {
        db->forEach(QStringLiteral("SELECT motivo, evaluador FROM SEGUIMIENTO WHERE grupo = ? AND "
                                   "num_p = ?"),
                    {grupo, numP},
                    [&](const DbRow& r) {
                        *motivo = r.value(0).toString();
                        *evaluador = r.value(1).toString();
                    },
                    nullptr);
    }
    // Covers both a missing row and a NULL motivo stored by setCurrentVisit. For example, past 0
    // gives "Inicial" and past 2 gives "Periódica"; the evaluator stays as read, or empty.
    if (motivo->isEmpty()) {
        *motivo = past == 0 ? Initial : Periodic;
    }
}

// The workstation's current row: found (and the user's own) or not.
bool readCurrent(Connection* db, const QString& grupo, const QString& numP, const QString* user,
                 Evaluation* e, bool* found, DbError* error)
{
    // The pair comes first so that the user appended by ownerCondition lines up with the third
    // placeholder.
    QVariantList params{grupo, numP};
    const QString sql = QStringLiteral("SELECT grupo, num_p, FEC_EVALUA, Preguntas FROM "
                                       "RESPUESTAS WHERE grupo = ? AND num_p = ?") +
                        ownerCondition(user, &params);
    *found = false;
    // The return value reports whether the query succeeded, not whether a row was found. found
    // stays false when the workstation is missing or belongs to another user; if several rows
    // match, the last one wins.
    return db->forEach(
        sql, params,
        [&](const DbRow& r) {
            *found = true;
            e->grupo = r.value(0).toString();
            e->numP = r.value(1).toString();
            e->fecha = QDate::fromString(r.value(2).toString(), Qt::ISODate);
            e->preguntas = r.value(3).toString();
            e->current = true;
        },
        error);
}

} // namespace

bool read(Connection* db, const QString& grupo, const QString& numP, const QString* user,
          QList<Evaluation>* evaluations, DbError* error)
{
    evaluations->clear();
    Evaluation current;
    bool found = false;
    if (!readCurrent(db, grupo, numP, user, &current, &found, error)) {
        return false;
    }
    // A missing workstation, or one owned by someone else in restricted mode, gives an empty list
    // and success, and no history is read.
    if (!found) {
        return true;
    }
    // ISO dates sort as text in date order; rowid breaks ties between same-day rows by insertion
    // order.
    if (exists(db) &&
        !db->forEach(QStringLiteral("SELECT grupo, num_p, fecha, Preguntas, motivo, evaluador "
                                    "FROM HISTORIAL WHERE grupo = ? AND num_p = ? "
                                    "ORDER BY fecha, rowid"),
                     {grupo, numP}, [&](const DbRow& r) { *evaluations << pastFromRow(r); },
                     error)) {
        return false;
    }
    // The current evaluation is listed only when it has a date or non-blank answers. Its reason
    // defaults according to the past count, so a first visit with no record shows "Inicial".
    if (current.fecha.isValid() || !current.preguntas.trimmed().isEmpty()) {
        currentVisit(db, grupo, numP, int(evaluations->size()), &current.motivo,
                     &current.evaluador);
        *evaluations << current;
    }
    return true;
}

bool readAllPast(Connection* db, const QString* user, QList<Evaluation>* evaluations,
                 DbError* error)
{
    evaluations->clear();
    if (!exists(db)) {
        return true;
    }
    QVariantList params;
    QString sql = QStringLiteral("SELECT h.grupo, h.num_p, h.fecha, h.Preguntas, h.motivo, "
                                 "h.evaluador FROM HISTORIAL h");
    // In restricted mode a history kept for a deleted workstation has no RESPUESTAS row, so it is
    // left out; without a user it is included.
    if (user) {
        sql += QStringLiteral(" WHERE EXISTS (SELECT 1 FROM RESPUESTAS r WHERE r.grupo = h.grupo "
                              "AND r.num_p = h.num_p AND r.USUARIO = ? COLLATE BINARY)");
        params << *user;
    }
    // Sorted by group and number under the NUMERICO collation, then by date and insertion order.
    sql += QStringLiteral(" ORDER BY h.grupo COLLATE NUMERICO, h.num_p COLLATE NUMERICO, h.fecha, "
                          "h.rowid");
    return db->forEach(
        sql, params, [&](const DbRow& r) { *evaluations << pastFromRow(r); }, error);
}

QString validate(const Visit& visit)
{
    // Checks run in order and only the first failure is returned. An empty evaluator is accepted
    // and is later stored as NULL.
    if (!reasons().contains(visit.motivo)) {
        return QStringLiteral("Motivo no válido: %1 (%2)")
            .arg(visit.motivo, reasons().join(QStringLiteral(", ")));
    }
    if (visit.evaluador.size() > EvaluatorLength) {
        return QStringLiteral("El nombre del evaluador tiene más de %1 caracteres")
            .arg(EvaluatorLength);
    }
    if (Medidas::hasControlCharacter(visit.evaluador)) {
        return Medidas::ControlCharacterMessage;
    }
    return {};
}

namespace {

// Why the stored evaluation cannot start a new visit; empty when it can.
QString refusalFor(bool found, const Evaluation& current, const Visit& visit)
{
    // The same message serves for a missing workstation and for another user's, because
    // readCurrent cannot tell them apart.
    if (!found) {
        return QStringLiteral("El puesto no existe o no es de este usuario");
    }
    // Both are required because the move inserts the current date into HISTORIAL.fecha, which is
    // NOT NULL.
    if (!current.fecha.isValid() || current.preguntas.trimmed().isEmpty()) {
        return QStringLiteral("El puesto no tiene una evaluación guardada con fecha");
    }
    // An undated visit skips the comparison, and a visit on the same day as the stored evaluation
    // is allowed.
    if (visit.fecha.isValid() && visit.fecha < current.fecha) {
        return QStringLiteral("La fecha de la nueva evaluación (%1) es anterior a la de la "
                              "evaluación guardada (%2)")
            .arg(visit.fecha.toString(QStringLiteral("dd/MM/yyyy")),
                 current.fecha.toString(QStringLiteral("dd/MM/yyyy")));
    }
    return {};
}

// The current evaluation into HISTORIAL, the new visit onto the workstation.
bool moveIntoHistory(Connection* db, const Evaluation& current, const Visit& visit,
                     DbError* error)
{
    QString motivo;
    QString evaluador;
    // Read before SEGUIMIENTO is overwritten below, and with the count taken before the insert, so
    // the archived row keeps the reason it was made with. For example, with no past rows and no
    // record, it is archived as "Inicial".
    currentVisit(db, current.grupo, current.numP, pastCount(db, current.grupo, current.numP),
                 &motivo, &evaluador);
    // The RESPUESTAS update keeps the answers only with keepAnswers, and dates them with the new
    // visit's date, or NULL when that date is invalid. proxima is reset so that a date set for the
    // old visit does not carry over.
    return db->exec(QStringLiteral("INSERT INTO HISTORIAL (grupo, num_p, fecha, Preguntas, "
                                   "motivo, evaluador) VALUES (?, ?, ?, ?, ?, ?)"),
                    {current.grupo, current.numP, dateOrNull(current.fecha), current.preguntas,
                     motivo, textOrNull(evaluador)},
                    error) &&
           db->exec(QStringLiteral("UPDATE RESPUESTAS SET Preguntas = ?, FEC_EVALUA = ? WHERE "
                                   "grupo = ? AND num_p = ?"),
                    {visit.keepAnswers ? QVariant(current.preguntas) : QVariant(),
                     dateOrNull(visit.fecha), current.grupo, current.numP},
                    error) &&
           trackingRow(db, current.grupo, current.numP, error) &&
           db->exec(QStringLiteral("UPDATE SEGUIMIENTO SET motivo = ?, evaluador = ?, proxima = "
                                   "NULL WHERE grupo = ? AND num_p = ?"),
                    {visit.motivo, textOrNull(visit.evaluador), current.grupo, current.numP},
                    error);
}

} // namespace

QString newVisit(Connection* db, const QString& grupo, const QString& numP, const QString* user,
                 const Visit& visit, DbError* error)
{
    // Validation happens before the transaction, so invalid input touches nothing.
    const QString invalid = validate(visit);
    if (!invalid.isEmpty()) {
        return invalid;
    }
    Transaction work(db);
    if (!work.begin(error)) {
        // error may be null, so a generic message stands in for its description.
        return error ? error->description : QStringLiteral("No se pudo escribir en el archivo");
    }
    Evaluation current;
    bool found = false;
    // The row is read inside the transaction, so the refusal check and the move see the same data.
    if (!readCurrent(db, grupo, numP, user, &current, &found, error)) {
        return error ? error->description : QStringLiteral("No se pudo leer el archivo");
    }
    const QString refusal = refusalFor(found, current, visit);
    if (!refusal.isEmpty()) {
        return refusal;
    }
    // Table creation runs inside the same transaction, and the commit happens only after every
    // write succeeds.
    if (!ensureTables(db, error) || !moveIntoHistory(db, current, visit, error) ||
        !work.commit(error)) {
        return error ? error->description : QStringLiteral("No se pudo escribir en el archivo");
    }
    return {};
}

bool setCurrentVisit(Connection* db, const QString& grupo, const QString& numP,
                     const QString& motivo, const QString& evaluador, DbError* error)
{
    // Has no transaction of its own. An empty motivo is stored as NULL, so currentVisit later
    // falls back to its default. A reason outside the five fails the CHECK and returns false.
    return ensureTables(db, error) &&
           trackingRow(db, grupo, numP, error) &&
           db->exec(QStringLiteral("UPDATE SEGUIMIENTO SET motivo = ?, evaluador = ? WHERE "
                                   "grupo = ? AND num_p = ?"),
                    {textOrNull(motivo), textOrNull(evaluador), grupo, numP}, error);
}

bool deleteOf(Connection* db, const QString& grupo, const QString& numP, bool withHistory,
              DbError* error)
{
    if (!exists(db)) {
        return true;
    }
    // Without withHistory, the HISTORIAL rows stay. If a workstation is later added at the same
    // pair, read shows them as its past once its RESPUESTAS row exists.
    const QVariantList pair{grupo, numP};
    // The current visit's record goes with the workstation in any case: it described answers
    // that are gone.
    return db->exec(QStringLiteral("DELETE FROM SEGUIMIENTO WHERE grupo = ? AND num_p = ?"), pair,
                    error) &&
           (!withHistory ||
            db->exec(QStringLiteral("DELETE FROM HISTORIAL WHERE grupo = ? AND num_p = ?"), pair,
                     error));
}

bool move(Connection* db, const QString& oldGrupo, const QString& oldNumP,
          const QString& newGrupo, const QString& newNumP, DbError* error)
{
    if (!exists(db)) {
        return true;
    }
    // All three statements bind new, new, old, old. The DELETE keeps the row when the new pair
    // equals the old one under NOCASE, for example ("A","1") to ("a","1"); without the DELETE, the
    // UPDATE could break SEGUIMIENTO's primary key. HISTORIAL rows are relabelled and join any
    // history already kept at the new pair.
    const QVariantList params{newGrupo, newNumP, oldGrupo, oldNumP};
    // A record left at the new pair by a workstation deleted earlier makes way first.
    return db->exec(QStringLiteral("DELETE FROM SEGUIMIENTO WHERE grupo = ? AND num_p = ? AND "
                                   "NOT (grupo = ? AND num_p = ?)"),
                    params, error) &&
           db->exec(QStringLiteral("UPDATE SEGUIMIENTO SET grupo = ?, num_p = ? WHERE grupo = ? "
                                   "AND num_p = ?"),
                    params, error) &&
           db->exec(QStringLiteral("UPDATE HISTORIAL SET grupo = ?, num_p = ? WHERE grupo = ? AND "
                                   "num_p = ?"),
                    params, error);
}

int pastCount(Connection* db, const QString& grupo, const QString& numP)
{
    // Without the tables the count is 0, which makes currentVisit choose "Inicial".
    if (!exists(db)) {
        return 0;
    }
    return db->scalar(QStringLiteral("SELECT count(*) FROM HISTORIAL WHERE grupo = ? AND "
                                     "num_p = ?"),
                      {grupo, numP})
        .toInt();
}

namespace {

// Streams the rows of `select` from source into `insert` on dest.
bool copyRows(Database* source, Database* dest, const QString& select, const QString& insert,
              DbError* error)
{
    // After the first failed insert, ok turns false and the remaining rows are skipped. Values are
    // bound in column order, so the select and the insert must list matching columns.
    bool ok = true;
    DbError readError;
    const bool read = source->forEach(
        select, {},
        [&](const DbRow& r) {
            if (ok) {
                ok = dest->exec(insert, QVariantList(r.begin(), r.end()), error);
            }
        },
        &readError);
    // The insert error is kept unless the read itself failed, in which case the read error
    // replaces it.
    if (!read && error) {
        *error = readError;
    }
    return read && ok;
}

// The merge takes only what belongs to a workstation the source holds (and so has just
// copied): a history the source kept for a deleted workstation must not land on one of the
// destination's own.
QString heldBySource(bool heldOnly)
{
    // The subquery runs on the source, against its own RESPUESTAS. The alias t and the WHERE are
    // appended straight after the table name, before any ORDER BY.
    return heldOnly ? QStringLiteral(" t WHERE EXISTS (SELECT 1 FROM RESPUESTAS r WHERE "
                                     "r.grupo = t.grupo AND r.num_p = t.num_p)")
                    : QString();
}

} // namespace

bool copyWithin(Database* source, Database* dest, bool heldOnly, DbError* error)
{
    if (!exists(source)) {
        return true;
    }
    // Taken before ensureTables, which would otherwise always make dest look as if it had the
    // tables. A dest that already had the history keeps its own options, and an existing
    // SEGUIMIENTO row in dest wins through OR IGNORE.
    const bool hadOptions = exists(dest);
    const QString held = heldBySource(heldOnly);
    return ensureTables(dest, error) &&
           copyRows(source, dest,
                    QStringLiteral("SELECT grupo, num_p, fecha, Preguntas, motivo, evaluador FROM "
                                   "HISTORIAL") +
                        held + QStringLiteral(" ORDER BY rowid"),
                    QStringLiteral("INSERT INTO HISTORIAL (grupo, num_p, fecha, Preguntas, motivo, "
                                   "evaluador) VALUES (?, ?, ?, ?, ?, ?)"),
                    error) &&
           copyRows(source, dest,
                    QStringLiteral("SELECT grupo, num_p, motivo, evaluador, proxima FROM "
                                   "SEGUIMIENTO") +
                        held,
                    QStringLiteral("INSERT OR IGNORE INTO SEGUIMIENTO (grupo, num_p, motivo, "
                                   "evaluador, proxima) VALUES (?, ?, ?, ?, ?)"),
                    error) &&
           (hadOptions ||
            copyRows(source, dest, QStringLiteral("SELECT clave, valor FROM OPCIONES"),
                     QStringLiteral("INSERT OR IGNORE INTO OPCIONES (clave, valor) VALUES (?, ?)"),
                     error));
}

bool copy(Database* source, Database* dest, bool heldOnly, DbError* error)
{
    // Only dest is covered by the transaction; the source is only read.
    Transaction work(dest);
    return work.begin(error) && copyWithin(source, dest, heldOnly, error) && work.commit(error);
}

bool writeExportTable(Connection* source, const QString* user, Database* dest, DbError* error)
{
    QList<Evaluation> past;
    if (!exists(source)) {
        return true;
    }
    // The export table has no constraints. It is created only after the read succeeded and is
    // filled in readAllPast's order.
    if (!readAllPast(source, user, &past, error) ||
        !dest->exec(QStringLiteral("CREATE TABLE HISTORIAL (grupo TEXT, num_p TEXT, fecha TEXT, "
                                   "Preguntas TEXT, motivo TEXT, evaluador TEXT)"),
                    {}, error)) {
        return false;
    }
    for (const Evaluation& e : past) {
        if (!dest->exec(QStringLiteral("INSERT INTO HISTORIAL VALUES (?, ?, ?, ?, ?, ?)"),
                        {e.grupo, e.numP, dateOrNull(e.fecha), e.preguntas, e.motivo,
                         textOrNull(e.evaluador)},
                        error)) {
            return false;
        }
    }
    return true;
}

int intervalMonths(Connection* db)
{
    if (!exists(db)) {
        return DefaultIntervalMonths;
    }
    bool ok = false;
    const int months = db->scalar(QStringLiteral("SELECT valor FROM OPCIONES WHERE clave = ?"),
                                  {IntervalKey})
                           .toString()
                           .toInt(&ok);
    // The value is stored as text. A missing row, non-numeric text or a value of 0 or less gives
    // the default; for example "6" gives 6 and "0" gives 24.
    return ok && months > 0 ? months : DefaultIntervalMonths;
}

bool setIntervalMonths(Connection* db, int months, DbError* error)
{
    Transaction work(db);
    // months is not checked here; a value of 0 or less is stored but reads back as the default.
    return work.begin(error) && ensureTables(db, error) &&
           db->exec(QStringLiteral("INSERT OR REPLACE INTO OPCIONES (clave, valor) VALUES (?, ?)"),
                    {IntervalKey, QString::number(months)}, error) &&
           work.commit(error);
}

QDate nextDate(Connection* db, const QString& grupo, const QString& numP)
{
    if (!exists(db)) {
        return {};
    }
    // A missing row or a NULL proxima gives empty text, which parses to an invalid date.
    return QDate::fromString(
        db->scalar(QStringLiteral("SELECT proxima FROM SEGUIMIENTO WHERE grupo = ? AND num_p = ?"),
                   {grupo, numP})
            .toString(),
        Qt::ISODate);
}

bool setNextDate(Connection* db, const QString& grupo, const QString& numP, const QDate& date,
                 DbError* error)
{
    Transaction work(db);
    // An invalid date binds NULL and clears the hand-set date; trackingRow first makes sure the
    // row that the UPDATE needs exists.
    return work.begin(error) && ensureTables(db, error) &&
           trackingRow(db, grupo, numP, error) &&
           db->exec(QStringLiteral("UPDATE SEGUIMIENTO SET proxima = ? WHERE grupo = ? AND "
                                   "num_p = ?"),
                    {dateOrNull(date), grupo, numP}, error) &&
           work.commit(error);
}

} // namespace desklab::History

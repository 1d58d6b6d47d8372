/*
 * Keeps the MEDIDAS table of corrective measures: its schema, reading one workstation's or all
 * visible measures, and storing one edited measure with an original-value check. store works
 * inside one transaction. It validates the trimmed values, confirms the workstation is reachable
 * and creates the table if needed. It then removes the row only if it still holds what was read,
 * and inserts the new values unless they are blank. deleteMeasuresOf and moveMeasures keep
 * measures with their workstation, and copyMeasures carries them between databases without
 * overwriting. Every read goes through readRows, so a missing table reads as empty.
 */
#include "answers/Medidas.h"

#include "platform/Clock.h"
#include "platform/db/Transaction.h"

namespace desklab {

// Only the edited fields count. A measure whose text and person are only blanks, with no deadline
// and still Pendiente, is blank whatever its key or fecha, and store then writes no row.
bool Measure::isBlank() const
{
    return medida.trimmed().isEmpty() && responsable.trimmed().isEmpty() && !plazo.isValid() &&
           estado == Medidas::Pending;
}

// Compares the stored flag and the four editable values, leaving out the key and fecha, so two
// reads that differ only in the date of the last change count as the same.
bool Measure::sameValues(const Measure& other) const
{
    return stored == other.stored && medida == other.medida && responsable == other.responsable &&
           plazo == other.plazo && estado == other.estado;
}

namespace Medidas {

const QString Pending = QStringLiteral("Pendiente");
const QString InProgress = QStringLiteral("En curso");
const QString Done = QStringLiteral("Hecha");
const QString ChangedMessage = QStringLiteral("Los datos ya se han modificado, inténtelo de nuevo");

// These three texts must equal the list in the estado CHECK, since validate accepts just what this
// list holds.
QStringList states()
{
    return {Pending, InProgress, Done};
}

namespace {

// The pair compares as the workstation keys do; every text keeps within its size and the
// dates are ISO dates, whatever program writes the file ("IS" because a text that is no date
// gives Null, which a CHECK would let through).
const char* const TableSql =
    "CREATE TABLE MEDIDAS ("
    "grupo TEXT NOT NULL COLLATE NOCASE CONSTRAINT grupo_largo CHECK (length(grupo) <= 3), "
    "num_p TEXT NOT NULL COLLATE NOCASE CONSTRAINT num_p_largo CHECK (length(num_p) <= 9), "
    "numero TEXT NOT NULL COLLATE NOCASE CONSTRAINT numero_largo "
    "CHECK (length(numero) BETWEEN 1 AND 4), "
    "medida TEXT CONSTRAINT medida_largo CHECK (length(medida) <= 250), "
    "responsable TEXT CONSTRAINT responsable_largo CHECK (length(responsable) <= 60), "
    "plazo TEXT CONSTRAINT plazo_fecha CHECK (plazo IS NULL OR "
    "(length(plazo) = 10 AND date(plazo, '+0 days') IS plazo)), "
    "estado TEXT NOT NULL CONSTRAINT estado_valor "
    "CHECK (estado IN ('Pendiente', 'En curso', 'Hecha')), "
    "fecha TEXT CONSTRAINT fecha_fecha CHECK (fecha IS NULL OR "
    "(length(fecha) = 10 AND date(fecha, '+0 days') IS fecha)), "
    "PRIMARY KEY (grupo, num_p, numero))";

// The order fromRow reads by index (0 to 7) and that the eight placeholders of every INSERT
// follow.
const QString Columns =
    QStringLiteral("grupo, num_p, numero, medida, responsable, plazo, estado, fecha");

// An empty text is written as Null, so an empty field and a missing one look the same to sameRow.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}
// A valid date becomes the 10-character ISO text the date CHECKs require.
QVariant dateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

// Null columns come back as empty strings, and a Null date as an invalid QDate. stored is set, so
// a later store of this measure takes the DELETE path.
Measure fromRow(const DbRow& r)
{
    Measure m;
    m.grupo = r.value(0).toString();
    m.numP = r.value(1).toString();
    m.numero = r.value(2).toString();
    m.medida = r.value(3).toString();
    m.responsable = r.value(4).toString();
    m.plazo = QDate::fromString(r.value(5).toString(), Qt::ISODate);
    m.estado = r.value(6).toString();
    m.fecha = QDate::fromString(r.value(7).toString(), Qt::ISODate);
    m.stored = true;
    return m;
}

// The row of the item holding exactly the values read: an empty field (Null) matches Null.
QString sameRow(Connection* db)
{
    // sameValue is used for the three nullable columns because a plain = never matches Null. The
    // key and estado are NOT NULL and compare with =, and fecha is not part of the check.
    return QStringLiteral("grupo = ? AND num_p = ? AND numero = ? AND %1 AND %2 AND %3 AND "
                          "estado = ?")
        .arg(db->sameValue(QStringLiteral("medida")), db->sameValue(QStringLiteral("responsable")),
             db->sameValue(QStringLiteral("plazo")));
}

QVariantList sameRowParams(const Measure& m)
{
    return {m.grupo,
            m.numP,
            m.numero,
            textOrNull(m.medida),
            textOrNull(m.responsable),
            dateOrNull(m.plazo),
            m.estado};
}

// Clears the list first, so a failing query never leaves rows from an earlier read.
bool readRows(Connection* db, const QString& sql, const QVariantList& params,
              QList<Measure>* measures, DbError* error)
{
    measures->clear();
    if (!exists(db)) {
        return true;
    }
    return db->forEach(
        sql, params, [measures](const DbRow& r) { *measures << fromRow(r); }, error);
}

StoreOutcome fail(QString* message, const QString& text, StoreOutcome outcome)
{
    if (message) {
        *message = text;
    }
    return outcome;
}

} // namespace

QString createTableSql()
{
    return QString::fromLatin1(TableSql);
}

bool exists(Connection* db)
{
    return db->hasTable(QStringLiteral("MEDIDAS"));
}

// Always false, so ensureTable and its callers can return it directly as the failure.
bool missingOnServer(const QString& what, DbError* error)
{
    if (error) {
        error->set(DbError::NotADatabase,
                   QStringLiteral("La base de datos del servidor no tiene la tabla de %1 (se crea "
                                  "con desklab-cli server init).")
                       .arg(what));
    }
    return false;
}

bool ensureTable(Connection* db, DbError* error)
{
    if (exists(db)) {
        return true;
    }
    // On a server the answer is false with NotADatabase set; there is never an attempt to create
    // the table.
    return db->isServer() ? missingOnServer(QStringLiteral("medidas"), error)
                          : db->exec(createTableSql(), {}, error);
}

bool readWorkstation(Connection* db, const QString& grupo, const QString& numP,
                     QList<Measure>* measures, DbError* error)
{
    // Ordered by numero as text, so "10" sorts before "9".
    return readRows(db,
                    QStringLiteral("SELECT %1 FROM MEDIDAS WHERE grupo = ? AND num_p = ? "
                                   "ORDER BY numero")
                        .arg(Columns),
                    {grupo, numP}, measures, error);
}

bool readAll(Connection* db, const QString* grupo, const QString* user, QList<Measure>* measures,
             DbError* error)
{
    // The workstation must still be in the file and, in restricted mode, be the user's own:
    // the key compares exactly, as the workstation view does.
    QString sql = QStringLiteral("SELECT %1 FROM MEDIDAS m WHERE EXISTS (SELECT 1 FROM "
                                 "RESPUESTAS r WHERE r.grupo = m.grupo AND r.num_p = m.num_p")
                      .arg(QStringLiteral("m.grupo, m.num_p, m.numero, m.medida, "
                                          "m.responsable, m.plazo, m.estado, m.fecha"));
    // The user clause goes inside the EXISTS, before the closing parenthesis appended below, and
    // the group filter after it. The parameters follow the same order: user first, then grupo.
    QVariantList params;
    if (user) {
        sql += QStringLiteral(" AND ") + db->sameValue(QStringLiteral("r.USUARIO"));
        params << *user;
    }
    sql += QLatin1Char(')');
    if (grupo) {
        sql += QStringLiteral(" AND m.grupo = ?");
        params << *grupo;
    }
    // grupo and num_p use the database's natural order, but numero compares as plain text.
    sql += QStringLiteral(" ORDER BY %1, %2, m.numero")
               .arg(db->naturalOrder(QStringLiteral("m.grupo")),
                    db->naturalOrder(QStringLiteral("m.num_p")));
    return readRows(db, sql, params, measures, error);
}

bool hasControlCharacter(const QString& text)
{
    // Other_Control is the Unicode Cc category: C0 controls such as tab, line feed and escape,
    // delete, and the C1 range. Format characters are not caught.
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

const QString ControlCharacterMessage =
    QStringLiteral("Los datos no pueden contener caracteres de control (saltos de línea, "
                   "tabuladores o secuencias de escape)");

// The checks run in order and only the first problem is reported. numero is sized untrimmed:
// "31ab" passes, "31abc" (5 characters) is refused, and " " is refused as blank.
QString validate(const Measure& m)
{
    if (m.numero.trimmed().isEmpty() || m.numero.size() > 4) {
        return QStringLiteral("Número de pregunta no válido: %1").arg(m.numero);
    }
    if (hasControlCharacter(m.medida) || hasControlCharacter(m.responsable)) {
        return ControlCharacterMessage;
    }
    if (m.medida.size() > MeasureLength) {
        return QStringLiteral("La medida tiene más de %1 caracteres").arg(MeasureLength);
    }
    if (m.responsable.size() > PersonLength) {
        return QStringLiteral("El responsable tiene más de %1 caracteres").arg(PersonLength);
    }
    // Compared exactly, so "pendiente" is refused, as the case-sensitive IN of the CHECK would
    // refuse it.
    if (!states().contains(m.estado)) {
        return QStringLiteral("Estado no válido: %1 (Pendiente, En curso o Hecha)").arg(m.estado);
    }
    return {};
}

namespace {

// The workstation must be in the file, and the user's own in restricted mode.
bool workstationReachable(Connection* db, const Measure& m, const QString* user, DbError* error)
{
    QString owner = QStringLiteral("SELECT count(*) FROM RESPUESTAS WHERE grupo = ? AND num_p = ?");
    QVariantList ownerParams{m.grupo, m.numP};
    if (user) {
        owner += QStringLiteral(" AND ") + db->sameValue(QStringLiteral("USUARIO"));
        ownerParams << *user;
    }
    return db->scalar(owner, ownerParams, error).toInt() > 0;
}

// Takes the item's row away provided it still holds what was read; an item read without a
// measure must still have none. The DELETE is itself the check, so that a change another
// connection commits meanwhile is seen even where writers do not wait for each other (a
// server's transactions): the row it committed is not the row read, and nothing is deleted.
bool takeOriginal(Connection* db, const Measure& original, const QVariantList& key,
                  bool* unchanged, DbError* error)
{
    // A stored original is removed only if every compared value is still what was read, and
    // changes() then reports 1. Example: a measure is read with medida "Guard" and another
    // connection then saves "Guard rail". The DELETE matches nothing, and store answers Changed.
    if (original.stored) {
        if (!db->exec(QStringLiteral("DELETE FROM MEDIDAS WHERE ") + sameRow(db),
                      sameRowParams(original), error)) {
            return false;
        }
        *unchanged = db->changes() == 1;
        return true;
    }
    *unchanged = db->scalar(QStringLiteral("SELECT count(*) FROM MEDIDAS WHERE grupo = ? AND "
                                           "num_p = ? AND numero = ?"),
                            key, error)
                     .toInt() == 0;
    return true;
}

// Writes the measure dated today, unless it is blank (the row then stays deleted).
bool writeRow(Connection* db, const Measure& m, DbError* error)
{
    // takeOriginal has already removed the old row, so skipping the insert for a blank measure is
    // how a measure is deleted. fecha is always today's date, never the fecha passed in.
    return m.isBlank() ||
           db->exec(
               QStringLiteral("INSERT INTO MEDIDAS (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(Columns),
               {m.grupo, m.numP, m.numero, textOrNull(m.medida), textOrNull(m.responsable),
                dateOrNull(m.plazo), m.estado, dateOrNull(Clock::today())},
               error);
}

// Sets RowChanged over any error already recorded, so the caller sees the conflict rather than the
// DuplicateKey that may have led here.
StoreOutcome changedMeanwhile(QString* message, DbError* error)
{
    if (error) {
        error->set(DbError::RowChanged, ChangedMessage);
    }
    return fail(message, ChangedMessage, StoreOutcome::Changed);
}

} // namespace

StoreOutcome store(Connection* db, const Measure& original, const Measure& changed,
                   const QString* user, QString* message, DbError* error)
{
    // Works on a trimmed copy, so validate and the insert both see the trimmed texts, and a
    // measure of only blanks becomes blank.
    Measure m = changed;
    m.medida = m.medida.trimmed();
    m.responsable = m.responsable.trimmed();
    const QString invalid = validate(m);
    if (!invalid.isEmpty()) {
        return fail(message, invalid, StoreOutcome::Invalid);
    }
    // A database failure passes the error's description on as the message, or an empty message
    // when no DbError was given.
    auto failed = [&]() {
        return fail(message, error ? error->description : QString(), StoreOutcome::Failed);
    };
    Transaction work(db);
    if (!work.begin(error)) {
        return failed();
    }
    // Checked before ensureTable, so the table is never created for a workstation the user may not
    // write.
    if (!workstationReachable(db, m, user, error)) {
        return fail(message, QStringLiteral("El puesto no existe o no es de este usuario"),
                    StoreOutcome::Invalid);
    }
    if (!ensureTable(db, error)) {
        return failed();
    }
    const QVariantList key{m.grupo, m.numP, m.numero};
    bool unchanged = false;
    if (!takeOriginal(db, original, key, &unchanged, error)) {
        return failed();
    }
    if (!unchanged) {
        return changedMeanwhile(message, error);
    }
    // A separate DbError, so the DuplicateKey number can be tested even when the caller passes no
    // error.
    DbError written;
    if (!writeRow(db, m, &written)) {
        if (error) {
            *error = written;
        }
        // A measure another connection wrote meanwhile for an item that had none.
        return written.number == DbError::DuplicateKey ? changedMeanwhile(message, error)
                                                       : failed();
    }
    if (!work.commit(error)) {
        return failed();
    }
    return StoreOutcome::Done;
}

bool deleteMeasuresOf(Connection* db, const QString& grupo, const QString& numP, DbError* error)
{
    return !exists(db) ||
           db->exec(QStringLiteral("DELETE FROM MEDIDAS WHERE grupo = ? AND num_p = ?"),
                    {grupo, numP}, error);
}

bool moveMeasures(Connection* db, const QString& oldGrupo, const QString& oldNumP,
                  const QString& newGrupo, const QString& newNumP, DbError* error)
{
    return !exists(db) ||
           db->exec(QStringLiteral("UPDATE MEDIDAS SET grupo = ?, num_p = ? WHERE grupo = ? AND "
                                   "num_p = ?"),
                    {newGrupo, newNumP, oldGrupo, oldNumP}, error);
}

// Reads every source measure first. With none, dest is left untouched and gets no table. The first
// failed insert stops the loop, and fecha is copied as stored rather than set to today.
bool copyMeasuresWithin(Database* source, Database* dest, DbError* error)
{
    QList<Measure> measures;
    if (!readRows(source, QStringLiteral("SELECT %1 FROM MEDIDAS").arg(Columns), {}, &measures,
                  error)) {
        return false;
    }
    if (measures.isEmpty()) {
        return true;
    }
    bool ok = ensureTable(dest, error);
    for (const Measure& m : measures) {
        if (!ok) {
            break;
        }
        // Only for a workstation the destination holds, never over a measure it has.
        ok = dest->exec(
            QStringLiteral("INSERT OR IGNORE INTO MEDIDAS (%1) SELECT ?, ?, ?, ?, ?, ?, ?, ? "
                           "WHERE EXISTS (SELECT 1 FROM RESPUESTAS WHERE grupo = ? AND "
                           "num_p = ?)")
                .arg(Columns),
            {m.grupo, m.numP, m.numero, textOrNull(m.medida), textOrNull(m.responsable),
             dateOrNull(m.plazo), m.estado, dateOrNull(m.fecha), m.grupo, m.numP},
            error);
    }
    return ok;
}

// begin, copy and commit run in order with short-circuit evaluation, so a failed begin copies
// nothing and a failed copy is never committed.
bool copyMeasures(Database* source, Database* dest, DbError* error)
{
    Transaction work(dest);
    return work.begin(error) && copyMeasuresWithin(source, dest, error) && work.commit(error);
}

} // namespace Medidas
} // namespace desklab

#include "answers/Medidas.h"

#include "platform/Clock.h"
#include "platform/db/Transaction.h"

namespace desklab {

bool Measure::isBlank() const
{
    return medida.trimmed().isEmpty() && responsable.trimmed().isEmpty() && !plazo.isValid() &&
           estado == Medidas::Pending;
}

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

const QString Columns =
    QStringLiteral("grupo, num_p, numero, medida, responsable, plazo, estado, fecha");

QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}
QVariant dateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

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

// "IS" compares Null with Null as equal, so a field that was empty still matches.
const QString SameRow = QStringLiteral(
    "grupo = ? AND num_p = ? AND numero = ? AND medida IS ? AND responsable IS ? AND "
    "plazo IS ? AND estado = ?");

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

bool ensureTable(Connection* db, DbError* error)
{
    return exists(db) || db->exec(createTableSql(), {}, error);
}

bool readWorkstation(Connection* db, const QString& grupo, const QString& numP,
                     QList<Measure>* measures, DbError* error)
{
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
    QVariantList params;
    if (user) {
        sql += QStringLiteral(" AND r.USUARIO = ? COLLATE BINARY");
        params << *user;
    }
    sql += QLatin1Char(')');
    if (grupo) {
        sql += QStringLiteral(" AND m.grupo = ?");
        params << *grupo;
    }
    sql += QStringLiteral(" ORDER BY m.grupo COLLATE NUMERICO, m.num_p COLLATE NUMERICO, m.numero");
    return readRows(db, sql, params, measures, error);
}

bool hasControlCharacter(const QString& text)
{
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
        owner += QStringLiteral(" AND USUARIO = ? COLLATE BINARY");
        ownerParams << *user;
    }
    return db->scalar(owner, ownerParams, error).toInt() > 0;
}

// The row must still hold what was read; an item read without a measure must still have none.
bool unchangedSinceRead(Connection* db, const Measure& original, const QVariantList& key,
                        DbError* error)
{
    if (original.stored) {
        const int rows = db->scalar(QStringLiteral("SELECT count(*) FROM MEDIDAS WHERE ") + SameRow,
                                    sameRowParams(original), error)
                             .toInt();
        return rows == 1;
    }
    return db->scalar(QStringLiteral("SELECT count(*) FROM MEDIDAS WHERE grupo = ? AND "
                                     "num_p = ? AND numero = ?"),
                      key, error)
               .toInt() == 0;
}

// Deletes the item's row and, unless the measure is blank, writes it again dated today.
bool replaceRow(Connection* db, const Measure& m, const QVariantList& key, DbError* error)
{
    bool ok = db->exec(QStringLiteral("DELETE FROM MEDIDAS WHERE grupo = ? AND num_p = ? AND "
                                      "numero = ?"),
                       key, error);
    if (ok && !m.isBlank()) {
        ok = db->exec(
            QStringLiteral("INSERT INTO MEDIDAS (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(Columns),
            {m.grupo, m.numP, m.numero, textOrNull(m.medida), textOrNull(m.responsable),
             dateOrNull(m.plazo), m.estado, dateOrNull(Clock::today())},
            error);
    }
    return ok;
}

} // namespace

StoreOutcome store(Connection* db, const Measure& original, const Measure& changed,
                   const QString* user, QString* message, DbError* error)
{
    Measure m = changed;
    m.medida = m.medida.trimmed();
    m.responsable = m.responsable.trimmed();
    const QString invalid = validate(m);
    if (!invalid.isEmpty()) {
        return fail(message, invalid, StoreOutcome::Invalid);
    }
    auto failed = [&]() {
        return fail(message, error ? error->description : QString(), StoreOutcome::Failed);
    };
    Transaction work(db);
    if (!work.begin(error)) {
        return failed();
    }
    if (!workstationReachable(db, m, user, error)) {
        return fail(message, QStringLiteral("El puesto no existe o no es de este usuario"),
                    StoreOutcome::Invalid);
    }
    if (!ensureTable(db, error)) {
        return failed();
    }
    const QVariantList key{m.grupo, m.numP, m.numero};
    if (!unchangedSinceRead(db, original, key, error)) {
        if (error) {
            error->set(DbError::RowChanged, ChangedMessage);
        }
        return fail(message, ChangedMessage, StoreOutcome::Changed);
    }
    if (!replaceRow(db, m, key, error) || !work.commit(error)) {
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

bool copyMeasures(Database* source, Database* dest, DbError* error)
{
    Transaction work(dest);
    return work.begin(error) && copyMeasuresWithin(source, dest, error) && work.commit(error);
}

} // namespace Medidas
} // namespace desklab

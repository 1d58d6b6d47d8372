/*
 * Stores worker self-assessment forms and their answers in two tables on the connection. A form is
 * issued as a pending row tagged with a file identifier, then marked returned once, when its
 * answers are stored. Forms are read back by id, by group or as the latest returned form of a
 * pair, and they are moved or deleted along with their workstation. The tables are created only
 * when the first form is issued, so readers call exists() first and treat missing tables as an
 * empty result. On a server, the file identifier comes from the team's opciones setting rather
 * than from the forms themselves.
 */
#include "answers/SelfAssessment.h"

#include "platform/db/Transaction.h"

#include <QRandomGenerator>

namespace desklab::SelfAssessment {

// These texts are the only values the estado_valor CHECK accepts, so they must stay spelled
// exactly as in FormsSql and in the queries below.
const QString Pending = QStringLiteral("Pendiente");
const QString Returned = QStringLiteral("Devuelto");
const QString UnreviewedText = QStringLiteral("Autoevaluación sin revisar");

namespace {

// Identifiers are 32 lower-case hexadecimal digits; the pair compares as the workstation keys
// do; dates are ISO dates whatever program writes the file.
const char* const FormsSql =
    "CREATE TABLE AUTOEVAL_FORMULARIOS ("
    "formulario TEXT PRIMARY KEY NOT NULL CONSTRAINT formulario_id "
    "CHECK (length(formulario) = 32 AND formulario NOT GLOB '*[^0-9a-f]*'), "
    "archivo TEXT NOT NULL CONSTRAINT archivo_id "
    "CHECK (length(archivo) = 32 AND archivo NOT GLOB '*[^0-9a-f]*'), "
    "grupo TEXT NOT NULL COLLATE NOCASE CONSTRAINT grupo_largo CHECK (length(grupo) <= 3), "
    "num_p TEXT NOT NULL COLLATE NOCASE CONSTRAINT num_p_largo CHECK (length(num_p) <= 9), "
    "emitido TEXT NOT NULL CONSTRAINT emitido_fecha "
    "CHECK (length(emitido) = 10 AND date(emitido, '+0 days') IS emitido), "
    "devuelto TEXT CONSTRAINT devuelto_fecha CHECK (devuelto IS NULL OR "
    "(length(devuelto) = 10 AND date(devuelto, '+0 days') IS devuelto)), "
    "estado TEXT NOT NULL CONSTRAINT estado_valor CHECK (estado IN ('Pendiente', 'Devuelto')), "
    "trabajador TEXT CONSTRAINT trabajador_largo CHECK (length(trabajador) <= 60), "
    "fecha_respuesta TEXT CONSTRAINT fecha_respuesta_fecha CHECK (fecha_respuesta IS NULL OR "
    "(length(fecha_respuesta) = 10 AND date(fecha_respuesta, '+0 days') IS fecha_respuesta)))";

// Answers are keyed by form and item number, so a form holds each item once; storeReturned inserts
// them only after their form row exists.
const char* const AnswersSql =
    "CREATE TABLE AUTOEVAL_RESPUESTAS ("
    "formulario TEXT NOT NULL REFERENCES AUTOEVAL_FORMULARIOS (formulario), "
    "numero TEXT NOT NULL CONSTRAINT numero_largo CHECK (length(numero) BETWEEN 1 AND 4), "
    "respuesta TEXT NOT NULL CONSTRAINT respuesta_valor CHECK (respuesta IN ('S', 'N')), "
    "comentario TEXT CONSTRAINT comentario_largo CHECK (length(comentario) <= 250), "
    "PRIMARY KEY (formulario, numero))";

// formOf reads fields by position 0 to 8 and formValues writes them in this same order, so all
// three must change together.
const QString FormColumns = QStringLiteral(
    "formulario, archivo, grupo, num_p, emitido, devuelto, estado, trabajador, fecha_respuesta");

// Invalid dates are stored as NULL, which the nullable date CHECKs allow; emitido is NOT NULL, so
// an issued form needs a valid date.
QVariant dateOrNull(const QDate& d)
{
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}
// Empty text is stored as NULL and reads back through toString() as an empty string again.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A NULL date arrives as an empty string, and fromString gives an invalid QDate, which is how a
// pending form has no returned date.
IssuedForm formOf(const DbRow& r)
{
    IssuedForm f;
    f.id = r.value(0).toString();
    f.fileId = r.value(1).toString();
    f.grupo = r.value(2).toString();
    f.numP = r.value(3).toString();
    f.issued = QDate::fromString(r.value(4).toString(), Qt::ISODate);
    f.returned = QDate::fromString(r.value(5).toString(), Qt::ISODate);
    f.state = r.value(6).toString();
    f.worker = r.value(7).toString();
    f.answeredOn = QDate::fromString(r.value(8).toString(), Qt::ISODate);
    return f;
}

QVariantList formValues(const IssuedForm& f)
{
    return {f.id,
            f.fileId,
            f.grupo,
            f.numP,
            dateOrNull(f.issued),
            dateOrNull(f.returned),
            f.state,
            textOrNull(f.worker),
            dateOrNull(f.answeredOn)};
}

// Copies rows in the source's own column order through SELECT *, so both tables must have the same
// layout; `columns` sets the placeholder count, and 4 gives "?,?,?,?".
bool copyRows(Database* source, Database* dest, const QString& table, int columns,
              DbError* error)
{
    const QString marks = QStringList(columns, QStringLiteral("?")).join(QLatin1Char(','));
    bool ok = true;
    const bool read = source->forEach(
        QStringLiteral("SELECT * FROM %1").arg(table), {},
        [&](const DbRow& r) {
            // After the first failed insert, ok stays false and the && skips the remaining
            // inserts, while the read itself continues to the end.
            ok = ok && dest->exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks),
                                  r, error);
        },
        error);
    return read && ok;
}

} // namespace

QString formsTableSql() { return QString::fromLatin1(FormsSql); }
QString answersTableSql() { return QString::fromLatin1(AnswersSql); }

bool exists(Connection* db)
{
    return db->hasTable(QStringLiteral("AUTOEVAL_FORMULARIOS"));
}

// Whitespace is collapsed on both sides, so differences in line breaks still match, but any other
// change to the stored CREATE text does not. The automatic indexes have NULL sql and must belong
// to their own table.
bool isSchemaObject(const QString& type, const QString& name, const QString& table,
                    const QVariant& sql)
{
    const auto same = [](const QString& a, const QString& b) {
        return a.simplified() == b.simplified();
    };
    if (type == QLatin1String("table")) {
        return (name == QLatin1String("AUTOEVAL_FORMULARIOS") &&
                same(sql.toString(), formsTableSql())) ||
               (name == QLatin1String("AUTOEVAL_RESPUESTAS") &&
                same(sql.toString(), answersTableSql()));
    }
    return type == QLatin1String("index") && sql.isNull() &&
           ((name == QLatin1String("sqlite_autoindex_AUTOEVAL_FORMULARIOS_1") &&
             table == QLatin1String("AUTOEVAL_FORMULARIOS")) ||
            (name == QLatin1String("sqlite_autoindex_AUTOEVAL_RESPUESTAS_1") &&
             table == QLatin1String("AUTOEVAL_RESPUESTAS")));
}

// Only the forms table is checked. The forms table is created before the answers table because the
// answers reference it.
bool ensureTables(Connection* db, DbError* error)
{
    return exists(db) ||
           (db->exec(formsTableSql(), {}, error) && db->exec(answersTableSql(), {}, error));
}

// Four 32-bit values from the system generator, each padded to 8 hexadecimal digits (0x1a2b gives
// "00001a2b"), make the 32 lower-case digits the CHECKs require.
QString newIdentifier()
{
    QString id;
    for (int i = 0; i < 4; ++i) {
        id += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16,
                                       QLatin1Char('0'));
    }
    return id;
}

// Returns false on a server when the team setting is empty or cannot be read.
bool fileId(Connection* db, QString* id, DbError* error)
{
    id->clear();
    if (db->isServer()) {
        // A team's forms carry the identity its database was made with.
        const QVariant team = db->scalar(
            QStringLiteral("SELECT valor FROM opciones WHERE clave = 'autoevaluacion_archivo'"), {},
            error);
        *id = team.toString();
        return !id->isEmpty();
    }
    // A file reuses the archivo of any stored form, so all of its forms share one identifier. With
    // no forms yet, a new identifier is generated; it is not saved until issue() inserts a form.
    if (exists(db)) {
        QList<DbRow> rows;
        if (!db->query(QStringLiteral("SELECT archivo FROM AUTOEVAL_FORMULARIOS LIMIT 1"), {},
                       &rows, nullptr, error)) {
            return false;
        }
        if (!rows.isEmpty()) {
            *id = rows.first().value(0).toString();
        }
    }
    if (id->isEmpty()) {
        *id = newIdentifier();
    }
    return true;
}

bool issue(Connection* db, const QString& grupo, const QString& numP, const QDate& issued,
           IssuedForm* form, DbError* error)
{
    IssuedForm f;
    // The tables must exist before fileId queries the forms and before the INSERT runs.
    if (!ensureTables(db, error) || !fileId(db, &f.fileId, error)) {
        return false;
    }
    f.id = newIdentifier();
    f.grupo = grupo;
    f.numP = numP;
    f.issued = issued;
    f.state = Pending;
    // *form is written only after the insert succeeds.
    if (!db->exec(QStringLiteral("INSERT INTO AUTOEVAL_FORMULARIOS (%1) VALUES (?,?,?,?,?,?,?,?,?)")
                      .arg(FormColumns),
                  formValues(f), error)) {
        return false;
    }
    *form = f;
    return true;
}

// With no tables, the result is an empty list and the call succeeds.
bool readForms(Connection* db, const QString* grupo, QList<IssuedForm>* forms, DbError* error)
{
    forms->clear();
    if (!exists(db)) {
        return true;
    }
    QString sql = QStringLiteral("SELECT %1 FROM AUTOEVAL_FORMULARIOS").arg(FormColumns);
    QVariantList params;
    if (grupo) {
        // In a file, grupo is compared with NOCASE, so "ab" also selects "AB".
        sql += QStringLiteral(" WHERE grupo = ?");
        params << *grupo;
    }
    // rowid breaks ties between forms of the same pair issued on the same day, in insertion order.
    sql += QStringLiteral(" ORDER BY grupo, num_p, emitido, rowid");
    return db->forEach(sql, params, [forms](const DbRow& r) { *forms << formOf(r); }, error);
}

// *found is cleared first, so it is false on every early return, including errors.
bool readForm(Connection* db, const QString& id, IssuedForm* form, bool* found, DbError* error)
{
    *found = false;
    if (!exists(db)) {
        return true;
    }
    QList<DbRow> rows;
    if (!db->query(QStringLiteral("SELECT %1 FROM AUTOEVAL_FORMULARIOS WHERE formulario = ?")
                       .arg(FormColumns),
                   {id}, &rows, nullptr, error)) {
        return false;
    }
    *found = !rows.isEmpty();
    if (*found) {
        *form = formOf(rows.first());
    }
    return true;
}

bool readAnswers(Connection* db, const QString& formId, QList<WorkerAnswer>* answers,
                 DbError* error)
{
    answers->clear();
    return db->forEach(
        QStringLiteral("SELECT numero, respuesta, comentario FROM AUTOEVAL_RESPUESTAS "
                       "WHERE formulario = ? ORDER BY rowid"),
        {formId},
        [answers](const DbRow& r) {
            *answers << WorkerAnswer{r.value(0).toString(), r.value(1).toString().at(0),
                                     r.value(2).toString()};
        },
        error);
}

bool latestReturned(Connection* db, const QString& grupo, const QString& numP, IssuedForm* form,
                    QList<WorkerAnswer>* answers, bool* found, DbError* error)
{
    *found = false;
    if (!exists(db)) {
        return true;
    }
    QList<DbRow> rows;
    // Returns the newest return date; rowid DESC picks the form stored last when two share that
    // date.
    if (!db->query(QStringLiteral("SELECT %1 FROM AUTOEVAL_FORMULARIOS WHERE grupo = ? AND "
                                  "num_p = ? AND estado = 'Devuelto' "
                                  "ORDER BY devuelto DESC, rowid DESC LIMIT 1")
                       .arg(FormColumns),
                   {grupo, numP}, &rows, nullptr, error)) {
        return false;
    }
    if (rows.isEmpty()) {
        return true;
    }
    *form = formOf(rows.first());
    *found = true;
    // *found is already true here, so a failing answer read returns false while found stays true.
    return readAnswers(db, form->id, answers, error);
}

QString pairKey(const QString& grupo, const QString& numP)
{
    // The U+001F separator keeps ("ab","c") apart from ("a","bc") when neither part contains it;
    // ("Ab","7") gives "ab", U+001F, "7".
    return grupo.toCaseFolded() + QChar(0x1f) + numP.toCaseFolded();
}

QSet<QString> returnedPairs(Connection* db)
{
    QSet<QString> pairs;
    if (exists(db)) {
        // Read errors are dropped (nullptr), so a failed read yields a partial or empty set rather
        // than an error.
        db->forEach(QStringLiteral("SELECT grupo, num_p FROM AUTOEVAL_FORMULARIOS WHERE "
                                   "estado = 'Devuelto'"),
                    {},
                    [&pairs](const DbRow& r) {
                        pairs.insert(pairKey(r.value(0).toString(), r.value(1).toString()));
                    },
                    nullptr);
    }
    return pairs;
}

bool hasReturned(Connection* db, const QString& grupo, const QString& numP)
{
    // A failed count reads as 0, so any error answers false.
    return exists(db) &&
           db->scalar(QStringLiteral("SELECT count(*) FROM AUTOEVAL_FORMULARIOS WHERE grupo = ? "
                                     "AND num_p = ? AND estado = 'Devuelto'"),
                      {grupo, numP})
                   .toInt() > 0;
}

bool storeReturned(Connection* db, const IssuedForm& form, const QList<WorkerAnswer>& answers,
                   DbError* error)
{
    // Only a pending form is updated, so a second import of the same form changes no row and is
    // refused before any answer is written.
    if (!db->exec(QStringLiteral("UPDATE AUTOEVAL_FORMULARIOS SET devuelto = ?, estado = ?, "
                                 "trabajador = ?, fecha_respuesta = ? WHERE formulario = ? "
                                 "AND estado = 'Pendiente'"),
                  {dateOrNull(form.returned), Returned, textOrNull(form.worker),
                   dateOrNull(form.answeredOn), form.id},
                  error)) {
        return false;
    }
    if (db->changes() != 1) {
        if (error) {
            error->set(DbError::RowChanged, QStringLiteral("El formulario ya se ha importado"));
        }
        return false;
    }
    // A failure partway through leaves earlier answers inserted, so these writes need the caller's
    // transaction to be undone together.
    for (const WorkerAnswer& a : answers) {
        if (!db->exec(QStringLiteral("INSERT INTO AUTOEVAL_RESPUESTAS VALUES (?,?,?,?)"),
                      {form.id, a.numero, QString(a.answer), textOrNull(a.comment)}, error)) {
            return false;
        }
    }
    return true;
}

bool deleteFormsOf(Connection* db, const QString& grupo, const QString& numP, DbError* error)
{
    if (!exists(db)) {
        return true;
    }
    // Answers go first because they reference the forms being deleted; both statements match the
    // pair the same way.
    return db->exec(QStringLiteral("DELETE FROM AUTOEVAL_RESPUESTAS WHERE formulario IN (SELECT "
                                   "formulario FROM AUTOEVAL_FORMULARIOS WHERE grupo = ? AND "
                                   "num_p = ?)"),
                    {grupo, numP}, error) &&
           db->exec(QStringLiteral("DELETE FROM AUTOEVAL_FORMULARIOS WHERE grupo = ? AND "
                                   "num_p = ?"),
                    {grupo, numP}, error);
}

bool moveForms(Connection* db, const QString& oldGrupo, const QString& oldNumP,
               const QString& newGrupo, const QString& newNumP, DbError* error)
{
    if (!exists(db)) {
        return true;
    }
    // Answers follow their form by identifier, so only the forms need the new pair.
    return db->exec(QStringLiteral("UPDATE AUTOEVAL_FORMULARIOS SET grupo = ?, num_p = ? WHERE "
                                   "grupo = ? AND num_p = ?"),
                    {newGrupo, newNumP, oldGrupo, oldNumP}, error);
}

bool copyTables(Database* source, Database* dest, DbError* error)
{
    if (!exists(source)) {
        return true;
    }
    // Each insert into dest runs inside this one transaction, begun before the tables are ensured.
    // Forms are copied before answers because answers reference them.
    Transaction work(dest);
    return work.begin(error) && ensureTables(dest, error) &&
           copyRows(source, dest, QStringLiteral("AUTOEVAL_FORMULARIOS"), 9, error) &&
           copyRows(source, dest, QStringLiteral("AUTOEVAL_RESPUESTAS"), 4, error) &&
           work.commit(error);
}

} // namespace desklab::SelfAssessment

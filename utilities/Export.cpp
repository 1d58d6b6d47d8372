/*
 * Writes the export database and holds helpers shared by the other formats. ExportToAccess creates
 * a staged file beside the destination and opens a database at its temporary path. It creates
 * RESPUESTAS with a named check constraint per field, then runs insertRows, which writes every row
 * through one prepared statement inside one transaction. When an answers file is given, insertRows
 * also adds the history and observations tables. The staged file is committed into place only when
 * the outcome is ok; otherwise the destination is left as it was. formatOf and answerFields derive
 * the format and the answer column names.
 */
#include "utilities/Export.h"

#include "answers/History.h"
#include "answers/Observations.h"

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "utilities/ExportRows.h"
#include "utilities/StagedFile.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace desklab::Export {

namespace {

QString quoted(const QString& name)
{
    // Inner double quotes are doubled, so a"b becomes "a""b".
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// A text field of the given size; the constraint names tell which field was too long.
QString textField(const QString& name, int size, bool required)
{
    const QString q = quoted(name);
    // Required fields are NOT NULL, compared without regard to case, and rejected when empty. For
    // num_p the result is "num_p" VARCHAR(9) NOT NULL COLLATE NOCASE CONSTRAINT "num_p_vacio"
    // CHECK ("num_p" <> '') followed by the length check.
    QString sql = QStringLiteral("%1 VARCHAR(%2)").arg(q).arg(size);
    if (required) {
        sql += QStringLiteral(" NOT NULL COLLATE NOCASE CONSTRAINT %1 CHECK (%2 <> '')")
                   .arg(quoted(name + QStringLiteral("_vacio")), q);
    }
    // SQLite does not enforce VARCHAR sizes, so the length is checked explicitly.
    return sql + QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                     .arg(quoted(name + QStringLiteral("_largo")), q)
                     .arg(size);
}

// The insert is prepared once and run for every row: the export writes many rows of 86
// values each.
class InsertStatement
{
public:
    // When preparation fails, the statement pointer stays null, ready() reports false and error
    // holds the database's message.
    InsertStatement(Database& db, const QString& sql, DbError* error) : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &m_stmt, nullptr) !=
            SQLITE_OK) {
            *error = db.lastError(sqlite3_extended_errcode(db.handle()));
        }
    }
    // sqlite3_finalize accepts a null statement, so a failed preparation needs no special case.
    ~InsertStatement() { sqlite3_finalize(m_stmt); }
    InsertStatement(const InsertStatement&) = delete;
    InsertStatement& operator=(const InsertStatement&) = delete;

    bool ready() const { return m_stmt != nullptr; }
    // Every value of an export row is a text or missing.
    void bind(int index, const QVariant& value)
    {
        // Invalid or null variants become SQL NULL; everything else is bound as UTF-8 text.
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is destroyed when bind
        // returns.
        if (!value.isValid() || value.isNull()) {
            sqlite3_bind_null(m_stmt, index);
            return;
        }
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    bool run(DbError* error)
    {
        const int rc = sqlite3_step(m_stmt);
        // The reset lets the statement be bound again for the next row, whatever step returned.
        sqlite3_reset(m_stmt);
        if (rc != SQLITE_DONE) {
            *error = m_db.lastError(sqlite3_extended_errcode(m_db.handle()));
            return false;
        }
        return true;
    }

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

QVariant answerValue(const ExportRow& row, int i)
{
    // A row whose preguntas is invalid gets NULL in every answer column; answer indexes start at
    // 1.
    return row.preguntas.isValid() ? QVariant(QString(row.answer(i))) : QVariant();
}

} // namespace

Format formatOf(const QString& path)
{
    // The suffix is compared in lower case, so "X.XLSX" is a workbook; no suffix, or any other
    // one, means the database.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx")) {
        return Format::Workbook;
    }
    if (suffix == QLatin1String("txt")) {
        return Format::Text;
    }
    return Format::Database;
}

QStringList answerFields(const QVector<CatalogueItem>& catalogue)
{
    QStringList fields;
    for (const CatalogueItem& item : catalogue) {
        // An item numbered 12 gives the column "P_12".
        fields << QStringLiteral("P_") + item.numero;
    }
    return fields;
}

QString createTableSql(const QStringList& answerFields, const QString& fileTitle)
{
    // The group is text that may be empty but never missing: with the number it is the key.
    QStringList fields = {
        textField(QStringLiteral("num_p"), 9, true),
        textField(QStringLiteral("puesto"), 30, false),
        QStringLiteral("grupo VARCHAR(3) NOT NULL COLLATE NOCASE CONSTRAINT grupo_largo CHECK "
                       "(length(grupo) <= 3)"),
        textField(QStringLiteral("entidad"), 30, false),
        QStringLiteral("FEC_EVALUA DATE CONSTRAINT FEC_EVALUA_fecha CHECK (FEC_EVALUA IS NULL OR "
                       "(length(FEC_EVALUA) = 10 AND date(FEC_EVALUA, '+0 days') = FEC_EVALUA))"),
    };
    for (const QString& name : answerFields) {
        const QString q = quoted(name);
        // An answer may be NULL, since a CHECK that yields NULL passes, but never empty or longer
        // than 3 characters.
        fields << QStringLiteral("%1 VARCHAR(3) CONSTRAINT %2 CHECK (%1 <> '' AND length(%1) <= 3)")
                      .arg(q, quoted(name + QStringLiteral("_largo")));
    }
    // The rule of the old ".mdb" names, the file name without its extension, for any
    // extension.
    const QString key = QStringLiteral("I") + QFileInfo(fileTitle).completeBaseName();
    // With file title "datos.old.db", completeBaseName gives "datos.old" and the key is named
    // "Idatos.old".
    fields << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (grupo, num_p)").arg(quoted(key));
    return QStringLiteral("CREATE TABLE RESPUESTAS (") + fields.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

namespace {

// This order must match the order in which insertRow binds numP, puesto, grupo, entidad and fecha.
const QStringList IdentityFields = {QStringLiteral("num_p"), QStringLiteral("puesto"),
                                    QStringLiteral("grupo"), QStringLiteral("entidad"),
                                    QStringLiteral("FEC_EVALUA")};

QString insertSql(const QStringList& answers)
{
    // There is one placeholder per column: two answer fields give five identity columns and two
    // answers, seven "?".
    const QStringList names = IdentityFields + answers;
    QStringList quotedNames;
    for (const QString& n : names) {
        quotedNames << quoted(n);
    }
    return QStringLiteral("INSERT INTO RESPUESTAS (%1) VALUES (%2)")
        .arg(quotedNames.join(QLatin1Char(',')),
             QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
}

// The observations of the workstations the user sees, in a table of their own.
bool copyObservations(Connection* source, const QString* user, Database* dest, DbError* error)
{
    QList<Observation> list;
    // Without a source there is nothing to copy, so the result is true; a failed read returns
    // false.
    if (!source || !Observations::readAll(source, user, &list, error)) {
        return !source;
    }
    bool ok = dest->exec(QStringLiteral("CREATE TABLE OBSERVACIONES (grupo TEXT, num_p TEXT, "
                                        "numero TEXT, texto TEXT)"),
                         {}, error);
    for (const Observation& o : list) {
        // ok short-circuits, so no insert runs after the first failure and error keeps that
        // failure's description.
        ok = ok && dest->exec(QStringLiteral("INSERT INTO OBSERVACIONES VALUES (?, ?, ?, ?)"),
                              {o.grupo, o.numP, o.numero, o.texto}, error);
    }
    return ok;
}

// Binds one workstation's identity and answers and writes it; why says which one failed.
bool insertRow(InsertStatement& statement, const ExportRow& row, int answerCount,
               DbError* error, QString* why)
{
    // Bind indexes start at 1: the identity fields take 1 to 5 and the answers take 6 onward, in
    // insertSql's column order.
    int column = 0;
    for (const QVariant& v : {row.numP, row.puesto, row.grupo, row.entidad, row.fecha}) {
        statement.bind(++column, v);
    }
    for (int i = 1; i <= answerCount; ++i) {
        statement.bind(++column, answerValue(row, i));
    }
    if (!statement.run(error)) {
        *why = QStringLiteral("Puesto %1 del grupo %2: %3")
                   .arg(row.numP.toString(), row.grupo.toString(), error->description);
        return false;
    }
    return true;
}

// Every row (and, when asked, the past evaluations and the observations) into the open
// database in one transaction: the file is either complete or thrown away.
Outcome insertRows(Database& db, const Recordset& workstations, const QStringList& answers,
                   const Progress& progress, Connection* answersFile, const QString* user)
{
    DbError error;
    Transaction work(&db);
    if (!work.begin(&error)) {
        return Outcome::failed(error.description);
    }
    // The statement is declared after the transaction, so it is finalized first when both leave
    // scope.
    InsertStatement statement(db, insertSql(answers), &error);
    if (!statement.ready()) {
        return Outcome::failed(error.description);
    }
    const int answerCount = int(answers.size());
    // The lambda writes each row it is handed; error is shared, so the description a failed
    // insertRow records is the one that reaches why.
    Outcome outcome = forEachExportRow(workstations, progress,
                                       [&](const ExportRow& row, QString* why) {
                                           return insertRow(statement, row, answerCount, &error,
                                                            why);
                                       });
    // History and observations are added only after every row succeeded, and only with an answers
    // file.
    if (outcome.ok() && answersFile &&
        (!History::writeExportTable(answersFile, user, &db, &error) ||
         !copyObservations(answersFile, user, &db, &error))) {
        outcome = Outcome::failed(error.description);
    }
    // Nothing is committed unless every earlier step was ok.
    if (outcome.ok() && !work.commit(&error)) {
        outcome = Outcome::failed(error.description);
    }
    return outcome;
}

} // namespace

Outcome ExportToAccess(const Recordset& workstations, const QVector<CatalogueItem>& catalogue,
                       const QString& path, const QString& fileTitle, const QString& password,
                       const Progress& progress, Connection* answersFile, const QString* user)
{
    // The database is written at the staged file's temporary path, never at path itself.
    StagedFile staged(path);
    QString reason;
    if (!staged.create(&reason)) {
        return Outcome::failed(reason);
    }
    const QStringList answers = answerFields(catalogue);
    Outcome outcome;
    {
        // The database is scoped to this block so it is destroyed before the staged file is
        // committed.
        Database db;
        DbError error;
        if (!db.open(staged.temporaryPath(), password, Database::Access::Create, &error) ||
            !db.exec(createTableSql(answers, fileTitle), {}, &error)) {
            // A failure here returns without committing, so the destination keeps any earlier
            // file.
            return Outcome::failed(error.description);
        }
        outcome = insertRows(db, workstations, answers, progress, answersFile, user);
    }
    // Any outcome that is not ok is returned as it is, and the staged file is not committed.
    if (outcome.ok() && !staged.commit(&reason)) {
        return Outcome::failed(reason);
    }
    return outcome;
}

} // namespace desklab::Export

#include "answers/AnswersFile.h"

#include "answers/History.h"
#include "answers/KeyFile.h"
#include "answers/Evidence.h"
#include "answers/Medidas.h"
#include "answers/SelfAssessment.h"
#include "platform/db/SafeFile.h"
#include "platform/db/TextIdentity.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace desklab::AnswersFile {

namespace {

// Texts compare without regard to case in the key, as the files of the program always did;
// the length checks keep every field within its size, whatever program writes the file.
const char* const TableSql =
    "CREATE TABLE RESPUESTAS ("
    "num_p TEXT NOT NULL COLLATE NOCASE CONSTRAINT num_p_vacio CHECK (num_p <> '') "
    "CONSTRAINT num_p_largo CHECK (length(num_p) <= 9), "
    "puesto TEXT CONSTRAINT puesto_largo CHECK (length(puesto) <= 30), "
    "grupo TEXT NOT NULL COLLATE NOCASE CONSTRAINT grupo_largo CHECK (length(grupo) <= 3), "
    "entidad TEXT CONSTRAINT entidad_largo CHECK (length(entidad) <= 30), "
    "Preguntas TEXT CONSTRAINT Preguntas_largo CHECK (length(Preguntas) <= 90), "
    "FEC_EVALUA TEXT CONSTRAINT FEC_EVALUA_fecha CHECK (FEC_EVALUA IS NULL OR "
    "(length(FEC_EVALUA) = 10 AND date(FEC_EVALUA, '+0 days') = FEC_EVALUA)), "
    "Buscar TEXT CONSTRAINT Buscar_largo CHECK (length(Buscar) <= 15), "
    "USUARIO TEXT CONSTRAINT USUARIO_largo CHECK (length(USUARIO) <= 15))";

QString quotedName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString normalised(const QString& sql)
{
    return sql.simplified();
}

bool foreign(DbError* error, const QString& why)
{
    if (error) {
        error->set(DbError::NotADatabase,
                   QStringLiteral("El archivo no es un archivo de respuestas de DESKLAB (%1).")
                       .arg(why));
    }
    return false;
}

} // namespace

QString createTableSql() { return QString::fromLatin1(TableSql); }

bool createSchema(Database& db, const QString& fileTitle, DbError* error)
{
    const QString index = QStringLiteral("CREATE UNIQUE INDEX %1 ON RESPUESTAS (grupo, num_p)")
                              .arg(quotedName(indexName(fileTitle)));
    Transaction work(&db);
    return work.begin(error) && db.exec(QString::fromLatin1(TableSql), {}, error) &&
           db.exec(index, {}, error) && work.commit(error);
}

QString indexName(const QString& fileTitle)
{
    return QStringLiteral("I") + fileTitle.left(std::max<qsizetype>(0, fileTitle.size() - 4));
}

QString buscarKey(const QString& grupo, const QString& numP)
{
    return grupo.trimmed() + numP.trimmed();
}

QString blankAnswers() { return QString(AnswerLength, QLatin1Char(' ')); }

QString temporaryName(const QString& path)
{
    return path + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128).left(8) +
           QStringLiteral(".tmp");
}

bool build(const QString& temporary, const QString& password, const QString& fileTitle,
           DbError* error)
{
    bool ok;
    {
        Database db;
        // The key is the password exactly as the key file holds it.
        ok = db.open(temporary, password, Database::Access::Create, error) &&
             createSchema(db, fileTitle, error);
    }
    if (!ok) {
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-journal"));
    }
    return ok;
}

bool create(const QString& path, const QString& password, const QString& fileTitle,
            DbError* error)
{
    if (SafeFile::kind(path) != SafeFile::Kind::Missing) {
        if (error) {
            error->set(DbError::General,
                       QStringLiteral("Ya existe un archivo con el nombre %1.").arg(path));
        }
        return false;
    }
    // The file is built under a temporary name beside its destination and takes its name
    // only when complete and only if the name is still free, so a failure never leaves half a
    // database under the chosen name and a file that appeared meanwhile is never replaced.
    const QString temporary = temporaryName(path);
    if (!build(temporary, password, fileTitle, error)) {
        return false;
    }
    QString reason;
    const SafeFile::Placed placed = SafeFile::placeNew(temporary, path, &reason);
    if (placed != SafeFile::Placed::Done) {
        QFile::remove(temporary);
        if (error) {
            error->set(DbError::General,
                       placed == SafeFile::Placed::Exists
                           ? QStringLiteral("Ya existe un archivo con el nombre %1.").arg(path)
                           : QStringLiteral("No se puede crear el archivo %1: %2")
                                 .arg(path, reason));
        }
        return false;
    }
    return true;
}

namespace {

// "<stem>.<pue in any case>" or "<stem>.key", then ".", eight hex digits, ".tmp" and maybe a
// journal suffix or the six characters of a half-written save: a name only an interrupted
// create gives.
bool leftoverOf(const QString& name, const QString& stem, bool* database)
{
    static const QRegularExpression tail(
        QStringLiteral("^\\.(pue|key)\\.[0-9a-f]{8}\\.tmp(-journal|-wal|-shm|\\.[A-Za-z0-9]{6})?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!name.startsWith(stem)) {
        return false;
    }
    const QRegularExpressionMatch m = tail.match(name.mid(stem.size()));
    if (!m.hasMatch()) {
        return false;
    }
    *database = m.captured(1).compare(QLatin1String("pue"), Qt::CaseInsensitive) == 0;
    return true;
}

} // namespace

void removeLeftovers(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.size() <= 4) {
        return;
    }
    const QString stem = name.left(name.size() - 4);
    QDir folder = info.absoluteDir();
    bool databaseLeft = false;
    bool answersFileThere = false;
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool database = false;
        if (leftoverOf(entry, stem, &database)) {
            databaseLeft = databaseLeft || database;
            folder.remove(entry);
        } else if (entry.size() == name.size() && entry.startsWith(stem) &&
                   entry.endsWith(QLatin1String(".pue"), Qt::CaseInsensitive)) {
            answersFileThere = true;
        }
    }
    // The key file is put in place just before the database: a key file with a temporary
    // database and no answers file beside it is what a create killed between the two left.
    const QString key = MODKEY::keyFilePath(info.absoluteFilePath());
    if (databaseLeft && !answersFileThere && SafeFile::kind(key) == SafeFile::Kind::Regular) {
        QFile::remove(key);
    }
}

bool open(Database* db, const QString& path, const QString& password, DbError* error)
{
    // What a killed create of this name left goes first, unless a create is running now.
    if (SafeFile::FolderLock lock(QFileInfo(path).absolutePath(), false); lock.held()) {
        removeLeftovers(path);
    }
    if (!db->open(path, password, Database::Access::ReadWrite, error)) {
        return false;
    }
    if (!verifySchema(db, error)) {
        db->close();
        return false;
    }
    // Groups and workstation numbers are compared with the collation FOLDCASE; no stored
    // index uses it, so the file stays readable by any SQLite.
    TextIdentity::registerCollation(db->handle());
    return true;
}

namespace {

// What the file's catalogue holds: the answers' table and its index, the action plan's table
// and its key.
struct SchemaObjects
{
    int tables = 0;
    int indexes = 0;
    int measures = 0;
    int history = 0;
    int selfAssessment = 0;
    QString indexName;
    QString indexSql;
    QStringList evidence; // the observation and photograph tables and their indexes
};

// Counts the objects this program writes; any other object makes the file foreign.
bool countSchemaObjects(const QList<DbRow>& objects, SchemaObjects* found, DbError* error)
{
    for (const DbRow& o : objects) {
        const QString type = o.value(0).toString();
        if (type == QLatin1String("table") &&
            o.value(1).toString() == QLatin1String("RESPUESTAS") &&
            normalised(o.value(3).toString()) == normalised(createTableSql())) {
            ++found->tables;
        } else if (type == QLatin1String("index") &&
                   o.value(2).toString() == QLatin1String("RESPUESTAS")) {
            ++found->indexes;
            found->indexName = o.value(1).toString();
            found->indexSql = o.value(3).toString();
        } else if (type == QLatin1String("table") &&
                   o.value(1).toString().startsWith(QLatin1String("sqlite_stat"))) {
            // The engine's own statistics, left by ANALYZE: they change no data.
        } else if (type == QLatin1String("table") &&
                   o.value(1).toString() == QLatin1String("MEDIDAS") &&
                   normalised(o.value(3).toString()) == normalised(Medidas::createTableSql())) {
            // The action plan's table, created with the first measure, and its key.
            ++found->measures;
        } else if (type == QLatin1String("index") &&
                   o.value(1).toString() == QLatin1String("sqlite_autoindex_MEDIDAS_1") &&
                   o.value(2).toString() == QLatin1String("MEDIDAS") && o.value(3).isNull()) {
            ++found->measures;
        } else if (History::isHistoryObject(type, o.value(1).toString(), o.value(2).toString(),
                                            o.value(3), &found->history)) {
            // The evaluation history's tables and index, created with the first new visit.
        } else if (Evidence::recognise(type, o.value(1).toString(), o.value(2).toString(),
                                       o.value(3), &found->evidence)) {
            // The evidence tables, created with the first observation or photograph.
        } else if (SelfAssessment::isSchemaObject(type, o.value(1).toString(),
                                                  o.value(2).toString(), o.value(3))) {
            // The self-assessment's two tables and their keys, created with the first form.
            ++found->selfAssessment;
        } else {
            return foreign(error,
                           QStringLiteral("contiene %1 %2").arg(type, o.value(1).toString()));
        }
    }
    return true;
}

// The answers' only index is unique on (grupo, num_p), defined exactly as we write it.
bool keyIndexAsWritten(Database* db, const QString& indexName, const QString& indexSql)
{
    QList<DbRow> list;
    db->query(QStringLiteral("PRAGMA index_list(RESPUESTAS)"), {}, &list, nullptr, nullptr);
    QList<DbRow> info;
    db->query(QStringLiteral("PRAGMA index_info(%1)").arg(quotedName(indexName)), {}, &info,
              nullptr, nullptr);
    const bool unique = list.size() == 1 && list.first().value(2).toInt() == 1;
    const bool columns = info.size() == 2 &&
                         info[0].value(2).toString() == QLatin1String("grupo") &&
                         info[1].value(2).toString() == QLatin1String("num_p");
    // The definition exactly as we write it: a partial index or another collation would let
    // duplicate workstations in.
    const QString expected = QStringLiteral("CREATE UNIQUE INDEX %1 ON RESPUESTAS (grupo, num_p)")
                                 .arg(quotedName(indexName));
    // Both sides are compared with their blanks normalised: a file name with two blanks in a row,
    // a tab or a no-break space gives an index name that holds them.
    return unique && columns && normalised(indexSql) == normalised(expected);
}

} // namespace

bool verifySchema(Database* db, DbError* error)
{
    QList<DbRow> objects;
    if (!db->query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"), {},
                   &objects, nullptr, error)) {
        return false;
    }
    SchemaObjects found;
    if (!countSchemaObjects(objects, &found, error)) {
        return false;
    }
    if (found.tables != 1 || found.indexes != 1) {
        return foreign(error, QStringLiteral("falta la tabla RESPUESTAS o su índice"));
    }
    if (found.measures != 0 && found.measures != 2) {
        return foreign(error, QStringLiteral("la tabla MEDIDAS no es la esperada"));
    }
    if (found.history != 0 && found.history != History::historyObjectCount()) {
        return foreign(error, QStringLiteral("las tablas del historial no son las esperadas"));
    }
    if (const QString table = Evidence::incomplete(found.evidence); !table.isEmpty()) {
        return foreign(error, QStringLiteral("la tabla %1 no es la esperada").arg(table));
    }
    if (found.selfAssessment != 0 && found.selfAssessment != SelfAssessment::SchemaObjects) {
        return foreign(error, QStringLiteral("las tablas de autoevaluación no son las esperadas"));
    }
    if (!keyIndexAsWritten(db, found.indexName, found.indexSql)) {
        return foreign(error, QStringLiteral("el índice principal no es el esperado"));
    }
    return true;
}

} // namespace desklab::AnswersFile

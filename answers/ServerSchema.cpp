#include "answers/ServerSchema.h"

#include "platform/db/ServerConnection.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace desklab::ServerSchema {

namespace {

constexpr int SchemaVersion = 1;

// The workstations, as in an answers file: the same fields, limits and constraint names
// (quoted where a file spells the field in capitals), so a refusal reads the same. Groups and
// numbers compare without regard to case in any alphabet ("Ñu" is "ñu"), as the program's own
// folding does; the row's id is a column of its own; the owner is the role that added the row.
const char* const RespuestasSql =
    "CREATE TABLE respuestas ("
    "rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
    "num_p text COLLATE desklab_sin_mayusculas NOT NULL "
    "CONSTRAINT num_p_vacio CHECK (num_p <> '') "
    "CONSTRAINT num_p_largo CHECK (length(num_p) <= 9), "
    "puesto text CONSTRAINT puesto_largo CHECK (length(puesto) <= 30), "
    "grupo text COLLATE desklab_sin_mayusculas NOT NULL CONSTRAINT grupo_largo CHECK (length(grupo) <= 3), "
    "entidad text CONSTRAINT entidad_largo CHECK (length(entidad) <= 30), "
    "preguntas text CONSTRAINT \"Preguntas_largo\" CHECK (length(preguntas) <= 90), "
    "fec_evalua text CONSTRAINT \"FEC_EVALUA_fecha\" CHECK (fec_evalua IS NULL OR "
    "(fec_evalua ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' AND "
    "to_char(fec_evalua::date, 'YYYY-MM-DD') = fec_evalua)), "
    "grupo_orden numeric GENERATED ALWAYS AS (%1) STORED, "
    "num_p_orden numeric GENERATED ALWAYS AS (%2) STORED, "
    "buscar text CONSTRAINT \"Buscar_largo\" CHECK (length(buscar) <= 15), "
    "usuario text NOT NULL DEFAULT current_user "
    "CONSTRAINT \"USUARIO_largo\" CHECK (length(usuario) <= 15), "
    "CONSTRAINT respuestas_puesto UNIQUE (grupo, num_p))";

// The owner of a row is the role that added it, whatever the statement says, and stays so.
const char* const OwnerFunctionSql =
    "CREATE FUNCTION desklab_propietario() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "BEGIN "
    "IF TG_OP = 'INSERT' THEN NEW.usuario := current_user; "
    "ELSE NEW.usuario := OLD.usuario; END IF; "
    "RETURN NEW; "
    "END $$";

QString roleSql(const char* role)
{
    return QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = "
                          "'%1') THEN CREATE ROLE %1 NOLOGIN; END IF; END $$")
        .arg(QLatin1String(role));
}

QStringList schemaStatements()
{
    const QString evaluator = QLatin1String(EvaluatorRole);
    const QString manager = QLatin1String(ManagerRole);
    const QString both = evaluator + QStringLiteral(", ") + manager;
    return {
        // Equal without regard to case, in every alphabet: ICU's comparison at its second
        // level (letters and accents, not case).
        QStringLiteral("CREATE COLLATION desklab_sin_mayusculas (provider = icu, "
                       "locale = 'und-u-ks-level2', deterministic = false)"),
        roleSql(EvaluatorRole),
        roleSql(ManagerRole),
        // Nobody but the owner makes objects in the database.
        QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
        QStringLiteral("CREATE TABLE desklab_esquema (version integer NOT NULL)"),
        QStringLiteral("INSERT INTO desklab_esquema VALUES (%1)").arg(SchemaVersion),
        // The leading numbers of group and number are kept in the row when it is written, so
        // that a list in the order people read numbers sorts on ready values.
        QString::fromLatin1(RespuestasSql)
            .arg(ServerConnection::leadingNumber(QStringLiteral("grupo")),
                 ServerConnection::leadingNumber(QStringLiteral("num_p"))),
        QString::fromLatin1(OwnerFunctionSql),
        QStringLiteral("CREATE TRIGGER respuestas_propietario BEFORE INSERT OR UPDATE ON "
                       "respuestas FOR EACH ROW EXECUTE FUNCTION desklab_propietario()"),
        // What each group may see and change is the server's rule, not the program's.
        QStringLiteral("ALTER TABLE respuestas ENABLE ROW LEVEL SECURITY"),
        QStringLiteral("CREATE POLICY propios ON respuestas TO %1 USING (usuario = current_user) "
                       "WITH CHECK (usuario = current_user)")
            .arg(evaluator),
        QStringLiteral("CREATE POLICY todos ON respuestas TO %1 USING (true) WITH CHECK (true)")
            .arg(manager),
        QStringLiteral("GRANT SELECT ON desklab_esquema TO %1").arg(both),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON respuestas TO %1").arg(both),
    };
}

bool refuse(DbError* error, int number, const QString& why)
{
    if (error) {
        error->set(number, why);
    }
    return false;
}

} // namespace

bool initialise(ServerConnection& db, DbError* error)
{
    if (db.hasTable(QStringLiteral("desklab_esquema")) || db.hasTable(QStringLiteral("respuestas"))) {
        return refuse(error, DbError::DuplicateKey,
                      QStringLiteral("La base de datos %1 ya tiene las tablas de DESKLAB.")
                          .arg(db.databaseName()));
    }
    Transaction work(&db);
    if (!work.begin(error)) {
        return false;
    }
    for (const QString& sql : schemaStatements()) {
        if (!db.exec(sql, {}, error)) {
            return false;
        }
    }
    return work.commit(error);
}

bool check(ServerConnection& db, DbError* error)
{
    DbError read;
    const QVariant version =
        db.hasTable(QStringLiteral("desklab_esquema"))
            ? db.scalar(QStringLiteral("SELECT max(version) FROM desklab_esquema"), {}, &read)
            : QVariant();
    if (read.isError()) {
        if (error) {
            *error = read;
        }
        return false;
    }
    if (!version.isValid()) {
        return refuse(error, DbError::NotADatabase,
                      QStringLiteral("La base de datos %1 del servidor no tiene las tablas de "
                                     "DESKLAB (se crean con desklab-cli server init).")
                          .arg(db.databaseName()));
    }
    if (version.toInt() != SchemaVersion) {
        return refuse(error, DbError::NotADatabase,
                      QStringLiteral("La base de datos %1 del servidor es de otra versión de "
                                     "DESKLAB (%2).")
                          .arg(db.databaseName())
                          .arg(version.toInt()));
    }
    return true;
}

bool validUserName(const QString& name, QString* why)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9_]*$"));
    if (name.isEmpty() || name.size() > MaxUserName || !pattern.match(name).hasMatch()) {
        if (why) {
            *why = QStringLiteral("El nombre de usuario debe tener de 1 a %1 caracteres: letras "
                                  "minúsculas sin acento, cifras o \"_\", y empezar por una "
                                  "letra: %2")
                       .arg(MaxUserName)
                       .arg(name);
        }
        return false;
    }
    return true;
}

bool addUser(ServerConnection& db, const QString& name, const QString& password, bool manager,
             DbError* error)
{
    QString why;
    if (!validUserName(name, &why)) {
        return refuse(error, DbError::General, why);
    }
    if (password.isEmpty()) {
        return refuse(error, DbError::General,
                      QStringLiteral("La contraseña del nuevo usuario no puede estar vacía."));
    }
    const QVariant taken =
        db.scalar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"), {name}, error);
    if (!taken.isValid()) {
        return false;
    }
    if (taken.toInt() > 0) {
        return refuse(error, DbError::DuplicateKey,
                      QStringLiteral("Ya existe un usuario %1 en el servidor.").arg(name));
    }
    const QString literal = db.passwordLiteral(name, password, error);
    if (literal.isEmpty()) {
        return false;
    }
    return db.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE %3")
                       .arg(db.quoteIdentifier(name), literal,
                            QLatin1String(manager ? ManagerRole : EvaluatorRole)),
                   {}, error);
}

} // namespace desklab::ServerSchema

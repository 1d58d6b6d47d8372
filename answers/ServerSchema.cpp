#include "answers/ServerSchema.h"

#include "platform/db/ServerConnection.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace desklab::ServerSchema {

namespace {

constexpr int SchemaVersion = 2;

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

// The owner of a row of a workstation's own tables (its history, its observations, its
// measures) is the owner of the workstation, so that a manager's note on an evaluator's
// workstation stays visible to that evaluator; a row of a pair the server does not have (a
// history kept after its workstation went) is the writer's. The trigger runs with the
// writer's rights, so the workstation is looked up as the writer sees it; a pair that exists
// but the writer cannot see is another evaluator's, and writing into it is refused. Whether a
// pair exists is all the helper function tells (the unique pair says as much already).
const char* const PairExistsSql =
    "CREATE FUNCTION desklab_puesto_existe(g text, n text) RETURNS boolean LANGUAGE sql STABLE "
    "SECURITY DEFINER SET search_path = public, pg_temp AS $$ "
    "SELECT EXISTS (SELECT 1 FROM respuestas WHERE grupo = g AND num_p = n) $$";
// Its names are looked up in the schema before any temporary table of the writer's, so that
// a table of the writer's own cannot stand in for the workstations.
const char* const ChildOwnerFunctionSql =
    "CREATE FUNCTION desklab_propietario_puesto() RETURNS trigger LANGUAGE plpgsql "
    "SET search_path = public, pg_temp AS $$ "
    "DECLARE dueno text; "
    "BEGIN "
    "IF TG_OP = 'UPDATE' AND NEW.grupo = OLD.grupo AND NEW.num_p = OLD.num_p THEN "
    "NEW.usuario := OLD.usuario; RETURN NEW; END IF; "
    "SELECT usuario INTO dueno FROM respuestas WHERE grupo = NEW.grupo AND num_p = NEW.num_p; "
    "IF dueno IS NULL AND desklab_puesto_existe(NEW.grupo, NEW.num_p) THEN "
    "RAISE EXCEPTION 'el puesto %/% es de otro evaluador', NEW.grupo, NEW.num_p "
    "USING ERRCODE = 'insufficient_privilege'; END IF; "
    "IF TG_OP = 'INSERT' THEN NEW.usuario := coalesce(dueno, current_user::text); "
    "ELSE NEW.usuario := OLD.usuario; END IF; "
    "RETURN NEW; "
    "END $$";

// The pair of a workstation in the tables that hang from it, as in respuestas, with the
// leading numbers kept for the order people read them in.
QString pairColumns()
{
    return QStringLiteral(
               "grupo text COLLATE desklab_sin_mayusculas NOT NULL "
               "CONSTRAINT grupo_largo CHECK (length(grupo) <= 3), "
               "num_p text COLLATE desklab_sin_mayusculas NOT NULL "
               "CONSTRAINT num_p_largo CHECK (length(num_p) <= 9), "
               "grupo_orden numeric GENERATED ALWAYS AS (%1) STORED, "
               "num_p_orden numeric GENERATED ALWAYS AS (%2) STORED, ")
        .arg(ServerConnection::leadingNumber(QStringLiteral("grupo")),
             ServerConnection::leadingNumber(QStringLiteral("num_p")));
}

QString numeroColumns()
{
    return QStringLiteral("numero text COLLATE desklab_sin_mayusculas NOT NULL "
                          "CONSTRAINT numero_largo CHECK (length(numero) BETWEEN 1 AND 4), "
                          "numero_orden numeric GENERATED ALWAYS AS (%1) STORED, ")
        .arg(ServerConnection::leadingNumber(QStringLiteral("numero")));
}

QString isoDate(const QString& column, bool nullable)
{
    const QString check = QStringLiteral("(%1 ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' AND "
                                         "to_char(%1::date, 'YYYY-MM-DD') = %1)")
                              .arg(column);
    return nullable ? QStringLiteral("(%1 IS NULL OR %2)").arg(column, check) : check;
}

const char* const Reasons = "('Inicial', 'Periódica', 'Cambio en el puesto', "
                            "'Molestias del trabajador', 'Tras medidas correctoras')";
const char* const OwnerColumn = "usuario text NOT NULL DEFAULT current_user";

// The evaluations of a workstation: the past ones and the current visit's record.
QStringList evaluationTables()
{
    const QString reasons = QString::fromUtf8(Reasons);
    const QString owner = QLatin1String(OwnerColumn);
    return {
        QStringLiteral("CREATE TABLE historial (rowid bigint GENERATED ALWAYS AS IDENTITY "
                       "PRIMARY KEY, %1fecha text NOT NULL CONSTRAINT fecha_fecha CHECK %2, "
                       "preguntas text CONSTRAINT \"Preguntas_largo\" CHECK "
                       "(length(preguntas) <= 90), motivo text NOT NULL CONSTRAINT motivo_valor "
                       "CHECK (motivo IN %3), evaluador text CONSTRAINT evaluador_largo CHECK "
                       "(length(evaluador) <= 60), %4)")
            .arg(pairColumns(), isoDate(QStringLiteral("fecha"), false), reasons, owner),
        QStringLiteral("CREATE INDEX historial_puesto ON historial (grupo, num_p, fecha)"),
        QStringLiteral("CREATE TABLE seguimiento (%1motivo text CONSTRAINT motivo_valor CHECK "
                       "(motivo IS NULL OR motivo IN %2), evaluador text CONSTRAINT "
                       "evaluador_largo CHECK (length(evaluador) <= 60), proxima text "
                       "CONSTRAINT proxima_fecha CHECK %3, %4, PRIMARY KEY (grupo, num_p))")
            .arg(pairColumns(), reasons, isoDate(QStringLiteral("proxima"), true), owner),
    };
}

// What an evaluation notes about a workstation: observations, measures and photographs.
QStringList evidenceTables()
{
    const QString owner = QLatin1String(OwnerColumn);
    return {
        QStringLiteral("CREATE TABLE observaciones (%1%2texto text NOT NULL CONSTRAINT "
                       "texto_largo CHECK (length(texto) BETWEEN 1 AND 250), %3, "
                       "PRIMARY KEY (grupo, num_p, numero))")
            .arg(pairColumns(), numeroColumns(), owner),
        QStringLiteral("CREATE TABLE medidas (%1%2medida text CONSTRAINT medida_largo CHECK "
                       "(length(medida) <= 250), responsable text CONSTRAINT responsable_largo "
                       "CHECK (length(responsable) <= 60), plazo text CONSTRAINT plazo_fecha "
                       "CHECK %3, estado text NOT NULL CONSTRAINT estado_valor CHECK (estado IN "
                       "('Pendiente', 'En curso', 'Hecha')), fecha text CONSTRAINT fecha_fecha "
                       "CHECK %4, %5, PRIMARY KEY (grupo, num_p, numero))")
            .arg(pairColumns(), numeroColumns(), isoDate(QStringLiteral("plazo"), true),
                 isoDate(QStringLiteral("fecha"), true), owner),
        QStringLiteral("CREATE TABLE fotos (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                       "%1numero text COLLATE desklab_sin_mayusculas CONSTRAINT numero_largo "
                       "CHECK (numero IS NULL OR length(numero) BETWEEN 1 AND 4), pie text "
                       "CONSTRAINT pie_largo CHECK (length(pie) <= 120), ancho integer NOT NULL, "
                       "alto integer NOT NULL, imagen bytea NOT NULL, %2)")
            .arg(pairColumns(), owner),
        QStringLiteral("CREATE INDEX fotos_puesto ON fotos (grupo, num_p)"),
    };
}

// The self-assessment forms and the team's settings.
QStringList formAndSettingsTables()
{
    const QString owner = QLatin1String(OwnerColumn);
    return {
        // The self-assessment forms issued for a workstation, and the answers of those that
        // came back: these follow their form.
        QStringLiteral("CREATE TABLE autoeval_formularios (rowid bigint GENERATED ALWAYS AS "
                       "IDENTITY, formulario text PRIMARY KEY "
                       "CONSTRAINT formulario_id CHECK (formulario ~ '^[0-9a-f]{32}$'), archivo "
                       "text NOT NULL CONSTRAINT archivo_id CHECK (archivo ~ '^[0-9a-f]{32}$'), "
                       "%1emitido text NOT NULL CONSTRAINT emitido_fecha CHECK %2, devuelto text "
                       "CONSTRAINT devuelto_fecha CHECK %3, estado text NOT NULL CONSTRAINT "
                       "estado_valor CHECK (estado IN ('Pendiente', 'Devuelto')), trabajador "
                       "text CONSTRAINT trabajador_largo CHECK (length(trabajador) <= 60), "
                       "fecha_respuesta text CONSTRAINT fecha_respuesta_fecha CHECK %4, %5)")
            .arg(pairColumns(), isoDate(QStringLiteral("emitido"), false),
                 isoDate(QStringLiteral("devuelto"), true),
                 isoDate(QStringLiteral("fecha_respuesta"), true), owner),
        QStringLiteral("CREATE TABLE autoeval_respuestas (formulario text NOT NULL REFERENCES "
                       "autoeval_formularios (formulario), numero text NOT NULL CONSTRAINT "
                       "numero_largo CHECK (length(numero) BETWEEN 1 AND 4), respuesta text NOT "
                       "NULL CONSTRAINT respuesta_valor CHECK (respuesta IN ('S', 'N')), "
                       "comentario text CONSTRAINT comentario_largo CHECK (length(comentario) <= "
                       "250), PRIMARY KEY (formulario, numero))"),
        // The team's own settings (the re-evaluation interval): everybody reads them, the
        // managers set them.
        QStringLiteral("CREATE TABLE opciones (clave text NOT NULL PRIMARY KEY CONSTRAINT "
                       "clave_largo CHECK (length(clave) <= 30), valor text CONSTRAINT "
                       "valor_largo CHECK (length(valor) <= 250))"),
    };
}

// The tables a workstation's history, observations, measures, photographs and
// self-assessments live in, and the team's settings: the same fields, limits and constraint
// names as in an answers file.
QStringList workstationTables()
{
    return evaluationTables() + evidenceTables() + formAndSettingsTables();
}

const QStringList OwnedTables = {QStringLiteral("historial"),     QStringLiteral("seguimiento"),
                                 QStringLiteral("observaciones"), QStringLiteral("medidas"),
                                 QStringLiteral("fotos"),         QStringLiteral("autoeval_formularios")};

// The rules of a table whose rows belong to a workstation's owner: the same as respuestas.
QStringList ownedTableRules(const QString& table)
{
    const QString evaluator = QLatin1String(EvaluatorRole);
    const QString manager = QLatin1String(ManagerRole);
    return {
        QStringLiteral("CREATE TRIGGER %1_propietario BEFORE INSERT OR UPDATE ON %1 FOR EACH "
                       "ROW EXECUTE FUNCTION desklab_propietario_puesto()")
            .arg(table),
        QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table),
        QStringLiteral("CREATE POLICY propios ON %1 TO %2 USING (usuario = current_user) "
                       "WITH CHECK (usuario = current_user)")
            .arg(table, evaluator),
        QStringLiteral("CREATE POLICY todos ON %1 TO %2 USING (true) WITH CHECK (true)")
            .arg(table, manager),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2, %3")
            .arg(table, evaluator, manager),
    };
}

// What version 2 adds to a team's database: the history, observations, measures,
// photographs, self-assessments and options.
QStringList versionTwoStatements()
{
    const QString evaluator = QLatin1String(EvaluatorRole);
    const QString manager = QLatin1String(ManagerRole);
    QStringList statements = workstationTables();
    statements << QString::fromLatin1(PairExistsSql)
               << QStringLiteral("REVOKE ALL ON FUNCTION desklab_puesto_existe(text, text) FROM "
                                 "PUBLIC")
               << QStringLiteral("GRANT EXECUTE ON FUNCTION desklab_puesto_existe(text, text) TO "
                                 "%1, %2")
                      .arg(evaluator, manager)
               << QString::fromLatin1(ChildOwnerFunctionSql);
    for (const QString& table : OwnedTables) {
        statements << ownedTableRules(table);
    }
    // A form's answers are seen and written by whoever sees its form.
    statements << QStringLiteral("ALTER TABLE autoeval_respuestas ENABLE ROW LEVEL SECURITY")
               << QStringLiteral("CREATE POLICY propios ON autoeval_respuestas TO %1 USING "
                                 "(EXISTS (SELECT 1 FROM autoeval_formularios f WHERE "
                                 "f.formulario = autoeval_respuestas.formulario)) WITH CHECK "
                                 "(EXISTS (SELECT 1 FROM autoeval_formularios f WHERE "
                                 "f.formulario = autoeval_respuestas.formulario))")
                      .arg(evaluator)
               << QStringLiteral("CREATE POLICY todos ON autoeval_respuestas TO %1 USING (true) "
                                 "WITH CHECK (true)")
                      .arg(manager)
               << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON autoeval_respuestas TO "
                                 "%1, %2")
                      .arg(evaluator, manager);
    statements << QStringLiteral("ALTER TABLE opciones ENABLE ROW LEVEL SECURITY")
               << QStringLiteral("CREATE POLICY leer ON opciones FOR SELECT TO %1, %2 USING (true)")
                      .arg(evaluator, manager)
               << QStringLiteral("CREATE POLICY cambiar ON opciones TO %1 USING (true) WITH "
                                 "CHECK (true)")
                      .arg(manager)
               << QStringLiteral("GRANT SELECT ON opciones TO %1").arg(evaluator)
               << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON opciones TO %1")
                      .arg(manager)
               // The team's one identity, which the self-assessment forms it issues carry
               // (as a file's forms carry the file's).
               << QStringLiteral("INSERT INTO opciones (clave, valor) VALUES "
                                 "('autoevaluacion_archivo', md5(random()::text || "
                                 "clock_timestamp()::text))")
               << QStringLiteral("UPDATE desklab_esquema SET version = 2");
    return statements;
}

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
        QStringLiteral("INSERT INTO desklab_esquema VALUES (1)"),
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

int storedVersion(ServerConnection& db, DbError* error)
{
    if (!db.hasTable(QStringLiteral("desklab_esquema"))) {
        return db.hasTable(QStringLiteral("respuestas")) ? -1 : 0;
    }
    const QVariant version =
        db.scalar(QStringLiteral("SELECT max(version) FROM desklab_esquema"), {}, error);
    return version.isValid() ? version.toInt() : -1;
}

bool initialise(ServerConnection& db, DbError* error, int* from)
{
    DbError read;
    const int version = storedVersion(db, &read);
    if (read.isError()) {
        if (error) {
            *error = read;
        }
        return false;
    }
    if (version != 0 && version != 1) {
        return refuse(error, DbError::DuplicateKey,
                      version == SchemaVersion
                          ? QStringLiteral("La base de datos %1 ya tiene las tablas de DESKLAB.")
                                .arg(db.databaseName())
                          : QStringLiteral("La base de datos %1 tiene tablas que no son de esta "
                                           "versión de DESKLAB.")
                                .arg(db.databaseName()));
    }
    if (from) {
        *from = version;
    }
    // A database of the first version keeps its workstations and gains what came after.
    QStringList statements = version == 0 ? schemaStatements() : QStringList();
    statements << versionTwoStatements();
    Transaction work(&db);
    if (!work.begin(error)) {
        return false;
    }
    for (const QString& sql : statements) {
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
                      version.toInt() < SchemaVersion
                          ? QStringLiteral("La base de datos %1 del servidor es de una versión "
                                           "anterior de DESKLAB (%2): el responsable de la base "
                                           "de datos la pone al día con desklab-cli server init.")
                                .arg(db.databaseName())
                                .arg(version.toInt())
                          : QStringLiteral("La base de datos %1 del servidor es de otra versión "
                                           "de DESKLAB (%2).")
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

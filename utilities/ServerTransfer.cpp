#include "utilities/ServerTransfer.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
#include "answers/History.h"
#include "answers/Medidas.h"
#include "answers/Observations.h"
#include "answers/Photos.h"
#include "answers/SelfAssessment.h"
#include "platform/db/ServerConnection.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

namespace desklab::ServerTransfer {

namespace {

// The fields a workstation carries between a file and the server, in this order.
const QStringList Fields{QStringLiteral("num_p"),     QStringLiteral("puesto"),
                         QStringLiteral("grupo"),     QStringLiteral("entidad"),
                         QStringLiteral("Preguntas"), QStringLiteral("FEC_EVALUA"),
                         QStringLiteral("Buscar")};

// The tables that hang from a workstation and travel with it, with their columns in the
// order they are copied; a file lacks those it never needed.
struct Child
{
    const char* table;
    QStringList columns;
    // The order rows are read in: the file's, and the server's where the table has one.
    const char* fileOrder = "rowid";
    const char* serverOrder = nullptr;
    // Rows a statement: photographs go a few at a time, so that no statement grows large.
    int rows = 200;
    // How a row reaches its workstation in the file ("c" the row, "r" the workstation).
    const char* join = "JOIN RESPUESTAS r ON r.grupo = c.grupo AND r.num_p = c.num_p";
};
const Child Children[] = {
    {"HISTORIAL", {"grupo", "num_p", "fecha", "Preguntas", "motivo", "evaluador"}, "rowid",
     "rowid"},
    {"SEGUIMIENTO", {"grupo", "num_p", "motivo", "evaluador", "proxima"}},
    {"OBSERVACIONES", {"grupo", "num_p", "numero", "texto"}},
    {"MEDIDAS",
     {"grupo", "num_p", "numero", "medida", "responsable", "plazo", "estado", "fecha"}},
    {"FOTOS", {"grupo", "num_p", "numero", "pie", "ancho", "alto", "imagen"}, "id", "id", 4},
    {"AUTOEVAL_FORMULARIOS",
     {"formulario", "archivo", "grupo", "num_p", "emitido", "devuelto", "estado", "trabajador",
      "fecha_respuesta"},
     "rowid",
     "rowid"},
    {"AUTOEVAL_RESPUESTAS",
     {"formulario", "numero", "respuesta", "comentario"},
     "rowid",
     nullptr,
     200,
     "JOIN AUTOEVAL_FORMULARIOS f ON f.formulario = c.formulario JOIN RESPUESTAS r ON "
     "r.grupo = f.grupo AND r.num_p = f.num_p"},
};

QString insertSql(const QString& table, const QStringList& columns, int rows)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), columns.size());
    const QString one = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList values;
    values.fill(one, rows);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// The statement that writes that many workstations.
QString workstationsInsert(int rows)
{
    return insertSql(QStringLiteral("RESPUESTAS"), Fields, rows);
}

// What the upload leaves in the file: the past evaluations of workstations the file no
// longer has (kept when they were deleted), which belong to no workstation on the server.
QStringList leftIn(AnswersSession& file)
{
    Database& db = file.FileConnection;
    if (file.restrictedUser() || !db.hasTable(QStringLiteral("HISTORIAL"))) {
        return {};
    }
    const int orphans =
        db.scalar(QStringLiteral("SELECT count(*) FROM HISTORIAL h WHERE NOT EXISTS (SELECT 1 "
                                 "FROM RESPUESTAS r WHERE r.grupo = h.grupo AND r.num_p = "
                                 "h.num_p)"))
            .toInt();
    return orphans > 0 ? QStringList{QStringLiteral("%1 evaluaciones pasadas de puestos ya "
                                                    "borrados del archivo")
                                         .arg(orphans)}
                       : QStringList{};
}

// Inserts one workstation read from the file; a repeated one is named.
bool uploadRow(ServerConnection& server, const DbRow& row, DbError* error)
{
    if (server.exec(workstationsInsert(1), row, error)) {
        return true;
    }
    if (error && error->number == DbError::DuplicateKey) {
        error->set(DbError::DuplicateKey,
                   QStringLiteral("El puesto %1 del grupo %2 ya está en el servidor: no se ha "
                                  "subido ningún puesto.")
                       .arg(row.value(0).toString(), row.value(2).toString()));
    }
    return false;
}

// The file's rows go up many to a statement, inside the upload's transaction. A batch the
// server refuses for a repeated workstation is undone to its savepoint and sent again row by
// row, so that the refusal names the workstation the server already has.
class Batches
{
public:
    static constexpr int WorkstationRows = 200;

    // The workstations: a repeated one is named.
    explicit Batches(ServerConnection& server)
        : m_server(server), m_workstations(true), m_batch(WorkstationRows)
    {
    }
    // The rows of a table that hangs from the workstations.
    Batches(ServerConnection& server, const QString& table, const QStringList& columns,
            int rows)
        : m_server(server), m_table(table), m_columns(columns), m_batch(rows)
    {
    }

    bool add(const DbRow& row, DbError* error)
    {
        m_rows << row;
        return m_rows.size() < m_batch || flush(error);
    }

    bool flush(DbError* error)
    {
        if (m_rows.isEmpty()) {
            return true;
        }
        if (!m_server.exec(QStringLiteral("SAVEPOINT lote"), {}, error)) {
            return false;
        }
        if (m_server.exec(batchSql(), flattened(), error)) {
            return done(error);
        }
        if (!m_workstations || (error && error->number != DbError::DuplicateKey)) {
            return false;
        }
        if (!m_server.exec(QStringLiteral("ROLLBACK TO SAVEPOINT lote"), {}, error)) {
            return false;
        }
        for (const DbRow& row : std::as_const(m_rows)) {
            if (!uploadRow(m_server, row, error)) {
                return false;
            }
        }
        return done(error);
    }

    int sent() const { return m_sent; }

private:
    bool done(DbError* error)
    {
        m_sent += int(m_rows.size());
        m_rows.clear();
        return m_server.exec(QStringLiteral("RELEASE SAVEPOINT lote"), {}, error);
    }

    QString batchSql() const
    {
        return m_workstations ? workstationsInsert(int(m_rows.size()))
                              : insertSql(m_table, m_columns, int(m_rows.size()));
    }

    QVariantList flattened() const
    {
        QVariantList params;
        params.reserve(m_rows.size() * (m_workstations ? Fields.size() : m_columns.size()));
        for (const DbRow& row : m_rows) {
            params += row;
        }
        return params;
    }

    ServerConnection& m_server;
    bool m_workstations = false;
    QString m_table;
    QStringList m_columns;
    int m_batch = 1;
    QList<DbRow> m_rows;
    int m_sent = 0;
};

// Sends the rows of the file's table that belong to the workstations it sent (those the
// typed password sees), inside the upload's transaction. The server makes them the
// workstation owner's.
bool uploadChild(AnswersSession& file, ServerConnection& server, const Child& child,
                 DbError* error)
{
    Database& db = file.FileConnection;
    const QString table = QLatin1String(child.table);
    if (!db.hasTable(table)) {
        return true;
    }
    QStringList read;
    for (const QString& column : child.columns) {
        read << QStringLiteral("c.") + column;
    }
    QVariantList params;
    QString sql = QStringLiteral("SELECT %1 FROM %2 c %3")
                      .arg(read.join(QStringLiteral(", ")), table, QLatin1String(child.join));
    if (const QString* user = file.restrictedUser()) {
        sql += QStringLiteral(" WHERE r.USUARIO = ? COLLATE BINARY");
        params << *user;
    }
    sql += QStringLiteral(" ORDER BY c.") + QLatin1String(child.fileOrder);
    Batches batches(server, table, child.columns, child.rows);
    bool ok = true;
    DbError refused;
    const bool done = db.forEach(
        sql, params, [&](const DbRow& row) { ok = ok && batches.add(row, &refused); }, error);
    ok = ok && batches.flush(&refused);
    if (!ok && error) {
        *error = refused;
    }
    return done && ok;
}

} // namespace

bool upload(const QString& path, const QString& typed, ServerConnection& server,
            UploadResult* result, DbError* error)
{
    AnswersSession file;
    if (!file.readKey(path, typed)) {
        if (error) {
            error->set(DbError::FileNotFound,
                       QStringLiteral("No se puede leer el archivo de claves de %1.").arg(path));
        }
        return false;
    }
    if (!file.openFile(error)) {
        return false;
    }
    Transaction work(&server);
    if (!work.begin(error)) {
        return false;
    }
    Batches batches(server);
    bool ok = true;
    DbError refused;
    const bool read = file.forEachWorkstation(
        Fields, [&](const DbRow& row) { ok = ok && batches.add(row, &refused); }, error);
    ok = ok && batches.flush(&refused);
    if (!ok && error) {
        *error = refused;
    }
    if (!read || !ok) {
        return false;
    }
    for (const Child& child : Children) {
        if (!uploadChild(file, server, child, error)) {
            return false;
        }
    }
    if (!work.commit(error)) {
        return false;
    }
    result->workstations = batches.sent();
    result->leftInFile = leftIn(file);
    return true;
}

namespace {

// Copies what the role sees of the tables that hang from the workstations, and the team's
// settings, into the new file's own tables (made as the program makes them).
bool downloadChildren(ServerConnection& server, Database& file, DbError* error)
{
    if (!History::ensureTables(&file, error) || !Observations::ensureTable(&file, error) ||
        !Medidas::ensureTable(&file, error) || !SelfAssessment::ensureTables(&file, error) ||
        (!Photos::exists(&file) && (!file.exec(Photos::createTableSql(), {}, error) ||
                                    !file.exec(Photos::createIndexSql(), {}, error)))) {
        return false;
    }
    struct Table
    {
        QString name;
        QStringList columns;
        QString order;
    };
    QList<Table> tables;
    for (const Child& child : Children) {
        tables.append({QLatin1String(child.table), child.columns,
                       child.serverOrder
                           ? QStringLiteral(" ORDER BY ") + QLatin1String(child.serverOrder)
                           : QString()});
    }
    // The team's settings the file keeps: its re-evaluation interval.
    tables.append({QStringLiteral("OPCIONES"), {QStringLiteral("clave"), QStringLiteral("valor")},
                   QStringLiteral(" WHERE clave = 'intervalo_meses'")});
    for (const auto& [table, columns, order] : tables) {
        const QString list = columns.join(QStringLiteral(", "));
        bool ok = true;
        DbError written;
        const QString insert = insertSql(table, columns, 1);
        const bool read = server.forEach(
            QStringLiteral("SELECT %1 FROM %2%3").arg(list, table, order), {},
            [&](const DbRow& row) { ok = ok && file.exec(insert, row, &written); }, error);
        if (!ok && error) {
            *error = written;
        }
        if (!read || !ok) {
            return false;
        }
    }
    return true;
}

bool fillFromServer(ServerConnection& server, const QString& temporary, const QString& password,
                    int* workstations, DbError* error)
{
    Database file;
    if (!AnswersFile::open(&file, temporary, password, error)) {
        return false;
    }
    Transaction work(&file);
    if (!work.begin(error)) {
        return false;
    }
    int count = 0;
    bool ok = true;
    DbError written;
    const bool read = server.forEach(
        QStringLiteral("SELECT num_p, puesto, grupo, entidad, preguntas, fec_evalua, buscar "
                       "FROM respuestas ORDER BY rowid"),
        {},
        [&](const DbRow& row) {
            ok = ok && file.exec(workstationsInsert(1), row, &written);
            count += ok ? 1 : 0;
        },
        error);
    if (!ok && error) {
        *error = written;
    }
    if (!read || !ok || !downloadChildren(server, file, error) || !work.commit(error)) {
        return false;
    }
    *workstations = count;
    return true;
}

} // namespace

bool download(ServerConnection& server, const QString& path, const QString& password,
              int* workstations, DbError* error)
{
    QString tag;
    const auto fill = [&](const QString& temporary, DbError* e) {
        return fillFromServer(server, temporary, password, workstations, e);
    };
    return CrearXFilled(password, path, QFileInfo(path).fileName(), fill, &tag, error) ==
           CreateResult::Created;
}

} // namespace desklab::ServerTransfer

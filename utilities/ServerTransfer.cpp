#include "utilities/ServerTransfer.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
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

const char* const InsertSql =
    "INSERT INTO RESPUESTAS (num_p, puesto, grupo, entidad, Preguntas, FEC_EVALUA, Buscar) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)";

// What else a file may hold, which the server does not keep yet.
struct Extra
{
    const char* table;
    const char* what;
};
const Extra Extras[] = {{"HISTORIAL", "el historial de evaluaciones"},
                        {"MEDIDAS", "el plan de acción"},
                        {"OBSERVACIONES", "las observaciones"},
                        {"FOTOS", "las fotografías"},
                        {"AUTOEVAL_FORMULARIOS", "las autoevaluaciones"}};

QStringList extrasIn(Database& file)
{
    QStringList found;
    for (const Extra& e : Extras) {
        const QString table = QLatin1String(e.table);
        if (file.hasTable(table) &&
            file.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(table)).toBool()) {
            found << QLatin1String(e.what);
        }
    }
    return found;
}

// Inserts one workstation read from the file; a repeated one is named.
bool uploadRow(ServerConnection& server, const DbRow& row, DbError* error)
{
    if (server.exec(QLatin1String(InsertSql), row, error)) {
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
    static constexpr int Rows = 200;

    explicit Batches(ServerConnection& server) : m_server(server) {}

    bool add(const DbRow& row, DbError* error)
    {
        m_rows << row;
        return m_rows.size() < Rows || flush(error);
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
        if (error && error->number != DbError::DuplicateKey) {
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
        QStringList values;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            values << QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
        }
        const QString insert = QLatin1String(InsertSql);
        return insert.left(insert.indexOf(QLatin1String("VALUES")) + 7) +
               values.join(QStringLiteral(", "));
    }

    QVariantList flattened() const
    {
        QVariantList params;
        params.reserve(m_rows.size() * 7);
        for (const DbRow& row : m_rows) {
            params += row;
        }
        return params;
    }

    ServerConnection& m_server;
    QList<DbRow> m_rows;
    int m_sent = 0;
};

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
    if (!read || !ok || !work.commit(error)) {
        return false;
    }
    result->workstations = batches.sent();
    result->leftInFile = extrasIn(file.FileConnection);
    return true;
}

namespace {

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
            ok = ok && file.exec(QLatin1String(InsertSql), row, &written);
            count += ok ? 1 : 0;
        },
        error);
    if (!ok && error) {
        *error = written;
    }
    if (!read || !ok || !work.commit(error)) {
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

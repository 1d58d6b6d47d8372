#include "answers/AnswersSession.h"

#include "answers/AnswersFile.h"
#include "answers/KeyFile.h"

namespace desklab {

bool AnswersSession::readKey(const QString& path, const QString& typed)
{
    CurrentFile = path;
    const auto password = MODKEY::ReadKeyFile(MODKEY::keyFilePath(path));
    DatabasePassword = password.value_or(QString());
    UserKey = typed;
    return password.has_value();
}

bool AnswersSession::open(DbError* error)
{
    if (!openFile(error)) {
        return false;
    }
    if (!requery(error)) {
        FileConnection.close();
        return false;
    }
    return true;
}

bool AnswersSession::openFile(DbError* error)
{
    CaptionUpdates = QStringLiteral("s");
    Workstations.close();
    return AnswersFile::open(&FileConnection, CurrentFile, DatabasePassword, error);
}

namespace {
const QString ViewOrder = QStringLiteral("grupo, num_p");
}

// The user key is a value, never part of the statement: any text works as a key. It must
// match exactly, so the password typed in another case does not show the rows added under the
// password.
QString AnswersSession::viewWhere(QVariantList* params) const
{
    if (fullAccess()) {
        return {};
    }
    *params << UserKey;
    return QStringLiteral("USUARIO = ? COLLATE BINARY");
}

bool AnswersSession::requery(DbError* error)
{
    QVariantList params;
    const QString where = viewWhere(&params);
    return Workstations.open(&FileConnection, QStringLiteral("RESPUESTAS"), where, params,
                             ViewOrder, error);
}

bool AnswersSession::forEachWorkstation(const QStringList& fields,
                                        const std::function<void(const DbRow&)>& row,
                                        DbError* error)
{
    QStringList columns;
    for (const QString& f : fields) {
        columns << QLatin1Char('"') + QString(f).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                       QLatin1Char('"');
    }
    QVariantList params;
    const QString where = viewWhere(&params);
    QString sql = QStringLiteral("SELECT %1 FROM RESPUESTAS").arg(columns.join(QLatin1Char(',')));
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    sql += QStringLiteral(" ORDER BY ") + ViewOrder;
    return FileConnection.forEach(sql, params, row, error);
}

void AnswersSession::close()
{
    Workstations.close();
    FileConnection.close();
    CurrentFile.clear();
    CaptionUpdates = QStringLiteral("s");
}

bool AnswersSession::findBuscar(const QString& key)
{
    Workstations.moveFirst();
    return Workstations.find(QStringLiteral("Buscar"), key);
}

} // namespace desklab

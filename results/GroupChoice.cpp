#include "results/GroupChoice.h"

#include "answers/AnswersSession.h"

namespace desklab::GroupChoice {

QString cancelledTag() { return QString(QChar(255)); }

bool groups(AnswersSession* session, QStringList* entries, DbError* error)
{
    // A group without denomination still shows, as "GRUPO: ". Groups come in group order.
    // Entries that differ only in case are one group (compared with full case folding); it
    // shows as the first row of the file spells it (SQLite takes the bare column from the MIN
    // row).
    QString sql = QStringLiteral(
        "SELECT GRUPO || ': ' || COALESCE(ENTIDAD, '') AS GE, MIN(rowid) FROM RESPUESTAS");
    QVariantList params;
    if (!session->fullAccess()) {
        sql += QStringLiteral(" WHERE USUARIO = ? COLLATE BINARY");
        params << session->UserKey;
    }
    sql += QStringLiteral(" GROUP BY GE COLLATE FOLDCASE ORDER BY MIN(GRUPO) COLLATE NUMERICO, GE COLLATE FOLDCASE");
    QList<DbRow> rows;
    if (!session->FileConnection.query(sql, params, &rows, nullptr, error)) {
        return false;
    }
    entries->clear();
    for (const DbRow& row : rows) {
        *entries << row.value(0).toString();
    }
    return true;
}

Answer parse(const QString& tag)
{
    Answer answer;
    if (tag == cancelledTag()) {
        answer.cancelled = true;
        return answer;
    }
    const int at = int(tag.lastIndexOf(QStringLiteral(": ")));
    if (at < 0) {
        answer.all = true;
        return answer;
    }
    answer.grupo = tag.left(at);
    answer.entidad = tag.mid(at + 2).trimmed();
    return answer;
}

Answer parse(const QString& tag, AnswersSession* session)
{
    Answer answer = parse(tag);
    const QString separator = QStringLiteral(": ");
    if (answer.cancelled || answer.all || tag.count(separator) < 2) {
        return answer;
    }
    // The entries are GRUPO, ": " and ENTIDAD of a row, compared as the chooser groups them.
    const QString sql = QStringLiteral(
        "SELECT 1 FROM RESPUESTAS WHERE GRUPO = ? COLLATE FOLDCASE AND COALESCE(ENTIDAD, '') = ? "
        "COLLATE FOLDCASE LIMIT 1");
    for (qsizetype at = tag.lastIndexOf(separator); at >= 0;
         at = at > 0 ? tag.lastIndexOf(separator, at - 1) : -1) {
        QList<DbRow> rows;
        DbError error;
        if (!session->FileConnection.query(sql, {tag.left(at), tag.mid(at + 2)}, &rows, nullptr,
                                           &error)) {
            return answer;
        }
        if (!rows.isEmpty()) {
            answer.grupo = tag.left(at);
            answer.entidad = tag.mid(at + 2).trimmed();
            return answer;
        }
    }
    return answer;
}

} // namespace desklab::GroupChoice

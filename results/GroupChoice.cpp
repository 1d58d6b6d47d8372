#include "results/GroupChoice.h"

#include "answers/AnswersSession.h"
#include "platform/db/NaturalOrder.h"
#include "platform/db/TextIdentity.h"

#include <QHash>

#include <algorithm>

namespace desklab::GroupChoice {

QString cancelledTag() { return QString(QChar(255)); }

namespace {

// The server's rows grouped here as the file's statement groups them: one entry per text
// equal without regard to case, spelt as its first row, the entries in the order of their
// groups' numbers and then of the folded texts. The server sends only the rows the role may
// see.
bool serverGroups(Connection& store, QStringList* entries, DbError* error)
{
    struct Entry
    {
        QString shown;
        QString grupo;
        QString key;
    };
    QList<Entry> found;
    QHash<QString, qsizetype> byKey;
    const bool read = store.forEach(
        QStringLiteral("SELECT GRUPO, ENTIDAD FROM RESPUESTAS ORDER BY rowid"), {},
        [&](const DbRow& row) {
            const QString grupo = row.value(0).toString();
            const QString shown = grupo + QStringLiteral(": ") + row.value(1).toString();
            const QString key = TextIdentity::folded(shown);
            const auto at = byKey.constFind(key);
            if (at == byKey.constEnd()) {
                byKey.insert(key, found.size());
                found.append({shown, grupo, key});
            } else if (NaturalOrder::less(grupo, found[*at].grupo)) {
                found[*at].grupo = grupo;
            }
        },
        error);
    if (!read) {
        return false;
    }
    std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        const int byNumber = NaturalOrder::compare(a.grupo, b.grupo);
        return byNumber != 0 ? byNumber < 0 : a.key < b.key;
    });
    entries->clear();
    for (const Entry& e : found) {
        *entries << e.shown;
    }
    return true;
}

} // namespace

bool groups(AnswersSession* session, QStringList* entries, DbError* error)
{
    if (session->server()) {
        return serverGroups(session->store(), entries, error);
    }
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
    Connection& store = session->store();
    const QString sql =
        QStringLiteral("SELECT 1 FROM RESPUESTAS WHERE ") +
        store.foldedEqual(QStringLiteral("GRUPO")) + QStringLiteral(" AND ") +
        (store.isServer() ? QStringLiteral("lower(COALESCE(ENTIDAD, '')) = lower(?)")
                          : store.foldedEqual(QStringLiteral("COALESCE(ENTIDAD, '')"))) +
        QStringLiteral(" LIMIT 1");
    for (qsizetype at = tag.lastIndexOf(separator); at >= 0;
         at = at > 0 ? tag.lastIndexOf(separator, at - 1) : -1) {
        QList<DbRow> rows;
        DbError error;
        if (!store.query(sql, {tag.left(at), tag.mid(at + 2)}, &rows, nullptr, &error)) {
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

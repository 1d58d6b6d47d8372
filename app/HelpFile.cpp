/*
 * Loads help topics, ordered by context number, from the topics table of a database opened
 * read-only, and keeps them in memory. Lookups by context and word searches then run over that
 * list.
 */
#include "app/HelpFile.h"

#include "platform/db/Database.h"
#include "platform/Paths.h"

#include <QRegularExpression>

namespace desklab {

QString HelpFile::defaultPath() { return JoinPath(dataFolder(), QStringLiteral("desklab.hlp")); }

bool HelpFile::load(const QString& path, DbError* error)
{
    // Cleared first, so a failed load leaves no topics.
    m_topics.clear();
    Database db;
    if (!db.open(path, {}, Database::Access::ReadOnly, error)) {
        return false;
    }
    QList<DbRow> rows;
    if (!db.query(QStringLiteral("SELECT context, title, body FROM topics ORDER BY context"), {},
                  &rows, nullptr, error)) {
        return false;
    }
    for (const DbRow& row : rows) {
        m_topics.append({row.value(0).toInt(), row.value(1).toString(), row.value(2).toString()});
    }
    return true;
}

const HelpFile::Topic* HelpFile::topic(int context) const
{
    // A linear scan; if a context appears twice, the first topic wins.
    for (const Topic& t : m_topics) {
        if (t.context == context) {
            return &t;
        }
    }
    return nullptr;
}

QList<int> HelpFile::search(const QString& text) const
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // An empty or blank text gives no words, so "all" stays true and every topic matches.
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<int> found;
    for (const Topic& t : m_topics) {
        // The tags are stripped, so markup such as "<b>" cannot satisfy a word.
        const QString haystack = t.title + QLatin1Char(' ') + QString(t.body).remove(tags);
        bool all = true;
        for (const QString& w : words) {
            all = all && haystack.contains(w, Qt::CaseInsensitive);
        }
        if (all) {
            found << t.context;
        }
    }
    return found;
}

} // namespace desklab

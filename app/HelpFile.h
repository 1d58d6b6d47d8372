#pragma once

#include "platform/db/DbError.h"

#include <QList>
#include <QString>

namespace desklab {

// The help file "desklab.hlp" in the data folder: one topic per context number, its title
// and a body in a small HTML subset. Links between topics are written "topic:NUMBER".
class HelpFile
{
public:
    struct Topic
    {
        int context = 0;
        QString title;
        QString body;
    };

    static QString defaultPath();
    bool load(const QString& path, DbError* error);
    const QList<Topic>& topics() const { return m_topics; }
    const Topic* topic(int context) const;
    // Contexts of the topics whose title or body hold every word of the text, without regard
    // to case; all topics for an empty text.
    QList<int> search(const QString& text) const;

private:
    QList<Topic> m_topics;
};

} // namespace desklab

#pragma once

#include <QString>

namespace desklab::SqlText {

// A table or column name as an identifier of the engine, whatever characters it holds.
inline QString quoted(const QString& identifier)
{
    QString id = identifier;
    id.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + id + QLatin1Char('"');
}

// "?,?,?": the places of count bound values.
inline QString placeholders(qsizetype count)
{
    QString marks(count * 2 - 1, QLatin1Char(','));
    for (qsizetype i = 0; i < count; ++i) {
        marks[i * 2] = QLatin1Char('?');
    }
    return marks;
}

} // namespace desklab::SqlText

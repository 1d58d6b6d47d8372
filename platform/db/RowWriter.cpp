/*
 * Builds and runs single-row INSERT, UPDATE and DELETE statements for one table, using names
 * quoted once in setTable(). An update or delete matches the row by rowid and by every value read
 * with it. A statement that runs but touches no row is reported as RowChanged. Column numbers
 * index both the quoted names and the value lists, so these must stay in the table's column order.
 */
#include "platform/db/RowWriter.h"

#include "platform/db/SqlText.h"

namespace desklab {

void RowWriter::setTable(Connection* db, const QString& table, const QStringList& columns)
{
    m_db = db;
    // Without a connection the names fall back to SqlText quoting; with one, the connection quotes
    // them its own way.
    m_table = db ? db->identifier(table) : SqlText::quoted(table);
    m_columns.clear();
    for (const QString& c : columns) {
        m_columns << (db ? db->identifier(c) : SqlText::quoted(c));
    }
}

bool RowWriter::changedMeanwhile(DbError* error)
{
    if (error) {
        error->set(DbError::RowChanged,
                   QStringLiteral("Otro usuario ha modificado o eliminado el registro desde que "
                                  "se leyó."));
    }
    return false;
}

bool RowWriter::insert(const QVector<int>& columns, const QVariantList& values, RowId* rowid,
                       DbError* error) const
{
    QStringList names;
    QVariantList params;
    for (int c : columns) {
        names << m_columns[c];
        // A values list shorter than the column number binds Null.
        params << values.value(c);
    }
    // An empty column list is not valid SQL, so a row with no columns set is inserted with DEFAULT
    // VALUES.
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(m_table, names.join(QLatin1Char(',')),
                                       SqlText::placeholders(params.size()));
    return m_db->insertRow(sql, params, rowid, error);
}

// The WHERE clause that matches the row only while it still holds the values read: two Nulls
// are equal, and the comparison is binary, so a change of case is a change.
QString RowWriter::whereOriginal(RowId rowid, const QVariantList& original,
                                 QVariantList* params) const
{
    // Params are appended in placeholder order: rowid first, then one value per column. In
    // update() the SET values are already in the list, matching their placeholders before WHERE.
    QStringList terms{QStringLiteral("rowid = ?")};
    *params << rowid;
    for (int c = 0; c < m_columns.size(); ++c) {
        terms << m_db->sameValue(m_columns[c]);
        *params << original.value(c);
    }
    return terms.join(QStringLiteral(" AND "));
}

bool RowWriter::exactlyOneRow(const QString& sql, const QVariantList& params,
                              DbError* error) const
{
    if (!m_db->exec(sql, params, error)) {
        return false;
    }
    // When the statement runs but changes no row, because the row was altered or deleted since it
    // was read, changedMeanwhile() sets RowChanged and its false becomes the result.
    return m_db->changes() == 1 || changedMeanwhile(error);
}

bool RowWriter::update(RowId rowid, const QVector<int>& columns, const QVariantList& values,
                       const QVariantList& original, DbError* error) const
{
    QStringList sets;
    QVariantList params;
    for (int c : columns) {
        sets << QStringLiteral("%1 = ?").arg(m_columns[c]);
        params << values.value(c);
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(m_table, sets.join(QLatin1Char(',')),
                                 whereOriginal(rowid, original, &params));
    return exactlyOneRow(sql, params, error);
}

bool RowWriter::remove(RowId rowid, const QVariantList& original, DbError* error) const
{
    QVariantList params;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                            .arg(m_table, whereOriginal(rowid, original, &params));
    return exactlyOneRow(sql, params, error);
}

} // namespace desklab

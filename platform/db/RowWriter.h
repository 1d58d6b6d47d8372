#pragma once

#include "platform/db/Connection.h"

#include <QStringList>
#include <QVector>

namespace desklab {

// Writes single rows of one table. A change or a delete only happens while the row still
// holds every value it was read with (compared in binary, Null equal to Null); otherwise it
// fails with RowChanged and the file is left as it was.
class RowWriter
{
public:
    using RowId = qint64;

    void setTable(Connection* db, const QString& table, const QStringList& columns);

    // Inserts a row with the columns given (all others take their defaults); rowid: its id.
    bool insert(const QVector<int>& columns, const QVariantList& values, RowId* rowid,
                DbError* error) const;
    // Sets the columns given (values holds one value per column of the table).
    bool update(RowId rowid, const QVector<int>& columns, const QVariantList& values,
                const QVariantList& original, DbError* error) const;
    bool remove(RowId rowid, const QVariantList& original, DbError* error) const;

    // Sets error to RowChanged and returns false.
    static bool changedMeanwhile(DbError* error);

private:
    QString whereOriginal(RowId rowid, const QVariantList& original, QVariantList* params) const;
    bool exactlyOneRow(const QString& sql, const QVariantList& params, DbError* error) const;

    Connection* m_db = nullptr;
    QString m_table; // quoted
    QStringList m_columns; // quoted
};

} // namespace desklab

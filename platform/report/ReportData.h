#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace desklab {

// The rows a report prints: a small in-memory table filled from the report work database.
// Field names are matched without regard to case, as the database engine does.
//
// A listing of a large file holds a hundred thousand rows, so the cells are kept packed: texts
// as UTF-8 in one block (a text equal to the one above it in its column is stored once),
// whole numbers in the cell itself, and only other values as QVariant. Values come back as
// they went in, type included.
class ReportData
{
public:
    ReportData() = default;
    explicit ReportData(const QStringList& columns);

    const QStringList& columns() const { return m_columns; }
    int rowCount() const { return m_rowCount; }
    int column(const QString& field) const; // -1 for an unknown field

    // A new row starts with every field Null; missing values are Null, extra ones dropped.
    int addRow(const QVariantList& values = {});
    bool setValue(int row, const QString& field, const QVariant& value);

    // An unknown field or row gives an invalid QVariant.
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;

private:
    // One value: `size` >= 0 is a text of that many UTF-8 bytes at m_text[data]; otherwise
    // size tells the kind and data holds an int or an index into m_others.
    struct Cell
    {
        quint32 data = 0;
        qint32 size = -1;
    };
    void store(qsizetype index, const QVariant& value);
    Cell packText(const QString& text, qsizetype above);

    QStringList m_columns;
    int m_rowCount = 0;
    QList<Cell> m_cells; // row after row
    QByteArray m_text;
    QList<QVariant> m_others;
};

} // namespace desklab

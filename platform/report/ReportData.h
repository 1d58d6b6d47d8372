#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

namespace desklab {

// The rows a report prints: a small in-memory table filled from the report work database.
// Field names are matched without regard to case, as the database engine does.
class ReportData
{
public:
    ReportData() = default;
    explicit ReportData(const QStringList& columns);

    const QStringList& columns() const { return m_columns; }
    int rowCount() const { return int(m_rows.size()); }
    int column(const QString& field) const; // -1 for an unknown field

    // A new row starts with every field Null; missing values are Null, extra ones dropped.
    int addRow(const QVariantList& values = {});
    bool setValue(int row, const QString& field, const QVariant& value);

    // An unknown field or row gives an invalid QVariant.
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

} // namespace desklab

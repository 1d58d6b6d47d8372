#include "platform/report/ReportData.h"

namespace desklab {

ReportData::ReportData(const QStringList& columns) : m_columns(columns) {}

int ReportData::column(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

int ReportData::addRow(const QVariantList& values)
{
    QVariantList row = values.mid(0, m_columns.size());
    while (row.size() < m_columns.size()) {
        row.append(QVariant());
    }
    m_rows.append(row);
    return rowCount() - 1;
}

bool ReportData::setValue(int row, const QString& field, const QVariant& value)
{
    const int c = column(field);
    if (c < 0 || row < 0 || row >= rowCount()) {
        return false;
    }
    m_rows[row][c] = value;
    return true;
}

QVariant ReportData::value(int row, const QString& field) const
{
    return value(row, column(field));
}

QVariant ReportData::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size()) {
        return {};
    }
    return m_rows[row][column];
}

} // namespace desklab

#include "platform/db/RecordsetModel.h"

#include "platform/db/Recordset.h"

namespace desklab {

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordsetModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void RecordsetModel::setRecordset(Recordset* recordset)
{
    beginResetModel();
    m_recordset = recordset;
    endResetModel();
}

void RecordsetModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_recordset || !m_recordset->isOpen()) {
        return 0;
    }
    return m_recordset->recordCount();
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_recordset || index.row() >= rowCount() ||
        index.column() >= m_columns.size()) {
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    const int column = m_recordset->fieldIndex(m_columns[index.column()].field);
    return m_recordset->valueAt(index.row(), column).toString();
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return section >= 0 && section < m_columns.size() ? m_columns[section].caption : QVariant();
    }
    return section + 1;
}

} // namespace desklab

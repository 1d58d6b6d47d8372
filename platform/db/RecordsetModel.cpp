/*
 * Presents an open recordset as a Qt table model with one column per bound field, plus an optional
 * computed column after them. Every setter and refresh() wrap their change in a model reset, so
 * attached views drop and re-read all cells. Cells are read by view row through valueAt(), so the
 * recordset's cursor never moves while a view paints.
 */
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

void RecordsetModel::setComputedColumn(const QString& caption, RowText text)
{
    beginResetModel();
    m_computedCaption = caption;
    // An empty caption also clears the function, so columnCount() drops the extra column even when
    // a function was passed.
    m_computed = caption.isEmpty() ? RowText() : std::move(text);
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
    return parent.isValid() ? 0 : int(m_columns.size()) + (m_computed ? 1 : 0);
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    // rowCount() is 0 for a closed recordset, so this bounds check also rejects every cell until
    // it is open.
    if (!index.isValid() || !m_recordset || index.row() >= rowCount() ||
        index.column() >= columnCount()) {
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    // The column just past the bound fields can only be the computed one, because columnCount()
    // counts it only while m_computed is set.
    if (index.column() == m_columns.size()) {
        return m_computed(index.row());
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
        if (m_computed && section == m_columns.size()) {
            return m_computedCaption;
        }
        return section >= 0 && section < m_columns.size() ? m_columns[section].caption : QVariant();
    }
    // Rows are numbered from 1 in the vertical header, e.g. section 0 shows 1.
    return section + 1;
}

} // namespace desklab

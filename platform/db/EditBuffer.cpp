/*
 * Implements the edit buffer's states. beginAdd and beginChange each clear any earlier edit, then
 * size the values and the per-column set flags to the column count. set records a value only while
 * an edit is open and the column is in range. setColumns reports the flagged columns.
 */
#include "platform/db/EditBuffer.h"

namespace desklab {

void EditBuffer::beginAdd(int columns)
{
    clear();
    m_mode = Mode::Add;
    m_values = QVariantList(columns);
    m_set = QVector<bool>(columns, false);
}

void EditBuffer::beginChange(const QVariantList& values, quint64 fingerprint, int columns)
{
    clear();
    m_mode = Mode::InProgress;
    m_original = values;
    m_originalFingerprint = fingerprint;
    m_values = values;
    // Pads a row read with fewer values than columns with invalid values, or drops any extra
    // values.
    m_values.resize(columns);
    m_set = QVector<bool>(columns, false);
}

void EditBuffer::set(int column, const QVariant& value)
{
    if (m_mode == Mode::None || column < 0 || column >= m_values.size()) {
        return;
    }
    m_values[column] = value;
    m_set[column] = true;
}

void EditBuffer::clear()
{
    m_mode = Mode::None;
    m_values.clear();
    m_set.clear();
    m_original.clear();
    m_originalFingerprint = 0;
}

QVector<int> EditBuffer::setColumns() const
{
    QVector<int> columns;
    for (int c = 0; c < m_set.size(); ++c) {
        if (m_set[c]) {
            columns << c;
        }
    }
    return columns;
}

} // namespace desklab

#pragma once

#include <QVariantList>
#include <QVector>

namespace desklab {

// The row being written: the values of a new row, or of the current row being changed with the
// row as it was read when the change began. Only the columns set are written.
class EditBuffer
{
public:
    enum class Mode
    {
        None,
        InProgress, // a change of the current row
        Add
    };

    Mode mode() const { return m_mode; }
    void beginAdd(int columns);
    // values and fingerprint: the row as read.
    void beginChange(const QVariantList& values, quint64 fingerprint, int columns);
    void set(int column, const QVariant& value);
    void clear();

    QVariant value(int column) const { return m_values.value(column); }
    // One value per column; those never set hold what the row held (Null for a new row).
    const QVariantList& values() const { return m_values; }
    // The columns set, in column order.
    QVector<int> setColumns() const;
    const QVariantList& original() const { return m_original; }
    quint64 originalFingerprint() const { return m_originalFingerprint; }

private:
    Mode m_mode = Mode::None;
    QVariantList m_values;
    QVector<bool> m_set;
    QVariantList m_original;
    quint64 m_originalFingerprint = 0;
};

} // namespace desklab

#pragma once

#include <QHash>
#include <QVariantList>

namespace desklab {

// The values of rows read from the file, by row id, kept within a number of rows: past it, the
// rows used longest ago are dropped first. A recordset keeps here the rows it has fetched so
// that moving back and forth over them does not read the file again.
class RowCache
{
public:
    using RowId = qint64;
    struct Row
    {
        QVariantList values; // empty when the row is no longer in the file
        quint64 fingerprint = 0;
    };

    explicit RowCache(int capacity) : m_capacity(capacity) {}

    // Changes the number of rows kept and drops the oldest beyond it.
    void setCapacity(int rows);
    int capacity() const { return m_capacity; }
    int size() const { return int(m_rows.size()); }
    bool contains(RowId id) const { return m_rows.contains(id); }
    // The row, marked as just used; nullptr when it is not kept.
    const Row* use(RowId id);
    // The row without marking it used; an empty row when it is not kept.
    Row peek(RowId id) const { return m_rows.value(id).row; }
    // Keeps the row as the newest; trim() afterwards brings the cache back within its size.
    void store(RowId id, Row row);
    void remove(RowId id) { m_rows.remove(id); }
    void clear() { m_rows.clear(); }
    // Drops the rows used longest ago until no more than the capacity are kept.
    void trim();

private:
    struct Entry
    {
        Row row;
        quint64 lastUse = 0;
    };

    QHash<RowId, Entry> m_rows;
    quint64 m_clock = 0;
    int m_capacity;
};

} // namespace desklab

/*
 * Keeps fetched rows by id, with a least-recently-used drop. Each use or store stamps the entry
 * from one increasing clock, so trim() finds the oldest rows by stamp alone.
 */
#include "platform/db/RowCache.h"

#include <algorithm>

namespace desklab {

void RowCache::setCapacity(int rows)
{
    m_capacity = rows;
    trim();
}

const RowCache::Row* RowCache::use(RowId id)
{
    const auto it = m_rows.find(id);
    if (it == m_rows.end()) {
        return nullptr;
    }
    it->lastUse = ++m_clock;
    return &it->row;
}

void RowCache::store(RowId id, Row row)
{
    // Storing an existing id replaces its entry; the size is not checked here.
    m_rows.insert(id, Entry{std::move(row), ++m_clock});
}

void RowCache::trim()
{
    const qsizetype excess = m_rows.size() - m_capacity;
    if (excess <= 0) {
        return;
    }
    QVector<quint64> uses;
    uses.reserve(m_rows.size());
    for (const Entry& entry : std::as_const(m_rows)) {
        uses << entry.lastUse;
    }
    // Stamps are all distinct, so dropping every stamp up to the excess-th smallest drops exactly
    // excess rows, e.g. 5 rows with capacity 3 drop the two oldest.
    std::nth_element(uses.begin(), uses.begin() + (excess - 1), uses.end());
    const quint64 oldest = uses[excess - 1];
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        it = it->lastUse <= oldest ? m_rows.erase(it) : std::next(it);
    }
}

} // namespace desklab

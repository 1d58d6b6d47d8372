/*
 * Keeps the keyset, the view and the cursor consistent as rows are reset, moved over, appended and
 * removed. The view holds positions in m_keys, so removing a key shifts every later position down
 * by one.
 */
#include "platform/db/KeysetView.h"

#include <algorithm>
#include <numeric>

namespace desklab {

void KeysetView::reset(QVector<Key> keys)
{
    m_keys = std::move(keys);
    showAll();
    m_pos = 0;
}

void KeysetView::clear()
{
    m_keys.clear();
    m_view.clear();
    m_pos = -1;
}

void KeysetView::showAll()
{
    m_view.resize(m_keys.size());
    std::iota(m_view.begin(), m_view.end(), 0);
}

int KeysetView::find(RowId rowid) const
{
    for (int i = 0; i < m_view.size(); ++i) {
        if (m_keys[m_view[i]].rowid == rowid) {
            return i;
        }
    }
    return -1;
}

void KeysetView::move(int rows)
{
    // Widening to qint64 keeps a large move from overflowing; e.g. pos 3, size 5 and move(10) give
    // 5, past the last row.
    m_pos = int(std::clamp(qint64(m_pos) + rows, qint64(-1), qint64(m_view.size())));
}

void KeysetView::append(const Key& key)
{
    m_keys.append(key);
    m_view.append(int(m_keys.size()) - 1);
    m_pos = int(m_view.size()) - 1;
}

void KeysetView::setCurrentFingerprint(quint64 fingerprint)
{
    if (hasCurrent()) {
        m_keys[m_view[m_pos]].fingerprint = fingerprint;
    }
}

void KeysetView::removeCurrent()
{
    if (!hasCurrent()) {
        return;
    }
    const int index = m_view[m_pos];
    m_keys.remove(index);
    m_view.remove(m_pos);
    for (int& v : m_view) {
        if (v > index) {
            --v;
        }
    }
}

} // namespace desklab

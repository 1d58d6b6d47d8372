#pragma once

#include <QVector>

namespace desklab {

// What a recordset keeps of its query and where it stands in it, without reading anything:
// the keyset (every row's id with a fingerprint of the values it held when read, in the
// query's order), the view (which of those rows are visible, in what order) and the cursor
// (the current row of the view, or a place before the first or past the last).
class KeysetView
{
public:
    using RowId = qint64;
    struct Key
    {
        RowId rowid = 0;
        quint64 fingerprint = 0; // of the values read with the keyset
    };

    // A fresh keyset: every row visible in its order, the cursor on the first.
    void reset(QVector<Key> keys);
    void clear();
    const QVector<Key>& keys() const { return m_keys; }
    int keyCount() const { return int(m_keys.size()); }

    // The view: positions in the keyset. Changing it leaves the cursor where it was.
    int size() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.isEmpty(); }
    const QVector<int>& view() const { return m_view; }
    void showAll();
    void setView(QVector<int> keyIndexes) { m_view = std::move(keyIndexes); }
    const Key& at(int viewRow) const { return m_keys[m_view[viewRow]]; }
    RowId rowidAt(int viewRow) const { return at(viewRow).rowid; }
    // The view row of the row, or -1 when it is not visible.
    int find(RowId rowid) const;

    // The cursor: -1 before the first row, size() past the last.
    int pos() const { return m_pos; }
    bool hasCurrent() const { return m_pos >= 0 && m_pos < m_view.size(); }
    bool bof() const { return m_pos < 0 || m_view.isEmpty(); }
    bool eof() const { return m_pos >= m_view.size() || m_view.isEmpty(); }
    void setPos(int viewRow) { m_pos = viewRow; }
    // Moves by rows, stopping before the first row or past the last.
    void move(int rows);
    void moveLast() { m_pos = m_view.isEmpty() ? 0 : int(m_view.size()) - 1; }

    // A row written by the recordset: appended visible and current.
    void append(const Key& key);
    // The current row's fingerprint after the recordset wrote it.
    void setCurrentFingerprint(quint64 fingerprint);
    // The current row was deleted: the next one moves up into its place.
    void removeCurrent();

private:
    QVector<Key> m_keys; // shared between clones until one of them changes
    QVector<int> m_view;
    int m_pos = -1;
};

} // namespace desklab

/*
 * Holds a table's rows in memory and offers cursor moves, filtering, sorting and buffered edits
 * that are written back with SQL. open() stores the table, condition and order, then calls
 * requery(), which reads every row with its rowid into m_rows. rebuildView() fills m_view with the
 * indexes of the rows that pass the filter, in sort order, and m_pos indexes m_view. Edits collect
 * in m_buffer and m_dirty until update() runs. Updates and deletes match every column's value as
 * read, so a row changed elsewhere is reported instead of overwritten. Moving the cursor drops a
 * pending edit.
 */
#include "platform/Recordset.h"

#include <algorithm>

namespace desklab {

namespace {
// Alias given to rowid in the SELECT so that it is the first column, which requery() strips from
// the column names and from each row.
const QString RowIdColumn = QStringLiteral("__rowid");

// Always returns false, so callers can return its result directly; the error is optional.
bool rowChanged(DbError* error)
{
    if (error) {
        error->set(DbError::RowChanged,
                   QStringLiteral("Otro usuario ha modificado o eliminado el registro desde que "
                                  "se leyó."));
    }
    return false;
}

// Doubles any embedded quote: a"b becomes "a""b".
QString quoted(const QString& identifier)
{
    QString id = identifier;
    id.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + id + QLatin1Char('"');
}
} // namespace

Recordset::Recordset(int batchRows, int cacheRows) { setFetchSizes(batchRows, cacheRows); }

void Recordset::setFetchSizes(int batchRows, int cacheRows)
{
    // A batch holds at least one row and the cache at least one batch: sizes (0, 0) give 1 and 1.
    m_batchRows = std::max(1, batchRows);
    m_cacheRows = std::max(m_batchRows, cacheRows);
}

bool Recordset::open(Database* db, const QString& table, const QString& where,
                     const QVariantList& params, const QString& orderBy, DbError* error)
{
    // Starts closed, so a failed open keeps nothing of the previous table; m_db is reset on
    // failure so the set stays closed.
    close();
    m_db = db;
    m_table = table;
    m_where = where;
    m_params = params;
    m_orderBy = orderBy;
    if (!requery(error)) {
        m_db = nullptr;
        return false;
    }
    return true;
}

void Recordset::close()
{
    m_db = nullptr;
    m_rows.clear();
    m_view.clear();
    m_columns.clear();
    m_columnIndex.clear();
    m_pos = -1;
    m_filterField.clear();
    m_sort.clear();
    m_edit = EditMode::None;
}

bool Recordset::requery(DbError* error)
{
    if (!m_db) {
        if (error) {
            error->set(DbError::General, QStringLiteral("El conjunto de registros está cerrado."));
        }
        return false;
    }
    // The where and order texts go in as given, and params bind to the where clause's
    // placeholders; only the table name is quoted.
    QString sql = QStringLiteral("SELECT rowid AS %1, * FROM %2").arg(RowIdColumn, quoted(m_table));
    if (!m_where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + m_where;
    }
    if (!m_orderBy.isEmpty()) {
        sql += QStringLiteral(" ORDER BY ") + m_orderBy;
    }
    QList<DbRow> rows;
    QStringList columns;
    if (!m_db->query(sql, m_params, &rows, &columns, error)) {
        return false;
    }
    // Drops the rowid alias so that column indexes match the table's own columns.
    columns.removeFirst();
    m_columns = columns;
    m_columnIndex.clear();
    for (int c = 0; c < m_columns.size(); ++c) {
        // Names are keyed in lower case so that fieldIndex() finds them in any case; with
        // duplicate names the last column wins.
        m_columnIndex.insert(m_columns[c].toLower(), c);
    }
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (DbRow& r : rows) {
        Row row;
        row.rowid = r.takeFirst().toLongLong();
        row.values = std::move(r);
        m_rows.append(std::move(row));
    }
    // A requery drops any pending edit; the filter and sort stay and are applied again, and the
    // cursor goes back to the first row.
    m_edit = EditMode::None;
    rebuildView();
    m_pos = 0;
    return true;
}

// Copies the rows and the query but not the filter, sort, position or pending edit, so the copy
// shows every row in read order, starting at its first row.
Recordset Recordset::clone() const
{
    Recordset copy;
    copy.m_db = m_db;
    copy.m_table = m_table;
    copy.m_where = m_where;
    copy.m_params = m_params;
    copy.m_orderBy = m_orderBy;
    copy.m_columns = m_columns;
    copy.m_columnIndex = m_columnIndex;
    copy.m_rows = m_rows;
    copy.rebuildView();
    copy.m_pos = 0;
    return copy;
}

void Recordset::rebuildView()
{
    m_view.clear();
    // An empty or unknown filter field gives column -1, which lets every row through.
    const int filterColumn = m_filterField.isEmpty() ? -1 : fieldIndex(m_filterField);
    for (int i = 0; i < m_rows.size(); ++i) {
        // Nulls match only nulls; other values compare as compareValues() does, so texts ignore
        // case.
        if (filterColumn >= 0 && !sameValue(m_rows[i].values.value(filterColumn), m_filterValue)) {
            continue;
        }
        m_view.append(i);
    }
    QVector<int> sortColumns;
    for (const QString& f : m_sort) {
        const int c = fieldIndex(f);
        // Unknown sort fields are skipped rather than failing.
        if (c >= 0) {
            sortColumns.append(c);
        }
    }
    if (!sortColumns.isEmpty()) {
        // stable_sort keeps rows that tie on every sort column in the order the query returned
        // them.
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            for (int c : sortColumns) {
                const int cmp = compareValues(m_rows[a].values.value(c), m_rows[b].values.value(c));
                if (cmp != 0) {
                    return cmp < 0;
                }
            }
            return false;
        });
    }
}

int Recordset::absolutePosition() const
{
    // Positions are 1-based for callers. An empty view, or a cursor before the first row, gives
    // PosBof; a cursor past the last row gives PosEof.
    if (m_view.isEmpty() || m_pos < 0) {
        return PosBof;
    }
    if (m_pos >= m_view.size()) {
        return PosEof;
    }
    return m_pos + 1;
}

void Recordset::moveFirst()
{
    cancelUpdate();
    // On an empty view this leaves position 0, which absolutePosition() reports as PosBof.
    m_pos = 0;
}

void Recordset::moveLast()
{
    cancelUpdate();
    m_pos = m_view.isEmpty() ? 0 : int(m_view.size()) - 1;
}

void Recordset::moveNext() { move(1); }
void Recordset::movePrevious() { move(-1); }

void Recordset::move(int rows)
{
    cancelUpdate();
    // The cursor can rest one before the first row (-1) or one past the last (the view size),
    // never further: moving -5 from 2 stops at -1.
    m_pos = std::clamp(m_pos + rows, -1, int(m_view.size()));
}

bool Recordset::setAbsolutePosition(int position)
{
    // An out-of-range position leaves both the cursor and any pending edit untouched.
    if (position < 1 || position > m_view.size()) {
        return false;
    }
    cancelUpdate();
    m_pos = position - 1;
    return true;
}

const Recordset::Row* Recordset::current() const
{
    return hasCurrent() ? &m_rows[m_view[m_pos]] : nullptr;
}

Recordset::Bookmark Recordset::bookmark() const
{
    const Row* row = current();
    // Bookmarks are rowids, so they still find the row after re-sorting or refiltering, as long as
    // the row stays in the view.
    return row ? row->rowid : 0;
}

bool Recordset::setBookmark(Bookmark bookmark)
{
    // The pending edit is dropped only when the row is found; a miss leaves the cursor and the
    // edit as they were.
    for (int i = 0; i < m_view.size(); ++i) {
        if (m_rows[m_view[i]].rowid == bookmark) {
            cancelUpdate();
            m_pos = i;
            return true;
        }
    }
    return false;
}

bool Recordset::find(const QString& field, const QVariant& value)
{
    const int column = fieldIndex(field);
    cancelUpdate();
    // Searches forward from the current row, which is included, so a move is needed between calls
    // to reach later matches; an unknown field finds nothing.
    for (int i = std::max(m_pos, 0); column >= 0 && i < m_view.size(); ++i) {
        if (sameValue(m_rows[m_view[i]].values.value(column), value)) {
            m_pos = i;
            return true;
        }
    }
    // A miss leaves the cursor past the last row.
    m_pos = int(m_view.size());
    return false;
}

void Recordset::setFilter(const QString& field, const QVariant& value)
{
    cancelUpdate();
    m_filterField = field;
    m_filterValue = value;
    rebuildView();
    // The new filter replaces any earlier one, and the cursor goes to the first row of the new
    // view.
    m_pos = 0;
}

void Recordset::setSort(const QStringList& fields)
{
    // The bookmark is taken before the view is rebuilt, so the cursor stays on the same row after
    // re-sorting; with no current row it goes to the first.
    const Bookmark keep = bookmark();
    cancelUpdate();
    m_sort = fields;
    rebuildView();
    if (!setBookmark(keep)) {
        m_pos = 0;
    }
}

int Recordset::fieldIndex(const QString& name) const
{
    return m_columnIndex.value(name.toLower(), -1);
}

QVariant Recordset::value(const QString& field) const { return value(fieldIndex(field)); }

QVariant Recordset::value(int column) const
{
    if (column < 0 || column >= m_columns.size()) {
        return {};
    }
    // During an add or an edit the buffer is read, so the unset columns of a new row read as null.
    if (m_edit != EditMode::None) {
        return m_buffer.value(column);
    }
    const Row* row = current();
    return row ? row->values.value(column) : QVariant();
}

QVariant Recordset::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_view.size() || column < 0 || column >= m_columns.size()) {
        return {};
    }
    // Only the cursor's row shows an edit in progress; a row being added is not in the view yet,
    // so its buffer is never shown here.
    if (row == m_pos && m_edit == EditMode::InProgress) {
        return m_buffer.value(column);
    }
    return m_rows[m_view[row]].values.value(column);
}

QString Recordset::text(const QString& field) const { return value(field).toString(); }

void Recordset::addNew()
{
    cancelUpdate();
    m_edit = EditMode::Add;
    // Every column starts null and unmarked, so update() inserts only the columns set after this
    // call.
    m_buffer = QVariantList(m_columns.size());
    m_dirty = QVector<bool>(m_columns.size(), false);
}

bool Recordset::setValue(const QString& field, const QVariant& value)
{
    const int column = fieldIndex(field);
    if (column < 0) {
        return false;
    }
    // The first setValue on an existing row copies its values into the buffer and starts an edit;
    // later calls only change the buffer.
    if (m_edit == EditMode::None) {
        const Row* row = current();
        if (!row) {
            return false;
        }
        m_edit = EditMode::InProgress;
        m_buffer = row->values;
        m_dirty = QVector<bool>(m_columns.size(), false);
    }
    m_buffer[column] = value;
    m_dirty[column] = true;
    return true;
}

void Recordset::cancelUpdate()
{
    m_edit = EditMode::None;
    m_buffer.clear();
    m_dirty.clear();
}

bool Recordset::update(DbError* error)
{
    if (error) {
        error->clear();
    }
    switch (m_edit) {
    case EditMode::None:
        return true;
    case EditMode::Add:
        return insertRow(error);
    case EditMode::InProgress:
        return updateRow(error);
    }
    return false;
}

bool Recordset::insertRow(DbError* error)
{
    QStringList names;
    QStringList marks;
    QVariantList params;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_dirty[c]) {
            names << quoted(m_columns[c]);
            marks << QStringLiteral("?");
            params << m_buffer[c];
        }
    }
    // When no column was set, the table's defaults fill the whole row.
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(m_table), names.join(QLatin1Char(',')),
                                       marks.join(QLatin1Char(',')));
    if (!m_db->exec(sql, params, error)) {
        return false;
    }
    // The cached row keeps the buffered values, not whatever the database stored for unset
    // columns, until the next requery.
    Row row;
    row.rowid = m_db->lastInsertRowId();
    row.values = m_buffer;
    m_rows.append(row);
    cancelUpdate();
    // The new row goes at the end of the view and becomes current, whatever the filter or sort.
    m_view.append(int(m_rows.size()) - 1);
    m_pos = int(m_view.size()) - 1;
    return true;
}

// The WHERE clause that matches the row only while it still holds the values read. "IS"
// treats two Nulls as equal, and the comparison is binary, so a change of case is a change.
QString Recordset::whereOriginal(const Row& row, QVariantList* params) const
{
    // For columns a and b this yields rowid = ? AND "a" IS ? COLLATE BINARY AND "b" IS ? COLLATE
    // BINARY, with the rowid and then the values as read appended to params in that order.
    QStringList terms{QStringLiteral("rowid = ?")};
    *params << row.rowid;
    for (int c = 0; c < m_columns.size(); ++c) {
        terms << QStringLiteral("%1 IS ? COLLATE BINARY").arg(quoted(m_columns[c]));
        *params << row.values.value(c);
    }
    return terms.join(QStringLiteral(" AND "));
}

bool Recordset::updateRow(DbError* error)
{
    Row* row = hasCurrent() ? &m_rows[m_view[m_pos]] : nullptr;
    if (!row) {
        cancelUpdate();
        if (error) {
            error->set(DbError::General, QStringLiteral("No hay ningún registro actual."));
        }
        return false;
    }
    QStringList sets;
    QVariantList params;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_dirty[c]) {
            sets << QStringLiteral("%1 = ?").arg(quoted(m_columns[c]));
            params << m_buffer[c];
        }
    }
    // With no column marked, there is nothing to write, and the edit ends as a success.
    if (sets.isEmpty()) {
        cancelUpdate();
        return true;
    }
    // The SET parameters are already in params, so whereOriginal() appends its own after them, in
    // placeholder order.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quoted(m_table), sets.join(QLatin1Char(',')),
                                 whereOriginal(*row, &params));
    if (!m_db->exec(sql, params, error)) {
        return false;
    }
    // No error but no changed row means the row no longer holds the values read; the buffer and
    // edit stay, so the edit can be retried or cancelled.
    if (m_db->changes() != 1) {
        return rowChanged(error);
    }
    row->values = m_buffer;
    cancelUpdate();
    return true;
}

bool Recordset::deleteCurrent(DbError* error)
{
    // Any pending edit is dropped first, so the match uses the values as read.
    cancelUpdate();
    if (error) {
        error->clear();
    }
    if (!hasCurrent()) {
        if (error) {
            error->set(DbError::General, QStringLiteral("No hay ningún registro actual."));
        }
        return false;
    }
    const int index = m_view[m_pos];
    QVariantList params;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                            .arg(quoted(m_table), whereOriginal(m_rows[index], &params));
    if (!m_db->exec(sql, params, error)) {
        return false;
    }
    if (m_db->changes() != 1) {
        return rowChanged(error);
    }
    // Removing a row shifts the later m_rows indexes down by one, so view entries above it are
    // decremented; the cursor keeps its view position, which now holds the next row.
    m_rows.remove(index);
    m_view.remove(m_pos);
    for (int& v : m_view) {
        if (v > index) {
            --v;
        }
    }
    return true;
}

bool Recordset::sameValue(const QVariant& a, const QVariant& b)
{
    // Two nulls are the same; a null and any value are not.
    if (a.isNull() || b.isNull()) {
        return a.isNull() && b.isNull();
    }
    return compareValues(a, b) == 0;
}

// Texts compare as the key columns of the files do: without regard to case.
int Recordset::compareValues(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) {
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    }
    // Values compare as numbers only when neither side is a string; a string against a number
    // compares as text, so 10 against "9" puts 10 first.
    const bool numbers = a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString;
    if (numbers) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

} // namespace desklab

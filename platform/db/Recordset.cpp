#include "platform/db/Recordset.h"

#include "platform/db/NaturalOrder.h"
#include "platform/db/RowOrder.h"
#include "platform/db/Savepoint.h"
#include "platform/db/ServerConnection.h"
#include "platform/db/SqlText.h"

#include <QHashFunctions>

#include <algorithm>
#include <numeric>
#include <sqlite3.h>

namespace desklab {

using SqlText::placeholders;
using SqlText::quoted;

namespace {
// Rows named in one "rowid IN (...)" statement: below the engine's limit of bound values.
constexpr int ChunkRows = 500;
// The fingerprint of a row that is no longer in the file; a row read never gets it.
constexpr quint64 MissingRow = 0;

bool noCurrentRow(DbError* error)
{
    if (error) {
        error->set(DbError::General, QStringLiteral("No hay ningún registro actual."));
    }
    return false;
}

// A fingerprint of the stored values of columns first.. of a stepped statement: the type and
// the bytes of each, so a change of case, of type or from empty to Null all change it.
quint64 fingerprint(sqlite3_stmt* stmt, int first)
{
    size_t hash = 0x9e3779b97f4a7c15ULL;
    const int count = sqlite3_column_count(stmt);
    for (int c = first; c < count; ++c) {
        const int type = sqlite3_column_type(stmt, c);
        const void* data = nullptr;
        qsizetype size = 0;
        qint64 integer = 0;
        double real = 0;
        switch (type) {
        case SQLITE_INTEGER:
            integer = sqlite3_column_int64(stmt, c);
            data = &integer;
            size = sizeof integer;
            break;
        case SQLITE_FLOAT:
            real = sqlite3_column_double(stmt, c);
            data = &real;
            size = sizeof real;
            break;
        case SQLITE_TEXT:
            data = sqlite3_column_text(stmt, c);
            size = sqlite3_column_bytes(stmt, c);
            break;
        case SQLITE_BLOB:
            data = sqlite3_column_blob(stmt, c);
            size = sqlite3_column_bytes(stmt, c);
            break;
        default:
            data = &type;
            break;
        }
        hash = qHashBits(data, size_t(size), hash ^ (size_t(type) << 56) ^ size_t(size) ^ c);
    }
    return hash == MissingRow ? 1 : hash;
}

// The same fingerprint for rows read as values, from a connection that is not a file.
quint64 fingerprint(const DbRow& row, int first)
{
    size_t hash = 0x9e3779b97f4a7c15ULL;
    for (int c = first; c < row.size(); ++c) {
        const QVariant& v = row[c];
        const int type = v.isValid() ? v.typeId() : 0;
        QByteArray bytes;
        if (type == QMetaType::QByteArray) {
            bytes = v.toByteArray();
        } else if (type != 0) {
            bytes = v.toString().toUtf8();
        }
        hash = qHashBits(bytes.constData(), size_t(bytes.size()),
                         hash ^ (size_t(type) << 56) ^ size_t(bytes.size()) ^ c);
    }
    return hash == MissingRow ? 1 : hash;
}

// The terms of an "ORDER BY a, b" in the order people read numbers, as the connection writes
// them.
QString naturalTerms(const Connection& db, const QString& orderBy)
{
    QStringList terms;
    for (const QString& column : orderBy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        terms << db.naturalOrder(column.trimmed());
    }
    return terms.join(QStringLiteral(", "));
}

// A server's table carries columns of its own besides the data (its row ids, the number keys
// it keeps): "*" would read them, so the data's columns are named.
QString namedColumns(const Connection& db, QStringList* columns)
{
    columns->removeIf([](const QString& c) { return ServerConnection::bookkeepingColumn(c); });
    QStringList names;
    for (const QString& c : *columns) {
        names << db.identifier(c);
    }
    return names.join(QLatin1Char(','));
}

} // namespace

Recordset::Recordset(int batchRows, int cacheRows)
{
    setFetchSizes(batchRows, cacheRows);
}

void Recordset::setFetchSizes(int batchRows, int cacheRows)
{
    m_batchRows = std::clamp(batchRows, 1, ChunkRows);
    m_cache.setCapacity(std::max(m_batchRows, cacheRows));
}

bool Recordset::open(Connection* db, const QString& table, const QString& where,
                     const QVariantList& params, const QString& orderBy, DbError* error)
{
    close();
    m_db = db;
    m_file = dynamic_cast<Database*>(db);
    m_table = table;
    m_where = where;
    m_params = params;
    m_orderBy = orderBy;
    if (!requery(error)) {
        m_db = nullptr;
        m_file = nullptr;
        return false;
    }
    return true;
}

void Recordset::close()
{
    m_db = nullptr;
    m_file = nullptr;
    m_selectList = QStringLiteral("*");
    m_rows.clear();
    m_columns.clear();
    m_columnIndex.clear();
    m_filterField.clear();
    m_sort.clear();
    cancelUpdate();
    m_cache.clear();
    m_lastFetched = -1;
    m_rowsFetched = 0;
}

// Reads the keyset: the id of every row of the query in its order, with the fingerprint of
// the values it holds now. Only the ids and fingerprints stay in memory. The fingerprints come
// from one pass over the table in its own order, the order from a pass that the engine can
// answer from the index alone; both read the same state of the file.
bool Recordset::requery(DbError* error)
{
    if (!m_db) {
        if (error) {
            error->set(DbError::General, QStringLiteral("El conjunto de registros está cerrado."));
        }
        return false;
    }
    QString from = QStringLiteral(" FROM %1").arg(m_db->identifier(m_table));
    if (!m_where.isEmpty()) {
        from += QStringLiteral(" WHERE ") + m_where;
    }
    // A server puts the numbers in place in the statement itself.
    const QString orderBy =
        !m_file && m_numericOrder ? naturalTerms(*m_db, m_orderBy) : m_orderBy;
    const QString order = orderBy.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orderBy;
    QStringList columns;
    if (!m_db->query(QStringLiteral("SELECT rowid, *") + from + QStringLiteral(" LIMIT 0"),
                     m_params, nullptr, &columns, error)) {
        return false;
    }
    columns.removeFirst();
    if (!m_file) {
        m_selectList = namedColumns(*m_db, &columns);
    }
    QVector<Key> keys;
    if (!readKeyset(from, order, &keys, error)) {
        return false;
    }
    setColumns(std::move(columns));
    cancelUpdate();
    m_cache.clear();
    keys.squeeze();
    m_rows.reset(std::move(keys));
    rebuildView();
    m_rows.setPos(0);
    return true;
}

// The two passes of a requery, in one state of the file.
bool Recordset::readKeyset(const QString& from, const QString& order, QVector<Key>* keys,
                           DbError* error)
{
    Savepoint snapshot(m_db);
    if (!m_file) {
        // A server reads the view in its order in one statement.
        const bool read = m_db->forEach(
            QStringLiteral("SELECT rowid, ") + m_selectList + from + order, m_params,
            [keys](const DbRow& row) { keys->append({row.value(0).toLongLong(), fingerprint(row, 1)}); },
            error);
        return read && snapshot.release(error);
    }
    QVector<Key> scanned;
    bool ok = m_file->forEachRow(
        QStringLiteral("SELECT rowid, *") + from, m_params,
        [&scanned](sqlite3_stmt* row) {
            scanned.append({sqlite3_column_int64(row, 0), fingerprint(row, 1)});
        },
        error);
    if (ok && order.isEmpty()) {
        *keys = std::move(scanned);
    } else if (ok) {
        ok = readOrder(from, order, scanned, keys, error);
    }
    return ok && snapshot.release(error);
}

void Recordset::setColumns(QStringList columns)
{
    m_columns = std::move(columns);
    m_columnIndex.clear();
    for (int c = 0; c < m_columns.size(); ++c) {
        m_columnIndex.insert(m_columns[c].toLower(), c);
    }
    m_writer.setTable(m_db, m_table, m_columns);
}

namespace {

// Where a row goes in numeric order: per order column its number key and the run of rows
// equal (without regard to case) in that column and all before it.
struct NumericPlace
{
    quint64 number[2];
    int run[2];
    int row;
};

bool sameFolded(const char* a, int aLength, const QByteArray& b)
{
    return aLength == b.size() && sqlite3_strnicmp(a, b.constData(), aLength) == 0;
}

// Notes where the row just read goes: its number keys and its runs of equal texts.
void recordNumericPlace(sqlite3_stmt* row, int orderColumns, std::vector<NumericPlace>& places,
                        QByteArray (&previous)[2])
{
    NumericPlace place{{0, 0}, {0, 0}, int(places.size())};
    bool changed = places.empty();
    for (int c = 0; c < orderColumns; ++c) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, c + 1));
        const int length = sqlite3_column_bytes(row, c + 1);
        place.number[c] = NaturalOrder::numberKey(text, length);
        changed = changed || !sameFolded(text, length, previous[c]);
        if (changed) {
            previous[c] = QByteArray(text, length);
        }
        place.run[c] = places.empty() ? 0 : places.back().run[c] + (changed ? 1 : 0);
    }
    places.push_back(place);
}

// Numbers first; within equal numbers, rows keep the runs of their earlier columns together.
void sortNumericPlaces(std::vector<NumericPlace>& places, int orderColumns)
{
    std::stable_sort(places.begin(), places.end(),
                     [orderColumns](const NumericPlace& a, const NumericPlace& b) {
                         for (int c = 0; c < orderColumns; ++c) {
                             if (a.number[c] != b.number[c]) {
                                 return a.number[c] < b.number[c];
                             }
                             if (c + 1 < orderColumns && a.run[c] != b.run[c]) {
                                 return a.run[c] < b.run[c];
                             }
                         }
                         return false;
                     });
}

} // namespace

// The order pass: the ids in the order of the query, which the engine answers from the index
// alone; with numeric order the rows of the same texts then move to their numbers' places.
bool Recordset::readOrder(const QString& from, const QString& order, QVector<Key>& scanned,
                          QVector<Key>* keys, DbError* error)
{
    const auto byRowid = [](const Key& a, const Key& b) { return a.rowid < b.rowid; };
    if (!std::is_sorted(scanned.begin(), scanned.end(), byRowid)) {
        std::sort(scanned.begin(), scanned.end(), byRowid);
    }
    const int orderColumns =
        m_numericOrder ? std::min(2, int(m_orderBy.split(QLatin1Char(',')).size())) : 0;
    keys->reserve(scanned.size());
    std::vector<NumericPlace> places;
    QByteArray previous[2];
    const bool ok = m_file->forEachRow(
        QStringLiteral("SELECT rowid") +
            (orderColumns > 0 ? QStringLiteral(", ") + m_orderBy : QString()) + from + order,
        m_params,
        [&](sqlite3_stmt* row) {
            const Key wanted{sqlite3_column_int64(row, 0), MissingRow};
            const auto it = std::lower_bound(scanned.begin(), scanned.end(), wanted, byRowid);
            if (it == scanned.end() || it->rowid != wanted.rowid) {
                return;
            }
            keys->append(*it);
            if (orderColumns == 0) {
                return;
            }
            recordNumericPlace(row, orderColumns, places, previous);
        },
        error);
    if (ok && orderColumns > 0) {
        sortNumericPlaces(places, orderColumns);
        QVector<Key> ordered(keys->size());
        for (int i = 0; i < int(places.size()); ++i) {
            ordered[i] = (*keys)[places[i].row];
        }
        *keys = std::move(ordered);
    }
    return ok;
}

Recordset Recordset::clone() const
{
    Recordset copy(m_batchRows, m_cache.capacity());
    copy.m_db = m_db;
    copy.m_file = m_file;
    copy.m_selectList = m_selectList;
    copy.m_table = m_table;
    copy.m_where = m_where;
    copy.m_params = m_params;
    copy.m_orderBy = m_orderBy;
    copy.m_numericOrder = m_numericOrder;
    copy.m_columns = m_columns;
    copy.m_columnIndex = m_columnIndex;
    copy.m_writer = m_writer;
    copy.m_rows.reset(m_rows.keys()); // the keys are shared until one of the two changes
    copy.rebuildView();
    copy.m_rows.setPos(0);
    return copy;
}

void Recordset::rebuildView()
{
    m_lastFetched = -1;
    applyFilter();
    applySort();
}

QVector<Recordset::Bookmark> Recordset::rowidsOfView(int start, int end) const
{
    QVector<Bookmark> rowids;
    rowids.reserve(end - start);
    for (int i = start; i < end; ++i) {
        rowids << m_rows.rowidAt(i);
    }
    return rowids;
}

void Recordset::applyFilter()
{
    m_rows.showAll();
    // A field the query does not have filters nothing out.
    const int column = m_filterField.isEmpty() ? -1 : fieldIndex(m_filterField);
    if (column < 0) {
        return;
    }
    QVector<int> visible;
    for (int start = 0; start < m_rows.size(); start += ChunkRows) {
        const int end = std::min(m_rows.size(), start + ChunkRows);
        const QVector<QVariantList> values = readColumns(rowidsOfView(start, end), {column});
        for (int i = start; i < end; ++i) {
            if (RowOrder::same(values[i - start].value(0), m_filterValue)) {
                visible.append(i);
            }
        }
    }
    m_rows.setView(std::move(visible));
}

// Sorting needs the sort fields of every row of the view: they are read for the sort only.
void Recordset::applySort()
{
    QVector<int> columns;
    for (const QString& f : m_sort) {
        const int c = fieldIndex(f);
        if (c >= 0) {
            columns.append(c);
        }
    }
    if (columns.isEmpty() || m_rows.size() < 2) {
        return;
    }
    QVector<QVariantList> values;
    values.reserve(m_rows.size());
    for (int start = 0; start < m_rows.size(); start += ChunkRows) {
        const int end = std::min(m_rows.size(), start + ChunkRows);
        values += readColumns(rowidsOfView(start, end), columns);
    }
    m_rows.setView(RowOrder::sorted(m_rows.view(), values));
}

QVector<QVariantList> Recordset::readColumns(const QVector<Bookmark>& rowids,
                                             const QVector<int>& columns) const
{
    QVector<QVariantList> values(rowids.size());
    QStringList names;
    for (int c : columns) {
        names << m_db->identifier(m_columns[c]);
    }
    for (int start = 0; start < rowids.size(); start += ChunkRows) {
        const int end = std::min(int(rowids.size()), start + ChunkRows);
        QHash<Bookmark, int> slot;
        QVariantList params;
        for (int i = start; i < end; ++i) {
            slot.insert(rowids[i], i);
            params << rowids[i];
        }
        const QString sql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)")
                                .arg(names.join(QLatin1Char(',')), m_db->identifier(m_table),
                                     placeholders(params.size()));
        if (!m_file) {
            m_db->forEach(
                sql, params,
                [&](const DbRow& row) {
                    QVariantList& out = values[slot.value(row.value(0).toLongLong())];
                    out = row.mid(1);
                },
                nullptr);
            continue;
        }
        m_file->forEachRow(
            sql, params,
            [&](sqlite3_stmt* row) {
                QVariantList& out = values[slot.value(sqlite3_column_int64(row, 0))];
                for (int c = 1; c <= columns.size(); ++c) {
                    out << columnValue(row, c);
                }
            },
            nullptr);
    }
    return values;
}

RowCache::Row Recordset::rowAt(int viewRow) const
{
    const Bookmark rowid = m_rows.rowidAt(viewRow);
    const RowCache::Row* row = m_cache.use(rowid);
    if (!row) {
        fetchAround(viewRow);
        row = m_cache.use(rowid);
        if (!row) {
            return {}; // the file could not be read: the row reads as empty
        }
    }
    return *row;
}

// Reads a batch of rows of the view that are not in the cache yet, starting at viewRow in the
// direction the reader is moving.
void Recordset::fetchAround(int viewRow) const
{
    const bool backwards = m_lastFetched >= 0 && viewRow < m_lastFetched;
    const int first = backwards ? std::max(0, viewRow - m_batchRows + 1) : viewRow;
    const int last = backwards ? viewRow : std::min(m_rows.size() - 1, viewRow + m_batchRows - 1);
    QVector<Bookmark> rowids;
    for (int i = first; i <= last; ++i) {
        const Bookmark rowid = m_rows.rowidAt(i);
        if (!m_cache.contains(rowid)) {
            rowids << rowid;
        }
    }
    m_lastFetched = viewRow;
    if (fetchRows(rowids, nullptr)) {
        m_cache.trim();
    }
}

bool Recordset::fetchRows(const QVector<Bookmark>& rowids, DbError* error) const
{
    if (rowids.isEmpty()) {
        return true;
    }
    QVariantList params;
    for (Bookmark rowid : rowids) {
        params << rowid;
    }
    const QString sql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)")
                            .arg(m_selectList, m_db->identifier(m_table),
                                 placeholders(params.size()));
    QHash<Bookmark, RowCache::Row> read;
    const int columns = int(m_columns.size());
    const bool ok = !m_file ? m_db->forEach(
        sql, params,
        [&](const DbRow& row) {
            read.insert(row.value(0).toLongLong(), {row.mid(1), fingerprint(row, 1)});
        },
        error) : m_file->forEachRow(
        sql, params,
        [&](sqlite3_stmt* row) {
            RowCache::Row cached;
            cached.values.reserve(columns);
            for (int c = 1; c <= columns; ++c) {
                cached.values << columnValue(row, c);
            }
            cached.fingerprint = fingerprint(row, 1);
            read.insert(sqlite3_column_int64(row, 0), std::move(cached));
        },
        error);
    if (!ok) {
        return false;
    }
    // A row of the view that another user deleted meanwhile reads as empty.
    for (Bookmark rowid : rowids) {
        m_cache.store(rowid, read.value(rowid));
    }
    m_rowsFetched += rowids.size();
    return true;
}

int Recordset::absolutePosition() const
{
    if (m_rows.isEmpty() || m_rows.pos() < 0) {
        return PosBof;
    }
    if (m_rows.pos() >= m_rows.size()) {
        return PosEof;
    }
    return m_rows.pos() + 1;
}

void Recordset::moveFirst()
{
    cancelUpdate();
    m_rows.setPos(0);
}

void Recordset::moveLast()
{
    cancelUpdate();
    m_rows.moveLast();
}

void Recordset::moveNext()
{
    move(1);
}
void Recordset::movePrevious()
{
    move(-1);
}

void Recordset::move(int rows)
{
    cancelUpdate();
    m_rows.move(rows);
}

bool Recordset::setAbsolutePosition(int position)
{
    if (position < 1 || position > m_rows.size()) {
        return false;
    }
    cancelUpdate();
    m_rows.setPos(position - 1);
    return true;
}

Recordset::Bookmark Recordset::bookmark() const
{
    return hasCurrent() ? m_rows.rowidAt(m_rows.pos()) : 0;
}

bool Recordset::setBookmark(Bookmark bookmark)
{
    const int row = m_rows.find(bookmark);
    if (row < 0) {
        return false;
    }
    cancelUpdate();
    m_rows.setPos(row);
    return true;
}

// Reads the field of the rows from the current one on, a chunk at a time, and stops at the
// first match.
bool Recordset::find(const QString& field, const QVariant& value)
{
    const int column = fieldIndex(field);
    cancelUpdate();
    for (int start = std::max(m_rows.pos(), 0); column >= 0 && start < m_rows.size();
         start += ChunkRows) {
        const int end = std::min(m_rows.size(), start + ChunkRows);
        const QVector<QVariantList> values = readColumns(rowidsOfView(start, end), {column});
        for (int i = start; i < end; ++i) {
            if (RowOrder::same(values[i - start].value(0), value)) {
                m_rows.setPos(i);
                return true;
            }
        }
    }
    m_rows.setPos(m_rows.size());
    return false;
}

void Recordset::setFilter(const QString& field, const QVariant& value)
{
    cancelUpdate();
    m_filterField = field;
    m_filterValue = value;
    rebuildView();
    m_rows.setPos(0);
}

void Recordset::setSort(const QStringList& fields)
{
    const Bookmark keep = bookmark();
    cancelUpdate();
    m_sort = fields;
    rebuildView();
    if (!setBookmark(keep)) {
        m_rows.setPos(0);
    }
}

int Recordset::fieldIndex(const QString& name) const
{
    return m_columnIndex.value(name.toLower(), -1);
}

QVariant Recordset::value(const QString& field) const
{
    return value(fieldIndex(field));
}

QVariant Recordset::value(int column) const
{
    if (column < 0 || column >= m_columns.size()) {
        return {};
    }
    if (m_edit.mode() != EditMode::None) {
        return m_edit.value(column);
    }
    return hasCurrent() ? rowAt(m_rows.pos()).values.value(column) : QVariant();
}

QVariant Recordset::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size()) {
        return {};
    }
    if (row == m_rows.pos() && m_edit.mode() == EditMode::InProgress) {
        return m_edit.value(column);
    }
    return rowAt(row).values.value(column);
}

QString Recordset::text(const QString& field) const
{
    return value(field).toString();
}

void Recordset::addNew()
{
    m_edit.beginAdd(int(m_columns.size()));
}

bool Recordset::setValue(const QString& field, const QVariant& value)
{
    const int column = fieldIndex(field);
    if (column < 0) {
        return false;
    }
    if (m_edit.mode() == EditMode::None) {
        if (!hasCurrent()) {
            return false;
        }
        const RowCache::Row row = rowAt(m_rows.pos());
        m_edit.beginChange(row.values, row.fingerprint, int(m_columns.size()));
    }
    m_edit.set(column, value);
    return true;
}

void Recordset::cancelUpdate()
{
    m_edit.clear();
}

bool Recordset::update(DbError* error)
{
    if (error) {
        error->clear();
    }
    switch (m_edit.mode()) {
    case EditMode::None:
        return true;
    case EditMode::Add:
        return insertRow(error);
    case EditMode::InProgress:
        return updateRow(error);
    }
    return false;
}

// Reads one row into the cache after this recordset wrote it: its fingerprint becomes the one
// the row is expected to keep.
bool Recordset::rereadRow(Bookmark rowid, quint64* print, DbError* error)
{
    m_cache.remove(rowid);
    if (!fetchRows({rowid}, error)) {
        return false;
    }
    *print = m_cache.peek(rowid).fingerprint;
    return true;
}

bool Recordset::insertRow(DbError* error)
{
    Savepoint savepoint(m_db);
    Bookmark rowid = 0;
    if (!m_writer.insert(m_edit.setColumns(), m_edit.values(), &rowid, error)) {
        return false;
    }
    quint64 print = MissingRow;
    if (!rereadRow(rowid, &print, error) || !savepoint.release(error)) {
        m_cache.remove(rowid);
        return false;
    }
    cancelUpdate();
    m_rows.append({rowid, print});
    return true;
}

bool Recordset::updateRow(DbError* error)
{
    if (!hasCurrent()) {
        cancelUpdate();
        return noCurrentRow(error);
    }
    const Key key = m_rows.at(m_rows.pos());
    const QVector<int> columns = m_edit.setColumns();
    if (columns.isEmpty()) {
        cancelUpdate();
        return true;
    }
    // The values fetched must be the ones the view was read with: a row fetched after someone
    // else changed it holds values this recordset never had.
    if (m_edit.originalFingerprint() != key.fingerprint) {
        return RowWriter::changedMeanwhile(error);
    }
    Savepoint savepoint(m_db);
    if (!m_writer.update(key.rowid, columns, m_edit.values(), m_edit.original(), error)) {
        return false;
    }
    quint64 print = MissingRow;
    if (!rereadRow(key.rowid, &print, error) || !savepoint.release(error)) {
        m_cache.remove(key.rowid);
        return false;
    }
    m_rows.setCurrentFingerprint(print);
    cancelUpdate();
    return true;
}

bool Recordset::deleteCurrent(DbError* error)
{
    cancelUpdate();
    if (error) {
        error->clear();
    }
    if (!hasCurrent()) {
        return noCurrentRow(error);
    }
    const Key key = m_rows.at(m_rows.pos());
    const RowCache::Row row = rowAt(m_rows.pos());
    if (row.fingerprint != key.fingerprint) {
        return RowWriter::changedMeanwhile(error);
    }
    if (!m_writer.remove(key.rowid, row.values, error)) {
        return false;
    }
    m_cache.remove(key.rowid);
    m_rows.removeCurrent();
    return true;
}

} // namespace desklab

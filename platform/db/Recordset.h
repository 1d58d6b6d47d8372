#pragma once

#include "platform/db/Database.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/KeysetView.h"
#include "platform/db/RowCache.h"
#include "platform/db/RowWriter.h"

#include <QHash>
#include <QVector>

namespace desklab {

// A recordset over one table that keeps, for every row of its view, only the row's id and a
// fingerprint of the values it held when the view was read (a keyset); the values themselves
// are fetched from the file on demand, a batch of neighbouring rows at a time, into a cache of
// bounded size. The caller moves over the rows, finds, filters, sorts, clones and edits as
// over a copy of the table. Writes go back row by row; an update or delete only succeeds while
// the row still holds the values read with the view, so a change made meanwhile through
// another connection is detected (RowChanged), even for a row fetched after that change.
//
// Its parts each do one job: KeysetView holds the keyset, the view and the cursor; RowCache
// the rows fetched; EditBuffer the row being written; RowWriter writes it; RowOrder compares
// values for filters and sorts. The recordset reads the file and keeps them in step.
class Recordset
{
public:
    using EditMode = EditBuffer::Mode;
    using Bookmark = qint64;
    static constexpr int PosBof = -2; // absolutePosition() before the first row
    static constexpr int PosEof = -3; // absolutePosition() past the last row
    static constexpr int DefaultBatchRows = 128;
    static constexpr int DefaultCacheRows = 2048;

    explicit Recordset(int batchRows = DefaultBatchRows, int cacheRows = DefaultCacheRows);
    // How many rows one read from the file fetches, and how many fetched rows are kept.
    void setFetchSizes(int batchRows, int cacheRows);
    int batchRows() const { return m_batchRows; }
    int cacheRows() const { return m_cache.capacity(); }
    // Rows read from the file for their values since the recordset was opened, and rows in the
    // cache now.
    qint64 rowsFetched() const { return m_rowsFetched; }
    int cachedRows() const { return m_cache.size(); }

    // With numeric order on, the columns of orderBy (plain column names whose own order
    // ignores case, as the key columns of the files) come in NaturalOrder: numbers by value.
    // The engine still reads the order from its index; only the numbers are put in place.
    void setNumericOrder(bool on) { m_numericOrder = on; }
    // Reads "SELECT * FROM table [WHERE where] [ORDER BY orderBy]" with bound params.
    bool open(Connection* db, const QString& table, const QString& where = {},
              const QVariantList& params = {}, const QString& orderBy = {},
              DbError* error = nullptr);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // The connection the rows are read from; null while closed.
    Connection* database() const { return m_db; }
    // The same connection when it is an answers file, for the passes that read the file's
    // statements straight; null for a server.
    Database* file() const { return m_file; }
    bool requery(DbError* error = nullptr);
    // An independent recordset over the same rows: its own position, filter and sort.
    Recordset clone() const;

    int recordCount() const { return m_rows.size(); }
    int absolutePosition() const;
    bool bof() const { return m_rows.bof(); }
    bool eof() const { return m_rows.eof(); }
    bool hasCurrent() const { return m_rows.hasCurrent(); }
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int rows);
    bool setAbsolutePosition(int position); // 1-based

    Bookmark bookmark() const;
    bool setBookmark(Bookmark bookmark);
    // Searches forward from the current row (included) for the first row whose field equals
    // value; texts compare without regard to case. Not found leaves the position at EOF.
    bool find(const QString& field, const QVariant& value);
    // Only rows whose field equals value stay visible; an empty field name removes the filter.
    void setFilter(const QString& field, const QVariant& value);
    void setSort(const QStringList& fields);

    QStringList fieldNames() const { return m_columns; }
    int fieldIndex(const QString& name) const;
    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    // A value of any visible row without moving (row 0-based); the current row shows its
    // edit buffer.
    QVariant valueAt(int row, int column) const;
    QString text(const QString& field) const; // Null reads as empty text

    void addNew();
    bool setValue(const QString& field, const QVariant& value);
    bool update(DbError* error = nullptr);
    void cancelUpdate();
    bool deleteCurrent(DbError* error = nullptr);
    EditMode editMode() const { return m_edit.mode(); }

private:
    using Key = KeysetView::Key;

    bool readKeyset(const QString& from, const QString& order, QVector<Key>* keys,
                    DbError* error);
    bool readOrder(const QString& from, const QString& order, QVector<Key>& scanned,
                   QVector<Key>* keys, DbError* error);
    void setColumns(QStringList columns);
    void rebuildView();
    void applyFilter();
    void applySort();
    QVector<Bookmark> rowidsOfView(int start, int end) const;
    RowCache::Row rowAt(int viewRow) const;
    void fetchAround(int viewRow) const;
    bool fetchRows(const QVector<Bookmark>& rowids, DbError* error) const;
    // Values of some columns for a list of rows, one list per row in the same order (empty
    // for a row no longer in the file); read in chunks, past the cache.
    QVector<QVariantList> readColumns(const QVector<Bookmark>& rowids,
                                      const QVector<int>& columns) const;
    bool insertRow(DbError* error);
    bool updateRow(DbError* error);
    bool rereadRow(Bookmark rowid, quint64* print, DbError* error);

    int m_batchRows = DefaultBatchRows;
    Connection* m_db = nullptr;
    Database* m_file = nullptr; // m_db when it is a file: its statements are read straight
    QString m_selectList = QStringLiteral("*"); // the table's columns in a SELECT
    QString m_table;
    QString m_where;
    QVariantList m_params;
    QString m_orderBy;
    bool m_numericOrder = false;
    QStringList m_columns;
    QHash<QString, int> m_columnIndex; // lower-case name -> column
    KeysetView m_rows;
    QString m_filterField;
    QVariant m_filterValue;
    QStringList m_sort;
    EditBuffer m_edit;
    RowWriter m_writer;

    mutable RowCache m_cache{DefaultCacheRows};
    mutable int m_lastFetched = -1; // view row of the last fetch: tells the reading direction
    mutable qint64 m_rowsFetched = 0;
};

} // namespace desklab

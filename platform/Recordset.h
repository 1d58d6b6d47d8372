#pragma once

#include "platform/Database.h"

#include <QHash>
#include <QVector>

namespace desklab {

// A client-side recordset over one table: all rows of the query are read into memory and
// the caller moves over them, finds, filters, sorts, clones and edits. Writes go back to the
// table row by row; an update or delete only succeeds while the row still holds the values
// read, so a change made meanwhile through another connection is detected (RowChanged).
class Recordset
{
public:
    enum class EditMode { None, InProgress, Add };
    using Bookmark = qint64;
    static constexpr int PosBof = -2; // absolutePosition() before the first row
    static constexpr int PosEof = -3; // absolutePosition() past the last row
    static constexpr int DefaultBatchRows = 128;
    static constexpr int DefaultCacheRows = 2048;

    explicit Recordset(int batchRows = DefaultBatchRows, int cacheRows = DefaultCacheRows);
    // How many rows one read from the file fetches, and how many fetched rows are kept.
    void setFetchSizes(int batchRows, int cacheRows);
    int batchRows() const { return m_batchRows; }
    int cacheRows() const { return m_cacheRows; }

    // Reads "SELECT * FROM table [WHERE where] [ORDER BY orderBy]" with bound params.
    bool open(Database* db, const QString& table, const QString& where = {},
              const QVariantList& params = {}, const QString& orderBy = {},
              DbError* error = nullptr);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    bool requery(DbError* error = nullptr);
    // An independent recordset over the same rows: its own position, filter and sort.
    Recordset clone() const;

    int recordCount() const { return int(m_view.size()); }
    int absolutePosition() const;
    bool bof() const { return m_pos < 0 || m_view.isEmpty(); }
    bool eof() const { return m_pos >= m_view.size() || m_view.isEmpty(); }
    bool hasCurrent() const { return m_pos >= 0 && m_pos < m_view.size(); }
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
    EditMode editMode() const { return m_edit; }

private:
    struct Row
    {
        Bookmark rowid = 0;
        QVariantList values;
    };

    void rebuildView();
    const Row* current() const;
    bool insertRow(DbError* error);
    bool updateRow(DbError* error);
    QString whereOriginal(const Row& row, QVariantList* params) const;
    static bool sameValue(const QVariant& a, const QVariant& b);
    static int compareValues(const QVariant& a, const QVariant& b);

    int m_batchRows = DefaultBatchRows;
    int m_cacheRows = DefaultCacheRows;
    Database* m_db = nullptr;
    QString m_table;
    QString m_where;
    QVariantList m_params;
    QString m_orderBy;
    QStringList m_columns;
    QHash<QString, int> m_columnIndex; // lower-case name -> column
    QVector<Row> m_rows;
    QVector<int> m_view; // indexes into m_rows after filter and sort
    int m_pos = -1;
    QString m_filterField;
    QVariant m_filterValue;
    QStringList m_sort;
    EditMode m_edit = EditMode::None;
    QVariantList m_buffer;
    QVector<bool> m_dirty;
};

} // namespace desklab

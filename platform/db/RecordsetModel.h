#pragma once

#include <functional>

#include <QAbstractTableModel>

namespace desklab {

class Recordset;

// Shows a recordset in a view: one column per bound field, read without moving the
// recordset. refresh() re-reads everything after the recordset changed.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString caption;
        QString field;
    };

    explicit RecordsetModel(QObject* parent = nullptr);
    void setColumns(const QList<Column>& columns);
    // One more column after the field columns, its text computed from the row number; an
    // empty caption takes it away.
    using RowText = std::function<QString(int row)>;
    void setComputedColumn(const QString& caption, RowText text);
    void setRecordset(Recordset* recordset);
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    Recordset* m_recordset = nullptr;
    QList<Column> m_columns;
    QString m_computedCaption;
    RowText m_computed;
};

} // namespace desklab

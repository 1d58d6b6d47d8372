/*
 * Stores a report's rows as a flat list of fixed-size cells, one per column per row, in the order
 * of m_columns. store decides how each value is kept: nothing for an invalid value, the int
 * itself, UTF-8 bytes appended to one shared block through packText, or a QVariant appended to
 * m_others. value reverses that choice from the cell's size field. Cells only point into m_text
 * and m_others, which only grow, so overwriting a value leaves the old bytes or QVariant in place.
 */
#include "platform/report/ReportData.h"

#include <limits>

namespace desklab {

namespace {

// Negative sizes mark the kinds that are not text; a Cell's default size of -1 makes every fresh
// cell Null.
constexpr qint32 Null = -1;     // an invalid QVariant
constexpr qint32 NullText = -2; // a null QString
constexpr qint32 Int = -3;      // an int, kept in the cell
constexpr qint32 Other = -4;    // any other value, in m_others

} // namespace

ReportData::ReportData(const QStringList& columns) : m_columns(columns) {}

int ReportData::column(const QString& field) const
{
    // If two names differ only in case, the first matching column wins.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

int ReportData::addRow(const QVariantList& values)
{
    const qsizetype width = m_columns.size();
    const qsizetype first = m_cells.size();
    // Resizing fills the new row with default Cells, which are Null, so a row given fewer values
    // keeps Null in the rest.
    m_cells.resize(first + width);
    for (qsizetype c = 0; c < width && c < values.size(); ++c) {
        store(first + c, values[c]);
    }
    // Returns the new row's index, which is the count before the increment.
    return m_rowCount++;
}

bool ReportData::setValue(int row, const QString& field, const QVariant& value)
{
    const int c = column(field);
    if (c < 0 || row < 0 || row >= rowCount()) {
        return false;
    }
    // Cells lie row after row: with 4 columns, row 2 column 1 is cell 9.
    store(qsizetype(row) * m_columns.size() + c, value);
    return true;
}

void ReportData::store(qsizetype index, const QVariant& value)
{
    Cell cell;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Int:
        // The bits are kept unsigned; value() casts them back through qint32, so -5 comes back as
        // -5.
        cell = {quint32(value.toInt()), Int};
        break;
    case QMetaType::QString:
        // One row width back is the same column of the previous row; on row 0 the index is
        // negative and no sharing is tried.
        cell = packText(value.toString(), index - m_columns.size());
        break;
    default:
        cell = {quint32(m_others.size()), Other};
        m_others.append(value);
        break;
    }
    m_cells[index] = cell;
}

// A text equal to the one in the cell `above` (the same column of the row before) shares its
// bytes; another is added to the block.
ReportData::Cell ReportData::packText(const QString& text, qsizetype above)
{
    if (text.isNull()) {
        return {0, NullText};
    }
    const QByteArray utf8 = text.toUtf8();
    if (above >= 0) {
        const Cell& up = m_cells[above];
        // Only text cells can match on size, since the other kinds have negative sizes; equal
        // bytes let the cell reuse the offset above.
        if (up.size == utf8.size() &&
            QByteArrayView(m_text.constData() + up.data, up.size) == QByteArrayView(utf8)) {
            return up;
        }
    }
    // The block is addressed with 32 bits; past that, texts are kept as values.
    if (m_text.size() + utf8.size() > qsizetype(std::numeric_limits<qint32>::max())) {
        m_others.append(QVariant(text));
        return {quint32(m_others.size() - 1), Other};
    }
    const Cell cell{quint32(m_text.size()), qint32(utf8.size())};
    m_text.append(utf8);
    return cell;
}

QVariant ReportData::value(int row, const QString& field) const
{
    return value(row, column(field));
}

QVariant ReportData::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size()) {
        return {};
    }
    const Cell& cell = m_cells[qsizetype(row) * m_columns.size() + column];
    switch (cell.size) {
    case Null:
        return {};
    case NullText:
        return QVariant(QString());
    case Int:
        return QVariant(int(qint32(cell.data)));
    case Other:
        return m_others[cell.data];
    default:
        // A size of 0 is the empty text that is not null.
        return QVariant(QString::fromUtf8(m_text.constData() + cell.data, cell.size));
    }
}

} // namespace desklab

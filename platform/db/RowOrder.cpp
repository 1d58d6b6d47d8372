/*
 * Compares single values and sorts rows by lists of values. Null comes before anything else. Two
 * non-text values compare as numbers, and otherwise both compare as text without regard to case.
 * Sorting reorders indices stably and then maps them back to the row numbers given.
 */
#include "platform/db/RowOrder.h"

#include <algorithm>
#include <numeric>

namespace desklab::RowOrder {

int compare(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) {
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    }
    // One text side turns the comparison into text: "10" against 9 compares "10" with "9" and
    // comes first.
    const bool numbers = a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString;
    if (numbers) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

bool same(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) {
        return a.isNull() && b.isNull();
    }
    return compare(a, b) == 0;
}

QVector<int> sorted(const QVector<int>& rows, const QVector<QVariantList>& values)
{
    QVector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // A missing field reads as Null, so on otherwise equal values the shorter list sorts
        // first.
        const qsizetype fields = std::max(values[a].size(), values[b].size());
        for (qsizetype c = 0; c < fields; ++c) {
            const int cmp = compare(values[a].value(c), values[b].value(c));
            if (cmp != 0) {
                return cmp < 0;
            }
        }
        return false;
    });
    // order[i] is a position within rows, so it is mapped back to the row number it holds.
    QVector<int> result(rows.size());
    for (int i = 0; i < order.size(); ++i) {
        result[i] = rows[order[i]];
    }
    return result;
}

} // namespace desklab::RowOrder

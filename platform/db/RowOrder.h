#pragma once

#include <QVariantList>
#include <QVector>

namespace desklab::RowOrder {

// Values compare as the key columns of the files do: Null first, numbers by value, texts
// without regard to case.
int compare(const QVariant& a, const QVariant& b);
// Equal as compare() says, except that Null equals only Null.
bool same(const QVariant& a, const QVariant& b);
// The rows reordered by their values (values[i] belongs to rows[i], one value per sort
// field); rows with equal values keep their order.
QVector<int> sorted(const QVector<int>& rows, const QVector<QVariantList>& values);

} // namespace desklab::RowOrder

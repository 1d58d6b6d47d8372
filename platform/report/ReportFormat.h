#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace desklab::ReportFormat {

// The two formats the reports print with. Numbers group their digits by three with the
// Spanish thousands separator "."; dates are day/month/year with two-digit day and month.
inline constexpr char NumberPattern[] = "##,###,##0";
inline constexpr char DatePattern[] = "dd/mm/yyyy";

// Rounded to a whole number: 0 -> "0", 1234 -> "1.234", -1234567 -> "-1.234.567".
QString number(double value);

// "05/03/2024"; a Null, invalid or unreadable date gives the empty text. Dates stored as text
// are read in ISO form ("2024-03-05") or already as day/month/year.
QString date(const QDate& value);
QString date(const QVariant& value);

// The value as a report element with this format prints it: a Null value prints nothing, a
// value that is not a number under the number pattern prints unchanged, an empty or unknown
// pattern prints the plain value.
QString apply(const QVariant& value, const QString& pattern);

} // namespace desklab::ReportFormat

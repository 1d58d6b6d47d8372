/*
 * Turns report values into printed text under the two known patterns. apply chooses date or number
 * formatting by the pattern, matched without regard to case. Under any other pattern it prints
 * dates as dates and everything else as QVariant's text.
 */
#include "platform/report/ReportFormat.h"

#include <QDateTime>
#include <cmath>

namespace desklab::ReportFormat {

namespace {

bool samePattern(const QString& pattern, const char* known)
{
    return pattern.compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
}

bool isTemporal(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QDate || type == QMetaType::QDateTime;
}

} // namespace

QString number(double value)
{
    // Rounded before grouping; for 1234567 the digits are "1234567", and a dot goes before each
    // digit that has a multiple of three digits after it, giving "1.234.567".
    const qint64 whole = qint64(std::llround(value));
    const QString digits = QString::number(whole < 0 ? -whole : whole);
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += QLatin1Char('.');
        }
        grouped += digits[i];
    }
    return whole < 0 ? QLatin1Char('-') + grouped : grouped;
}

QString date(const QDate& value)
{
    return value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString date(const QVariant& value)
{
    // A Null value of any type, a null string included, prints nothing.
    if (value.isNull()) {
        return {};
    }
    if (isTemporal(value)) {
        return date(value.toDate());
    }
    const QString text = value.toString().trimmed();
    // Only the first ten characters are read as ISO, so "2024-03-05 10:00" still gives a date.
    QDate parsed = QDate::fromString(text.left(10), Qt::ISODate);
    if (!parsed.isValid()) {
        parsed = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    }
    return date(parsed);
}

QString apply(const QVariant& value, const QString& pattern)
{
    if (value.isNull()) {
        return {};
    }
    if (samePattern(pattern, DatePattern)) {
        return date(value);
    }
    if (samePattern(pattern, NumberPattern)) {
        bool ok = false;
        const double n = value.toDouble(&ok);
        return ok ? number(n) : value.toString();
    }
    // Under an empty or unknown pattern, dates still print as day/month/year.
    if (isTemporal(value)) {
        return date(value);
    }
    return value.toString();
}

} // namespace desklab::ReportFormat

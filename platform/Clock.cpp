/*
 * Keeps a test-set date and temporary folder in function-local statics; today() and path() return
 * them when set and fall back to the system's values otherwise.
 */
#include "platform/Clock.h"

#include <QDir>

namespace desklab {

namespace {
QDate& fixedDate()
{
    static QDate d;
    return d;
}
QString& fixedTemp()
{
    static QString p;
    return p;
}
} // namespace

QDate Clock::today() { return fixedDate().isValid() ? fixedDate() : QDate::currentDate(); }
void Clock::setToday(const QDate& date) { fixedDate() = date; }

QString TempFolder::path() { return fixedTemp().isEmpty() ? QDir::tempPath() : fixedTemp(); }
void TempFolder::setPath(const QString& path) { fixedTemp() = path; }

} // namespace desklab

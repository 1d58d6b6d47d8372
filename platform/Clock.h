#pragma once

#include <QDate>
#include <QString>

namespace desklab {

// Today's date and the temporary folder, replaceable by tests: the questionnaire stores the
// date of evaluation, the reports print it, and the report work database lives in the
// temporary folder.
class Clock
{
public:
    static QDate today();
    static void setToday(const QDate& date); // an invalid date goes back to the system clock
};

class TempFolder
{
public:
    static QString path();
    static void setPath(const QString& path); // an empty path goes back to the system's
};

} // namespace desklab

#pragma once

// Layer: answers/ — core. Which workstations are due to be evaluated again.

#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <string_view>

namespace desklab {

// A workstation due for re-evaluation: its last evaluation, the date the next one is due and
// why it is listed ("Vencida", "Próxima" or "Comprobar medidas").
struct DueWorkstation
{
    QString grupo;
    QString numP;
    QString puesto;
    QDate last;
    QDate due;
    QString estado;
};

namespace Reevaluation {

extern const QString Overdue;       // "Vencida": the due date has passed
extern const QString Soon;          // "Próxima": due today or within the days asked
extern const QString CheckMeasures; // "Comprobar medidas": every measure done since
constexpr int DefaultDays = 30;

// The date the next evaluation is due: the one set by hand, else the last evaluation plus the
// file's interval (a month without the day gives its last day: 29 February plus 12 months is
// 28 February).
QDate dueDate(const QDate& last, const QDate& setByHand, int intervalMonths);
// Why a next date set by hand cannot be kept: before the workstation's last evaluation (when
// it has one). Empty when it can.
QString nextDateRefusal(const QDate& last, const QDate& next);

// The workstations with a dated evaluation that are overdue or due within `days` of `today`,
// and those whose action-plan measures were all marked "Hecha" after their last evaluation;
// by due date, then group and number. Only one group when `grupo` is non-null, only the
// workstations whose USUARIO is exactly *user when `user` is non-null.
bool dueList(Connection* db, const QString* grupo, const QString* user, int days, const QDate& today,
             QList<DueWorkstation>* list, DbError* error);

// The same list, each workstation handed over in that order with its texts as UTF-8 bytes
// (valid during the call), for readers that print many thousand lines. A file is read
// straight from its engine's statements; a server through the connection, in the same order.
struct DueRow
{
    std::string_view grupo;
    std::string_view numP;
    std::string_view puesto;
    QDate last;
    QDate due;
    const QString* estado; // Overdue, Soon or CheckMeasures
    std::string_view estadoUtf8;
};
bool forEachDue(Connection* db, const QString* grupo, const QString* user, int days,
                const QDate& today, const std::function<void(const DueRow&)>& row, DbError* error);

} // namespace Reevaluation
} // namespace desklab

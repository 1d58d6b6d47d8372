#pragma once

#include "platform/db/DbError.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace desklab {

class AnswersSession;

// The workstations a collective report, an item list or a listing covers: the user's view of
// the open file (every row in full access, the user's own rows otherwise), or one group of
// it. The rows are read straight from the file with the user key and the group as bound
// values, one at a time, so the main window's recordset and its current row are never
// touched and the memory does not grow with the number of workstations.
struct WorkstationRow
{
    QString grupo;
    QString numP;
    QString puesto;
    QString entidad;
    QVariant preguntas; // Null when never answered
    bool evaluated = false; // some answer or an evaluation date
};

// Counts the workstations of rows given in one of the selection's orders: consecutive rows of
// one pair are one workstation, evaluated when any of its rows is.
class WorkstationTally
{
public:
    // True when the row starts a workstation.
    bool add(const WorkstationRow& row);
    int evaluated() const;
    int unevaluated() const;
    // More than one group among the rows, the groups compared as the file compares them.
    bool manyGroups() const { return m_manyGroups; }

private:
    bool m_started = false;
    QString m_grupo;
    QString m_numP;
    QString m_firstGroup;
    bool m_manyGroups = false;
    bool m_current = false; // the workstation being added was evaluated
    int m_evaluated = 0;
    int m_unevaluated = 0;
};

class WorkstationSelection
{
public:
    enum class Order
    {
        GroupNumber, // GRUPO, NUM_P, numbers as people read them (1, 2, 10)
        NumberGroup  // NUM_P, GRUPO in the same order
    };

    // `grupo` empty: all workstations of the view.
    WorkstationSelection(AnswersSession* session, std::optional<QString> grupo);

    // The number of rows and the earliest and latest evaluation date among them; rows never
    // evaluated leave the dates alone (Null when no row has a date).
    bool span(int* rows, QVariant* firstDate, QVariant* lastDate, DbError* error) const;
    bool forEach(Order order, const std::function<void(const WorkstationRow&)>& row,
                 DbError* error) const;
    // The same rows with their names only: preguntas Null, evaluated false.
    bool forEachName(Order order, const std::function<void(const WorkstationRow&)>& row,
                     DbError* error) const;

private:
    bool read(Order order, bool answers, const std::function<void(const WorkstationRow&)>& row,
              DbError* error) const;
    QString where(QVariantList* params) const;

    AnswersSession* m_session;
    std::optional<QString> m_grupo;
};

} // namespace desklab

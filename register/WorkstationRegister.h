#pragma once

// Layer: register/ — core (this file) and its dialogs (gui). May include platform/ and the
// core of answers/.

#include "platform/db/DbError.h"

#include <QString>

#include <optional>

namespace desklab {

class AnswersSession;

// The identifying data of a workstation as typed in the dialogs; stored exactly as typed.
struct WorkstationFields
{
    QString numP;
    QString puesto;
    QString grupo;
    QString entidad;
};

// Adding, modifying and deleting workstations through the workstation recordset of the open
// file. Each operation leaves the recordset on the row the grid must show next and says what
// the user must be told.
struct RegisterResult
{
    enum class Outcome {
        Done,
        Duplicate,   // "Este puesto ya está introducido": the dialog stays open
        EmptyNumber, // "Debe rellenar el número de puesto por lo menos": the dialog stays open
        Changed,     // "Los datos ya se han modificado, inténtelo de nuevo": the dialog closes
        Failed,      // any other engine error: the dialog stays open
    };
    Outcome outcome = Outcome::Done;
    QString message; // empty when Done
    DbError error;

    bool ok() const { return outcome == Outcome::Done; }
    bool keepsDialogOpen() const
    {
        return outcome != Outcome::Done && outcome != Outcome::Changed;
    }
};

namespace WorkstationRegister {

extern const QString DuplicateMessage;
extern const QString EmptyNumberMessage;
extern const QString ChangedMessage;
extern const QString ControlCharacterMessage;

// A group the user's view already holds: its number as stored and the name of its first row.
struct ExistingGroup
{
    QString grupo;
    QString entidad;
};

// The group of the view that `grupo` names (compared as TextIdentity compares), leaving out
// the current row when `besidesCurrent`; nothing when the group has no other row.
std::optional<ExistingGroup> existingGroup(AnswersSession& session, const QString& grupo,
                                           bool besidesCurrent);

// A workstation whose group and number are those of another row of the file, compared as
// TextIdentity compares, is refused as a duplicate. A workstation that joins an existing group
// takes the group number as the group's rows spell it. With `renameGroup` every row of the
// group in the view takes the workstation's group name, in the same transaction.
RegisterResult add(AnswersSession& session, const WorkstationFields& fields,
                   bool renameGroup = false);
// Changes the current row; its answers, date and user stay with it.
RegisterResult modify(AnswersSession& session, const WorkstationFields& fields,
                      bool renameGroup = false);
// Deletes the current row with its measures and, unless `withHistory` is false, its past
// evaluations; the next row (the previous one after the last) becomes current.
RegisterResult remove(AnswersSession& session, bool withHistory = true);

WorkstationFields currentFields(const AnswersSession& session);

} // namespace WorkstationRegister
} // namespace desklab

#include "register/WorkstationRegister.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/Evidence.h"
#include "answers/History.h"
#include "answers/Medidas.h"
#include "answers/SelfAssessment.h"
#include "platform/db/TextIdentity.h"
#include "platform/db/Transaction.h"

namespace desklab::WorkstationRegister {

const QString DuplicateMessage = QStringLiteral("Este puesto ya está introducido");
const QString EmptyNumberMessage = QStringLiteral("Debe rellenar el número de puesto por lo menos");
const QString ChangedMessage = QStringLiteral("Los datos ya se han modificado, inténtelo de nuevo");

const QString ControlCharacterMessage =
    QStringLiteral("Los datos no pueden contener caracteres de control (saltos de línea, "
                   "tabuladores o secuencias de escape)");

namespace {

// Refuses fields with control characters before anything is written: such a text could forge
// lines in listings and exports, so no text field accepts one.
bool controlRefused(const WorkstationFields& f, RegisterResult* r)
{
    for (const QString* text : {&f.numP, &f.puesto, &f.grupo, &f.entidad}) {
        if (Medidas::hasControlCharacter(*text)) {
            r->outcome = RegisterResult::Outcome::Failed;
            r->message = ControlCharacterMessage;
            return true;
        }
    }
    return false;
}

void setFields(Recordset& rs, const WorkstationFields& f)
{
    rs.setValue(QStringLiteral("num_p"), f.numP);
    rs.setValue(QStringLiteral("puesto"), f.puesto);
    rs.setValue(QStringLiteral("grupo"), f.grupo);
    rs.setValue(QStringLiteral("entidad"), f.entidad);
    rs.setValue(QStringLiteral("Buscar"), AnswersFile::buscarKey(f.grupo, f.numP));
}

// Puts the recordset back on a row after a refused change and drops the pending change.
void settle(Recordset& rs)
{
    rs.cancelUpdate();
    if (rs.recordCount() > 0) {
        if (rs.bof()) {
            rs.moveFirst();
        } else if (rs.eof()) {
            rs.moveLast();
        }
    }
}

// The message of a refused change and its outcome.
RegisterResult refusal(const DbError& error, const QString& prefix)
{
    RegisterResult r;
    r.error = error;
    switch (error.number) {
    case DbError::DuplicateKey:
        r.outcome = RegisterResult::Outcome::Duplicate;
        r.message = DuplicateMessage;
        break;
    case DbError::EmptyRequired:
        r.outcome = RegisterResult::Outcome::EmptyNumber;
        r.message = EmptyNumberMessage;
        break;
    default:
        r.outcome = RegisterResult::Outcome::Failed;
        r.message = prefix + error.description;
        break;
    }
    return r;
}

RegisterResult changed(AnswersSession& session, const DbError& error, Recordset::Bookmark mark)
{
    RegisterResult r;
    r.outcome = RegisterResult::Outcome::Changed;
    r.message = ChangedMessage;
    r.error = error;
    session.Workstations.cancelUpdate();
    session.requery(nullptr);
    session.Workstations.setBookmark(mark);
    return r;
}

// The view's condition for statements of this file: the user's own rows in restricted mode.
QString viewCondition(const AnswersSession& session, QVariantList* params)
{
    if (session.fullAccess()) {
        return {};
    }
    *params << session.UserKey;
    return QStringLiteral(" AND USUARIO = ? COLLATE BINARY");
}

Recordset::Bookmark currentRow(const AnswersSession& session, bool besidesCurrent)
{
    return besidesCurrent && session.Workstations.hasCurrent() ? session.Workstations.bookmark()
                                                                : 0;
}

// The search key of another row of the file with the same group and number, if any. The
// file's index compares only A-Z without regard to case, so "Ñu 2" and "ñu 2" are caught here.
std::optional<QString> sameWorkstation(AnswersSession& session, const WorkstationFields& f,
                                       Recordset::Bookmark except)
{
    QList<DbRow> rows;
    Connection& db = session.store();
    db.query(QStringLiteral("SELECT grupo, num_p FROM RESPUESTAS WHERE %1 AND %2 AND rowid <> ? "
                            "LIMIT 1")
                 .arg(db.foldedEqual(QStringLiteral("grupo")),
                      db.foldedEqual(QStringLiteral("num_p"))),
             {f.grupo, f.numP, except}, &rows, nullptr, nullptr);
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return AnswersFile::buscarKey(rows[0].value(0).toString(), rows[0].value(1).toString());
}

RegisterResult duplicate()
{
    RegisterResult r;
    r.outcome = RegisterResult::Outcome::Duplicate;
    r.message = DuplicateMessage;
    r.error.set(DbError::DuplicateKey, DuplicateMessage);
    return r;
}

// The fields as stored: a workstation joining an existing group takes its spelling.
WorkstationFields asStored(AnswersSession& session, WorkstationFields f, bool besidesCurrent)
{
    if (const auto group = existingGroup(session, f.grupo, besidesCurrent)) {
        f.grupo = group->grupo;
    }
    return f;
}

bool renameGroupRows(AnswersSession& session, const WorkstationFields& f, DbError* error)
{
    QVariantList params{f.entidad, f.grupo};
    const QString view = viewCondition(session, &params);
    Connection& db = session.store();
    return db.exec(QStringLiteral("UPDATE RESPUESTAS SET entidad = ? WHERE ") +
                       db.foldedEqual(QStringLiteral("grupo")) + view,
                   params, error);
}

RegisterResult failed(const QString& prefix, const DbError& error)
{
    RegisterResult r;
    r.outcome = RegisterResult::Outcome::Failed;
    r.message = prefix + error.description;
    r.error = error;
    return r;
}

} // namespace

std::optional<ExistingGroup> existingGroup(AnswersSession& session, const QString& grupo,
                                           bool besidesCurrent)
{
    QVariantList params{grupo, currentRow(session, besidesCurrent)};
    const QString view = viewCondition(session, &params);
    QList<DbRow> rows;
    Connection& db = session.store();
    db.query(QStringLiteral("SELECT grupo, COALESCE(entidad, '') FROM RESPUESTAS WHERE ") +
                 db.foldedEqual(QStringLiteral("grupo")) + QStringLiteral(" AND rowid <> ?") +
                 view + QStringLiteral(" ORDER BY rowid LIMIT 1"),
             params, &rows, nullptr, nullptr);
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return ExistingGroup{rows[0].value(0).toString(), rows[0].value(1).toString()};
}

WorkstationFields currentFields(const AnswersSession& session)
{
    const Recordset& rs = session.Workstations;
    return {rs.text(QStringLiteral("num_p")), rs.text(QStringLiteral("puesto")),
            rs.text(QStringLiteral("grupo")), rs.text(QStringLiteral("entidad"))};
}

namespace {

// How far a write of the register got; whatever did not reach Done was rolled back.
enum class Written { NotBegun, RowRefused, Failed, Done };

// Adds the new row (and renames its group) in one transaction, and marks where it landed.
Written writeNewRow(AnswersSession& session, const WorkstationFields& fields, bool renameGroup,
                    Recordset::Bookmark* added, DbError* error)
{
    Transaction work(&session.store());
    if (!work.begin(error)) {
        return Written::NotBegun;
    }
    Recordset& rs = session.Workstations;
    rs.addNew();
    setFields(rs, fields);
    rs.setValue(QStringLiteral("Preguntas"), AnswersFile::blankAnswers());
    rs.setValue(QStringLiteral("USUARIO"), session.UserKey);
    if (!rs.update(error)) {
        return Written::RowRefused;
    }
    // The new row by its own mark: two workstations may share a search key (" 7" and "7").
    *added = rs.bookmark();
    if ((renameGroup && !renameGroupRows(session, fields, error)) || !work.commit(error)) {
        return Written::Failed;
    }
    return Written::Done;
}

// The row and its measures change together, or neither does.
Written writeChangedRow(AnswersSession& session, const WorkstationFields& fields,
                        const WorkstationFields& before, bool renameGroup, DbError* error)
{
    Connection& db = session.store();
    Transaction work(&db);
    if (!work.begin(error)) {
        return Written::NotBegun;
    }
    setFields(session.Workstations, fields);
    if (!session.Workstations.update(error)) {
        return Written::RowRefused;
    }
    if (!Medidas::moveMeasures(&db, before.grupo, before.numP, fields.grupo, fields.numP, error) ||
        !History::move(&db, before.grupo, before.numP, fields.grupo, fields.numP, error) ||
        !Evidence::move(&db, before.grupo, before.numP, fields.grupo, fields.numP, error) ||
        !SelfAssessment::moveForms(&db, before.grupo, before.numP, fields.grupo, fields.numP,
                                   error) ||
        (renameGroup && !renameGroupRows(session, fields, error)) || !work.commit(error)) {
        return Written::Failed;
    }
    return Written::Done;
}

// Deletes the current row; the measures (and, when asked, the history) go with their
// workstation, in the same transaction.
bool deleteCurrentRow(AnswersSession& session, bool withHistory, DbError* error)
{
    Connection& db = session.store();
    Transaction work(&db);
    if (!work.begin(error)) {
        return false;
    }
    const WorkstationFields gone = currentFields(session);
    return session.Workstations.deleteCurrent(error) &&
           Medidas::deleteMeasuresOf(&db, gone.grupo, gone.numP, error) &&
           History::deleteOf(&db, gone.grupo, gone.numP, withHistory, error) &&
           Evidence::deleteOf(&db, gone.grupo, gone.numP, error) &&
           SelfAssessment::deleteFormsOf(&db, gone.grupo, gone.numP, error) && work.commit(error);
}

} // namespace

RegisterResult add(AnswersSession& session, const WorkstationFields& typed, bool renameGroup)
{
    if (RegisterResult r; controlRefused(typed, &r)) {
        return r;
    }
    const WorkstationFields fields = asStored(session, typed, false);
    if (const auto other = sameWorkstation(session, fields, 0)) {
        // The grid then shows the workstation that is already there.
        session.findBuscar(*other);
        settle(session.Workstations);
        return duplicate();
    }
    Recordset& rs = session.Workstations;
    const QString key = AnswersFile::buscarKey(fields.grupo, fields.numP);
    DbError error;
    Recordset::Bookmark added = 0;
    const Written written = writeNewRow(session, fields, renameGroup, &added, &error);
    if (written == Written::NotBegun) {
        return failed(QStringLiteral("Error al añadir: "), error);
    }
    if (written == Written::RowRefused) {
        const RegisterResult r = refusal(error, QStringLiteral("Error al añadir: "));
        rs.cancelUpdate();
        if (r.outcome == RegisterResult::Outcome::Duplicate) {
            session.requery(nullptr);
            session.findBuscar(key);
        }
        settle(rs);
        return r;
    }
    session.requery(nullptr);
    if (written == Written::Failed) {
        return failed(QStringLiteral("Error al añadir: "), error);
    }
    rs.setBookmark(added);
    return {};
}

RegisterResult modify(AnswersSession& session, const WorkstationFields& typed, bool renameGroup)
{
    if (RegisterResult r; controlRefused(typed, &r)) {
        return r;
    }
    Recordset& rs = session.Workstations;
    const Recordset::Bookmark mark = rs.bookmark();
    const WorkstationFields fields = asStored(session, typed, true);
    if (sameWorkstation(session, fields, mark)) {
        return duplicate();
    }
    const QString key = AnswersFile::buscarKey(fields.grupo, fields.numP);
    const WorkstationFields before = currentFields(session);
    DbError error;
    const Written written = writeChangedRow(session, fields, before, renameGroup, &error);
    if (written == Written::NotBegun) {
        return failed(QStringLiteral("Error al modificar: "), error);
    }
    if (written == Written::RowRefused) {
        if (error.number == DbError::RowChanged) {
            return changed(session, error, mark);
        }
        // The dialog stays open on the row it was opened for, so that the corrected values
        // land on that row and not on the one the refused key belongs to.
        rs.cancelUpdate();
        rs.setBookmark(mark);
        settle(rs);
        return refusal(error, QStringLiteral("Error al modificar: "));
    }
    session.requery(nullptr);
    if (written == Written::Failed) {
        session.Workstations.setBookmark(mark);
        return failed(QStringLiteral("Error al modificar: "), error);
    }
    session.findBuscar(key);
    return {};
}

RegisterResult remove(AnswersSession& session, bool withHistory)
{
    Recordset& rs = session.Workstations;
    session.CaptionUpdates = QStringLiteral("n");
    const Recordset::Bookmark doomed = rs.bookmark();
    // The row shown afterwards: the next one, or the previous one when the last is deleted.
    rs.moveNext();
    if (rs.eof()) {
        rs.move(-2);
    }
    QString chosenKey;
    Recordset::Bookmark chosen = 0;
    if (rs.hasCurrent()) {
        chosenKey = AnswersFile::buscarKey(rs.text(QStringLiteral("grupo")),
                                           rs.text(QStringLiteral("num_p")));
        chosen = rs.bookmark();
    }
    DbError error;
    const bool ok = rs.setBookmark(doomed) && deleteCurrentRow(session, withHistory, &error);
    if (!ok) {
        session.requery(nullptr);
        if (chosen) {
            rs.setBookmark(chosen);
        }
        session.CaptionUpdates = QStringLiteral("s");
        RegisterResult r;
        r.outcome = RegisterResult::Outcome::Changed;
        r.message = ChangedMessage;
        r.error = error;
        return r;
    }
    session.requery(nullptr);
    session.CaptionUpdates = QStringLiteral("s");
    session.findBuscar(chosenKey);
    return {};
}

} // namespace desklab::WorkstationRegister

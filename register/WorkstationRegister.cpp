#include "register/WorkstationRegister.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"
#include "answers/Medidas.h"

namespace desklab::WorkstationRegister {

const QString DuplicateMessage = QStringLiteral("Este puesto ya está introducido");
const QString EmptyNumberMessage = QStringLiteral("Debe rellenar el número de puesto por lo menos");
const QString ChangedMessage = QStringLiteral("Los datos ya se han modificado, inténtelo de nuevo");

const QString ControlCharacterMessage =
    QStringLiteral("Los datos no pueden contener caracteres de control (saltos de línea, "
                   "tabuladores o secuencias de escape)");

namespace {

// True when the text holds a control character (line end, tab, escape...): such a text could
// forge lines in listings and exports, so no text field accepts one.
bool hasControlCharacter(const QString& text)
{
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

// Refuses fields with control characters before anything is written.
bool controlRefused(const WorkstationFields& f, RegisterResult* r)
{
    for (const QString* text : {&f.numP, &f.puesto, &f.grupo, &f.entidad}) {
        if (hasControlCharacter(*text)) {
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

} // namespace

WorkstationFields currentFields(const AnswersSession& session)
{
    const Recordset& rs = session.Workstations;
    return {rs.text(QStringLiteral("num_p")), rs.text(QStringLiteral("puesto")),
            rs.text(QStringLiteral("grupo")), rs.text(QStringLiteral("entidad"))};
}

RegisterResult add(AnswersSession& session, const WorkstationFields& fields)
{
    if (RegisterResult r; controlRefused(fields, &r)) {
        return r;
    }
    Recordset& rs = session.Workstations;
    const QString key = AnswersFile::buscarKey(fields.grupo, fields.numP);
    rs.addNew();
    setFields(rs, fields);
    rs.setValue(QStringLiteral("Preguntas"), AnswersFile::blankAnswers());
    rs.setValue(QStringLiteral("USUARIO"), session.UserKey);
    DbError error;
    if (!rs.update(&error)) {
        const RegisterResult r = refusal(error, QStringLiteral("Error al añadir: "));
        rs.cancelUpdate();
        if (r.outcome == RegisterResult::Outcome::Duplicate) {
            // The grid then shows the workstation that is already there.
            session.requery(nullptr);
            session.findBuscar(key);
        }
        settle(rs);
        return r;
    }
    session.requery(nullptr);
    session.findBuscar(key);
    return {};
}

RegisterResult modify(AnswersSession& session, const WorkstationFields& fields)
{
    if (RegisterResult r; controlRefused(fields, &r)) {
        return r;
    }
    Recordset& rs = session.Workstations;
    const Recordset::Bookmark mark = rs.bookmark();
    const QString key = AnswersFile::buscarKey(fields.grupo, fields.numP);
    const WorkstationFields before = currentFields(session);
    Database& db = session.FileConnection;
    DbError error;
    // The row and its measures change together, or neither does.
    if (!db.begin(&error)) {
        RegisterResult r;
        r.outcome = RegisterResult::Outcome::Failed;
        r.message = QStringLiteral("Error al modificar: ") + error.description;
        r.error = error;
        return r;
    }
    setFields(rs, fields);
    if (!rs.update(&error)) {
        db.rollback();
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
    if (!Medidas::moveMeasures(&db, before.grupo, before.numP, fields.grupo, fields.numP, &error) ||
        !db.commit(&error)) {
        db.rollback();
        session.requery(nullptr);
        session.Workstations.setBookmark(mark);
        RegisterResult r;
        r.outcome = RegisterResult::Outcome::Failed;
        r.message = QStringLiteral("Error al modificar: ") + error.description;
        r.error = error;
        return r;
    }
    session.requery(nullptr);
    session.findBuscar(key);
    return {};
}

RegisterResult remove(AnswersSession& session)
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
    Database& db = session.FileConnection;
    bool ok = rs.setBookmark(doomed) && db.begin(&error);
    if (ok) {
        // The measures go with their workstation, in the same transaction.
        const WorkstationFields gone = currentFields(session);
        ok = rs.deleteCurrent(&error) &&
             Medidas::deleteMeasuresOf(&db, gone.grupo, gone.numP, &error) && db.commit(&error);
        if (!ok) {
            db.rollback();
        }
    }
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

#include "register/WorkstationRegister.h"

#include "answers/AnswersFile.h"
#include "answers/AnswersSession.h"

namespace desklab::WorkstationRegister {

const QString DuplicateMessage = QStringLiteral("Este puesto ya está introducido");
const QString EmptyNumberMessage = QStringLiteral("Debe rellenar el número de puesto por lo menos");
const QString ChangedMessage = QStringLiteral("Los datos ya se han modificado, inténtelo de nuevo");

const QString ControlCharacterMessage =
    QStringLiteral("Los datos no pueden contener caracteres de control (saltos de línea, "
                   "tabuladores o secuencias de escape)");

bool hasControlCharacter(const QString& text)
{
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

namespace {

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

RegisterResult refused(AnswersSession& session, const DbError& error, const QString& prefix,
                       const QString& key)
{
    RegisterResult r;
    r.error = error;
    switch (error.number) {
    case DbError::DuplicateKey:
        r.outcome = RegisterResult::Outcome::Duplicate;
        r.message = DuplicateMessage;
        // The grid then shows the workstation that is already there.
        session.Workstations.cancelUpdate();
        session.requery(nullptr);
        session.findBuscar(key);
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
    settle(session.Workstations);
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
        return refused(session, error, QStringLiteral("Error al añadir: "), key);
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
    setFields(rs, fields);
    DbError error;
    if (!rs.update(&error)) {
        if (error.number == DbError::RowChanged) {
            return changed(session, error, mark);
        }
        return refused(session, error, QStringLiteral("Error al modificar: "), key);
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
    if (!rs.setBookmark(doomed) || !rs.deleteCurrent(&error)) {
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

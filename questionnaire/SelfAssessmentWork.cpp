/*
 * Issues self-assessment forms and takes back the files workers return. issueForms reads the help
 * summaries once and calls issueOne for each pair, each in its own transaction, so one pair's
 * failure leaves the others' results alone. issueOne records the form, builds the page from that
 * record, writes the page, and only then commits. importReturned parses the returned file before
 * any transaction, checks it against the stored form through matchForm, and stores the answers.
 * failuresFirst orders a worker's answers for display.
 */
#include "questionnaire/SelfAssessmentWork.h"

#include "platform/Clock.h"
#include "platform/db/SafeFile.h"
#include "platform/db/Transaction.h"
#include "questionnaire/ReturnedForm.h"
#include "questionnaire/SelfAssessmentForm.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace desklab::SelfAssessmentWork {

namespace {

// Writes the page beside its name and switches it in whole; without `replace` an existing
// file of that name is never touched.
bool writeWhole(const QString& path, const QByteArray& bytes, bool replace, QString* reason)
{
    // QSaveFile writes to a temporary file and renames it over the target only on commit, so a
    // failed write leaves the earlier page intact.
    if (replace) {
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit()) {
            return true;
        }
        *reason = out.errorString();
        return false;
    }
    // The temporary file is made in the target's own folder, and SafeFile::placeNew then gives it
    // its final name only if that name is still free.
    QTemporaryFile temporary(QFileInfo(path).dir().filePath(QStringLiteral(".formulario-XXXXXX")));
    // An ordinary document, readable by whoever the evaluator hands it to.
    if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush() ||
        !temporary.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                  QFile::ReadOther)) {
        *reason = temporary.errorString();
        return false;
    }
    const SafeFile::Placed placed = SafeFile::placeNew(temporary.fileName(), path, reason);
    // Only an existing target gets the same reason text issueOne uses for a kept file; any result
    // other than Done counts as failure.
    if (placed == SafeFile::Placed::Exists) {
        *reason = QStringLiteral("ya existe y se conserva");
    }
    return placed == SafeFile::Placed::Done;
}

FormResult issueOne(Connection* db, const QString& company, const Pair& pair,
                    const QString& folder, const QVector<CatalogueItem>& catalogue,
                    const QHash<int, QString>& help, bool replace)
{
    FormResult result{pair, QDir(folder).filePath(
                                SelfAssessmentForm::formFileName(pair.grupo, pair.numP)),
                      {}};
    // This check runs before the transaction, so a kept file costs no database work; placeNew
    // still refuses a file that appears in the meantime.
    if (!replace && QFileInfo::exists(result.path)) {
        result.reason = QStringLiteral("ya existe y se conserva");
        return result;
    }
    DbError error;
    Transaction work(db);
    IssuedForm form;
    if (!work.begin(&error) ||
        !SelfAssessment::issue(db, pair.grupo, pair.numP, Clock::today(), &form, &error)) {
        result.reason = error.description;
        return result;
    }
    const QByteArray page = SelfAssessmentForm::formHtml(company, form, catalogue, help).toUtf8();
    if (!writeWhole(result.path, page, replace, &result.reason)) {
        return result; // rolled back: no form recorded
    }
    // Committing after the page is in place keeps the page and the record together: a page whose
    // record fails to commit is removed here.
    if (!work.commit(&error)) {
        QFile::remove(result.path); // the page of a form that was never recorded
        result.reason = error.description;
    }
    return result;
}

ImportResult refuse(ImportResult r, const QString& reason)
{
    r.reason = reason;
    return r;
}

// Matches the returned file to the form it came from; empty when it may be stored.
// Whether a restricted user's view holds the form's workstation: USUARIO is compared exactly,
// as the view itself compares it.
bool ownWorkstation(Connection* db, const IssuedForm& form, const QString& user)
{
    return db->scalar(QStringLiteral("SELECT count(*) FROM RESPUESTAS WHERE grupo = ? AND "
                                     "num_p = ? AND USUARIO = ? COLLATE BINARY"),
                      {form.grupo, form.numP, user})
               .toInt() > 0;
}

QString matchForm(Connection* db, const ReturnedFile& file, const QString* user,
                  IssuedForm* form, DbError* error)
{
    QString ownFile;
    if (!SelfAssessment::exists(db) || !SelfAssessment::fileId(db, &ownFile, error)) {
        return QStringLiteral("este archivo de respuestas no ha emitido ningún formulario");
    }
    // A server also keeps the forms issued from files that were uploaded to it, each with
    // the identity of the file that issued it.
    if (ownFile != file.fileId && !db->isServer()) {
        return QStringLiteral("el formulario es de otro archivo de respuestas");
    }
    bool found = false;
    if (!SelfAssessment::readForm(db, file.formId, form, &found, error)) {
        return error->description;
    }
    if (!found) {
        return QStringLiteral("formulario desconocido en este archivo de respuestas");
    }
    // This check also runs on a server, where the identity test above is skipped: the returned
    // file must name the same answers file that the form records.
    if (form->fileId != file.fileId) {
        return QStringLiteral("el formulario es de otro archivo de respuestas");
    }
    // Only a Pending form is accepted, so a second import of the same returned file is refused.
    if (form->state != SelfAssessment::Pending) {
        return QStringLiteral("el formulario ya se ha importado");
    }
    if (form->grupo != file.grupo || form->numP != file.numP) {
        return QStringLiteral("el puesto del archivo (grupo %1 puesto %2) no es el del "
                              "formulario (grupo %3 puesto %4)")
            .arg(file.grupo, file.numP, form->grupo, form->numP);
    }
    // A null user means full access; otherwise the form's workstation needs a row whose USUARIO is
    // exactly that user.
    if (user && !ownWorkstation(db, *form, *user)) {
        return QStringLiteral("el puesto del formulario (grupo %1 puesto %2) no es de este "
                              "usuario")
            .arg(form->grupo, form->numP);
    }
    return {};
}

} // namespace

QList<FormResult> issueForms(Connection* db, const QString& company, const QList<Pair>& pairs,
                             const QString& folder, const QVector<CatalogueItem>& catalogue,
                             const QString& helpPath, bool replace)
{
    const QHash<int, QString> help = SelfAssessmentForm::helpSummaries(helpPath);
    QList<FormResult> results;
    for (const Pair& pair : pairs) {
        results << issueOne(db, company, pair, folder, catalogue, help, replace);
    }
    return results;
}

ImportResult importReturned(Connection* db, const QString& path,
                            const QVector<CatalogueItem>& catalogue, const QDate& today,
                            const QString* user)
{
    ImportResult result;
    result.path = path;
    ReturnedFile file;
    // The file is read and checked against the catalogue before a transaction begins, so a
    // malformed file never reaches the database.
    const QString fault = ReturnedForm::read(path, catalogue, &file);
    if (!fault.isEmpty()) {
        return refuse(result, fault);
    }
    DbError error;
    Transaction work(db);
    if (!work.begin(&error)) {
        return refuse(result, error.description);
    }
    // matchForm fills result.form as it reads, so a refused result may still carry the stored
    // form.
    const QString mismatch = matchForm(db, file, user, &result.form, &error);
    if (!mismatch.isEmpty()) {
        return refuse(result, mismatch);
    }
    result.form.returned = today;
    result.form.worker = file.worker;
    result.form.answeredOn = file.date;
    result.form.state = SelfAssessment::Returned;
    if (!SelfAssessment::storeReturned(db, result.form, file.answers, &error) ||
        !work.commit(&error)) {
        return refuse(result, error.description);
    }
    return result;
}

QList<WorkerAnswer> failuresFirst(const QList<WorkerAnswer>& answers,
                                  const QVector<CatalogueItem>& catalogue, int* failures)
{
    QList<WorkerAnswer> failed;
    QList<WorkerAnswer> others;
    // The catalogue order drives both lists, so within each list the answers follow the catalogue,
    // not their input order. An answer whose numero matches no catalogue item is in neither list.
    // Example: items 1 (rideal "S") and 2 (no rideal), with answers 2:"x" and 1:"N", give [1:"N",
    // 2:"x"] and *failures = 1.
    for (const CatalogueItem& item : catalogue) {
        for (const WorkerAnswer& a : answers) {
            if (a.numero != item.numero) {
                continue;
            }
            // Only an item with a non-empty rideal can fail, and only its first character is
            // compared. An item without one always goes to others.
            const bool fails = item.rideal && !item.rideal->isEmpty() &&
                               a.answer != item.rideal->at(0);
            (fails ? failed : others) << a;
        }
    }
    *failures = int(failed.size());
    return failed + others;
}

} // namespace desklab::SelfAssessmentWork

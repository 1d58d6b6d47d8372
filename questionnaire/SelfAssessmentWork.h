#pragma once

// Layer: questionnaire/ — core. Handing out self-assessment forms and taking back what the
// workers return, for the window and for desklab-cli alike.

#include "questionnaire/CatalogueItem.h"
#include "answers/SelfAssessment.h"

#include <QVector>

namespace desklab::SelfAssessmentWork {

struct Pair
{
    QString grupo;
    QString numP;
};

// What happened to one workstation's form.
struct FormResult
{
    Pair pair;
    QString path;   // the form file
    QString reason; // empty when written, else why not
};

// Writes one form per pair into `folder`: each form is recorded pending in the answers file
// and its page written beside its final name and switched in whole; both or neither. An
// existing file of the same name is kept (and no form recorded) unless `replace`.
QList<FormResult> issueForms(Connection* db, const QString& company, const QList<Pair>& pairs,
                             const QString& folder, const QVector<CatalogueItem>& catalogue,
                             const QString& helpPath, bool replace);

// What happened to one returned file.
struct ImportResult
{
    QString path;
    QString reason; // empty when accepted
    IssuedForm form;
};

// Reads, checks and stores one returned file in one transaction: a file that is not a
// returned form, one from another answers file, an unknown or already imported form or one
// whose pair no longer matches is refused with its reason and nothing of it is stored. With
// `user` (a restricted session), a form whose workstation is not that user's is refused too.
ImportResult importReturned(Connection* db, const QString& path,
                            const QVector<CatalogueItem>& catalogue, const QDate& today,
                            const QString* user = nullptr);

// The answers a worker gave that differ from the item's ideal, then the others, each once.
QList<WorkerAnswer> failuresFirst(const QList<WorkerAnswer>& answers,
                                  const QVector<CatalogueItem>& catalogue, int* failures);

} // namespace desklab::SelfAssessmentWork

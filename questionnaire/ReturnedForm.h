#pragma once

// Layer: questionnaire/ — core. The answers file a worker's self-assessment form saves
// ("Respuestas grupo G puesto N.dkr"): JSON from outside the program, read strictly. Every
// field is checked before anything of it is used; the first fault refuses the whole file with
// its reason.

#include "questionnaire/CatalogueItem.h"
#include "answers/SelfAssessment.h"

#include <QByteArray>
#include <QVector>

namespace desklab {

struct ReturnedFile
{
    QString formId;
    QString fileId;
    QString grupo;
    QString numP;
    QString worker;
    QDate date;
    QList<WorkerAnswer> answers;
};

namespace ReturnedForm {

// The kind and version the form writes.
extern const QString Kind; // "desklab-autoevaluacion"
constexpr int Version = 1;
// Far above what 81 answers with the longest comments take, far below what would hurt.
constexpr qint64 MaxBytes = 256 * 1024;

// Reads the file's content; an empty text when it is a well-formed returned form whose items
// are the catalogue's worker items, else the reason for refusing it.
QString parse(const QByteArray& data, const QVector<CatalogueItem>& catalogue, ReturnedFile* out);
// Reads at most MaxBytes + 1 bytes of the file and parses them.
QString read(const QString& path, const QVector<CatalogueItem>& catalogue, ReturnedFile* out);

} // namespace ReturnedForm
} // namespace desklab

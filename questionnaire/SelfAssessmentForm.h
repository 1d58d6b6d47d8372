#pragma once

// Layer: questionnaire/ — core. The self-assessment form a worker answers in any browser: one
// self-contained HTML page per workstation (styles, script and pictures inside it, and a
// content policy that forbids the page any network request). "Guardar respuestas" saves the
// answers as the small JSON file ReturnedForm reads.

#include "questionnaire/CatalogueItem.h"
#include "answers/SelfAssessment.h"

#include <QHash>
#include <QVector>

namespace desklab::SelfAssessmentForm {

// "Autoevaluación grupo G puesto N.html" and "Respuestas grupo G puesto N.dkr", with the
// characters a file name may not hold turned into "_".
QString formFileName(const QString& grupo, const QString& numP);
QString returnedFileName(const QString& grupo, const QString& numP);

// The first part ("Qué se comprueba") of each item's help topic as plain text, by help
// context; empty when the help file cannot be read.
QHash<int, QString> helpSummaries(const QString& helpPath);

// Text made safe to stand anywhere in the page's markup.
QString escapeHtml(const QString& text);

// The whole page for one issued form: the company (the answers file's title), the pair, the
// catalogue items a worker can answer with their pictures and help.
QString formHtml(const QString& company, const IssuedForm& form,
                 const QVector<CatalogueItem>& catalogue, const QHash<int, QString>& help);

} // namespace desklab::SelfAssessmentForm

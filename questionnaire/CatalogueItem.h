#pragma once

#include <QString>
#include <optional>

namespace desklab {

// One row of the question catalogue table "preguntas". Optional members are the fields that
// may be Null in the catalogue file.
struct CatalogueItem
{
    QString numero;                    // item number as shown: "1", "31a"
    int cuenta = 0;                    // answer position 1..81
    QString pregunta;                  // question text
    std::optional<QString> texto1;     // first part of the note
    std::optional<QString> texto2;     // second part of the note
    QString titulo;                    // "<heading>: <sub-topic>", the window caption
    qint32 ayuda = 0;                  // help context number
    QString dibujo;                    // picture name
    std::optional<QString> rideal;     // compliant answer "S" or "N"
    std::optional<QString> directiva;  // "S": requirement of the Royal Decree
    std::optional<int> condic;         // deciding position of a dependent item
    QString timpre;                    // text printed in the reports
    bool workerAnswers = false;        // the worker can answer it alone (self-assessment form)

    // The report heading: the title up to its first ":", the whole title when it has none.
    QString heading() const
    {
        const int colon = titulo.indexOf(QLatin1Char(':'));
        return colon < 0 ? titulo : titulo.left(colon);
    }
};

} // namespace desklab

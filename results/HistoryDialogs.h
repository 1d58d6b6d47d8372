#pragma once

// Layer: results/ — gui. The small windows on one workstation's history: a past evaluation
// printed as its report, and the date of its next evaluation set by hand.

namespace desklab {

class MainWindowAccess;

// "Evaluación anterior": the current workstation's past evaluation chosen by its date, shown
// as its summary or complete report in the preview, marked "Evaluación anterior" and without
// the photographs (they show the workstation as it is now).
void reportEvaluacionAnterior(MainWindowAccess* main);
// "Próxima evaluación": the current workstation's next evaluation on a day chosen by hand, or
// back to the file's interval.
void showFormProximaEvaluacion(MainWindowAccess* main);

} // namespace desklab

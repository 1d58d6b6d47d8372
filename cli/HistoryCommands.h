#pragma once

#include "cli/Cli.h"

namespace desklab {
class AnswersSession;
}

namespace desklab::cli {

// "report evolucion" and "report evolucion-colectiva" (kind given, removed from the
// arguments): the evolution of one workstation or of the file or a group, as PDF.
int reportEvolution(Context& c, const QString& kind);
// With --fecha, puts the workstation's past evaluation of that date into the current row's
// edit buffer, so that a workstation report prints it (nothing is written); false (reported)
// when there is none.
bool showPastEvaluation(Context& c, AnswersSession& s);

} // namespace desklab::cli

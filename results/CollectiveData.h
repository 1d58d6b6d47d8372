#pragma once

#include "platform/db/DbError.h"
#include "results/Evaluation.h"

namespace desklab {

class AnswersSession;

// The collective pass over the user's view of the open file, or over one group of it: the
// answer strings are read straight from the file, in its own order, and evaluated one at a
// time, without the workstation view: the memory does not grow with the number of
// workstations. Only the connection of the session needs to be open.
bool collectiveCounts(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                      const QString* grupo, CollectiveCounts* counts, DbError* error);

} // namespace desklab

#pragma once

#include "platform/DbError.h"
#include "results/Evaluation.h"

namespace desklab {

class AnswersSession;

// The collective pass over the user's view of the open file, or over one group of it: the
// rows are read in group order straight from the file and evaluated one at a time, so the
// memory does not grow with the number of workstations.
bool collectiveCounts(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                      const QString* grupo, CollectiveCounts* counts, DbError* error);

} // namespace desklab

#pragma once

#include "utilities/Progress.h"

namespace desklab {

// Turns a version-1 file into a new answers file protected by the password typed for it.
namespace Import {

// All or nothing: the new answers file is built under a temporary name beside its
// destination, every row in one transaction, and only a complete file is renamed into place
// with its key file; a failure (naming the record at fault) or a cancel leaves nothing new
// behind and an existing file of that name as it was. An existing destination is replaced
// only when `replace` is set. `imported` receives the number of workstations written.
// `codePage` is the one the table's texts are read in: 850, 437 or 1252, or 0 for the one
// the table names, else the one that reads as Spanish text; a table for which that cannot be
// decided is refused with a message asking for a choice.
Outcome ImportVersion1(const QString& oldPath, const QString& newPath, const QString& password,
                       bool replace, const Progress& progress = {}, int* imported = nullptr,
                       int codePage = 0);

} // namespace Import
} // namespace desklab

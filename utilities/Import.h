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
Outcome ImportVersion1(const QString& oldPath, const QString& newPath, const QString& password,
                       bool replace, const Progress& progress = {}, int* imported = nullptr);

} // namespace Import
} // namespace desklab

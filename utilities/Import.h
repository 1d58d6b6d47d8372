#pragma once

#include "utilities/Progress.h"

namespace desklab {

// Turns a version-1 file into a new answers file protected by the password typed for it.
namespace Import {

// All or nothing: the new answers file and its key file are built under the folder's
// temporary names beside the destination, every row in one transaction, and only a complete
// pair is switched into place, as a password change switches its pair: stopped at any point,
// the destination is left with the earlier pair or the new one (a switch stopped half-way is
// finished by the next open). A failure (naming the record at fault) or a cancel leaves
// nothing new behind and an existing file of that name as it was. The destination's name must
// end in ".pue"; an existing destination is replaced only when `replace` is set and nobody has
// it open, and a key file is never written over unless it is the destination's own.
// `imported` receives the number of workstations written. Control characters in a record's
// texts are replaced by blanks; `note` then says how many. `codePage` is the one the table's
// texts are read in: 850, 437 or 1252, or 0 for the one the table names, else the one that
// reads as Spanish text; a table for which that cannot be decided is refused with a message
// asking for a choice.
Outcome ImportVersion1(const QString& oldPath, const QString& newPath, const QString& password,
                       bool replace, const Progress& progress = {}, int* imported = nullptr,
                       QString* note = nullptr, int codePage = 0);

} // namespace Import
} // namespace desklab

#pragma once

#include <QString>

namespace desklab {

// The folder, one separator unless it already ends with one, then the file name.
QString JoinPath(const QString& folder, const QString& file);

// The folder of the program's data (question catalogue, help file, report template). In a
// build folder they lie beside the executable; an installed program finds them in its data
// folder under the prefix it was installed to (bin/desklab reads share/desklab).
QString dataFolder();
// Where the file dialogs start when nothing was chosen before: beside the executable when it
// runs from a build folder, the user's documents folder when it is installed (a program's
// installed folders are not the user's to write in).
QString programFolder();
// Tests point both at a folder of their own; an empty folder gives the defaults back.
void setProgramFolder(const QString& folder);

// The same two lookups for a given executable folder, without the tests' override.
QString dataFolderFor(const QString& executableFolder);
QString programFolderFor(const QString& executableFolder);

} // namespace desklab

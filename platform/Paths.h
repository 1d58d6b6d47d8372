#pragma once

#include <QString>

namespace desklab {

// The folder, one separator unless it already ends with one, then the file name.
QString JoinPath(const QString& folder, const QString& file);
// The folder of the executable: everything the program reads at start lies there.
QString programFolder();
void setProgramFolder(const QString& folder); // tests point it at a folder of their own

} // namespace desklab

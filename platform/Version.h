#pragma once

#include <QString>

namespace desklab {

// Major ".", minor, revision and "a": 2.0.1 reads 2.01a. The About box shows this text.
QString versionText(int major, int minor, int revision);
// This build's version as the About box shows it, and as the package numbers it.
QString programVersion();
QString packageVersion();
// The line "--version" prints: "desklab-cli 2.01a (2.0.1)".
QString versionLine(const QString& programName);

} // namespace desklab

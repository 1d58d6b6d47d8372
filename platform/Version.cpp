/*
 * Builds the program's version strings from the build's major, minor and patch numbers: the short
 * About-box form, the dotted package form, and the --version line that joins both.
 */
#include "platform/Version.h"

namespace desklab {

QString versionText(int major, int minor, int revision)
{
    return QStringLiteral("%1.%2%3a").arg(major).arg(minor).arg(revision);
}

QString programVersion()
{
    return versionText(DESKLAB_VERSION_MAJOR, DESKLAB_VERSION_MINOR, DESKLAB_VERSION_PATCH);
}

QString packageVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(DESKLAB_VERSION_MAJOR)
        .arg(DESKLAB_VERSION_MINOR)
        .arg(DESKLAB_VERSION_PATCH);
}

QString versionLine(const QString& programName)
{
    return QStringLiteral("%1 %2 (%3)").arg(programName, programVersion(), packageVersion());
}

} // namespace desklab

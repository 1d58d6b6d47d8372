#include "platform/Paths.h"

#include <QCoreApplication>

namespace desklab {

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString JoinPath(const QString& folder, const QString& file)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) {
        return folder + file;
    }
    return folder + QLatin1Char('/') + file;
}

QString programFolder()
{
    return overrideFolder().isEmpty() ? QCoreApplication::applicationDirPath() : overrideFolder();
}

void setProgramFolder(const QString& folder) { overrideFolder() = folder; }

} // namespace desklab

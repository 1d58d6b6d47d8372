/*
 * Finds the program's data folder and the folder where file dialogs start, with one test override
 * shared by both. A build folder is recognised by the catalogue beside the executable. Otherwise
 * data comes from the installed relative path, and dialogs start in the documents folder or, when
 * that folder does not exist, the home folder.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef DESKLAB_INSTALLED_DATA_DIR
// Relative to the executable's folder; a build can define a path of its own.
#define DESKLAB_INSTALLED_DATA_DIR "../share/desklab"
#endif

namespace desklab {

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}

// The catalogue is the one data file the program cannot start a questionnaire without: where
// it lies beside the executable, the executable runs from a build folder.
bool runsFromBuildFolder(const QString& executableFolder)
{
    return QFileInfo::exists(JoinPath(executableFolder, QStringLiteral("DESKLAB.pre")));
}
} // namespace

QString JoinPath(const QString& folder, const QString& file)
{
    // Either separator counts, so "C:\data\" and "/data/" get no second one.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) {
        return folder + file;
    }
    return folder + QLatin1Char('/') + file;
}

QString dataFolderFor(const QString& executableFolder)
{
    if (runsFromBuildFolder(executableFolder)) {
        return executableFolder;
    }
    // cleanPath resolves the "..": an executable in /usr/bin with the default path gives
    // /usr/share/desklab.
    return QDir::cleanPath(
        JoinPath(executableFolder, QString::fromUtf8(DESKLAB_INSTALLED_DATA_DIR)));
}

QString programFolderFor(const QString& executableFolder)
{
    if (runsFromBuildFolder(executableFolder)) {
        return executableFolder;
    }
    const QString documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString dataFolder()
{
    return overrideFolder().isEmpty() ? dataFolderFor(QCoreApplication::applicationDirPath())
                                      : overrideFolder();
}

QString programFolder()
{
    return overrideFolder().isEmpty() ? programFolderFor(QCoreApplication::applicationDirPath())
                                      : overrideFolder();
}

void setProgramFolder(const QString& folder) { overrideFolder() = folder; }

} // namespace desklab

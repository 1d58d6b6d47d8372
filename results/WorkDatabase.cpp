#include "results/WorkDatabase.h"
#include "platform/ErrorText.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/db/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace desklab {

namespace {

const QString FolderPrefix = QStringLiteral("desklab-informes-");
const QString NewFolderPrefix = QStringLiteral("desklab-nuevo-");

// The run's private folder (mode 0700, locked while the run lives) and the copy inside it.
struct Work
{
    QString path;
    QString folder;
    std::unique_ptr<SafeFile::FolderLock> lock;
};

Work& work()
{
    static Work w;
    return w;
}

QString& workPath()
{
    return work().path;
}

// Makes a private folder and locks it. It is made under a name the clean-up never touches
// and takes its final name once locked, so no clean-up can take it for a killed run's.
bool makePrivateFolder()
{
    const QDir temp(TempFolder::path());
    QByteArray name = QFile::encodeName(temp.filePath(NewFolderPrefix + QStringLiteral("XXXXXX")));
    if (::mkdtemp(name.data()) == nullptr) {
        return false;
    }
    const QString made = QFile::decodeName(name);
    const QString final = temp.filePath(FolderPrefix + made.right(6));
    auto lock = std::make_unique<SafeFile::FolderLock>(made, false);
    if (!lock->held() || std::rename(name.constData(), QFile::encodeName(final).constData()) != 0) {
        QDir().rmdir(made);
        return false;
    }
    work().folder = final;
    work().lock = std::move(lock);
    return true;
}

void dropPrivateFolder()
{
    if (!work().folder.isEmpty()) {
        QDir(work().folder).removeRecursively();
    }
    work().folder.clear();
    work().lock.reset();
}

} // namespace

namespace WorkDatabase {

QString templatePath() { return JoinPath(dataFolder(), QStringLiteral("listdklb.lst")); }

QString WorkDatabasePath() { return workPath(); }

int RemoveStale()
{
    const QDir temp(TempFolder::path());
    int removed = 0;
    // Earlier versions kept the copy straight in the temporary folder.
    for (const QString& name : temp.entryList({QStringLiteral("P_V*.TMP")}, QDir::Files)) {
        const QString path = temp.filePath(name);
        if (QFileInfo(path).ownerId() == ::geteuid() && !QFileInfo(path).isSymLink() &&
            QFile::remove(path)) {
            ++removed;
        }
    }
    for (const QString& name : temp.entryList({FolderPrefix + QLatin1Char('*')}, QDir::Dirs)) {
        const QString path = temp.filePath(name);
        const QFileInfo info(path);
        if (path == work().folder || info.isSymLink() || info.ownerId() != ::geteuid()) {
            continue;
        }
        // A folder still locked belongs to a report running now.
        if (SafeFile::FolderLock lock(path, false); lock.held()) {
            removed += QDir(path).removeRecursively() ? 1 : 0;
        }
    }
    return removed;
}

bool EnsureWorkDatabase()
{
    if (!workPath().isEmpty()) {
        return true;
    }
    QFile source(templatePath());
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    RemoveStale();
    if (!makePrivateFolder()) {
        return false;
    }
    QFile copy(QDir(work().folder).filePath(QStringLiteral("P_V.TMP")));
    const QByteArray content = source.readAll();
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        copy.write(content) != content.size() || !copy.flush()) {
        dropPrivateFolder();
        return false;
    }
    workPath() = copy.fileName();
    return true;
}

bool DeleteWorkDatabase(QString* error)
{
    const QString path = workPath();
    workPath().clear();
    bool ok = true;
    if (!path.isEmpty() && QFile::exists(path)) {
        QFile file(path);
        ok = file.remove();
        if (!ok && error) {
            *error = ErrorText::systemMessage(file.errorString());
        }
    }
    dropPrivateFolder();
    return ok;
}

} // namespace WorkDatabase

QString AnswersFileTitle(const QString& currentFile)
{
    // A server's address: its database is what the reports name, as a file's name is.
    const QUrl address(currentFile);
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("postgresql") || scheme == QLatin1String("postgres")) {
        const QString database = address.path().mid(1);
        return (database.isEmpty()
                    ? QUrlQuery(address).queryItemValue(QStringLiteral("dbname"),
                                                        QUrl::FullyDecoded)
                    : database)
            .toUpper();
    }
    QString title = currentFile;
    const int slash = int(std::max(title.lastIndexOf(QLatin1Char('/')),
                                   title.lastIndexOf(QLatin1Char('\\'))));
    title = title.mid(slash + 1);
    const int dot = int(title.lastIndexOf(QLatin1Char('.')));
    if (dot >= 0) {
        title = title.left(dot);
    }
    return title.toUpper();
}

} // namespace desklab

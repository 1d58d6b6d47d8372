#include "results/WorkDatabase.h"
#include "platform/ErrorText.h"

#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace desklab {

namespace {
QString& workPath()
{
    static QString path;
    return path;
}
} // namespace

namespace WorkDatabase {

QString templatePath() { return JoinPath(programFolder(), QStringLiteral("listdklb.lst")); }

QString WorkDatabasePath() { return workPath(); }

bool EnsureWorkDatabase()
{
    if (!workPath().isEmpty()) {
        return true;
    }
    QFile source(templatePath());
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    // A unique name with the prefix "P_V" in the temporary folder, made by the system.
    QTemporaryFile copy(QDir(TempFolder::path()).filePath(QStringLiteral("P_VXXXXXX.TMP")));
    if (!copy.open()) {
        return false;
    }
    const QByteArray content = source.readAll();
    if (copy.write(content) != content.size() || !copy.flush()) {
        return false; // the temporary file removes itself
    }
    copy.setAutoRemove(false);
    workPath() = copy.fileName();
    return true;
}

bool DeleteWorkDatabase(QString* error)
{
    const QString path = workPath();
    if (path.isEmpty() || !QFile::exists(path)) {
        return true;
    }
    workPath().clear();
    QFile file(path);
    if (!file.remove()) {
        if (error) {
            *error = ErrorText::systemMessage(file.errorString());
        }
        return false;
    }
    return true;
}

} // namespace WorkDatabase

QString AnswersFileTitle(const QString& currentFile)
{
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

#include "utilities/StagedFile.h"
#include "platform/ErrorText.h"

#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace desklab {

namespace {

QString systemReason()
{
    return ErrorText::system(errno);
}

} // namespace

StagedFile::StagedFile(const QString& destination)
    : m_destination(QFileInfo(destination).absoluteFilePath())
{
}

StagedFile::~StagedFile()
{
    if (!m_committed) {
        discard();
    }
}

bool StagedFile::create(QString* error)
{
    const QFileInfo info(m_destination);
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open()) {
        if (error) {
            *error = QStringLiteral("No se puede crear un archivo en la carpeta %1: %2")
                         .arg(info.absolutePath(), ErrorText::systemMessage(file.errorString()));
        }
        return false;
    }
    m_temporary = file.fileName();
    file.close();
    return true;
}

bool StagedFile::commit(QString* error)
{
    // A new file gets the usual permissions; a replaced one keeps those it had.
    const QFileDevice::Permissions permissions =
        QFileInfo::exists(m_destination) ? QFile::permissions(m_destination)
                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(m_temporary, permissions);
    if (!SafeFile::sync(m_temporary) ||
        std::rename(QFile::encodeName(m_temporary).constData(),
                    QFile::encodeName(m_destination).constData()) != 0) {
        if (error) {
            *error = QStringLiteral("No se puede escribir el archivo %1: %2")
                         .arg(m_destination, systemReason());
        }
        discard();
        return false;
    }
    m_committed = true;
    return true;
}

void StagedFile::discard()
{
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        QFile::remove(m_temporary + QStringLiteral("-journal"));
    }
}

} // namespace desklab

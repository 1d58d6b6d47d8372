#include "utilities/StagedFile.h"

#include "platform/ErrorText.h"

#include "platform/db/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace desklab {

namespace {

// The extensions of the files the exports write.
const QStringList ExportKinds = {QStringLiteral("db"), QStringLiteral("xlsx"),
                                 QStringLiteral("txt")};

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
    // What killed exports left in this folder goes first; a file another export is writing
    // is locked and stays. An answers file's staging is the import's to finish or undo.
    SafeFile::removeStaleTemporaries(info.absolutePath(), ExportKinds);
    QString reason;
    if (!m_held.create(m_destination, &reason)) {
        if (error) {
            *error = QStringLiteral("No se puede crear un archivo en la carpeta %1: %2")
                         .arg(info.absolutePath(), ErrorText::systemMessage(reason));
        }
        return false;
    }
    m_temporary = m_held.path();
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

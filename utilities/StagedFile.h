#pragma once

#include "platform/db/SafeFile.h"

#include <QString>

namespace desklab {

// A file that is written under a temporary name in its destination's folder and renamed over
// the destination only when it is complete, so a failure or a crash never leaves half a file
// under the chosen name nor touches an earlier file of that name. The temporary file, and a
// database journal beside it, are removed unless the file was committed; what a killed export
// left is removed by the next export into the same folder.
class StagedFile
{
public:
    explicit StagedFile(const QString& destination);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the empty temporary file; false with the reason when the folder takes no file.
    bool create(QString* error);
    QString temporaryPath() const { return m_temporary; }
    QString destination() const { return m_destination; }
    // Flushes the temporary file to disk and renames it over the destination.
    bool commit(QString* error);
    // Removes the temporary file now.
    void discard();

private:
    QString m_destination;
    QString m_temporary;
    SafeFile::HeldTemporary m_held; // locked while this run may still write it
    bool m_committed = false;
};

} // namespace desklab

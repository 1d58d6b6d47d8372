#pragma once

#include <QString>

namespace desklab {

// An advisory lock on a file between the programs that open it: shared while a program has
// an answers file open, exclusive while its password is being changed. It is a flock lock on
// a descriptor of its own, which does not mix with the engine's record locks on the same
// file. A lock taken on a file that was replaced meanwhile (renamed over) is dropped and taken
// again on the file now at that path.
//
// The descriptor must stay open until every engine connection of this process on the file is
// closed: closing any descriptor of a file drops the engine's record locks held by the process.
class FileLock
{
public:
    enum class Mode
    {
        Shared,
        Exclusive
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on the file at path (a file or a folder), waiting at most timeoutMs while
    // another holder keeps a conflicting one. False when it could not be taken.
    bool lock(const QString& path, Mode mode, int timeoutMs = 0);
    // Changes the mode of a held lock. The change is not atomic: when it fails the lock is
    // no longer held.
    bool relock(Mode mode, int timeoutMs = 0);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

private:
    bool tryOnce(Mode mode, bool* retry);

    int m_fd = -1;
    QString m_path;
};

} // namespace desklab

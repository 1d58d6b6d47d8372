/*
 * Wraps the POSIX calls the program needs to place and check files on disk. FolderLock takes an
 * exclusive flock on a folder's own descriptor and holds it until destruction. placeNew puts a
 * finished file under its final name without ever replacing one already there. The remaining
 * helpers classify a path, flush a file to disk, compare two names by device and inode, and report
 * name and path limits. Every path is converted once by native before it reaches the system.
 */
#include "platform/SafeFile.h"
#include "platform/ErrorText.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desklab::SafeFile {

namespace {

// QFile::encodeName gives the path in the local 8-bit encoding that the system calls expect.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

// The lock is taken on a descriptor of the folder itself. With wait false, LOCK_NB makes a lock
// held elsewhere fail at once instead of blocking. If the folder cannot be opened, no lock is
// attempted.
FolderLock::FolderLock(const QString& folder, bool wait)
{
    m_fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        return;
    }
    int rc;
    // A signal that interrupts a blocking wait returns EINTR; the wait is simply retried.
    do {
        rc = ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (rc != 0 && errno == EINTR);
    m_held = rc == 0;
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing drops the lock
    }
}

// link fails with EEXIST when the target exists, so an existing file is never overwritten. Only
// after the new name exists is the source name dropped. The result is Exists for EEXIST and Failed
// for anything else, with reason set in both cases.
Placed placeNew(const QString& from, const QString& to, QString* reason)
{
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return Placed::Done;
    }
    // errno is saved because the calls that follow may change it.
    int err = errno;
    // File systems without hard links: a rename that refuses an existing target.
    if (err == EPERM || err == EOPNOTSUPP || err == EXDEV || err == EMLINK) {
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                        RENAME_NOREPLACE) == 0) {
            return Placed::Done;
        }
        // The rename's errno replaces the link's, so a NOREPLACE refusal (EEXIST) also ends as
        // Exists.
        err = errno;
    }
    if (reason) {
        *reason = ErrorText::system(err);
    }
    return err == EEXIST ? Placed::Exists : Placed::Failed;
}

// stat follows symbolic links. ENOENT and ENOTDIR give Missing. Directories, pipes, devices and
// other stat errors, such as EACCES, give Other.
Kind kind(const QString& path)
{
    struct stat st;
    if (::stat(native(path).constData(), &st) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
    }
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

// The file is opened read-only only to obtain a descriptor for fsync. The result is false if
// either the open or the fsync fails.
bool sync(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Equal device and inode mean one file under two names, such as a hard link or a symlink, since
// stat follows links. The result is false if either stat fails.
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// pathconf returns -1 when there is no limit or on error, and NAME_MAX is used then.
int maxNameBytes(const QString& folder)
{
    const long n = ::pathconf(native(folder).constData(), _PC_NAME_MAX);
    return n > 0 ? int(n) : NAME_MAX;
}

int maxPathBytes()
{
    return PATH_MAX;
}

} // namespace desklab::SafeFile

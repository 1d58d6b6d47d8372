/*
 * Wraps POSIX calls for file steps that must not lose or overwrite data: a folder lock taken with
 * flock on a directory descriptor, placing a file under a free name, stat-based checks, and hidden
 * temporaries that stay flock-locked while in use. removeStaleTemporaries depends on that locking,
 * because a temporary whose lock it can take belongs to a run that has ended, so it is unlinked
 * together with its journal. Every path is converted with QFile::encodeName before it reaches a
 * system call.
 */
#include "platform/db/SafeFile.h"
#include "platform/ErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desklab::SafeFile {

namespace {

QByteArray native(const QString& path)
{
    // Uses the same byte encoding that QFile applies to file names, so the system calls see the
    // names that QFile would open.
    return QFile::encodeName(path);
}

} // namespace

FolderLock::FolderLock(const QString& folder, bool wait)
{
    // O_DIRECTORY makes the open fail on anything but a folder; on failure m_held stays false and
    // the destructor has nothing to close.
    m_fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        return;
    }
    int rc;
    // Retries a flock interrupted by a signal; in blocking mode such an interruption would
    // otherwise report the lock as not held.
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

Placed placeNew(const QString& from, const QString& to, QString* reason)
{
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    // link fails with EEXIST when the target name is taken, so checking the name and naming the
    // file are one step; afterwards both names point at one file until the source is unlinked.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return Placed::Done;
    }
    // errno is saved here because the calls that follow can change it.
    int err = errno;
    // File systems without hard links: a rename that refuses an existing target.
    if (err == EPERM || err == EOPNOTSUPP || err == EXDEV || err == EMLINK) {
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                        RENAME_NOREPLACE) == 0) {
            return Placed::Done;
        }
        err = errno;
    }
    if (reason) {
        *reason = ErrorText::system(err);
    }
    // EEXIST from either link or renameat2 means the name was taken; any other error gives Failed.
    return err == EEXIST ? Placed::Exists : Placed::Failed;
}

Kind kind(const QString& path)
{
    struct stat st;
    if (::stat(native(path).constData(), &st) != 0) {
        // A missing file or a missing folder on the way gives Missing; other failures, such as a
        // refused permission, give Other.
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
    }
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

bool sync(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Opening read-only also works on a folder, so the same call can flush a folder's entries.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int maxNameBytes(const QString& folder)
{
    const long n = ::pathconf(native(folder).constData(), _PC_NAME_MAX);
    // pathconf returns -1 when the folder has no fixed limit or the call fails; NAME_MAX is used
    // then.
    return n > 0 ? int(n) : NAME_MAX;
}

int maxPathBytes()
{
    return PATH_MAX;
}

namespace {

const char* const JournalSuffix = "-journal";

bool sameInode(int fd, const QByteArray& path)
{
    struct stat byFd, byName;
    // lstat does not follow links, so the name itself must be the locked inode.
    return ::fstat(fd, &byFd) == 0 && ::lstat(path.constData(), &byName) == 0 &&
           byFd.st_dev == byName.st_dev && byFd.st_ino == byName.st_ino;
}

// This user's regular file (not a link), or nothing to touch.
bool ownRegularFile(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Removes the file when nobody holds its lock; the lock taken proves that the run that made
// it has ended.
bool removeIfStale(const QByteArray& path)
{
    if (!ownRegularFile(path)) {
        return false;
    }
    // O_NOFOLLOW refuses a link swapped in after ownRegularFile's check; O_NONBLOCK keeps the open
    // from waiting on a special file.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The non-blocking lock succeeds only when no HeldTemporary holds the file, and sameInode
    // makes sure the name still points at the file that was locked before it is unlinked.
    const bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameInode(fd, path) &&
                       ::unlink(path.constData()) == 0;
    ::close(fd);
    return stale;
}

} // namespace

HeldTemporary::~HeldTemporary()
{
    release();
}

bool HeldTemporary::create(const QString& destination, QString* reason)
{
    // A second create drops the lock on the previous file, which stays on disk.
    release();
    const QFileInfo info(destination);
    // For /data/x.db the pattern is /data/.x.db.XXXXXX.tmp, which removeStaleTemporaries matches
    // with the extension db.
    const QByteArray pattern = native(info.absolutePath() + QStringLiteral("/.") +
                                      info.fileName() + QStringLiteral(".XXXXXX.tmp"));
    // A clean-up could slip in between making the name and locking it; the lock then holds
    // another file, and a new name is made.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray name = pattern;
        // The 4 is the length of ".tmp", the suffix kept after the six characters that mkstemps
        // replaces; the file is created exclusively, with owner-only permissions.
        const int fd = ::mkstemps(name.data(), 4);
        if (fd < 0) {
            break;
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        // The lock fails when a clean-up holds the file, and sameInode fails when a clean-up has
        // already unlinked that name.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameInode(fd, name)) {
            m_fd = fd;
            m_path = QFile::decodeName(name);
            return true;
        }
        ::close(fd);
    }
    if (reason) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    return false;
}

void HeldTemporary::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // After release, path() still returns the name, and the file can be placed or removed by
        // the caller.
        m_fd = -1;
    }
}

int removeStaleTemporaries(const QString& folder, const QStringList& extensions)
{
    // With extensions {db, png}, ".x.db.a1B2c3.tmp" matches with an empty group 2, and
    // ".x.db.a1B2c3.tmp-journal" matches with "-journal"; letter case is ignored.
    const QRegularExpression name(
        QStringLiteral("^\\..+\\.(%1)\\.[A-Za-z0-9]{6}\\.tmp(%2)?$")
            .arg(extensions.join(QLatin1Char('|')), QLatin1String(JournalSuffix)),
        QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    int removed = 0;
    // QDir::Hidden is needed because every temporary name starts with a dot.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch()) {
            continue;
        }
        const QByteArray path = native(dir.filePath(entry));
        // A temporary is removed only when its lock is free, and its journal then goes with it; a
        // lone journal is removed only when chopping the 8 characters of "-journal" gives a name
        // that no longer exists.
        if (match.captured(2).isEmpty()) {
            if (removeIfStale(path)) {
                ++removed;
                removed += ownRegularFile(path + JournalSuffix) &&
                           ::unlink((path + JournalSuffix).constData()) == 0;
            }
        } else if (!QFileInfo::exists(dir.filePath(entry.chopped(8))) && ownRegularFile(path) &&
                   ::unlink(path.constData()) == 0) {
            ++removed; // a journal whose file is gone
        }
    }
    return removed;
}

} // namespace desklab::SafeFile

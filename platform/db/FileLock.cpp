#include "platform/db/FileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desklab {

namespace {

constexpr int PollMs = 20;

int flockMode(FileLock::Mode mode)
{
    return (mode == FileLock::Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
}

bool samePlace(int fd, const QString& path)
{
    struct stat held = {};
    struct stat now = {};
    return ::fstat(fd, &held) == 0 && ::stat(QFile::encodeName(path).constData(), &now) == 0 &&
           held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

} // namespace

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::tryOnce(Mode mode, bool* retry)
{
    *retry = false;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, flockMode(mode)) != 0) {
        *retry = errno == EWOULDBLOCK || errno == EINTR;
        ::close(fd);
        return false;
    }
    // The holder we waited for may have renamed a new file over the path: the lock must be
    // on the file that is there now.
    if (!samePlace(fd, m_path)) {
        *retry = true;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool FileLock::lock(const QString& path, Mode mode, int timeoutMs)
{
    unlock();
    m_path = path;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        bool retry = false;
        if (tryOnce(mode, &retry)) {
            return true;
        }
        if (!retry || clock.elapsed() >= timeoutMs) {
            m_path.clear();
            return false;
        }
        QThread::msleep(PollMs);
    }
}

bool FileLock::relock(Mode mode, int timeoutMs)
{
    if (m_fd < 0) {
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (::flock(m_fd, flockMode(mode)) == 0) {
            if (samePlace(m_fd, m_path)) {
                return true;
            }
            unlock(); // the file was replaced while the lock was let go
            return false;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || clock.elapsed() >= timeoutMs) {
            unlock();
            return false;
        }
        QThread::msleep(PollMs);
    }
}

void FileLock::unlock()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing the descriptor releases its flock lock
        m_fd = -1;
    }
    m_path.clear();
}

} // namespace desklab

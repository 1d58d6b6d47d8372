// Preloaded into desklab-cli by the crash tests. It counts the calls that change files on
// disk (writes to regular files, flushes, renames, links and deletes) and, at the call whose
// number DESKLAB_CRASH_AT gives, either ends the process on the spot with SIGKILL or, when
// DESKLAB_CRASH_MODE is "enospc", makes that one call fail as a full disk does. The count of
// calls seen so far is written to the file DESKLAB_CRASH_COUNT at exit, so a test knows when
// N has passed the last call.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

long g_calls = 0;
long g_crashAt = -1;
bool g_enospc = false;
bool g_ready = false;

void setup()
{
    if (g_ready) {
        return;
    }
    g_ready = true;
    if (const char* at = getenv("DESKLAB_CRASH_AT")) {
        g_crashAt = atol(at);
    }
    const char* mode = getenv("DESKLAB_CRASH_MODE");
    g_enospc = mode && strcmp(mode, "enospc") == 0;
}

bool regularFile(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Counts a call; true when it is the write that fails. A kill never returns. The full-disk
// variant counts only writes, since a full disk fails nothing else.
bool step(bool isWrite)
{
    setup();
    if (g_enospc && !isWrite) {
        return false;
    }
    if (++g_calls != g_crashAt) {
        return false;
    }
    if (g_enospc) {
        return true;
    }
    kill(getpid(), SIGKILL);
    return false;
}

template <typename F> F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void writeCount()
{
    const char* path = getenv("DESKLAB_CRASH_COUNT");
    if (!path) {
        return;
    }
    using OpenFn = int (*)(const char*, int, ...);
    using WriteFn = ssize_t (*)(int, const void*, size_t);
    const int fd = real<OpenFn>("open")(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        char text[32];
        const int n = snprintf(text, sizeof text, "%ld\n", g_calls);
        real<WriteFn>("write")(fd, text, size_t(n));
        close(fd);
    }
}

} // namespace

#define FAIL_NOSPACE(value)                                                                        \
    do {                                                                                           \
        errno = ENOSPC;                                                                            \
        return value;                                                                              \
    } while (0)

extern "C" {

ssize_t write(int fd, const void* buf, size_t count)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (regularFile(fd) && step(true)) {
        FAIL_NOSPACE(-1);
    }
    return next(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (regularFile(fd) && step(true)) {
        FAIL_NOSPACE(-1);
    }
    return next(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (regularFile(fd) && step(true)) {
        FAIL_NOSPACE(-1);
    }
    return next(fd, buf, count, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int iovcnt)
{
    static auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (regularFile(fd) && step(true)) {
        FAIL_NOSPACE(-1);
    }
    return next(fd, iov, iovcnt);
}

int fsync(int fd)
{
    static auto next = real<int (*)(int)>("fsync");
    step(false);
    return next(fd);
}

int fdatasync(int fd)
{
    static auto next = real<int (*)(int)>("fdatasync");
    step(false);
    return next(fd);
}

int rename(const char* from, const char* to)
{
    static auto next = real<int (*)(const char*, const char*)>("rename");
    step(false);
    return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    step(false);
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    static auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    step(false);
    return next(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to)
{
    static auto next = real<int (*)(const char*, const char*)>("link");
    step(false);
    return next(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    step(false);
    return next(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    static auto next = real<int (*)(const char*)>("unlink");
    step(false);
    return next(path);
}

int unlinkat(int dir, const char* path, int flags)
{
    static auto next = real<int (*)(int, const char*, int)>("unlinkat");
    step(false);
    return next(dir, path, flags);
}

int remove(const char* path)
{
    static auto next = real<int (*)(const char*)>("remove");
    step(false);
    return next(path);
}

} // extern "C"

// Preloaded into desklab-cli by the tests that stop it part-way through its work. It counts the
// calls that change files on disk (writes to regular files, flushes, renames, links and
// deletes) and, as the environment asks:
//   DESKLAB_KILL_AFTER=N   lets the Nth call run, then ends the process with SIGKILL, as kill -9
//                          would; a test kills a command after each of its steps in turn.
//   DESKLAB_CRASH_AT=N     ends the process with SIGKILL instead of making the Nth call, or, with
//   DESKLAB_CRASH_MODE=enospc, makes the Nth write fail as a full disk does (only writes are
//                          counted then, since a full disk fails nothing else).
//   DESKLAB_CRASH_COUNT=F  writes the number of calls counted to the file F at exit, so that a
//                          test knows when N has passed the last call.
//   DESKLAB_JITTER_MS=M    sleeps a random 0 to M milliseconds after each counted call and each
//                          open, as a loaded machine would, so that two processes interleave in
//                          many different ways.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

struct Settings
{
    long killAfter = 0; // 0: never
    long crashAt = -1;  // -1: never
    bool enospc = false;
    long jitterMs = 0;
};

long number(const char* name, long otherwise)
{
    const char* v = getenv(name);
    return v ? atol(v) : otherwise;
}

const Settings& settings()
{
    static const Settings s = [] {
        Settings read;
        read.killAfter = number("DESKLAB_KILL_AFTER", 0);
        read.crashAt = number("DESKLAB_CRASH_AT", -1);
        const char* mode = getenv("DESKLAB_CRASH_MODE");
        read.enospc = mode && strcmp(mode, "enospc") == 0;
        read.jitterMs = number("DESKLAB_JITTER_MS", 0);
        return read;
    }();
    return s;
}

// What a wrapped call is, for the count: a full disk fails writes only.
enum class Call { NotCounted, Write, OtherChange };

std::atomic<long> g_calls{0};

void jitter()
{
    const long most = settings().jitterMs;
    if (most <= 0) {
        return;
    }
    const int saved = errno;
    static unsigned seed = unsigned(getpid()) * 2654435761u ^ unsigned(time(nullptr));
    const long ms = long(rand_r(&seed) % int(most + 1));
    const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
    errno = saved;
}

// The call's number in the count, or 0 when it is not counted.
long count(Call call)
{
    if (call == Call::NotCounted || (settings().enospc && call != Call::Write)) {
        return 0;
    }
    return ++g_calls;
}

// Before call n is made: true when it is to fail for want of space; a crash never returns.
bool failsBefore(long n)
{
    if (n == 0 || n != settings().crashAt) {
        return false;
    }
    if (settings().enospc) {
        return true;
    }
    kill(getpid(), SIGKILL);
    return false;
}

// After call n was made: the pause of a loaded machine, and the kill after the Nth call.
void after(long n)
{
    if (n == 0) {
        return;
    }
    jitter();
    const long limit = settings().killAfter;
    if (limit > 0 && n >= limit) {
        raise(SIGKILL);
    }
}

// Counts the call, stops or fails it where the environment asks, and otherwise makes it.
template <typename Fn, typename... Args> auto pass(Fn next, Call call, Args... args)
{
    const long n = count(call);
    if (failsBefore(n)) {
        errno = ENOSPC;
        return decltype(next(args...))(-1);
    }
    const auto r = next(args...);
    after(n);
    return r;
}

Call fileWrite(int fd)
{
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The event loop's wake-up writes are no file-system step.
    return regular ? Call::Write : Call::NotCounted;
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
        const int n = snprintf(text, sizeof text, "%ld\n", g_calls.load());
        real<WriteFn>("write")(fd, text, size_t(n));
        close(fd);
    }
}

template <typename OpenFn> int openAndPause(OpenFn next, const char* path, int flags, va_list args)
{
    const mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(args, int)) : 0;
    const int r = next(path, flags, mode);
    jitter();
    return r;
}

using OpenFn = int (*)(const char*, int, ...);

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    static auto next = real<OpenFn>("open");
    va_list args;
    va_start(args, flags);
    const int r = openAndPause(next, path, flags, args);
    va_end(args);
    return r;
}

int open64(const char* path, int flags, ...)
{
    static auto next = real<OpenFn>("open64");
    va_list args;
    va_start(args, flags);
    const int r = openAndPause(next, path, flags, args);
    va_end(args);
    return r;
}

ssize_t write(int fd, const void* buf, size_t n)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    return pass(next, fileWrite(fd), fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return pass(next, fileWrite(fd), fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return pass(next, fileWrite(fd), fd, buf, n, at);
}

ssize_t writev(int fd, const struct iovec* iov, int iovcnt)
{
    static auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return pass(next, fileWrite(fd), fd, iov, iovcnt);
}

int fsync(int fd)
{
    static auto next = real<int (*)(int)>("fsync");
    return pass(next, Call::OtherChange, fd);
}

int fdatasync(int fd)
{
    static auto next = real<int (*)(int)>("fdatasync");
    return pass(next, Call::OtherChange, fd);
}

int rename(const char* from, const char* to)
{
    static auto next = real<int (*)(const char*, const char*)>("rename");
    return pass(next, Call::OtherChange, from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    return pass(next, Call::OtherChange, fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    static auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return pass(next, Call::OtherChange, fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to)
{
    static auto next = real<int (*)(const char*, const char*)>("link");
    return pass(next, Call::OtherChange, from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return pass(next, Call::OtherChange, fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    static auto next = real<int (*)(const char*)>("unlink");
    return pass(next, Call::OtherChange, path);
}

int unlinkat(int dir, const char* path, int flags)
{
    static auto next = real<int (*)(int, const char*, int)>("unlinkat");
    return pass(next, Call::OtherChange, dir, path, flags);
}

int remove(const char* path)
{
    static auto next = real<int (*)(const char*)>("remove");
    return pass(next, Call::OtherChange, path);
}

} // extern "C"

// Preloaded into desklab-cli by the tests to kill the process, as kill -9 would, right after
// the Nth call (DESKLAB_KILL_AFTER=N) of any call that writes, names or removes a file.
// A test counts how many such calls a create makes and kills it after each one in turn.
// DESKLAB_JITTER_MS=N sleeps a random 0 to N milliseconds after each of those calls and each
// open, as a loaded machine would, so that two processes interleave in many different ways.
#include <cstdarg>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

long limit()
{
    static const long n = [] {
        const char* v = getenv("DESKLAB_KILL_AFTER");
        return v ? atol(v) : 0L;
    }();
    return n;
}

void jitter()
{
    static const long most = [] {
        const char* v = getenv("DESKLAB_JITTER_MS");
        return v ? atol(v) : 0L;
    }();
    if (most <= 0) {
        return;
    }
    static unsigned seed = unsigned(getpid()) * 2654435761u ^ unsigned(time(nullptr));
    const long ms = long(rand_r(&seed) % int(most + 1));
    const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

void counted()
{
    jitter();
    static long calls = 0;
    if (limit() > 0 && ++calls >= limit()) {
        raise(SIGKILL);
    }
}

template <typename F> F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    static auto real = next<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    const int r = real(path, flags, mode);
    jitter();
    return r;
}

int open64(const char* path, int flags, ...)
{
    static auto real = next<int (*)(const char*, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    const int r = real(path, flags, mode);
    jitter();
    return r;
}

ssize_t write(int fd, const void* buf, size_t n)
{
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    const ssize_t r = real(fd, buf, n);
    // Only writes to files count: the event loop's wake-up writes are no file-system step.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        counted();
    }
    return r;
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at)
{
    static auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    const ssize_t r = real(fd, buf, n, at);
    counted();
    return r;
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    const ssize_t r = real(fd, buf, n, at);
    counted();
    return r;
}

int rename(const char* a, const char* b)
{
    static auto real = next<int (*)(const char*, const char*)>("rename");
    const int r = real(a, b);
    counted();
    return r;
}

int renameat2(int fa, const char* a, int fb, const char* b, unsigned flags)
{
    static auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const int r = real(fa, a, fb, b, flags);
    counted();
    return r;
}

int link(const char* a, const char* b)
{
    static auto real = next<int (*)(const char*, const char*)>("link");
    const int r = real(a, b);
    counted();
    return r;
}

int linkat(int fa, const char* a, int fb, const char* b, int flags)
{
    static auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int r = real(fa, a, fb, b, flags);
    counted();
    return r;
}

int unlink(const char* path)
{
    static auto real = next<int (*)(const char*)>("unlink");
    const int r = real(path);
    counted();
    return r;
}

int fsync(int fd)
{
    static auto real = next<int (*)(int)>("fsync");
    const int r = real(fd);
    counted();
    return r;
}

int fdatasync(int fd)
{
    static auto real = next<int (*)(int)>("fdatasync");
    const int r = real(fd);
    counted();
    return r;
}

} // extern "C"

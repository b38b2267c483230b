/* Preloaded into the program by the room test: ends the program with
 * SIGKILL at a chosen step of writing its record, so that the test can stop
 * it at every moment of the writing.  The steps are counted from the
 * creation of the file service's hidden temporary file on: the moments just
 * before and just after each call that makes, fills, flushes, names or
 * removes a file.
 *
 * KHOSOP_KILL_AT_STEP=N: the step at which the program dies (0 is just
 * before the temporary file is made).  KHOSOP_NO_RENAMEAT2=1: renameat2
 * fails as on a file system without it, so that names are taken by links. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static long step = -1;
static int counting = 0;

static long killAt(void) {
    const char* at = getenv("KHOSOP_KILL_AT_STEP");
    return at != NULL ? atol(at) : -1;
}

static void nextStep(void) {
    if (counting && ++step == killAt()) raise(SIGKILL);
}

int openat(int folder, const char* path, int flags, ...) {
    static int (*real)(int, const char*, int, ...) = NULL;
    if (real == NULL) real = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list args;
        va_start(args, flags);
        mode = (mode_t)va_arg(args, int);
        va_end(args);
    }
    if ((flags & O_CREAT) && strncmp(path, ".khosop-", 8) == 0) counting = 1;
    nextStep();
    int fd = real(folder, path, flags, mode);
    nextStep();
    return fd;
}

#define AROUND(call)          \
    do {                      \
        nextStep();           \
        __typeof__(call) r_ = call; \
        nextStep();           \
        return r_;            \
    } while (0)

ssize_t write(int fd, const void* data, size_t n) {
    static ssize_t (*real)(int, const void*, size_t) = NULL;
    if (real == NULL) real = (ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (!counting) return real(fd, data, n);
    AROUND(real(fd, data, n));
}

int fsync(int fd) {
    static int (*real)(int) = NULL;
    if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    AROUND(real(fd));
}

int close(int fd) {
    static int (*real)(int) = NULL;
    if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    AROUND(real(fd));
}

int renameat2(int from, const char* a, int to, const char* b, unsigned int flags) {
    static int (*real)(int, const char*, int, const char*, unsigned int) = NULL;
    if (real == NULL) real = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    const char* without = getenv("KHOSOP_NO_RENAMEAT2");
    if (without != NULL && *without == '1') {
        errno = EINVAL;
        return -1;
    }
    AROUND(real(from, a, to, b, flags));
}

int linkat(int from, const char* a, int to, const char* b, int flags) {
    static int (*real)(int, const char*, int, const char*, int) = NULL;
    if (real == NULL) real = (int (*)(int, const char*, int, const char*, int))dlsym(RTLD_NEXT, "linkat");
    AROUND(real(from, a, to, b, flags));
}

int unlinkat(int folder, const char* path, int flags) {
    static int (*real)(int, const char*, int) = NULL;
    if (real == NULL) real = (int (*)(int, const char*, int))dlsym(RTLD_NEXT, "unlinkat");
    AROUND(real(folder, path, flags));
}

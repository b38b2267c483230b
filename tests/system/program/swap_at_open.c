/* Preloaded into the program by the race tests: opens, at one chosen call,
 * the gap between two of the program's opens of one file, so that what a
 * copy, the teacher's tool or another PC may do in that gap is done there
 * every time.
 *
 * KHOSOP_SWAP_NAME=NAME and KHOSOP_SWAP_AT=N: just before the Nth open (1 is
 * the first) of a path whose last part is NAME, the file KHOSOP_SWAP_FROM is
 * renamed onto that path, or, when KHOSOP_SWAP_FROM is empty, the path is
 * removed.  KHOSOP_GETCWD_ERRNO=E: getcwd fails with E (a stale network
 * folder: 116). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int opensSeen = 0;

static void beforeOpen(const char* path) {
    const char* name = getenv("KHOSOP_SWAP_NAME");
    const char* at = getenv("KHOSOP_SWAP_AT");
    if (name == NULL || at == NULL || path == NULL) return;
    const char* slash = strrchr(path, '/');
    if (strcmp(slash != NULL ? slash + 1 : path, name) != 0) return;
    if (++opensSeen != atoi(at)) return;
    const char* from = getenv("KHOSOP_SWAP_FROM");
    if (from != NULL && from[0] != '\0') rename(from, path);
    else unlink(path);
}

static mode_t modeOf(int flags, va_list args) { return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0; }

int open(const char* path, int flags, ...) {
    static int (*real)(const char*, int, ...) = NULL;
    if (real == NULL) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    va_list args;
    va_start(args, flags);
    mode_t mode = modeOf(flags, args);
    va_end(args);
    beforeOpen(path);
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static int (*real)(const char*, int, ...) = NULL;
    if (real == NULL) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open64");
    va_list args;
    va_start(args, flags);
    mode_t mode = modeOf(flags, args);
    va_end(args);
    beforeOpen(path);
    return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    static int (*real)(int, const char*, int, ...) = NULL;
    if (real == NULL) real = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
    va_list args;
    va_start(args, flags);
    mode_t mode = modeOf(flags, args);
    va_end(args);
    beforeOpen(path);
    return real(folder, path, flags, mode);
}

char* getcwd(char* buffer, size_t size) {
    static char* (*real)(char*, size_t) = NULL;
    if (real == NULL) real = (char* (*)(char*, size_t))dlsym(RTLD_NEXT, "getcwd");
    const char* err = getenv("KHOSOP_GETCWD_ERRNO");
    if (err != NULL && err[0] != '\0') {
        errno = atoi(err);
        return NULL;
    }
    return real(buffer, size);
}

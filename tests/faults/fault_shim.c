/* Makes chosen calls fail, for the failures a test cannot make otherwise.
 * Loaded with LD_PRELOAD into the command-line tool; set by the environment:
 *   RUVUVOV1_FAIL_PREAD=N   the N-th pread of a file whose name ends in
 *                           RUVUVOV1_FAIL_NAME fails with EIO
 *   RUVUVOV1_FAIL_PREAD_AT=B every pread of such a file that would read its
 *                           byte B fails with EIO, whichever thread reads it
 *   RUVUVOV1_FAIL_WRITE=N   the N-th stdio write (fwrite, fputs, fputc,
 *                           fprintf) fails with ENOSPC: the workbook
 *                           library writes through stdio, the program not
 *   RUVUVOV1_FAIL_DIRSYNC=1 fsync of a folder fails with EIO
 *   RUVUVOV1_COUNT_WRITES=F at exit, the number of stdio writes goes to F */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static long writes, preads;

static long Setting(const char *name) {
    const char *value = getenv(name);
    return value ? atol(value) : 0;
}

static int FailThisWrite(void) {
    ++writes;
    return writes == Setting("RUVUVOV1_FAIL_WRITE");
}

__attribute__((destructor)) static void ReportWrites(void) {
    const char *file = getenv("RUVUVOV1_COUNT_WRITES");
    if (!file) return;
    FILE *out = fopen(file, "w");
    if (out) {
        fprintf(out, "%ld\n", writes);
        fclose(out);
    }
}

size_t fwrite(const void *data, size_t size, size_t count, FILE *stream) {
    static size_t (*real)(const void *, size_t, size_t, FILE *);
    if (!real) *(void **)(&real) = dlsym(RTLD_NEXT, "fwrite");
    if (FailThisWrite()) {
        errno = ENOSPC;
        return 0;
    }
    return real(data, size, count, stream);
}

int fputs(const char *text, FILE *stream) {
    static int (*real)(const char *, FILE *);
    if (!real) *(void **)(&real) = dlsym(RTLD_NEXT, "fputs");
    if (FailThisWrite()) {
        errno = ENOSPC;
        return EOF;
    }
    return real(text, stream);
}

int fputc(int c, FILE *stream) {
    static int (*real)(int, FILE *);
    if (!real) *(void **)(&real) = dlsym(RTLD_NEXT, "fputc");
    if (FailThisWrite()) {
        errno = ENOSPC;
        return EOF;
    }
    return real(c, stream);
}

int fprintf(FILE *stream, const char *format, ...) {
    if (FailThisWrite()) {
        errno = ENOSPC;
        return -1;
    }
    va_list arguments;
    va_start(arguments, format);
    int written = vfprintf(stream, format, arguments);
    va_end(arguments);
    return written;
}

ssize_t pread(int fd, void *buffer, size_t count, off_t offset) {
    static ssize_t (*real)(int, void *, size_t, off_t);
    if (!real) *(void **)(&real) = dlsym(RTLD_NEXT, "pread");
    const char *name = getenv("RUVUVOV1_FAIL_NAME");
    if (name) {
        char link[64], path[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t length = readlink(link, path, sizeof path - 1);
        size_t wanted = strlen(name);
        if (length > 0 && (size_t)length >= wanted && memcmp(path + length - wanted, name, wanted) == 0) {
            const char *at = getenv("RUVUVOV1_FAIL_PREAD_AT");
            long byte = at ? atol(at) : -1;
            if (__atomic_add_fetch(&preads, 1, __ATOMIC_RELAXED) == Setting("RUVUVOV1_FAIL_PREAD") ||
                (byte >= offset && (size_t)(byte - offset) < count)) {
                errno = EIO;
                return -1;
            }
        }
    }
    return real(fd, buffer, count, offset);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) *(void **)(&real) = dlsym(RTLD_NEXT, "fsync");
    struct stat info;
    if (Setting("RUVUVOV1_FAIL_DIRSYNC") && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

// Files with DOS error codes, the I/O result and critical errors.
#include "dos.h"
#include "dos_internal.h"
#include "host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

namespace dos {

namespace {

// The caught failure that ioResult has not read yet.
int pendingError = 0;

void fail(int code, Check check, const char* operation, const File& file) {
    if (check == Check::Report) runError(code, operation, file.name);
    pendingError = code;
}

// As in the Turbo-style run times: while a caught failure waits to be read,
// file operations do nothing, and a checked one reports that failure.
bool blocked(Check check, const char* operation, const File& file) {
    if (pendingError == 0) return false;
    if (check == Check::Report) {
        int code = pendingError;
        pendingError = 0;
        runError(code, operation, file.name);
    }
    return true;
}

void failErrno(int err, internal::IoKind kind, Check check, const char* operation, const File& file,
               bool directoryExists = true) {
    internal::IoError e = internal::mapErrno(err, kind, directoryExists);
    if (e.critical) internal::raiseCriticalError(e.criticalCode, internal::CurrentDrive, internal::criticalFlags(kind));
    fail(e.code, check, operation, file);
}

// A critical error the host injects into this operation: it goes exactly
// the way of a real one, and nothing is done on disk.
bool injectedFault(host::FileOperation op, Check check, const char* operation, const File& file) {
    if (!host::installed()) return false;
    std::optional<host::Fault> fault = host::current().takeFault(op, file.name);
    if (!fault) return false;
    internal::raiseCriticalError(fault->code, fault->drive, fault->flags);
    fail(CriticalErrorBase + fault->code, check, operation, file);
    return true;
}

bool parentExists(const std::filesystem::path& path) {
    std::filesystem::path parent = path.parent_path();
    std::error_code ec;
    return parent.empty() || std::filesystem::is_directory(parent, ec);
}

int openRetrying(const char* path, int flags) {
    int fd;
    do fd = ::open(path, flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t readRetrying(int fd, void* buffer, std::size_t n) {
    ssize_t got;
    do got = ::read(fd, buffer, n);
    while (got < 0 && errno == EINTR);
    return got;
}

void forgetBuffer(File& file) {
    file.bufferFill = 0;
    file.bufferPos = 0;
    file.atEnd = false;
}

// Opens the host file of file.name; false when it failed (already handled).
// Only a regular file is opened, and the open never waits: a directory, a
// pipe or a device by the name is refused with access denied, as DOS refused
// a directory, before it is opened and again after (should one have taken
// the file's place in between).  Creating never follows a link:
// DOS had none, and a link could lead to any file at all.
bool openHost(File& file, int flags, internal::IoKind kind, Check check, const char* operation) {
    internal::HostName target =
        kind == internal::IoKind::Open ? internal::readPath(file.name) : internal::hostPath(file.name);
    if (target.error != 0) {
        fail(target.error, check, operation, file);
        return false;
    }
    const bool creating = kind == internal::IoKind::Create;
    struct stat st {};
    if ((creating ? lstat(target.path.c_str(), &st) : stat(target.path.c_str(), &st)) == 0 && !S_ISREG(st.st_mode)) {
        fail(AccessDenied, check, operation, file);
        return false;
    }
    int fd = openRetrying(target.path.c_str(), flags | O_NONBLOCK | (creating ? O_NOFOLLOW : 0));
    if (fd < 0) {
        int err = errno;
        // A link or a pipe that appeared after the look above.
        if (err == ELOOP || err == ENXIO) {
            if (lstat(target.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) err = EACCES;
        }
        failErrno(err, kind, check, operation, file, parentExists(target.path));
        return false;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(AccessDenied, check, operation, file);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.handle = fd;
    file.isOpen = true;
    file.forWriting = creating;
    forgetBuffer(file);
    return true;
}

// What every read needs first; false when the read must not go on.  A
// planned read fault is met where the disk is read, not for each byte
// taken from the buffer.
bool readable(File& file, Check check) {
    if (blocked(check, "read", file)) return false;
    if (!file.isOpen) {
        fail(FileNotOpen, check, "read", file);
        return false;
    }
    if (file.forWriting) {
        fail(AccessDenied, check, "read", file);
        return false;
    }
    return true;
}

}  // namespace

void assign(File& file, const char* name) {
    if (file.isOpen) close(file);
    std::size_t n = std::min(std::strlen(name), MaxPath);
    std::memcpy(file.name, name, n);
    file.name[n] = '\0';
    forgetBuffer(file);
}

void openRead(File& file, Check check) {
    if (blocked(check, "reset", file)) return;
    if (file.isOpen) close(file);
    if (injectedFault(host::FileOperation::Open, check, "reset", file)) return;
    openHost(file, O_RDONLY, internal::IoKind::Open, check, "reset");
}

void create(File& file, Check check) {
    if (blocked(check, "rewrite", file)) return;
    if (file.isOpen) close(file);
    if (injectedFault(host::FileOperation::Create, check, "rewrite", file)) return;
    openHost(file, O_WRONLY | O_CREAT | O_TRUNC, internal::IoKind::Create, check, "rewrite");
}

void createNew(File& file, Check check) {
    if (blocked(check, "rewrite", file)) return;
    if (file.isOpen) close(file);
    if (injectedFault(host::FileOperation::Create, check, "rewrite", file)) return;
    openHost(file, O_WRONLY | O_CREAT | O_EXCL, internal::IoKind::Create, check, "rewrite");
}

// Always closes, even while a failure is pending, so that no handle is lost.
void close(File& file) {
    if (file.isOpen) ::close(file.handle);
    file.handle = -1;
    file.isOpen = false;
    file.forWriting = false;
    forgetBuffer(file);
}

int ioResult() {
    int code = pendingError;
    pendingError = 0;
    return code;
}

// Fills the emptied buffer with the next bytes of the file; false at the end
// of the file (atEnd set) or on a failure (handled).
bool refill(File& file, Check check) {
    const ssize_t got = readRetrying(file.handle, file.buffer, sizeof file.buffer);
    if (got < 0) {
        failErrno(errno, internal::IoKind::Read, check, "read", file);
        return false;
    }
    file.atEnd = got == 0;
    file.bufferFill = static_cast<std::size_t>(got);
    file.bufferPos = 0;
    return got > 0;
}

bool readByte(File& file, uint8_t& byte, Check check) {
    if (!readable(file, check)) return false;
    if (file.bufferPos >= file.bufferFill) {
        if (file.atEnd) return false;
        if (injectedFault(host::FileOperation::Read, check, "read", file)) return false;
        if (!refill(file, check)) return false;
    }
    byte = file.buffer[file.bufferPos++];
    return true;
}

std::size_t readBuffered(File& file, const uint8_t*& bytes, Check check) {
    uint8_t first = 0;
    if (!readByte(file, first, check)) return 0;
    bytes = file.buffer + file.bufferPos - 1;
    const std::size_t n = file.bufferFill - file.bufferPos + 1;
    file.bufferPos = file.bufferFill;
    return n;
}

void readBlock(File& file, void* buffer, std::size_t n, Check check) {
    if (!readable(file, check) || injectedFault(host::FileOperation::Read, check, "read", file)) return;
    auto* out = static_cast<uint8_t*>(buffer);
    std::size_t got = std::min(n, file.bufferFill - file.bufferPos);
    std::memcpy(out, file.buffer + file.bufferPos, got);
    file.bufferPos += got;
    // A block smaller than the buffer comes through the buffer, so that a
    // file read in small records (a picture's rows) costs a disk read per
    // buffer, not per record; a larger one is read straight into place.
    if (got < n && n - got < sizeof file.buffer && !file.atEnd) {
        if (!refill(file, check) && !file.atEnd) return;
        file.bufferPos = std::min(n - got, file.bufferFill);
        std::memcpy(out + got, file.buffer, file.bufferPos);
        got += file.bufferPos;
    }
    while (got < n && !file.atEnd) {
        ssize_t more = readRetrying(file.handle, out + got, n - got);
        if (more < 0) {
            failErrno(errno, internal::IoKind::Read, check, "read", file);
            return;
        }
        if (more == 0) file.atEnd = true;
        got += static_cast<std::size_t>(more);
    }
    if (got < n) fail(DiskReadError, check, "read", file);
}

int32_t fileSize(File& file, Check check) {
    if (blocked(check, "filesize", file)) return -1;
    if (!file.isOpen) {
        fail(FileNotOpen, check, "filesize", file);
        return -1;
    }
    struct stat st {};
    if (fstat(file.handle, &st) != 0) {
        failErrno(errno, internal::IoKind::Other, check, "filesize", file);
        return -1;
    }
    return static_cast<int32_t>(std::min<off_t>(st.st_size, std::numeric_limits<int32_t>::max()));
}

namespace internal {

IoError mapErrno(int err, IoKind kind, bool directoryExists) {
    auto critical = [](uint8_t code) { return IoError{CriticalErrorBase + code, true, code}; };
    switch (err) {
        case 0: return {};
        case ENOENT: return {directoryExists ? FileNotFound : PathNotFound};
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return {PathNotFound};
        case EMFILE:
        case ENFILE: return {TooManyOpenFiles};
        case EACCES:
        case EPERM:
        case EISDIR: return {AccessDenied};
        case EBADF: return {InvalidHandle};
        case ENOMEM: return {8};   // insufficient memory
        case EINVAL: return {12};  // invalid access code
        case EXDEV: return {17};   // not the same device
        case EBUSY:
        case ETXTBSY: return {32};  // sharing violation
        case EEXIST: return {80};   // file exists
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return {kind == IoKind::Read ? DiskReadError : DiskWriteError};
        case EROFS: return critical(0);  // write-protected disk
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM: return critical(2);  // drive not ready
        case EIO:
            switch (kind) {
                case IoKind::Read: return critical(11);    // read fault
                case IoKind::Create: return critical(10);  // write fault
                default: return critical(12);              // general failure
            }
        default: return {kind == IoKind::Read ? DiskReadError : AccessDenied};
    }
}

// Bits 3..5: fail, retry and ignore allowed; bits 1..2: the area (2 the
// directory, 3 the data); bit 0: a write.  Bit 7 stays clear: a disk error.
uint8_t criticalFlags(IoKind kind) {
    switch (kind) {
        case IoKind::Open: return 0x38 | 2 << 1;
        case IoKind::Create: return 0x38 | 2 << 1 | 1;
        case IoKind::Read: return 0x38 | 3 << 1;
        default: return 0x38;
    }
}

void resetFiles() { pendingError = 0; }

}  // namespace internal

}  // namespace dos

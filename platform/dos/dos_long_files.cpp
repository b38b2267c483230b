// Files by long names: whole files put into folders, never replaced.
//
// A file is made under a hidden name in its folder (created exclusively,
// never through a link), written, flushed to the disk, and only then given
// its name by an operation that fails instead of replacing: rename with
// RENAME_NOREPLACE, or where the file system lacks it (NFS, many SMB mounts)
// a hard link, which never replaces either.  The folder is flushed after,
// so that the name survives a power cut too.  Two programs that make the
// same name at the same moment, on one PC or on two sharing the folder,
// end with one whole file: one of them wins, the other gets 80.
#include "dos.h"
#include "dos_internal.h"
#include "host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace dos {

namespace {

using internal::IoKind;

constexpr std::size_t NameMax = 255;
// A file to be moved across file systems is read whole first; records are
// a few kilobytes, and nothing in a folder of them comes near this.
constexpr std::size_t MoveMax = std::size_t{64} << 20;
constexpr int InsufficientMemory = 8;

// Off: names are taken as on a file system that lacks RENAME_NOREPLACE.
bool renameNoReplace = true;

// A descriptor closed at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Gives the descriptor up without closing it.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now, reporting what close says (NFS reports a failed write there).
    int close() {
        int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool plainName(const char* name) {
    if (name == nullptr) return false;
    std::string_view n(name);
    return !n.empty() && n.size() <= NameMax && n.front() != '.' && n.find_first_of("/\\:") == std::string_view::npos;
}

// The I/O result of a host error; a critical one goes through vector 24h first.
int failure(int err, IoKind kind) {
    internal::IoError e = internal::mapErrno(err, kind);
    if (e.critical) internal::raiseCriticalError(e.criticalCode, internal::CurrentDrive, internal::criticalFlags(kind));
    return e.code;
}

// A critical error the host injects into the write of folder\name: it goes
// the way of a real one, and nothing is done on the disk.
int injectedFault(const char* folder, const char* name) {
    if (!host::installed()) return 0;
    std::string where = folder != nullptr && *folder != '\0' ? std::string(folder) + "\\" + name : std::string(name);
    std::optional<host::Fault> fault = host::current().takeFault(host::FileOperation::Write, where.c_str());
    if (!fault) return 0;
    internal::raiseCriticalError(fault->code, fault->drive, fault->flags);
    return CriticalErrorBase + fault->code;
}

struct Folder {
    Descriptor fd;
    fs::path path;
};

// Opens a folder for the calls at its names; 0 or the I/O result.  The
// folder may itself be a link (to a share, say): only names in it are
// never followed.
int openFolder(const char* name, Folder& folder) {
    internal::HostName host = internal::hostPath(name != nullptr && *name != '\0' ? name : ".");
    if (host.error != 0) return host.error;
    if (host.path.empty()) host.path = ".";
    int fd;
    do fd = ::open(host.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
#ifdef O_PATH
    // A folder the user may put files into but not read (a teacher's drop
    // folder, mode 1733) is opened for its names only.
    if (fd < 0 && errno == EACCES) {
        do fd = ::open(host.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
    }
#endif
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? PathNotFound : failure(errno, IoKind::Open);
    folder.fd.reset(fd);
    std::error_code ec;
    folder.path = fs::absolute(host.path, ec).lexically_normal();
    if (folder.path.has_parent_path() && !folder.path.has_filename()) folder.path = folder.path.parent_path();
    return 0;
}

// What stands at name in the folder: 0 nothing, 80 a file, 5 anything else.
int taken(int folder, const char* name) {
    struct stat st {};
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0) return S_ISREG(st.st_mode) ? FileExists : AccessDenied;
    return errno == ENOENT ? 0 : failure(errno, IoKind::Open);
}

// Flushes a folder's entries.  Some file systems cannot, and say so with
// EINVAL: theirs is as durable as it gets.  A folder opened for its names
// only (EBADF) cannot be flushed by this user: the file in it was.
int syncFolder(int folder) {
    if (fsync(folder) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS || errno == EBADF) return 0;
    return failure(errno, IoKind::Create);
}

#ifndef __EMSCRIPTEN__
bool sameFile(int fromFolder, const char* from, int toFolder, const char* to) {
    struct stat a {
    }, b{};
    return fstatat(fromFolder, from, &a, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstatat(toFolder, to, &b, AT_SYMLINK_NOFOLLOW) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
#endif

// Reads the regular file at name whole, never through a link and never
// waiting on a pipe; 0 or the I/O result.
int readWhole(int folder, const char* name, std::vector<unsigned char>& bytes) {
    Descriptor fd(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return FileNotFound;
        return errno == ELOOP || errno == ENXIO ? AccessDenied : failure(errno, IoKind::Open);
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) return failure(errno, IoKind::Read);
    if (!S_ISREG(st.st_mode)) return AccessDenied;
    if (static_cast<std::size_t>(st.st_size) > MoveMax) return InsufficientMemory;
    bytes.assign(static_cast<std::size_t>(st.st_size), 0);
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) bytes.resize(got + 4096);  // it grew meanwhile
        ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure(errno, IoKind::Read);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return 0;
}

bool sameBytes(int folder, const char* name, const std::vector<unsigned char>& bytes) {
    std::vector<unsigned char> there;
    return readWhole(folder, name, there) == 0 && there == bytes;
}

bool writeAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A hidden name of the service's own, new in the folder: .khosop-XXXXXXXXXXXX.tmp.
std::string temporaryName() {
    static std::mt19937_64 random = [] {
        std::random_device device;
        return std::mt19937_64((uint64_t{device()} << 32) ^ device() ^ static_cast<uint64_t>(getpid()));
    }();
    char name[32];
    std::snprintf(name, sizeof name, ".khosop-%012llx.tmp",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return name;
}

// Gives the folder's file temp the name name, never replacing; 0 or errno.
int takeName(int folder, const std::string& temp, const char* name) {
#ifdef __EMSCRIPTEN__
    // The browser's file systems (MEMFS, IDBFS) have neither link nor a
    // rename that refuses to replace: the name is looked at, then taken by
    // a plain rename.  Nothing can come in between: the page runs the
    // program on its one thread, and no other program shares its files.
    struct stat st {};
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return renameat(folder, temp.c_str(), folder, name) == 0 ? 0 : errno;
#else
    if (renameNoReplace) {
        if (renameat2(folder, temp.c_str(), folder, name, RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    }
    if (linkat(folder, temp.c_str(), folder, name, 0) != 0) {
        int err = errno;
        // Over NFS a link whose reply was lost is sent again and fails with
        // EEXIST: the name then is the temporary file's own.
        if (err != EEXIST || !sameFile(folder, temp.c_str(), folder, name)) return err;
    }
    unlinkat(folder, temp.c_str(), 0);
    return 0;
#endif
}

// Makes the file name in the folder whole or not at all; 0 or the I/O result.
int createIn(int folder, const char* name, const void* data, std::size_t size) {
    if (int standing = taken(folder, name)) return standing;
    std::string temp;
    Descriptor fd;
    for (int attempt = 0; fd.get() < 0; ++attempt) {
        temp = temporaryName();
        fd.reset(openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.get() < 0 && (errno != EEXIST || attempt == 16)) return failure(errno, IoKind::Create);
    }
    auto discard = [&](int err) {
        fd.reset();
        unlinkat(folder, temp.c_str(), 0);
        return failure(err, IoKind::Create);
    };
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) return discard(errno);
    if (!S_ISREG(st.st_mode)) return discard(EACCES);
    if (!writeAll(fd.get(), static_cast<const unsigned char*>(data), size)) return discard(errno);
    if (fsync(fd.get()) != 0) return discard(errno);
    if (fd.close() != 0) return discard(errno);
    if (int err = takeName(folder, temp, name); err != 0) {
        unlinkat(folder, temp.c_str(), 0);
        if (err == EEXIST) return taken(folder, name) == AccessDenied ? AccessDenied : FileExists;
        return failure(err, IoKind::Create);
    }
    return syncFolder(folder);
}

void stored(const fs::path& folder) {
    if (host::installed()) host::current().fileStored(folder.c_str());
}

// Moves within one file system, never replacing; 0 or errno (EXDEV: two file systems).
int moveFile(int from, const char* name, int to) {
#ifdef __EMSCRIPTEN__
    struct stat st {};
    if (fstatat(to, name, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return renameat(from, name, to, name) == 0 ? 0 : errno;
#else
    if (renameNoReplace) {
        if (renameat2(from, name, to, name, RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    }
    if (linkat(from, name, to, name, 0) != 0) {
        int err = errno;
        if (err != EEXIST || !sameFile(from, name, to, name)) return err;
    }
    return unlinkat(from, name, 0) == 0 ? 0 : errno;
#endif
}

}  // namespace

int createNew(const char* folder, const char* name, const void* data, std::size_t size) {
    if (!plainName(name)) return PathNotFound;
    if (int fault = injectedFault(folder, name)) return fault;
    Folder f;
    if (int error = openFolder(folder, f)) return error;
    int result = createIn(f.fd.get(), name, data, size);
    if (result == 0) stored(f.path);
    return result;
}

int listFolder(const char* folder, std::vector<std::string>& names) {
    names.clear();
    Folder f;
    if (int error = openFolder(folder, f)) return error;
    DIR* dir = fdopendir(f.fd.get());
    if (dir == nullptr) return failure(errno, IoKind::Read);
    f.fd.release();  // closedir closes it
    int result = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) result = failure(errno, IoKind::Read);
            break;
        }
        if (entry->d_name[0] == '.') continue;
        struct stat st {};
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    if (result != 0) names.clear();
    return result;
}

int moveNew(const char* from, const char* name, const char* to) {
    if (!plainName(name)) return PathNotFound;
    if (int fault = injectedFault(to, name)) return fault;
    Folder source, target;
    if (int error = openFolder(from, source)) return error;
    if (int error = openFolder(to, target)) return error;
    struct stat st {};
    if (fstatat(source.fd.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? FileNotFound : failure(errno, IoKind::Open);
    if (!S_ISREG(st.st_mode)) return AccessDenied;

    int err = moveFile(source.fd.get(), name, target.fd.get());
    if (err == 0) {
        int result = syncFolder(target.fd.get());
        if (result == 0) result = syncFolder(source.fd.get());
        if (result == 0) stored(target.path);
        return result;
    }
    if (err != EXDEV && err != EEXIST) return failure(err, IoKind::Create);

    // Two file systems, or the name is taken: the bytes decide.
    std::vector<unsigned char> bytes;
    if (int result = readWhole(source.fd.get(), name, bytes)) return result;
    if (err == EXDEV) {
        int result = createIn(target.fd.get(), name, bytes.data(), bytes.size());
        if (result == 0) stored(target.path);
        if (result != 0 && (result != FileExists || !sameBytes(target.fd.get(), name, bytes))) return result;
    } else if (!sameBytes(target.fd.get(), name, bytes)) {
        return taken(target.fd.get(), name) == AccessDenied ? AccessDenied : FileExists;
    }
    // It stands whole in the target folder: only now does the source go.
    if (unlinkat(source.fd.get(), name, 0) != 0) return failure(errno, IoKind::Create);
    return syncFolder(source.fd.get());
}

namespace internal {

void setRenameNoReplace(bool available) { renameNoReplace = available; }

}  // namespace internal

const char* storeFolder() {
#ifdef __EMSCRIPTEN__
    std::error_code ec;
    return fs::is_directory("/store", ec) ? "/store" : "";
#else
    return "";
#endif
}

}  // namespace dos

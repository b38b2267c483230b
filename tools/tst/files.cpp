#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tst {

namespace fs = std::filesystem;

namespace {

FileOutcome failed(FileOutcome::Why why, int error = 0) { return FileOutcome{why, error}; }

// The file a name stands for once its links are followed; the name itself
// when it is no link (or the links run in a circle).
fs::path throughLinks(fs::path path) {
    // The bound ends a circle of links; the path returned is then still a link, and a later stat
    // on it fails.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code ec;
        fs::path target = fs::read_symlink(path, ec);
        if (ec) return path;
        // A relative link counts from the directory that holds it: a/link pointing to b means a/b.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take only part of the bytes, so the loop drops what was taken and goes on with
        // the rest.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, and callers report errno.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// flock, again when a signal cuts it short.
int lockFile(int fd, int how) {
    int r;
    do r = flock(fd, how);
    while (r != 0 && errno == EINTR);
    return r;
}

// True while `name` in `dir` is still the file open as fd.
bool stillNamed(int fd, const std::string& name) {
    struct stat open {
    }, named{};
    return fstat(fd, &open) == 0 && lstat(name.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// A temporary of replaceFile for the output `name`: "." name "." and the
// six characters mkstemp puts in.
bool temporaryOf(std::string_view entry, std::string_view name) {
    if (entry.size() != name.size() + 8 || entry[0] != '.' || entry.substr(1, name.size()) != name ||
        entry[name.size() + 1] != '.')
        return false;
    for (char c : entry.substr(name.size() + 2))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Removes what a writer of `name` that was killed left behind.  A writer
// holds a lock on its temporary for as long as it lives, so a temporary
// whose lock can be had is a dead writer's; one that is being written is
// left alone.
void removeStaleTemporaries(const fs::path& dir, const std::string& name) {
    DIR* entries = opendir(dir.c_str());
    if (entries == nullptr) return;
    while (const dirent* e = readdir(entries)) {
        if (!temporaryOf(e->d_name, name)) continue;
        const std::string path = (dir / e->d_name).string();
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, path)) unlink(path.c_str());
        close(fd);
    }
    closedir(entries);
}

// The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
// 022 the result is 0644. It is needed because mkstemp makes its files readable by the owner
// alone.
mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string describe(const FileOutcome& outcome, Language language) {
    switch (outcome.why) {
        case FileOutcome::Why::None: return {};
        case FileOutcome::Why::System: return std::strerror(outcome.error);
        case FileOutcome::Why::IsDirectory: return say(language, Msg::IsDirectory);
        case FileOutcome::Why::NotRegular: return say(language, Msg::NotRegularFile);
        case FileOutcome::Why::TooLarge: return say(language, Msg::TooLarge, {std::to_string(MaxInputBytes)});
        case FileOutcome::Why::ReadOnly: return say(language, Msg::ReadOnly);
        case FileOutcome::Why::SameAsInput: return say(language, Msg::SameAsInput);
    }
    return {};
}

FileOutcome readInput(const std::string& path, std::string& bytes) {
    bytes.clear();
    // Without O_NONBLOCK, opening a pipe waits for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed(FileOutcome::Why::System, errno);
    struct stat st {};
    FileOutcome outcome;
    // Asking the open descriptor, not the path, makes sure the file checked is the one read below.
    if (fstat(fd, &st) != 0) outcome = failed(FileOutcome::Why::System, errno);
    else if (S_ISDIR(st.st_mode)) outcome = failed(FileOutcome::Why::IsDirectory);
    else if (!S_ISREG(st.st_mode)) outcome = failed(FileOutcome::Why::NotRegular);
    else if (static_cast<std::size_t>(st.st_size) > MaxInputBytes) outcome = failed(FileOutcome::Why::TooLarge);
    if (!outcome) {
        close(fd);
        return outcome;
    }
    // One byte more than the bound tells a file that has grown since.
    bytes.resize(MaxInputBytes + 1);
    std::size_t have = 0;
    while (have < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            outcome = failed(FileOutcome::Why::System, errno);
            break;
        }
        // End of file; a file of exactly MaxInputBytes gets here with one byte of the buffer
        // unused.
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    close(fd);
    if (outcome && have > MaxInputBytes) outcome = failed(FileOutcome::Why::TooLarge);
    // A failed read hands back no partial contents.
    bytes.resize(outcome ? have : 0);
    bytes.shrink_to_fit();
    return outcome;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

FileOutcome checkOutput(const std::string& input, const std::string& path) {
    if (sameFile(input, path)) return failed(FileOutcome::Why::SameAsInput);
    const fs::path target = throughLinks(path);
    struct stat st {};
    // A missing file is a good answer: it will be created. This covers a link to nothing too,
    // since target is then the missing file itself.
    if (stat(target.c_str(), &st) != 0)
        return errno == ENOENT ? FileOutcome{} : failed(FileOutcome::Why::System, errno);
    if (S_ISDIR(st.st_mode)) return failed(FileOutcome::Why::IsDirectory);
    if (!S_ISREG(st.st_mode)) return failed(FileOutcome::Why::NotRegular);
    // Write permission taken away says "keep this", to root as well.
    if ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) return failed(FileOutcome::Why::ReadOnly);
    return {};
}

FileOutcome replaceFile(const std::string& path, const FileWriter& write) {
    const fs::path target = throughLinks(path);
    struct stat old {};
    const bool existed = stat(target.c_str(), &old) == 0;
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    removeStaleTemporaries(dir, target.filename().string());
    const std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    std::string temporary;
    int fd = -1;
    // The temporary is locked for as long as this writer lives: see
    // removeStaleTemporaries.  Another writer's clean-up may take one between
    // its making and its lock; then it is made anew.
    for (int attempt = 0;; ++attempt) {
        temporary = pattern;
        fd = mkstemp(temporary.data());
        if (fd < 0) return failed(FileOutcome::Why::System, errno);
        if (lockFile(fd, LOCK_EX) != 0 || stillNamed(fd, temporary)) break;
        close(fd);
        if (attempt == 16) return failed(FileOutcome::Why::System, EAGAIN);
    }

    auto fail = [&](int error) {
        if (fd >= 0) close(fd);
        unlink(temporary.c_str());
        return failed(FileOutcome::Why::System, error);
    };
    errno = 0;
    if (!write(temporary)) return fail(errno != 0 ? errno : EIO);
    // The mode only once written: a mode without write permission (a umask
    // that takes it away, a read-only file kept as it was) would stop the writer.
    if (fchmod(fd, existed ? (old.st_mode & 07777) : newFileMode()) != 0) return fail(errno);
    // Root replacing someone's file gives it back to its owner.
    if (existed && geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0)) (void)!fchown(fd, old.st_uid, old.st_gid);
    if (fsync(fd) != 0) return fail(errno);
    int closing = close(fd);
    fd = -1;
    if (closing != 0) return fail(errno);
    if (rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
    // The new name itself on disk, where the system allows it.
    if (int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
        (void)fsync(d);
        close(d);
    }
    return {};
}

FileOutcome replaceFile(const std::string& path, std::string_view bytes) {
    return replaceFile(path, [&](const std::string& temporaryPath) {
        int fd = open(temporaryPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return false;
        bool ok = writeAll(fd, bytes);
        // Keeps the error of the write across close. If only close fails, its own errno stands.
        int error = errno;
        if (close(fd) != 0 && ok) return false;
        errno = error;
        return ok;
    });
}

void removeOwnFile(const std::string& path, const std::string& keep) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return;
    // Also holds for a link that leads to keep, which therefore stays. A link to anything else is
    // removed itself, not what it points to.
    if (sameFile(path, keep)) return;
    unlink(path.c_str());
}

FolderLock::FolderLock(const std::string& folder) {
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) busy_ = errno == EWOULDBLOCK;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace tst

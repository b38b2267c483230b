// The tool's reading and writing of files: inputs read whole but bounded and
// never from anything that could block, outputs replaced only once complete.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "messages.h"

namespace tst {

// A test file holds at most 50 records of ten lines of 120 characters and a
// line end (61,000 bytes), the help text as much, their UTF-8 sources three
// bytes for a Thai letter: this is well above anything the tool is meant for.
inline constexpr std::size_t MaxInputBytes = 1024 * 1024;

// Why a file was not read or written; None when it was.
struct FileOutcome {
    enum class Why : uint8_t { None, System, IsDirectory, NotRegular, TooLarge, ReadOnly, SameAsInput };
    Why why = Why::None;
    int error = 0;  // errno, for System
    explicit operator bool() const { return why == Why::None; }
};

// "it is a directory", "No space left on device", ...; empty for None.
std::string describe(const FileOutcome& outcome, Language language);

// Reads a regular file of at most MaxInputBytes.  Directories, devices and
// pipes are refused without being read, and opening never waits.
FileOutcome readInput(const std::string& path, std::string& bytes);

// True when both names reach the same file, by whatever path or link.
bool sameFile(const std::string& a, const std::string& b);

// Whether `path` may be replaced by what the tool writes from `input`: not
// the input itself, not a directory, device or read-only file.
FileOutcome checkOutput(const std::string& input, const std::string& path);

// Replaces the file at `path` (through its links) with what `write` puts
// into a new file of the same directory, once `write` has succeeded and the
// data are on disk; the old file's mode is kept.  On failure nothing but the
// new file is removed and `path` is left as it was.  The new file is the
// hidden ".NAME.XXXXXX" beside it, locked while this writer lives; those that
// killed writers of `path` left are removed first.
using FileWriter = std::function<bool(const std::string& temporaryPath)>;
FileOutcome replaceFile(const std::string& path, const FileWriter& write);
FileOutcome replaceFile(const std::string& path, std::string_view bytes);

// Removes a file the tool itself wrote earlier (or a link of that name),
// never a directory and never the file at `keep`.
void removeOwnFile(const std::string& path, const std::string& keep);

// Holds a folder for one writer while it lives: the folder's own lock, so
// that nothing is left behind by a writer that is killed.  busy() when
// another writer holds it; a file system without locks holds nothing and is
// not busy.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

}  // namespace tst

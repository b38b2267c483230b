// Hooks of the DOS stand-in for other platform code and its tests; the
// program itself uses dos.h only.
#pragma once

#include "dos.h"
#include "host.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace dos {

// What the program's main calls: takes KHOSOP_ADAPTER (status 2 when it
// makes no sense), makes the host with makeHost (a SettingError from it ends
// the run with the error's status), runs program() on that host and returns
// the exit status.  Which host it is, is main's choice alone.
int runProgram(int argc, char** argv, void (*program)(), host::Maker makeHost);

}  // namespace dos

namespace dos::internal {

// ---- settings --------------------------------------------------------------

// A setting from the environment; unset and empty both mean the fallback.
std::string setting(const char* name, const char* fallback);
// The one line on standard error for a setting that makes no sense.
void reportBadSetting(const char* name, const std::string& value, const char* allowed);

// ---- drive C ---------------------------------------------------------------

// The host directory that is the root of drive C: the directory the program
// started in (taken at runProgram, or at first use).
std::filesystem::path startDirectory();
void setStartDirectory(const std::filesystem::path& dir);

// The drive number DOS reports for the current drive (0 = A).
inline constexpr uint8_t CurrentDrive = 2;

// A program's file name as a host path.  Drive C and a leading backslash
// mean the start directory; backslashes and slashes separate; a name that
// begins with "/" is a host path already (for tools).  Each part is looked
// up without regard to case when no exact match exists; the last part is
// kept as given when nothing matches.  error: 0, PathNotFound when a
// directory part is missing, 15 (invalid drive) for a drive other than C.
struct HostName {
    std::filesystem::path path;
    int error = 0;
};
HostName hostPath(std::string_view dosName);

// The folder of the running program's file, links resolved; empty when unknown.
std::filesystem::path executableFolder();

// The folder of the program's own read-only files when it is installed:
// KHOSOP_DATA_FROM_BIN (../share/khosop) from the executable's folder, so
// that a prefix moved as a whole still works; empty when there is none.
// It holds only files the program reads (HELP.TXT, TITLE2.FIG); the sample
// tests lie in a folder below it, so test files are never found there.
std::filesystem::path dataDirectory();
void setDataDirectory(const std::filesystem::path& dir);  // for tests; empty: none

// The host file that opening dosName for reading uses: that of hostPath,
// or, for a plain name that the current folder lacks, the data folder's file
// of that name when there is one (DOS's APPEND).  Writes never use it.
HostName readPath(std::string_view dosName);

// The folder the records go to (empty unless the answer is Folder): what
// KHOSOP_RESULTS names, links followed, or RESULTS in the start directory,
// found without regard to case and never through a link.
ResultsPlace resultsFolder(std::filesystem::path& folder);

// ---- files by long names --------------------------------------------------

// As on a file system without RENAME_NOREPLACE (NFS, many SMB mounts): names
// are then taken by a hard link.  For tests; true again at resetState.
void setRenameNoReplace(bool available);

// ---- names -----------------------------------------------------------------

std::string upperCase(std::string_view text);  // ASCII letters only, as DOS
// The name fits DOS's 8.3 form (no leading dot: dot-files are judged without it).
bool fitsDosName(std::string_view name);
// DOS wild-card match of a (fitting) name against a pattern, without regard to case.
bool matchesPattern(std::string_view name, std::string_view pattern);
// Packed DOS date (high word) and time (low word) of a host time stamp, local time.
uint32_t packDosTime(std::time_t when);

// ---- errors ----------------------------------------------------------------

enum class IoKind : uint8_t { Open, Create, Read, Other };

struct IoError {
    int code = 0;              // the I/O result: a DOS error code, or 150 + criticalCode
    bool critical = false;     // goes through vector 24h first
    uint8_t criticalCode = 0;  // the DOS critical-error code (low byte of DI)
};
// What DOS would have said for a host errno; directoryExists tells ENOENT
// (2, file not found) from a missing directory part (3, path not found).
IoError mapErrno(int err, IoKind kind, bool directoryExists = true);

// The high byte of AX that DOS gives the handler for a disk error of this kind.
uint8_t criticalFlags(IoKind kind);

// Calls the handler on vector 24h with the registers as DOS sets them.
void raiseCriticalError(uint8_t code, uint8_t drive, uint8_t flags);

// ---- state -----------------------------------------------------------------

bool speakerSounding();

// Back to the state of a fresh start: no pending key half, no pending I/O
// result, default vectors, start directory forgotten.  For tests.
void resetState();
// The parts of it, one for each piece of the stand-in.
void resetConsole();
void resetFiles();
void resetSearch();
void resetVectors();

}  // namespace dos::internal

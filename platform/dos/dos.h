// The DOS, BIOS and run-time services stand-in: keyboard, time, date,
// speaker, files with DOS error codes, directory search, paths, the
// critical-error vector, the command line, heap blocks and program end.
// The program reaches the machine only through this header and graph.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

// ---- program life ------------------------------------------------------

// A test is under way (its first question is up: true) or over (its report
// shows: false); a host the learner can close (the page) asks before.
void attemptOpen(bool open);

// Thrown to end the program from anywhere; main catches it, so destructors
// run, the speaker is silenced and the exit status is right.
struct ProgramExit {
    int status;
};

[[noreturn]] void halt(int status);

// The run-time error report: one line "Runtime error N ..." naming the
// operation and the file on standard output, then the end with status N.
[[noreturn]] void runError(int code, const char* operation, const char* fileName);

// The command line; index 1 is the first argument; "" when there is none.
int paramCount();
const char* paramStr(int index);

// ---- console and keyboard ------------------------------------------------

bool keyPressed();                             // a key is waiting; takes nothing out
uint8_t readKey();                             // extended key: 0, then its scan code
void biosReadKey(uint8_t& ch, uint8_t& scan);  // character and scan code together
void setCheckBreak(bool on);                   // Ctrl-Break checking of the console
void clearTextScreen();
void writeText(const char* text);  // text-mode output (standard output)

// ---- time ----------------------------------------------------------------

void delay(uint16_t ms);
void getTime(uint8_t& hour, uint8_t& minute, uint8_t& second, uint8_t& hundredths);
void getDate(uint16_t& year, uint8_t& month, uint8_t& day, uint8_t& dayOfWeek);
// Minutes east of UTC of the machine's time zone at that local date and time.
int16_t utcOffset(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second);

// ---- speaker -------------------------------------------------------------

void sound(uint16_t hz);  // 18 Hz or below leaves the speaker as it is
void noSound();

// ---- files ---------------------------------------------------------------

// Report: a failure is a run-time error.  Caught: the failure is kept for
// ioResult(), and later operations on the file do nothing until it is read.
enum class Check : uint8_t { Report, Caught };

// DOS error codes the program meets.
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int InvalidHandle = 6;
inline constexpr int DiskReadError = 100;
inline constexpr int DiskWriteError = 101;
inline constexpr int FileExists = 80;
inline constexpr int FileNotOpen = 103;
inline constexpr int HeapOverflow = 203;
// A critical error answered "ignore" fails its call with 150 + the DOS code.
inline constexpr int CriticalErrorBase = 150;

inline constexpr std::size_t MaxPath = 79;
inline constexpr std::size_t FileBufferSize = 16384;

struct File {
    char name[MaxPath + 1] = {};
    int handle = -1;
    bool isOpen = false;
    bool forWriting = false;  // opened by create
    uint8_t buffer[FileBufferSize] = {};
    std::size_t bufferFill = 0;
    std::size_t bufferPos = 0;
    bool atEnd = false;
};

void assign(File& file, const char* name);
void openRead(File& file, Check check);  // Reset
void create(File& file, Check check);    // Rewrite: creates or truncates
// Rewrite only while the name is free (DOS's create-new call): a file of the
// name, even one that appeared a moment ago, is left as it is and the call
// fails with 80.
void createNew(File& file, Check check);
void close(File& file);
int ioResult();  // the last caught failure, 0 if none; reading clears it

// Next byte; false at the end of the file.  A read failure follows `check`.
bool readByte(File& file, uint8_t& byte, Check check = Check::Report);
// The bytes of the file's buffer not yet taken, the buffer refilled first
// when none are left: what readByte would give one after the other, with
// the same reads of the disk and the same failures, taken at once.  Returns
// how many there are (0 at the end of the file or on a failure) and where.
std::size_t readBuffered(File& file, const uint8_t*& bytes, Check check = Check::Report);
// Reads exactly n bytes; a short read is error 100.
void readBlock(File& file, void* buffer, std::size_t n, Check check = Check::Report);
int32_t fileSize(File& file, Check check = Check::Report);

// ---- files by long names ------------------------------------------------

// What the program keeps beyond DOS's 8.3 names (a class's records): whole
// files, put into host folders under names of any form, and never replaced.
//
// A folder is named as a file is (drive C, "\\" or "/", the case of each
// part free; a name that begins with "/" is a host path), "" being the
// current one.  A name is one plain name, used exactly as given: at most 255
// bytes, without "/", "\\" or ":", not beginning with "." (hidden names are
// the service's own).  Each call returns 0 or a DOS error code and never
// ends the program; a critical error (a write-protected disk: 150, a write
// fault: 160, ...) first goes through vector 24h, as in the other file calls.
// 2 no such file, 3 no such folder (or a name that is not a plain name),
// 5 access denied (also: what stands at the name is a link, a pipe, a
// folder; a file system that can neither link nor rename without
// replacing), 80 the name exists, 101 the disk is full.

// Makes folder\name with the size bytes of data, whole or not at all, as
// DOS's create-new call did: 80 when the name exists, and nothing written.
// The bytes go to a hidden name in the folder first and are on the disk
// before the file takes its name; the name is then taken without ever
// replacing what another program may have put there meanwhile.
int createNew(const char* folder, const char* name, const void* data, std::size_t size);

// The names of the regular files in folder, in byte order; links, folders
// and hidden names are left out.
int listFolder(const char* folder, std::vector<std::string>& names);

// Moves from\name into the folder to, under the same name, never replacing:
// 80 when to holds a different file of that name.  On one file system the
// file itself moves; across two, its bytes are written there as createNew
// writes them and only then is from\name removed.  A name in to that holds
// the same file or the same bytes (a move cut short) counts as moved: the
// file is never put into to twice.
int moveNew(const char* from, const char* name, const char* to);

// The folder whose files outlive the program's run where the current
// directory's do not: "/store" in the browser, which the page keeps in its
// storage; "" (none) elsewhere, and in a page that keeps none.
const char* storeFolder();

// ---- directory search and paths ----------------------------------------

inline constexpr uint8_t ReadOnly = 0x01;
inline constexpr uint8_t Hidden = 0x02;
inline constexpr uint8_t SysFile = 0x04;
inline constexpr uint8_t VolumeId = 0x08;
inline constexpr uint8_t Directory = 0x10;
inline constexpr uint8_t Archive = 0x20;

struct SearchRec {
    uint8_t attr = 0;
    uint32_t time = 0;  // packed DOS date and time
    uint32_t size = 0;
    char name[13] = {};  // 8.3, upper case
    // the search in progress
    void* state = nullptr;
};

void findFirst(const char* pattern, uint8_t attr, SearchRec& rec);
void findNext(SearchRec& rec);
void findClose(SearchRec& rec);  // frees what an unfinished search holds
int dosError();                  // status of the last search: 0 found, 18 no more files

// Full path of a name, at most 79 characters, DOS style: drive C: is the
// directory the program started in ("C:\" is that directory).
void fExpand(const char* name, char (&out)[MaxPath + 1]);
void fSplit(const char* path, char (&dir)[MaxPath + 1], char (&name)[9], char (&ext)[5]);

// ---- interrupt vectors -----------------------------------------------

struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0, flags = 0;
};
using InterruptHandler = void (*)(Registers& regs);

inline constexpr uint8_t CriticalErrorVector = 0x24;
InterruptHandler getIntVec(uint8_t vector);
void setIntVec(uint8_t vector, InterruptHandler handler);

// ---- class records ---------------------------------------------------

// Where the records of attempts go.  Recording is on when KHOSOP_RESULTS is
// set or something named RESULTS stands in the start directory; the records
// go there only when it is a folder (RESULTS itself, not a link to one).
enum class ResultsPlace : uint8_t {
    Off,
    Folder,
    NotAFolder,       // RESULTS is a file, a link, a pipe or a device
    NamedNotAFolder,  // so is what KHOSOP_RESULTS names
    Missing,          // KHOSOP_RESULTS names nothing
};
inline constexpr std::size_t MaxFolderPath = 1024;
// With Folder, folder holds its name for the file service ("RESULTS", or
// KHOSOP_RESULTS as a host path); "" otherwise.
ResultsPlace resultsPlace(char (&folder)[MaxFolderPath + 1]);

// The station's own folder for records that the results folder could not
// take yet: $XDG_STATE_HOME/khosop/pending, ~/.local/state/khosop/pending
// when that is not set; in the browser, the store's folder pending.  0 with its name for the file service, made first
// when `make` is set and it is missing; else a DOS error code.
int pendingFolder(char (&folder)[MaxFolderPath + 1], bool make);

// The station's name: KHOSOP_STATION when it is set (the page sets it),
// else the machine's name on the network; at most 255 bytes, "" when none.
void stationName(char (&name)[256]);
// 32 bits no one can foresee, for names that must not meet.
uint32_t randomNumber();

// ---- heap --------------------------------------------------------------

void* getMem(std::size_t size);  // out of heap: run-time error 203
void freeMem(void* block, std::size_t size);

}  // namespace dos

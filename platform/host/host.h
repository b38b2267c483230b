// A host puts the visible page on a screen, delivers keys, keeps time and
// sounds the speaker.  The DOS stand-in talks to exactly one host, the one
// the program's main hands it; the program never sees this header.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct KeyStroke {
    uint8_t ch = 0;
    uint8_t scan = 0;
};

struct LocalTime {
    uint16_t year = 2024;
    uint8_t month = 1, day = 1, dayOfWeek = 0;  // 0 = Sunday
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

// A critical error that a file operation must meet (fault injection).
struct Fault {
    uint8_t code = 0;   // DOS critical-error code (low byte of DI)
    uint8_t drive = 2;  // 0 = A
    uint8_t flags = 0;  // high byte of AX
};
// Write: a file put into a folder by the file service for long names (a
// creation or a move), named by its folder and name.
enum class FileOperation : uint8_t { Open, Create, Read, Write };

class Host {
public:
    virtual ~Host() = default;

    // Key waiting test: may present a changed page, may idle briefly.
    virtual bool keyWaiting() = 0;
    // Blocks until a key comes; presents first.
    virtual KeyStroke readKey() = 0;
    // Busy wait of the program; presents first.
    virtual void waitMs(uint32_t ms) = 0;
    virtual LocalTime now() = 0;
    // Speaker: 0 silences it.
    virtual void tone(uint32_t hz) = 0;
    // Critical error to inject into this file operation, if any.
    virtual std::optional<Fault> takeFault(FileOperation op, const char* name) {
        (void)op;
        (void)name;
        return std::nullopt;
    }
    // The file service has put a file into this host folder (created it or
    // moved it there) and made it durable as far as the folder's file system can.
    virtual void fileStored(const char* folder) { (void)folder; }
    // A test is under way (from its first question until its report shows) or not.
    virtual void attemptOpen(bool open) { (void)open; }
    // The run ends with this status (screenshot, silence, window closed).
    virtual void finish(int status) { (void)status; }
};

Host& current();
bool installed();
void install(std::unique_ptr<Host> host);
void uninstall();

// Hosts, made from the environment; a bad setting throws SettingError.
struct SettingError {
    std::string message;
    int status = 2;  // the program's exit status: 2 a bad setting, 1 a window that cannot open
};
using Maker = std::unique_ptr<Host> (*)();

// Each in a library of its own (khosop_host_headless, khosop_host_window,
// khosop_host_web); a build's main chooses among those it links.
std::unique_ptr<Host> makeHeadlessHost();  // reads the KHOSOP_* variables
// Whether text is a start time KHOSOP_TIME takes (YYYY-MM-DDTHH:MM:SS, a
// real date from 1980 to 2099 and time); the page checks ?time= with it.
bool startTimeFits(std::string_view text);
std::unique_ptr<Host> makeWindowHost();  // SDL2; may throw SettingError (no display)
std::unique_ptr<Host> makeWebHost();     // the browser build's screen
// The window host of the module beside the program (khosop-window.so), which
// alone links SDL2: loaded on the first call, so that a run without a window
// never loads SDL.  Throws SettingError with status 1 when the module cannot
// be loaded or the window cannot open.
std::unique_ptr<Host> loadWindowHost();

}  // namespace host

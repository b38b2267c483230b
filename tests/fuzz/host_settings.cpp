// The platform's settings on arbitrary values: KHOSOP_HOST, KHOSOP_ADAPTER,
// and the headless host's KHOSOP_KEYS (the key script), KHOSOP_TIME,
// KHOSOP_FAULTS and KHOSOP_IDLE_MS.  Input: the six values in that order,
// separated by zero bytes.  The program run with them reads keys, the clock
// and planned faults until the script ends; a bad value must be refused with
// status 2 and a message, never crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "chosen_host.h"
#include "dos.h"
#include "fuzz/fuzz_support.h"
#include "host.h"

namespace {

constexpr const char* Variables[] = {"KHOSOP_HOST", "KHOSOP_ADAPTER", "KHOSOP_KEYS",
                                     "KHOSOP_TIME", "KHOSOP_FAULTS",  "KHOSOP_IDLE_MS"};

// Names the faults of the input may plan for.
constexpr const char* FileNames[] = {"TEST1.TST", "C:\\DIR\\HELP.TXT", "a:x", "", "TITLE2.FIG"};

void program() {
    for (int step = 0; step < 4096; ++step) {
        if (dos::keyPressed()) {
            (void)dos::readKey();
        }
        uint8_t h = 0, m = 0, s = 0, hs = 0;
        dos::getTime(h, m, s, hs);
        if (h > 23 || m > 59 || s > 59 || hs > 99) std::abort();
        uint16_t year = 0;
        uint8_t month = 0, day = 0, weekday = 0;
        dos::getDate(year, month, day, weekday);
        if (month < 1 || month > 12 || day < 1 || day > 31 || weekday > 6) std::abort();
        const char* name = FileNames[step % 5];
        (void)host::current().takeFault(static_cast<host::FileOperation>(step % 3), name);
        dos::delay(static_cast<uint16_t>(step % 97));
    }
    for (;;) (void)dos::readKey();  // until the script ends
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No window is ever opened: the window host finds no display and says so.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("KHOSOP_SCREENSHOT");
    unsetenv("KHOSOP_TONES");
    fuzz::makeScratchFolder("fuzz_host_settings");
    return 0;
}

namespace {

// setenv keeps every value it was ever given; each variable here has one
// buffer of its own, handed to putenv and rewritten in place.
struct Slot {
    std::unique_ptr<char[]> entry;
    std::size_t capacity = 0;
};
Slot slots[std::size(Variables)];

void set(std::size_t i, std::string_view value) {
    const std::string entry = std::string(Variables[i]) + "=" + std::string(value);
    Slot& slot = slots[i];
    if (entry.size() + 1 > slot.capacity) {
        auto bigger = std::make_unique<char[]>(entry.size() + 1);
        std::memcpy(bigger.get(), entry.c_str(), entry.size() + 1);
        putenv(bigger.get());
        slot.entry = std::move(bigger);
        slot.capacity = entry.size() + 1;
    } else {
        std::memcpy(slot.entry.get(), entry.c_str(), entry.size() + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::InScratchFolder here;
    std::size_t at = 0;
    for (std::size_t i = 0; i < std::size(Variables); ++i) {
        std::size_t end = at;
        while (end < size && data[end] != 0) ++end;
        // Empty means unset to the platform.
        set(i, std::string_view(reinterpret_cast<const char*>(data) + at, end - at));
        at = end < size ? end + 1 : end;
    }
    char name[] = "khosop";
    char* argv[] = {name, nullptr};
    // The script's end (75), a bad setting (2) or no display (1); the program itself ends no other way.
    int status = host::runChosen(1, argv, program, host::loadWindowHost);
    if (status != 75 && status != 2 && status != 1) {
        std::fprintf(stderr, "status %d\n", status);
        std::abort();
    }
    return 0;
}

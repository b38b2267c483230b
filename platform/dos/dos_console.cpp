// Keyboard, console, clock and speaker over the host.
#include "dos.h"
#include "dos_internal.h"
#include "host.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace dos {

namespace {

// The scan code of an extended key whose leading 0 readKey has returned.
bool scanPending = false;
uint8_t pendingScan = 0;
bool breakChecking = true;
bool sounding = false;

}  // namespace

bool keyPressed() { return scanPending || host::current().keyWaiting(); }

uint8_t readKey() {
    if (scanPending) {
        scanPending = false;
        return pendingScan;
    }
    host::KeyStroke key = host::current().readKey();
    if (key.ch == 0) {
        scanPending = true;
        pendingScan = key.scan;
    }
    return key.ch;
}

// The BIOS knows nothing of readKey's pending half: it takes the next whole
// keystroke and leaves that half for readKey.
void biosReadKey(uint8_t& ch, uint8_t& scan) {
    host::KeyStroke key = host::current().readKey();
    ch = key.ch;
    scan = key.scan;
}

void setCheckBreak(bool on) { breakChecking = on; }

// Text mode has nothing to clear here: standard output carries only the
// messages, and control codes would spoil them.
void clearTextScreen() {}

void writeText(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void delay(uint16_t ms) {
    if (ms > 0) host::current().waitMs(ms);
}

void getTime(uint8_t& hour, uint8_t& minute, uint8_t& second, uint8_t& hundredths) {
    host::LocalTime t = host::current().now();
    hour = t.hour;
    minute = t.minute;
    second = t.second;
    hundredths = t.hundredths;
}

void getDate(uint16_t& year, uint8_t& month, uint8_t& day, uint8_t& dayOfWeek) {
    host::LocalTime t = host::current().now();
    year = t.year;
    month = t.month;
    day = t.day;
    dayOfWeek = t.dayOfWeek;
}

// The time zone's rules say it: the local time made into a moment by the C
// library, against its fields (as mktime settled them, in a gap of a clock
// change too) read as UTC.
int16_t utcOffset(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    const std::time_t moment = std::mktime(&fields);
    if (moment == static_cast<std::time_t>(-1)) return 0;
    using namespace std::chrono;
    const sys_days date{year_month_day{std::chrono::year{fields.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(fields.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(fields.tm_mday)}}};
    const sys_seconds asUtc = date + hours{fields.tm_hour} + minutes{fields.tm_min} + seconds{fields.tm_sec};
    return static_cast<int16_t>((asUtc.time_since_epoch().count() - static_cast<long long>(moment)) / 60);
}

void attemptOpen(bool open) { host::current().attemptOpen(open); }

// The timer's divisor 1193180 / hz does not fit 16 bits at 18 Hz or below,
// and the original left the speaker alone then.
void sound(uint16_t hz) {
    if (hz <= 18) return;
    host::current().tone(hz);
    sounding = true;
}

void noSound() {
    host::current().tone(0);
    sounding = false;
}

namespace internal {

bool speakerSounding() { return sounding; }

void resetConsole() {
    scanPending = false;
    pendingScan = 0;
    breakChecking = true;
    sounding = false;
}

}  // namespace internal

}  // namespace dos

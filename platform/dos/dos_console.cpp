// Keyboard, console, clock and speaker over the host.
#include "dos.h"
#include "dos_internal.h"
#include "host.h"

#include <cstdio>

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

// The browser host: the program built to WebAssembly, run in a page.  The
// visible page is drawn into the page's canvas, keys come from the page's
// keyboard events as BIOS pairs, the speaker is a square-wave oscillator and
// waits and key polls give the browser back its thread until their deadline
// (the program's blocking calls are made to yield with Asyncify).
//
// In this build it takes the window host's place: it is the host that shows
// the program on a screen.  The page's side of it is page.js; every call
// across goes through Module.page.
#include "bios_key_table.h"
#include "dos.h"
#include "graph.h"
#include "host.h"
#include "window/picture.h"

#include <emscripten.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---- the page's side -----------------------------------------------------------

// clang-format off
// The box (x, y, w, h) of a page of width x height whose pixels changed, as
// RGBA rows of w pixels; rgba null when the program shows no page.
EM_JS(void, page_present, (const uint32_t* rgba, int x, int y, int w, int h, int width, int height), {
    const box = rgba ? new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4) : null;
    Module.page.present(box, x, y, w, h, width, height);
});
EM_JS(double, page_clock_ms, (), { return performance.now(); });
// How long until the time of day shows another second.
EM_JS(double, page_ms_to_next_second, (), { return 1000 - Date.now() % 1000; });
// programMs: for a page whose clock was set to a start time (tests), how far it has moved.
EM_JS(void, page_local_time, (uint16_t* out, double programMs), {
    Module.page.localTime(HEAPU16.subarray(out >> 1, (out >> 1) + 8), programMs);
});
// atMs: when the change belongs, on the clock of page_clock_ms.
EM_JS(void, page_tone, (uint32_t hz, double atMs, double programMs), { Module.page.tone(hz, atMs, programMs); });
EM_JS(void, page_state, (int idle, int keysRead, double programMs), {
    Module.page.state(idle !== 0, keysRead, programMs);
});
EM_JS(void, page_finish, (int status), { Module.page.finish(status); });
EM_JS(void, page_attempt_open, (int open), { Module.page.attemptOpen(open !== 0); });
// A file has been put into /store: the page keeps the folder (IndexedDB). A
// page that keeps none has no storeWritten.
EM_JS(void, page_store_written, (), {
    if (Module.page && typeof Module.page.storeWritten === "function") Module.page.storeWritten();
});
EM_JS(int, page_type_ahead, (char* out, int size), { return stringToUTF8(Module.page.typeAhead(), out, size); });
// Sleeps ms milliseconds (a timer: 4 ms at the least), or until a key comes
// when wakeOnKey; ms < 0 waits for the key alone.
EM_ASYNC_JS(void, page_sleep, (double ms, int wakeOnKey), { await Module.page.sleep(ms, wakeOnKey !== 0); });
// Gives the browser its thread back for as short as it can: a message to itself.
EM_ASYNC_JS(void, page_yield, (), { await Module.page.yieldBriefly(); });
// clang-format on

namespace host {

namespace {

constexpr std::size_t KeyBufferSize = 15;  // what the BIOS buffer held; more keys are lost
constexpr double IdlePollMs = 5;           // longest sleep of a key waiting test that finds no key
constexpr double PastTheSecondMs = 2;      // a poll that watches the clock wakes this long after the second
constexpr double TimerSlackMs = 5;         // a timer may come this late: the rest is yielded for
// A wait that begins this soon after the last one ended continues from that
// one's deadline, so that the time the program spends between its waits
// (drawing, a tone) does not add up over a tune: on the PC it was next to nothing.
constexpr double ChainMs = 20;

class WebHost;
WebHost* running = nullptr;  // the host the page's key events go to

class WebHost final : public Host {
public:
    WebHost() { running = this; }
    ~WebHost() override {
        if (running == this) running = nullptr;
    }

    bool keyWaiting() override;
    KeyStroke readKey() override;
    void waitMs(uint32_t ms) override;
    LocalTime now() override;
    void tone(uint32_t hz) override;
    void fileStored(const char* folder) override;
    void attemptOpen(bool open) override { page_attempt_open(open ? 1 : 0); }
    void finish(int status) override;

    bool take(KeyStroke key) {
        if (keys_.size() >= KeyBufferSize) return false;
        keys_.push_back(key);
        return true;
    }

private:
    void presentIfChanged();
    void setIdle(bool idle);
    void typeAhead();

    std::deque<KeyStroke> keys_;
    window::Shown shown_;
    window::KeptPage kept_;       // the page last presented
    std::vector<uint32_t> rgba_;  // the box presented, as the canvas takes it
    bool waitedSincePoll_ = false;
    bool askedTimeSincePoll_ = false;
    bool idle_ = false;
    bool typedAhead_ = false;
    bool holdFrames_ = false;  // typed-ahead keys are being read: their screens are not shown
    int keysRead_ = 0;
    // The program's own time: its waits, and 1 ms for each key waiting test
    // that finds no key after a wait, as the headless host counts them (a
    // loop that only polls has no counterpart there: its keys are ready).
    double programMs_ = 0;
    double lastDeadline_ = -1e9;  // page_clock_ms() at which the last wait ended
    uint32_t hz_ = 0;
};

// Only what changed since the page last presented is converted and handed
// over: the box around it (all of the page for the first, or when the
// adapter, the size or the background colour changed).
void WebHost::presentIfChanged() {
    if (holdFrames_) return;
    const graph::ScreenView view = graph::visibleScreen();
    if (shown_.matches(view)) return;
    shown_.take(view);
    if (!view.graphicsOn || view.pixels == nullptr || view.width <= 0 || view.height <= 0) {
        kept_.forget();
        page_present(nullptr, 0, 0, 0, 0, 0, 0);
        return;
    }
    const window::Box box = kept_.changedSince(view, false);
    if (box.w <= 0 || box.h <= 0) return;
    // The window's colours (0x00RRGGBB) as the canvas takes them: R, G, B, A in memory.
    const window::ShownColours colours = window::shownColours(view);
    uint32_t rgba[16];
    for (int i = 0; i < 16; ++i) {
        const uint32_t p = colours.pixel[i];
        rgba[i] = 0xFF000000u | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
    }
    const auto w = static_cast<std::size_t>(box.w);
    rgba_.resize(w * static_cast<std::size_t>(box.h));
    for (int y = 0; y < box.h; ++y) {
        const uint8_t* src = view.pixels + static_cast<std::size_t>(box.y + y) * static_cast<std::size_t>(view.width) +
                             static_cast<std::size_t>(box.x);
        uint32_t* dst = rgba_.data() + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x) dst[x] = rgba[src[x] & 15];
    }
    page_present(rgba_.data(), box.x, box.y, box.w, box.h, view.width, view.height);
}

void WebHost::setIdle(bool idle) {
    if (idle == idle_) return;
    idle_ = idle;
    if (idle && holdFrames_) {
        // The typed-ahead keys are all read and the program waits for the
        // user again: from here on its screens are shown.
        holdFrames_ = false;
        presentIfChanged();
    }
    page_state(idle ? 1 : 0, keysRead_, programMs_);
}

// The page's ?test=NAME: the keys a user would type to choose that file,
// given once the program first waits at its menu.
void WebHost::typeAhead() {
    if (typedAhead_) return;
    typedAhead_ = true;
    char name[16] = {};
    if (page_type_ahead(name, sizeof name) <= 0) return;
    auto press = [this](int32_t sym, int32_t place, bool shift) {
        KeyModifiers m;
        m.shift = shift;
        if (auto key = biosKeyOf(sym, place, m)) keys_.push_back(*key);
    };
    press(0, usage::Right, false);
    press(0, usage::Return, false);
    for (const char* p = name; *p != '\0'; ++p) {
        const char c = *p;
        if (c >= 'A' && c <= 'Z') press(c - 'A' + 'a', usage::A + (c - 'A'), true);
        else if (c >= '1' && c <= '9') press(c, usage::N1 + (c - '1'), false);
        else if (c == '0') press(c, usage::N0, false);
        else if (c == '-' || c == '_') press('-', usage::Minus, c == '_');
    }
    press(0, usage::Return, false);
    holdFrames_ = true;
}

bool WebHost::keyWaiting() {
    presentIfChanged();
    if (keys_.empty()) {
        if (waitedSincePoll_) {
            // A loop paced by waits (the tune looks for a key after each
            // note) keeps its timing: the browser only gets its turn.
            page_yield();
        } else {
            if (!typedAhead_) typeAhead();
            if (keys_.empty()) {
                setIdle(true);
                // A loop that watches the time of day (the clock) has nothing
                // to do before its second changes; another may poll again soon.
                page_sleep(askedTimeSincePoll_ ? page_ms_to_next_second() + PastTheSecondMs : IdlePollMs, 1);
            }
        }
    }
    const bool paced = waitedSincePoll_;
    waitedSincePoll_ = false;
    askedTimeSincePoll_ = false;
    if (keys_.empty()) {
        if (paced) programMs_ += 1;
        return false;
    }
    return true;
}

KeyStroke WebHost::readKey() {
    presentIfChanged();
    while (keys_.empty()) {
        setIdle(true);
        page_sleep(-1, 1);
    }
    const KeyStroke key = keys_.front();
    keys_.pop_front();
    ++keysRead_;
    idle_ = false;
    page_state(0, keysRead_, programMs_);
    return key;
}

void WebHost::waitMs(uint32_t ms) {
    waitedSincePoll_ = true;
    programMs_ += ms;
    setIdle(false);
    const double start = page_clock_ms();
    const double deadline = (start - lastDeadline_ < ChainMs ? lastDeadline_ : start) + ms;
    lastDeadline_ = deadline;
    presentIfChanged();
    for (;;) {
        const double left = deadline - page_clock_ms();
        if (left <= 0) break;
        // A timer for most of it, then short turns until the deadline.
        if (left > TimerSlackMs) page_sleep(left - TimerSlackMs, 0);
        else page_yield();
    }
}

LocalTime WebHost::now() {
    askedTimeSincePoll_ = true;
    uint16_t f[8] = {};
    page_local_time(f, programMs_);
    LocalTime t;
    t.year = f[0];
    t.month = static_cast<uint8_t>(f[1]);
    t.day = static_cast<uint8_t>(f[2]);
    t.dayOfWeek = static_cast<uint8_t>(f[3]);
    t.hour = static_cast<uint8_t>(f[4]);
    t.minute = static_cast<uint8_t>(f[5]);
    t.second = static_cast<uint8_t>(f[6]);
    t.hundredths = static_cast<uint8_t>(f[7]);
    return t;
}

void WebHost::tone(uint32_t hz) {
    if (hz == hz_) return;
    hz_ = hz;
    // A tone that follows a wait belongs at that wait's end.
    const double now = page_clock_ms();
    page_tone(hz, now - lastDeadline_ < ChainMs ? lastDeadline_ : now, programMs_);
}

void WebHost::fileStored(const char* folder) {
    const std::string_view f(folder != nullptr ? folder : "");
    if (f == "/store" || f.substr(0, 7) == "/store/") page_store_written();
}

void WebHost::finish(int status) {
    holdFrames_ = false;
    presentIfChanged();
    if (hz_ != 0) tone(0);
    page_finish(status);
}

}  // namespace

std::unique_ptr<Host> makeWebHost() { return std::make_unique<WebHost>(); }

}  // namespace host

// A key press from the page: sym is the US layout's character of the key
// (without Shift), place its USB usage number, mods bit 0 Shift, 1 Ctrl,
// 2 Alt, 3 Caps Lock, 4 Num Lock.  Returns 1 when the key went into the
// buffer, 0 when it gives no BIOS key or the buffer is full.
extern "C" EMSCRIPTEN_KEEPALIVE int khosop_key(int sym, int place, int mods) {
    if (host::running == nullptr) return 0;
    host::KeyModifiers m;
    m.shift = (mods & 1) != 0;
    m.ctrl = (mods & 2) != 0;
    m.alt = (mods & 4) != 0;
    m.capsLock = (mods & 8) != 0;
    m.numLock = (mods & 16) != 0;
    auto key = host::biosKeyOf(sym, place, m);
    return key && host::running->take(*key) ? 1 : 0;
}

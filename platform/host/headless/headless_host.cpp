// The headless host: no window and no sound device.  Keys come from a script,
// time is a virtual clock, the speaker's changes go to a log and the visible
// page to PNG files.  Everything is read from the KHOSOP_* variables.
#include "bios_key_table.h"
#include "host.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos.h"
#include "graph.h"
#include "png_writer.h"
#include "start_time.h"

namespace host {

namespace {

using namespace std::chrono;

// The status of a run whose program still wanted a key when the script had none left; scriptEnded
// throws it.
constexpr int ScriptEndStatus = 75;
// A tone log or a screenshot that could not be written (EX_IOERR).
constexpr int OutputLostStatus = 74;

// A setting from the environment; unset and empty both mean "not given".
std::string_view setting(const char* name) {
    // The view points into the environment itself, so whatever must outlive the constructor is
    // copied into a std::string.
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// Does not return, so callers may use the value they have just tested without an else branch.
[[noreturn]] void bad(const char* variable, std::string_view what, std::string_view value) {
    throw SettingError{"khosop: " + std::string(variable) + ": " + std::string(what) + " \"" + std::string(value) +
                       "\""};
}

template <typename Number>
std::optional<Number> number(std::string_view text) {
    Number n{};
    if (text.empty()) return std::nullopt;
    // The whole text must be the number and fit its type: for uint8_t, "12x", " 5" and "300" all
    // give nothing.
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (err != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// Holds for signed and unsigned char alike: a byte above 127 is either negative or greater than
// 126.
bool printable(char c) { return c >= 32 && c <= 126; }

// ---- keys as the BIOS gives them on a US keyboard ----------------------------

KeyStroke characterKey(char c) { return {static_cast<uint8_t>(c), usScanCode(c)}; }

// Names are matched exactly, case included. What is not in the table may still be F1 to F10 or
// Ctrl-A to Ctrl-Z; anything else gives nothing, and parseScript goes on to try wait: and shot:.
std::optional<KeyStroke> namedKey(std::string_view name) {
    struct Named {
        std::string_view name;
        KeyStroke key;
    };
    static constexpr Named keys[] = {
        {"Enter", {13, 0x1C}},    {"Esc", {27, 0x01}}, {"Tab", {9, 0x0F}},  {"Space", {32, 0x39}},
        {"Backspace", {8, 0x0E}}, {"Ins", {0, 0x52}},  {"Del", {0, 0x53}},  {"Home", {0, 0x47}},
        {"End", {0, 0x4F}},       {"PgUp", {0, 0x49}}, {"PgDn", {0, 0x51}}, {"Left", {0, 0x4B}},
        {"Right", {0, 0x4D}},     {"Up", {0, 0x48}},   {"Down", {0, 0x50}}, {"KP4", {'4', 0x4B}},
        {"KP6", {'6', 0x4D}},
    };
    for (const Named& k : keys)
        if (k.name == name) return k.key;
    if (name.size() >= 2 && name[0] == 'F') {
        // The test on name[1] refuses a leading zero such as F01. F10 gives 0x3B + 10 - 1 = 0x44.
        if (auto n = number<unsigned>(name.substr(1)); n && *n >= 1 && *n <= 10 && name[1] != '0')
            return KeyStroke{0, static_cast<uint8_t>(0x3B + *n - 1)};
    }
    if (name.size() == 6 && name.substr(0, 5) == "Ctrl-" && name[5] >= 'A' && name[5] <= 'Z')
        return KeyStroke{static_cast<uint8_t>(name[5] - 'A' + 1), usScanCode(static_cast<char>(name[5] - 'A' + 'a'))};
    return std::nullopt;
}

// ---- the key script ------------------------------------------------------

struct ScriptItem {
    // The kind decides which field below counts: key for Key, ms for Wait, path for Shot. The
    // others keep their empty values.
    enum class Kind : uint8_t { Key, Wait, Shot } kind = Kind::Key;
    KeyStroke key;
    uint32_t ms = 0;
    std::string path;
};

// Adds one key per character, so a quoted text of five characters takes five readKey calls. The
// token serves only the error message. A line break or tab inside the quotes is refused as not
// printable.
void addText(std::deque<ScriptItem>& script, std::string_view text, std::string_view token) {
    for (char c : text) {
        if (!printable(c)) bad("KHOSOP_KEYS", "text may hold printable ASCII characters only, not", token);
        script.push_back({ScriptItem::Kind::Key, characterKey(c), 0, {}});
    }
}

// A token that starts with a quote followed by a non-blank is text to the next
// quote, blanks included; a quote standing alone is the quote key.
std::deque<ScriptItem> parseScript(std::string_view text) {
    constexpr const char* var = "KHOSOP_KEYS";
    std::deque<ScriptItem> script;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // The end of a quoted part that opens at `open`; the quote must be followed by a blank or the end.
    auto closeQuote = [&](std::size_t open, std::size_t tokenStart) {
        // The next quote closes the text, so quoted text cannot hold a quote itself; that key has
        // to be given as a token of its own.
        std::size_t close = text.find('"', open + 1);
        if (close == std::string_view::npos) bad(var, "unclosed quote in", text.substr(tokenStart));
        if (close + 1 < n && !blank(text[close + 1])) {
            // Runs on to the next blank so that the message shows the whole faulty token.
            std::size_t end = close + 1;
            while (end < n && !blank(text[end])) ++end;
            bad(var, "text after the closing quote in", text.substr(tokenStart, end - tokenStart));
        }
        return close;
    };
    while (i < n) {
        if (blank(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        // A quote before a blank or the end fails this test and becomes a one-character token
        // below. An empty pair of quotes passes it and adds no keys.
        if (text[i] == '"' && i + 1 < n && !blank(text[i + 1])) {
            std::size_t close = closeQuote(i, start);
            addText(script, text.substr(i + 1, close - i - 1), text.substr(start, close + 1 - start));
            i = close + 1;
            continue;
        }
        std::size_t end = i;
        while (end < n && !blank(text[end])) ++end;
        std::string_view token = text.substr(start, end - start);
        // Set before the branches, so each of them resumes after the token; the quoted shot moves
        // it again, since its path may hold blanks and reach past this end.
        i = end;

        if (token.substr(0, 6) == "shot:\"") {
            // The quote is at start + 5 and the path begins at start + 6. For shot:"" the closing
            // quote is at start + 6 too, so the length is 0 and the item is refused.
            std::size_t close = closeQuote(start + 5, start);
            std::string_view path = text.substr(start + 6, close - start - 6);
            if (path.empty()) bad(var, "shot: needs a file name, not", text.substr(start, close + 1 - start));
            script.push_back({ScriptItem::Kind::Shot, {}, 0, std::string(path)});
            i = close + 1;
        } else if (token.size() == 1) {
            if (!printable(token[0])) bad(var, "unknown key", token);
            script.push_back({ScriptItem::Kind::Key, characterKey(token[0]), 0, {}});
        } else if (auto key = namedKey(token)) {
            script.push_back({ScriptItem::Kind::Key, *key, 0, {}});
        } else if (token.substr(0, 5) == "wait:") {
            auto ms = number<uint32_t>(token.substr(5));
            if (!ms) bad(var, "wait: needs a number of milliseconds, not", token);
            script.push_back({ScriptItem::Kind::Wait, {}, *ms, {}});
        } else if (token.substr(0, 5) == "shot:") {
            if (token.size() == 5) bad(var, "shot: needs a file name, not", token);
            script.push_back({ScriptItem::Kind::Shot, {}, 0, std::string(token.substr(5))});
        } else {
            bad(var, "unknown key", token);
        }
    }
    return script;
}

// ---- planned faults ----------------------------------------------------------

struct PlannedFault {
    FileOperation op;
    std::string name;
    Fault fault;
    // A fault strikes once. Two equal entries therefore fail two successive matching operations.
    bool used = false;
};

constexpr uint8_t MaxFaultCode = 255 - 150;

std::vector<PlannedFault> parseFaults(std::string_view text) {
    std::vector<PlannedFault> faults;
    // Without this, no setting at all would be taken for one empty entry and refused, as the empty
    // entry after a trailing comma is.
    if (text.empty()) return faults;
    std::size_t from = 0;
    while (true) {
        std::size_t comma = text.find(',', from);
        std::string_view entry =
            text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
        while (!entry.empty() && blank(entry.front())) entry.remove_prefix(1);
        while (!entry.empty() && blank(entry.back())) entry.remove_suffix(1);
        // Throws, so the checks below can go on as if the value were good once they are past it.
        auto refuse = [&](const char* why) {
            throw SettingError{"khosop: KHOSOP_FAULTS: bad entry \"" + std::string(entry) + "\": " + why +
                               " (OPERATION:NAME:CODE:DRIVE[:FLAGS])"};
        };
        std::vector<std::string_view> fields;
        // Every colon separates fields, also one inside NAME: open:C:\X:2:0 has five fields and is
        // refused because \X is no number for CODE. Empty fields are kept, so a missing NAME is
        // found by its own check.
        for (std::size_t at = 0;;) {
            std::size_t colon = entry.find(':', at);
            fields.push_back(entry.substr(at, colon == std::string_view::npos ? std::string_view::npos : colon - at));
            if (colon == std::string_view::npos) break;
            at = colon + 1;
        }
        if (fields.size() < 4 || fields.size() > 5) refuse("it needs 4 or 5 fields");
        PlannedFault f{};
        if (fields[0] == "open") f.op = FileOperation::Open;
        else if (fields[0] == "create") f.op = FileOperation::Create;
        else if (fields[0] == "read") f.op = FileOperation::Read;
        else if (fields[0] == "write") f.op = FileOperation::Write;
        else refuse("OPERATION must be open, create, read or write");
        if (fields[1].empty()) refuse("NAME is empty");
        f.name = fields[1];
        // A fault nobody answers ends the run as run-time error 150 + CODE,
        // which is its exit status: beyond 255 it would wrap round.
        auto code = number<uint8_t>(fields[2]);
        if (!code || *code > MaxFaultCode) refuse("CODE must be a number 0..105 (run-time error 150 + CODE)");
        auto drive = number<uint8_t>(fields[3]);
        if (!drive) refuse("DRIVE must be a number 0..255 (0 = A)");
        // Starts as 0 for an entry of four fields. A fifth field replaces it, and then an empty or
        // bad one leaves nothing and is refused.
        std::optional<uint8_t> flags = uint8_t{0};
        if (fields.size() == 5) flags = number<uint8_t>(fields[4]);
        if (!flags) refuse("FLAGS must be a number 0..255");
        f.fault = {*code, *drive, *flags};
        faults.push_back(std::move(f));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return faults;
}

// Changes ASCII letters only; other bytes must be equal for names to match.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// A planned name without a directory matches the file's own name in any
// directory; one that ends in a separator names a folder, and matches every
// file in it.
bool namesFile(std::string_view planned, std::string_view given) {
    if (sameNoCase(planned, given)) return true;
    if (!planned.empty() && (planned.back() == '\\' || planned.back() == '/')) {
        std::size_t cut = given.find_last_of("\\/");
        return cut != std::string_view::npos && sameNoCase(planned.substr(0, planned.size() - 1), given.substr(0, cut));
    }
    // A planned name with a directory or drive had to match in full above; only a bare name goes
    // on to be compared with the last part of the given one.
    if (planned.find_first_of("\\/:") != std::string_view::npos) return false;
    std::size_t cut = given.find_last_of("\\/:");
    return cut != std::string_view::npos && sameNoCase(planned, given.substr(cut + 1));
}

// ---- the host --------------------------------------------------------------

class HeadlessHost : public Host {
public:
    HeadlessHost();
    // Covers a run that ends without finish. After finish it does nothing, since toneLog_ is null
    // by then.
    ~HeadlessHost() override { closeToneLog(); }

    bool keyWaiting() override;
    KeyStroke readKey() override;
    // Returns at once: only the virtual clock moves, and with it now() and the script's waits.
    void waitMs(uint32_t ms) override { clockMs_ += ms; }
    LocalTime now() override;
    void tone(uint32_t hz) override;
    std::optional<Fault> takeFault(FileOperation op, const char* name) override;
    void finish(int status) override;

private:
    // Works through the script's head up to the next key: writes shots, and
    // lets waits pass (blocking: by moving the clock on).  True: a key is next.
    bool reachKey(bool blocking);
    void popHead();
    [[noreturn]] void scriptEnded();
    void writeShot(const std::string& path, const char* origin);
    void writeFinalShot();
    void closeToneLog();
    void toneLogFailed();

    std::deque<ScriptItem> script_;
    uint64_t headSinceMs_ = 0;  // when the head of the script became the head
    std::string screenshot_;
    bool finalShotDone_ = false;
    sys_seconds start_;
    uint64_t clockMs_ = 0;
    uint64_t idleLimit_ = 60000;
    // Counts over the whole run and is not reset, but only starts once the script is empty.
    uint64_t idleTests_ = 0;
    std::FILE* toneLog_ = nullptr;
    std::string toneLogPath_;
    bool outputLost_ = false;  // a tone log or a screenshot that could not be written
    uint32_t toneHz_ = 0;
    std::vector<PlannedFault> faults_;
    // The screen's generation when the host was made; writeShot compares with it to tell whether
    // graphics were ever started.
    uint64_t startGeneration_ = 0;
};

HeadlessHost::HeadlessHost() {
    script_ = parseScript(setting("KHOSOP_KEYS"));
    start_ = parseStartTime(setting("KHOSOP_TIME"));
    faults_ = parseFaults(setting("KHOSOP_FAULTS"));
    if (std::string_view idle = setting("KHOSOP_IDLE_MS"); !idle.empty()) {
        auto n = number<uint64_t>(idle);
        if (!n) bad("KHOSOP_IDLE_MS", "must be a whole number of key waiting tests, not", idle);
        // With 0 the first key test after the script has run out ends the run.
        idleLimit_ = *n;
    }
    screenshot_ = setting("KHOSOP_SCREENSHOT");
    // Opened after the other settings are read: a bad one throws before this file is emptied, and
    // the destructor that closes it would not run for a constructor that throws.
    if (std::string tones(setting("KHOSOP_TONES")); !tones.empty()) {
        toneLog_ = std::fopen(tones.c_str(), "w");
        toneLogPath_ = tones;
        if (toneLog_ == nullptr) bad("KHOSOP_TONES", "cannot write the file", tones);
    }
    startGeneration_ = graph::visibleScreen().generation;
}

// Stamps the new head with the current time, from which a wait is counted. References to the old
// head are invalid afterwards.
void HeadlessHost::popHead() {
    script_.pop_front();
    headSinceMs_ = clockMs_;
}

bool HeadlessHost::reachKey(bool blocking) {
    while (!script_.empty()) {
        ScriptItem& head = script_.front();
        switch (head.kind) {
            case ScriptItem::Kind::Key: return true;
            case ScriptItem::Kind::Shot: {
                // The path is moved out first because popHead destroys the item that head refers
                // to.
                std::string path = std::move(head.path);
                popHead();
                writeShot(path, "shot");
                break;
            }
            case ScriptItem::Kind::Wait: {
                // A wait of 500 that became the head at 1000 is due at 1500. If the program has
                // already moved the clock to 1600, it passes at once and the next item counts from
                // 1600.
                const uint64_t due = headSinceMs_ + head.ms;
                if (clockMs_ < due) {
                    if (!blocking) return false;
                    clockMs_ = due;
                }
                popHead();
                break;
            }
        }
    }
    return false;
}

bool HeadlessHost::keyWaiting() {
    if (reachKey(false)) return true;
    // Each failed test costs one millisecond; otherwise a program that only polls for a key would
    // never see a scripted wait end.
    clockMs_ += 1;
    if (script_.empty() && ++idleTests_ > idleLimit_) scriptEnded();
    return false;
}

KeyStroke HeadlessHost::readKey() {
    // Unlike keyWaiting this allows no idle time: with no key left the run ends here, so the front
    // item below is always a key.
    if (!reachKey(true)) scriptEnded();
    KeyStroke key = script_.front().key;
    popHead();
    return key;
}

LocalTime HeadlessHost::now() {
    const sys_time<milliseconds> t = start_ + milliseconds(clockMs_);
    // Splitting off whole days carries past midnight: a start at 23:59:59 with the clock at 1500
    // gives the next day, 00:00:00 and 50 hundredths.
    const sys_days date = floor<days>(t);
    const year_month_day ymd{date};
    const hh_mm_ss<milliseconds> time{t - date};
    LocalTime out;
    out.year = static_cast<uint16_t>(static_cast<int>(ymd.year()));
    out.month = static_cast<uint8_t>(static_cast<unsigned>(ymd.month()));
    out.day = static_cast<uint8_t>(static_cast<unsigned>(ymd.day()));
    // c_encoding counts from Sunday as 0.
    out.dayOfWeek = static_cast<uint8_t>(weekday{date}.c_encoding());
    out.hour = static_cast<uint8_t>(time.hours().count());
    out.minute = static_cast<uint8_t>(time.minutes().count());
    out.second = static_cast<uint8_t>(time.seconds().count());
    out.hundredths = static_cast<uint8_t>(time.subseconds().count() / 10);
    return out;
}

void HeadlessHost::tone(uint32_t hz) {
    // Only changes reach the log: 440, 440, 0 makes two lines, each with the clock in milliseconds
    // and the frequency. A first call with 0 is no change, as toneHz_ starts at 0.
    if (hz == toneHz_) return;
    toneHz_ = hz;
    if (toneLog_ == nullptr) return;
    // A run that dies still leaves what it played.
    if (std::fprintf(toneLog_, "%llu %lu\n", static_cast<unsigned long long>(clockMs_),
                     static_cast<unsigned long>(hz)) < 0 ||
        std::fflush(toneLog_) != 0)
        toneLogFailed();
}

// Said once; the log is given up and the run ends with OutputLostStatus.
void HeadlessHost::toneLogFailed() {
    // Saved first, since the calls that follow may change errno.
    const int err = errno;
    std::fprintf(stderr, "khosop: KHOSOP_TONES: cannot write \"%s\": %s\n", toneLogPath_.c_str(), std::strerror(err));
    std::fclose(toneLog_);
    toneLog_ = nullptr;
    outputLost_ = true;
}

std::optional<Fault> HeadlessHost::takeFault(FileOperation op, const char* name) {
    for (PlannedFault& f : faults_) {
        // Entries are tried in the order given. A null name counts as empty and matches none,
        // because parseFaults refuses an empty NAME.
        if (!f.used && f.op == op && namesFile(f.name, name != nullptr ? name : "")) {
            f.used = true;
            return f.fault;
        }
    }
    return std::nullopt;
}

// Ends the run by exception from inside a key call, after the final screenshot has been taken.
void HeadlessHost::scriptEnded() {
    writeFinalShot();
    std::fputs("key script ended\n", stderr);
    std::fflush(stderr);
    throw dos::ProgramExit{ScriptEndStatus};
}

// An output that could not be written makes the run's status
// OutputLostStatus, whatever its own: what the run was for is lost.
void HeadlessHost::finish(int status) {
    (void)status;
    // Both outputs are completed before the flag is tested, because either step may set it.
    writeFinalShot();
    closeToneLog();
    if (outputLost_) throw dos::ProgramExit{OutputLostStatus};
}

void HeadlessHost::writeFinalShot() {
    if (finalShotDone_) return;
    // Set before writing, so a failed final shot is not tried again.
    finalShotDone_ = true;
    if (!screenshot_.empty()) writeShot(screenshot_, "KHOSOP_SCREENSHOT");
}

void HeadlessHost::writeShot(const std::string& path, const char* origin) {
    const graph::ScreenView view = graph::visibleScreen();
    // Graphics never started: there is no page to show, so no file is written.
    if (!view.graphicsOn && view.generation == startGeneration_) return;
    std::string error;
    if (!writeScreenPng(path, view, error)) {
        std::fprintf(stderr, "khosop: %s: cannot write \"%s\": %s\n", origin, path.c_str(), error.c_str());
        outputLost_ = true;
    }
}

void HeadlessHost::closeToneLog() {
    if (toneLog_ == nullptr) return;
    if (std::ferror(toneLog_) != 0 || std::fflush(toneLog_) != 0) {
        toneLogFailed();
        return;
    }
    // Cleared before fclose, which ends the stream even when it fails. That is also why
    // toneLogFailed, which closes the log itself, cannot be used for this error.
    std::FILE* log = toneLog_;
    toneLog_ = nullptr;
    if (std::fclose(log) != 0) {
        const int err = errno;
        std::fprintf(stderr, "khosop: KHOSOP_TONES: cannot write \"%s\": %s\n", toneLogPath_.c_str(),
                     std::strerror(err));
        outputLost_ = true;
    }
}

}  // namespace

// The constructor reads the settings, so a bad one leaves here as a SettingError.
std::unique_ptr<Host> makeHeadlessHost() { return std::make_unique<HeadlessHost>(); }

}  // namespace host

/*
 * Runs code under test without a real keyboard, clock or speaker. Tests queue keys and planned
 * faults; reads and matching file operations use them up in order, and time passes only through
 * waits and unsuccessful key polls.
 */
#include "support/fake_host.h"

#include <cctype>
#include <memory>

bool FakeHost::keyWaiting() {
    if (!keys.empty()) return true;
    // A poll that finds nothing costs 1 ms, so a loop polling until a deadline comes to its end.
    clockMs += 1;
    return false;
}

host::KeyStroke FakeHost::readKey() {
    // Runs even for the read that then throws KeysRanOut, so the last screen can still be
    // inspected.
    if (onRead) onRead();
    if (keys.empty()) throw KeysRanOut{};
    host::KeyStroke k = keys.front();
    keys.pop_front();
    return k;
}

host::LocalTime FakeHost::now() {
    host::LocalTime t = start;
    // Only the time of day moves: past midnight the hour wraps to 0 and the date stays.
    uint64_t seconds = t.hour * 3600ULL + t.minute * 60ULL + t.second + clockMs / 1000;
    t.hour = static_cast<uint8_t>(seconds / 3600 % 24);
    t.minute = static_cast<uint8_t>(seconds / 60 % 60);
    t.second = static_cast<uint8_t>(seconds % 60);
    t.hundredths = static_cast<uint8_t>(clockMs % 1000 / 10);
    return t;
}

void FakeHost::type(const char* text) {
    for (; *text; ++text) keys.push_back({static_cast<uint8_t>(*text), 0});
}

FakeHost& installFakeHost() {
    if (host::installed()) host::uninstall();
    auto h = std::make_unique<FakeHost>();
    FakeHost& ref = *h;
    host::install(std::move(h));
    return ref;
}

void removeFakeHost() {
    if (host::installed()) host::uninstall();
}

std::optional<host::Fault> takePlannedFault(std::vector<PlannedFault>& faults, host::FileOperation op,
                                            const char* name) {
    auto sameName = [](const std::string& a, const char* b) {
        std::size_t i = 0;
        for (; i < a.size() && b[i] != '\0'; ++i)
            if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
                return false;
        // Both names must end together, or a mere prefix would match.
        return i == a.size() && b[i] == '\0';
    };
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->op == op && sameName(it->name, name)) {
            host::Fault f = it->fault;
            faults.erase(it);
            return f;
        }
    }
    return std::nullopt;
}

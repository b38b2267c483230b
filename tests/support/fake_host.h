// A host for in-process tests: keys from a queue, a virtual clock moved by
// waits and polls, and a log of the speaker's changes.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host.h"

// A critical error a test plans for a file operation: taken once, by the
// operation and the name without regard to case.
struct PlannedFault {
    host::FileOperation op;
    std::string name;
    host::Fault fault;
};
std::optional<host::Fault> takePlannedFault(std::vector<PlannedFault>& faults, host::FileOperation op,
                                            const char* name);

class FakeHost : public host::Host {
public:
    std::deque<host::KeyStroke> keys;
    std::vector<std::pair<uint64_t, uint32_t>> tones;  // (virtual ms, hz)
    uint64_t clockMs = 0;
    host::LocalTime start{2024, 3, 5, 2, 9, 5, 7, 0};
    // Called at each key read, before the key is taken (e.g. to look at the screen).
    std::function<void()> onRead;

    bool keyWaiting() override;
    host::KeyStroke readKey() override;
    void waitMs(uint32_t ms) override { clockMs += ms; }
    host::LocalTime now() override;
    void tone(uint32_t hz) override { tones.emplace_back(clockMs, hz); }

    void type(const char* text);
    void press(uint8_t ch, uint8_t scan) { keys.push_back({ch, scan}); }
};

// Installs a fresh FakeHost for the test and removes it afterwards.
FakeHost& installFakeHost();
void removeFakeHost();

// Thrown by FakeHost::readKey when its queue is empty, to end the code under test.
struct KeysRanOut {};

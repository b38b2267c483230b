// A host that keeps a virtual clock moved only by the program's waits,
// records each change of the speaker, and offers keys from given moments on.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "host.h"

struct ToneChange {
    uint64_t at;  // virtual ms
    uint32_t hz;  // 0: off
    bool operator==(const ToneChange&) const = default;
};

class ToneHost : public host::Host {
public:
    struct PendingKey {
        uint64_t from;
        host::KeyStroke key;
    };

    uint64_t clock = 0;
    uint32_t speaker = 0;
    std::vector<ToneChange> changes;
    std::deque<PendingKey> keys;

    bool keyWaiting() override { return !keys.empty() && keys.front().from <= clock; }
    host::KeyStroke readKey() override {
        if (keys.empty()) throw std::logic_error("the program waits for a key that never comes");
        if (keys.front().from > clock) clock = keys.front().from;
        host::KeyStroke k = keys.front().key;
        keys.pop_front();
        return k;
    }
    void waitMs(uint32_t ms) override { clock += ms; }
    host::LocalTime now() override { return {}; }
    void tone(uint32_t hz) override {
        if (hz == speaker) return;
        speaker = hz;
        changes.push_back({clock, hz});
    }
};

// Installs a fresh ToneHost for each test.
class ToneTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto h = std::make_unique<ToneHost>();
        fake = h.get();
        host::install(std::move(h));
    }
    void TearDown() override { host::uninstall(); }

    ToneHost* fake = nullptr;
};

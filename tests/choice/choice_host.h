// Keys, speaker and planned critical errors for the choice screens' tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_internal.h"
#include "host.h"
#include "support/fake_host.h"

class ChoiceHost : public FakeHost {
public:
    std::vector<PlannedFault> faults;
    std::vector<uint32_t> sounded;         // each tone started, in order
    std::function<void(uint32_t)> onTone;  // called as a tone starts

    void tone(uint32_t hz) override {
        FakeHost::tone(hz);
        if (hz == 0) return;
        sounded.push_back(hz);
        if (onTone) onTone(hz);
    }
    std::optional<host::Fault> takeFault(host::FileOperation op, const char* name) override {
        return takePlannedFault(faults, op, name);
    }
    int count(uint32_t hz) const {
        int n = 0;
        for (uint32_t t : sounded) n += t == hz;
        return n;
    }

    void key(char c) { press(static_cast<uint8_t>(c), 0); }
    void extended(uint8_t scan) { press(0, scan); }
};

inline ChoiceHost& installChoiceHost() {
    if (host::installed()) host::uninstall();
    dos::internal::resetState();
    auto h = std::make_unique<ChoiceHost>();
    ChoiceHost& ref = *h;
    host::install(std::move(h));
    return ref;
}

inline constexpr uint32_t RejectionHz = 1500;
inline constexpr uint32_t AttentionHz = 440;

// Scan codes of keys that have no character.
namespace scan {
inline constexpr uint8_t F1 = 0x3B, F7 = 0x41, Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D,
                         End = 0x4F, Down = 0x50, Ins = 0x52, Del = 0x53;
}

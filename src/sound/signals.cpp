#include "sound/signals.h"

#include "dos.h"

namespace {

void beep(uint16_t hz, uint16_t ms) {
    dos::sound(hz);
    dos::delay(ms);
    dos::noSound();
}

}  // namespace

void attentionSignal() { beep(440, 100); }

void rejectionClick() { beep(1500, 50); }

void playTone(int16_t base, int16_t factor, uint16_t ms) {
    // The product wraps in 16 bits and the division truncates, as the
    // program's integer arithmetic always did.
    auto product = static_cast<int16_t>(base * factor);
    auto hz = static_cast<int16_t>(product / 2);
    dos::sound(static_cast<uint16_t>(hz));
    dos::delay(ms);
}

// The two short speaker signals and the general tone routine.  All block
// until their time is over; none looks at the keyboard.
#pragma once

#include <cstdint>

// 440 Hz for 100 ms, then silence: before a message box or a question, and
// for an editing key the line editor refuses.
void attentionSignal();

// 1500 Hz for 50 ms, then silence: a typed character the line editor does not accept.
void rejectionClick();

// Starts base * factor / 2 Hz (16-bit integer arithmetic, the remainder
// dropped), waits ms and returns with the tone still on; the caller stops it.
void playTone(int16_t base, int16_t factor, uint16_t ms);

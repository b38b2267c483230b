// Keys read through the console, as the message boxes and dialogs read them.
#pragma once

#include <cstdint>

// The character of the next key; an extended key is read whole (its 0 and
// its scan code) and gives 0, so that its scan code is never taken for a
// character.
uint8_t readWholeKey();

// Reads keys until the wanted character comes; all others are ignored.
void waitForCharacter(uint8_t wanted);

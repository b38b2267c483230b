// SDL key presses as the BIOS keyboard service (interrupt 16h, function 00h)
// reports them on a US keyboard: character code and scan code.
#pragma once

#include "host.h"

#include <cstdint>
#include <optional>

namespace host::window {

// sym, scancode and mod are SDL's SDL_Keycode, SDL_Scancode and SDL_Keymod.
// The character follows the key's symbol (so letters follow the layout),
// the scan code the key's place on the keyboard.  Keys the BIOS passes over
// (modifiers alone, F11, Ctrl with most keys) give nothing.
std::optional<KeyStroke> biosKey(int32_t sym, int32_t scancode, uint16_t mod);

}  // namespace host::window

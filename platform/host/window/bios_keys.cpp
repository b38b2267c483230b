/*
 * Reduces SDL's modifier bits to the five flags the shared key table takes and leaves the choice
 * of character and scan code to biosKeyOf, whose empty answer passes through unchanged.
 */
#include "window/bios_keys.h"

#include <SDL.h>

#include "bios_key_table.h"

namespace host::window {

// SDL's scancodes are the USB usage numbers the shared table is written in.
static_assert(SDL_SCANCODE_A == usage::A && SDL_SCANCODE_RETURN == usage::Return && SDL_SCANCODE_F1 == usage::F1 &&
              SDL_SCANCODE_UP == usage::Up && SDL_SCANCODE_KP_DIVIDE == usage::KpDivide &&
              SDL_SCANCODE_KP_0 == usage::Kp0 && SDL_SCANCODE_NONUSBACKSLASH == usage::NonUsBackslash);

std::optional<KeyStroke> biosKey(int32_t sym, int32_t scancode, uint16_t mod) {
    KeyModifiers m;
    // The Shift, Ctrl and Alt masks each cover the left and the right key, so either one sets the
    // flag.
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_ALT) != 0;
    m.capsLock = (mod & KMOD_CAPS) != 0;
    m.numLock = (mod & KMOD_NUM) != 0;
    return biosKeyOf(sym, scancode, m);
}

}  // namespace host::window

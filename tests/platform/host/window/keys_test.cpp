// SDL key presses to the BIOS's character and scan code, US keyboard.
#include "window/bios_keys.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

namespace {

// A table of key presses is run through biosKey, which turns an SDL key symbol, its place on the
// keyboard and the modifier state into a BIOS keystroke or into nothing. The character follows the
// symbol and the scan code follows the place, while the modifiers can change either. The single
// test walks the rows and compares the answer with the one each row expects.
struct KeyCase {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode place;
    uint16_t mod;
    // When this is false, biosKey must return an empty optional, and the two numbers after it are
    // not looked at.
    bool gives;
    // Character 0 marks a key that has just a scan code, such as the arrows.
    int ch, scan;
};

// SDL reports these as bits that can be joined. For Shift, Ctrl and Alt the left key stands in the
// table; Caps and Num are the lock states, not the keys being held.
constexpr uint16_t Shift = KMOD_LSHIFT, Ctrl = KMOD_LCTRL, Alt = KMOD_LALT, Caps = KMOD_CAPS, Num = KMOD_NUM;

// Caps Lock and Shift cancel each other on letters, as Num Lock and Shift do on keypad digits.
// Ctrl turns a letter into its number in the alphabet, so Ctrl-Z gives 26, and Shift does not
// alter that. With a modifier, function keys move to other scan codes: F1 goes from 0x3B to 0x54
// with Shift. The rows at the end give no keystroke, among them Ctrl-Up, although Ctrl-Left has
// one.
const KeyCase keyCases[] = {
    {"a", SDLK_a, SDL_SCANCODE_A, 0, true, 'a', 0x1E},
    {"Shift-a", SDLK_a, SDL_SCANCODE_A, Shift, true, 'A', 0x1E},
    {"a, Caps Lock", SDLK_a, SDL_SCANCODE_A, Caps, true, 'A', 0x1E},
    {"Shift-a, Caps Lock", SDLK_a, SDL_SCANCODE_A, Caps | Shift, true, 'a', 0x1E},
    {"y with Caps Lock and Num Lock", SDLK_y, SDL_SCANCODE_Y, Caps | Num, true, 'Y', 0x15},
    {"z where US has y: character by symbol, scan by place", SDLK_z, SDL_SCANCODE_Y, 0, true, 'z', 0x15},
    {"0", SDLK_0, SDL_SCANCODE_0, 0, true, '0', 0x0B},
    {"Shift-1", SDLK_1, SDL_SCANCODE_1, Shift, true, '!', 0x02},
    {"Shift-/", SDLK_SLASH, SDL_SCANCODE_SLASH, Shift, true, '?', 0x35},
    {"Shift-'", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, Shift, true, '"', 0x28},
    {".", SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0, true, '.', 0x34},
    {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, true, ' ', 0x39},
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, true, 13, 0x1C},
    {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, Num, true, 13, 0x1C},
    {"Ctrl-Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, Ctrl, true, 10, 0x1C},
    {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, true, 27, 0x01},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, true, 9, 0x0F},
    {"Shift-Tab", SDLK_TAB, SDL_SCANCODE_TAB, Shift, true, 0, 0x0F},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, true, 8, 0x0E},
    {"Ctrl-A", SDLK_a, SDL_SCANCODE_A, Ctrl, true, 1, 0x1E},
    {"Ctrl-C", SDLK_c, SDL_SCANCODE_C, Ctrl, true, 3, 0x2E},
    {"Ctrl-Z with Shift", SDLK_z, SDL_SCANCODE_Z, Ctrl | Shift, true, 26, 0x2C},
    {"Alt-X", SDLK_x, SDL_SCANCODE_X, Alt, true, 0, 0x2D},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, true, 0, 0x4B},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, Num, true, 0, 0x4D},
    {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, true, 0, 0x48},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, true, 0, 0x50},
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, true, 0, 0x47},
    {"End", SDLK_END, SDL_SCANCODE_END, 0, true, 0, 0x4F},
    {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, true, 0, 0x49},
    {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, true, 0, 0x51},
    {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, true, 0, 0x52},
    {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, true, 0, 0x53},
    {"Ctrl-Left", SDLK_LEFT, SDL_SCANCODE_LEFT, Ctrl, true, 0, 0x73},
    {"Ctrl-PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, Ctrl, true, 0, 0x76},
    {"keypad 4, Num Lock", SDLK_KP_4, SDL_SCANCODE_KP_4, Num, true, '4', 0x4B},
    {"keypad 6, Num Lock", SDLK_KP_6, SDL_SCANCODE_KP_6, Num, true, '6', 0x4D},
    {"keypad 4 is Left", SDLK_KP_4, SDL_SCANCODE_KP_4, 0, true, 0, 0x4B},
    {"Shift-keypad 4, Num Lock: Left", SDLK_KP_4, SDL_SCANCODE_KP_4, Num | Shift, true, 0, 0x4B},
    {"Shift-keypad 6: the digit", SDLK_KP_6, SDL_SCANCODE_KP_6, Shift, true, '6', 0x4D},
    {"keypad 9 is PgUp", SDLK_KP_9, SDL_SCANCODE_KP_9, 0, true, 0, 0x49},
    {"keypad 0 is Ins", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, true, 0, 0x52},
    {"keypad full stop, Num Lock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, Num, true, '.', 0x53},
    {"keypad minus", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, true, '-', 0x4A},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, true, 0, 0x3B},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, true, 0, 0x44},
    {"Shift-F1", SDLK_F1, SDL_SCANCODE_F1, Shift, true, 0, 0x54},
    {"Ctrl-F2", SDLK_F2, SDL_SCANCODE_F2, Ctrl, true, 0, 0x5F},
    {"Alt-F10", SDLK_F10, SDL_SCANCODE_F10, Alt, true, 0, 0x71},
    {"keypad 5 without Num Lock", SDLK_KP_5, SDL_SCANCODE_KP_5, 0, false, 0, 0},
    {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, false, 0, 0},
    {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, Shift, false, 0, 0},
    {"Ctrl-Up", SDLK_UP, SDL_SCANCODE_UP, Ctrl, false, 0, 0},
};

}  // namespace

TEST(BiosKeys, UsKeyboardTable) {
    for (const KeyCase& k : keyCases) {
        SCOPED_TRACE(k.what);
        std::optional<host::KeyStroke> got = host::window::biosKey(k.sym, k.place, k.mod);
        // This must stop the test on a mismatch, since the lines below read through the optional.
        // Rows after the failing one are then not tried.
        ASSERT_EQ(got.has_value(), k.gives);
        // For a row without a keystroke the empty answer is the whole check.
        if (!k.gives) continue;
        EXPECT_EQ(got->ch, k.ch);
        EXPECT_EQ(got->scan, k.scan);
    }
}

#include "window/bios_keys.h"

#include <SDL.h>

#include <cstring>

namespace host::window {

namespace {

// Scan codes of the US keyboard, by key position.
uint8_t scanOf(SDL_Scancode sc) {
    static constexpr uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return letters[sc - SDL_SCANCODE_A];
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return static_cast<uint8_t>(0x02 + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return static_cast<uint8_t>(0x3B + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_ESCAPE: return 0x01;
        case SDL_SCANCODE_MINUS: return 0x0C;
        case SDL_SCANCODE_EQUALS: return 0x0D;
        case SDL_SCANCODE_BACKSPACE: return 0x0E;
        case SDL_SCANCODE_TAB: return 0x0F;
        case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
        case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 0x1C;
        case SDL_SCANCODE_SEMICOLON: return 0x27;
        case SDL_SCANCODE_APOSTROPHE: return 0x28;
        case SDL_SCANCODE_GRAVE: return 0x29;
        case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return 0x2B;
        case SDL_SCANCODE_COMMA: return 0x33;
        case SDL_SCANCODE_PERIOD: return 0x34;
        case SDL_SCANCODE_SLASH: case SDL_SCANCODE_KP_DIVIDE: return 0x35;
        case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
        case SDL_SCANCODE_SPACE: return 0x39;
        case SDL_SCANCODE_HOME: case SDL_SCANCODE_KP_7: return 0x47;
        case SDL_SCANCODE_UP: case SDL_SCANCODE_KP_8: return 0x48;
        case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_KP_9: return 0x49;
        case SDL_SCANCODE_KP_MINUS: return 0x4A;
        case SDL_SCANCODE_LEFT: case SDL_SCANCODE_KP_4: return 0x4B;
        case SDL_SCANCODE_KP_5: return 0x4C;
        case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_KP_6: return 0x4D;
        case SDL_SCANCODE_KP_PLUS: return 0x4E;
        case SDL_SCANCODE_END: case SDL_SCANCODE_KP_1: return 0x4F;
        case SDL_SCANCODE_DOWN: case SDL_SCANCODE_KP_2: return 0x50;
        case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_KP_3: return 0x51;
        case SDL_SCANCODE_INSERT: case SDL_SCANCODE_KP_0: return 0x52;
        case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_PERIOD: return 0x53;
        case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
        default: return 0;
    }
}

// Keypad digits and full stop, in scancode order KP_1 .. KP_0, KP_PERIOD.
char keypadCharacter(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return static_cast<char>('1' + (sc - SDL_SCANCODE_KP_1));
    if (sc == SDL_SCANCODE_KP_0) return '0';
    if (sc == SDL_SCANCODE_KP_PERIOD) return '.';
    return 0;
}

char shifted(char c) {
    static constexpr char plain[] = "1234567890-=[]\\;',./`";
    static constexpr char withShift[] = "!@#$%^&*()_+{}|:\"<>?~";
    const char* at = std::strchr(plain, c);
    return at != nullptr && c != 0 ? withShift[at - plain] : c;
}

KeyStroke stroke(int ch, int scan) { return {static_cast<uint8_t>(ch), static_cast<uint8_t>(scan)}; }

// Home .. Del without a character; with Ctrl only some of them exist.
std::optional<KeyStroke> cursorKey(uint8_t scan, bool ctrl, bool alt) {
    if (alt) return std::nullopt;
    if (!ctrl) return stroke(0, scan);
    switch (scan) {
        case 0x47: return stroke(0, 0x77);
        case 0x49: return stroke(0, 0x84);
        case 0x4B: return stroke(0, 0x73);
        case 0x4D: return stroke(0, 0x74);
        case 0x4F: return stroke(0, 0x75);
        case 0x51: return stroke(0, 0x76);
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<KeyStroke> biosKey(int32_t sym, int32_t scancode, uint16_t mod) {
    const auto sc = static_cast<SDL_Scancode>(scancode);
    const bool shift = (mod & KMOD_SHIFT) != 0, ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
    const bool caps = (mod & KMOD_CAPS) != 0, numLock = (mod & KMOD_NUM) != 0;
    const uint8_t scan = scanOf(sc);

    // The BIOS looks at Alt first, then Ctrl, then Shift.
    if (char c = keypadCharacter(sc); c != 0) {
        if (alt) return std::nullopt;
        if (numLock != shift && !ctrl) return stroke(c, scan);
        if (sc == SDL_SCANCODE_KP_5) return std::nullopt;
        return cursorKey(scan, ctrl, alt);
    }
    switch (sc) {
        case SDL_SCANCODE_HOME: case SDL_SCANCODE_END: case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_PAGEDOWN:
        case SDL_SCANCODE_LEFT: case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_INSERT: case SDL_SCANCODE_DELETE:
            return cursorKey(scan, ctrl, alt);
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER:
            if (alt) return std::nullopt;
            return stroke(ctrl ? 0x0A : 0x0D, scan);
        case SDL_SCANCODE_ESCAPE:
            if (alt) return std::nullopt;
            return stroke(0x1B, scan);
        case SDL_SCANCODE_BACKSPACE:
            if (alt) return std::nullopt;
            return stroke(ctrl ? 0x7F : 0x08, scan);
        case SDL_SCANCODE_TAB:
            if (alt || ctrl) return std::nullopt;
            return stroke(shift ? 0 : 0x09, scan);
        case SDL_SCANCODE_KP_DIVIDE: case SDL_SCANCODE_KP_MULTIPLY: case SDL_SCANCODE_KP_MINUS:
        case SDL_SCANCODE_KP_PLUS: {
            if (alt || ctrl) return std::nullopt;
            static constexpr char ops[] = "/*-+";
            return stroke(ops[sc - SDL_SCANCODE_KP_DIVIDE], scan);
        }
        default:
            break;
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
        const int n = sc - SDL_SCANCODE_F1;
        return stroke(0, alt ? 0x68 + n : ctrl ? 0x5E + n : shift ? 0x54 + n : 0x3B + n);
    }

    if (sym < 32 || sym > 126) return std::nullopt;
    const auto c = static_cast<char>(sym);
    const bool letter = c >= 'a' && c <= 'z';
    if (alt) {
        if (letter) return stroke(0, scan);
        if (c >= '1' && c <= '9') return stroke(0, 0x78 + (c - '1'));
        if (c == '0') return stroke(0, 0x81);
        if (c == '-') return stroke(0, 0x82);
        if (c == '=') return stroke(0, 0x83);
        return std::nullopt;
    }
    if (ctrl) {
        if (letter) return stroke(c - 'a' + 1, scan);
        switch (c) {
            case '[': return stroke(0x1B, scan);
            case ']': return stroke(0x1D, scan);
            case '\\': return stroke(0x1C, scan);
            case '-': return stroke(0x1F, scan);
            case '6': return stroke(0x1E, scan);
            case '2': return stroke(0, scan);
            case ' ': return stroke(' ', scan);
            default: return std::nullopt;
        }
    }
    if (letter) return stroke(shift != caps ? c - 'a' + 'A' : c, scan);
    return stroke(shift ? shifted(c) : c, scan);
}

}  // namespace host::window

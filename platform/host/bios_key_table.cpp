/*
 * Turns a key press, given as symbol, place and modifiers, into the character and scan code pair
 * of the BIOS keyboard service. biosKeyOf first settles the keys known by place (keypad, cursor,
 * Enter and the like, function keys) and only then looks at the symbol, so the layout matters for
 * the typing keys alone. Scan codes come from the place through scanOf, except where a combination
 * has its own code. usScanCode starts from a character instead and uses separate tables.
 */
#include "bios_key_table.h"

#include <cstring>
#include <string_view>

namespace host {

namespace {

// Scan codes of the US keyboard, by key position.
uint8_t scanOf(int32_t sc) {
    // In alphabetical order, as the usages are: Q is usage 20, so index 16, which gives 0x10.
    static constexpr uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (sc >= usage::A && sc <= usage::Z) return letters[sc - usage::A];
    if (sc >= usage::N1 && sc <= usage::N0) return static_cast<uint8_t>(0x02 + (sc - usage::N1));
    if (sc >= usage::F1 && sc <= usage::F10) return static_cast<uint8_t>(0x3B + (sc - usage::F1));
    // A keypad key shares its code with the cursor key it doubles as, and both Enter keys share
    // 0x1C. Places not listed give 0.
    switch (sc) {
        case usage::Escape: return 0x01;
        case usage::Minus: return 0x0C;
        case usage::Equals: return 0x0D;
        case usage::Backspace: return 0x0E;
        case usage::Tab: return 0x0F;
        case usage::LeftBracket: return 0x1A;
        case usage::RightBracket: return 0x1B;
        case usage::Return:
        case usage::KpEnter: return 0x1C;
        case usage::Semicolon: return 0x27;
        case usage::Apostrophe: return 0x28;
        case usage::Grave: return 0x29;
        case usage::Backslash:
        case usage::NonUsHash: return 0x2B;
        case usage::Comma: return 0x33;
        case usage::Period: return 0x34;
        case usage::Slash:
        case usage::KpDivide: return 0x35;
        case usage::KpMultiply: return 0x37;
        case usage::Space: return 0x39;
        case usage::Home:
        case usage::Kp7: return 0x47;
        case usage::Up:
        case usage::Kp8: return 0x48;
        case usage::PageUp:
        case usage::Kp9: return 0x49;
        case usage::KpMinus: return 0x4A;
        case usage::Left:
        case usage::Kp4: return 0x4B;
        case usage::Kp5: return 0x4C;
        case usage::Right:
        case usage::Kp6: return 0x4D;
        case usage::KpPlus: return 0x4E;
        case usage::End:
        case usage::Kp1: return 0x4F;
        case usage::Down:
        case usage::Kp2: return 0x50;
        case usage::PageDown:
        case usage::Kp3: return 0x51;
        case usage::Insert:
        case usage::Kp0: return 0x52;
        case usage::Delete:
        case usage::KpPeriod: return 0x53;
        case usage::NonUsBackslash: return 0x56;
        default: return 0;
    }
}

// Keypad digits and full stop, in scancode order KP_1 .. KP_0, KP_PERIOD.
char keypadCharacter(int32_t sc) {
    if (sc >= usage::Kp1 && sc <= usage::Kp9) return static_cast<char>('1' + (sc - usage::Kp1));
    if (sc == usage::Kp0) return '0';
    if (sc == usage::KpPeriod) return '.';
    return 0;
}

// Pairs the two strings by position: '2' at index 1 becomes '@'. Characters not in the first
// string come back unchanged. The test for 0 keeps strchr's match on the terminator from counting.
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
    // With Ctrl these keys have codes of their own: Home goes from 0x47 to 0x77. Up, Down, Ins and
    // Del give nothing.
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

std::optional<KeyStroke> biosKeyOf(int32_t sym, int32_t sc, KeyModifiers mods) {
    const bool shift = mods.shift, ctrl = mods.ctrl, alt = mods.alt, caps = mods.capsLock, numLock = mods.numLock;
    const uint8_t scan = scanOf(sc);

    // The BIOS looks at Alt first, then Ctrl, then Shift.
    if (char c = keypadCharacter(sc); c != 0) {
        if (alt) return std::nullopt;
        // NumLock and Shift cancel each other: with just one of them on, Kp7 gives '7'; with both
        // or neither it acts as Home. Ctrl rules out the digits whatever NumLock says.
        if (numLock != shift && !ctrl) return stroke(c, scan);
        // Without its digit Kp5 has no cursor meaning; cursorKey would otherwise report it with
        // scan code 0x4C.
        if (sc == usage::Kp5) return std::nullopt;
        return cursorKey(scan, ctrl, alt);
    }
    switch (sc) {
        case usage::Home:
        case usage::End:
        case usage::PageUp:
        case usage::PageDown:
        case usage::Left:
        case usage::Right:
        case usage::Up:
        case usage::Down:
        case usage::Insert:
        case usage::Delete: return cursorKey(scan, ctrl, alt);
        case usage::Return:
        case usage::KpEnter:
            if (alt) return std::nullopt;
            return stroke(ctrl ? 0x0A : 0x0D, scan);
        case usage::Escape:
            if (alt) return std::nullopt;
            return stroke(0x1B, scan);
        case usage::Backspace:
            if (alt) return std::nullopt;
            return stroke(ctrl ? 0x7F : 0x08, scan);
        case usage::Tab:
            if (alt || ctrl) return std::nullopt;
            // Shift+Tab keeps the scan code 0x0F but has character 0, which is what sets it apart
            // from Tab.
            return stroke(shift ? 0 : 0x09, scan);
        case usage::KpDivide:
        case usage::KpMultiply:
        case usage::KpMinus:
        case usage::KpPlus: {
            if (alt || ctrl) return std::nullopt;
            static constexpr char ops[] = "/*-+";
            // The string follows the usage order 84 to 87: KpMultiply is index 1, '*'.
            return stroke(ops[sc - usage::KpDivide], scan);
        }
        default: break;
    }
    if (sc >= usage::F1 && sc <= usage::F10) {
        const int n = sc - usage::F1;
        // Each modifier has its own run of ten codes: F3 (n = 2) gives 0x3D alone, 0x56 with
        // Shift, 0x60 with Ctrl and 0x6A with Alt.
        return stroke(0, alt ? 0x68 + n : ctrl ? 0x5E + n : shift ? 0x54 + n : 0x3B + n);
    }

    if (sym < 32 || sym > 126) return std::nullopt;
    const auto c = static_cast<char>(sym);
    const bool letter = c >= 'a' && c <= 'z';
    if (alt) {
        if (letter) return stroke(0, scan);
        // Alt with a digit gives a code that does not depend on the key's place: Alt+3 is 0x7A,
        // and 0 comes after 9 at 0x81.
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
    // CapsLock reverses Shift for letters only: with both on, 'a' stays 'a'. Other characters take
    // the US pairing of shifted, whatever the layout.
    if (letter) return stroke(shift != caps ? c - 'a' + 'A' : c, scan);
    return stroke(shift ? shifted(c) : c, scan);
}

uint8_t usScanCode(char c) {
    struct Row {
        std::string_view keys;
        uint8_t firstScan;
    };
    // Each row is a run of neighbouring keys, so a scan code is the row's first code plus the
    // position: 'e' is third in its row, 0x10 + 2 = 0x12. Plain and shifted rows start at the same
    // code.
    static constexpr Row rows[] = {
        {"1234567890-=", 0x02}, {"!@#$%^&*()_+", 0x02}, {"qwertyuiop[]", 0x10},
        {"QWERTYUIOP{}", 0x10}, {"asdfghjkl;'`", 0x1E}, {"ASDFGHJKL:\"~", 0x1E},
        {"\\zxcvbnm,./", 0x2B}, {"|ZXCVBNM<>?", 0x2B},  {" ", 0x39},
    };
    for (const Row& row : rows)
        if (std::size_t at = row.keys.find(c); at != std::string_view::npos)
            return static_cast<uint8_t>(row.firstScan + at);
    return 0;
}

}  // namespace host

// Keys as a US keyboard gives them, and the font's codes as UTF-8, for the
// tests of the name box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bios_key_table.h"
#include "ui/charset.h"

struct UsKey {
    uint8_t ch;
    uint8_t scan;
};

// The character and scan code the BIOS gives for the key that types c.
inline UsKey usKey(char c) { return {static_cast<uint8_t>(c), host::usScanCode(c)}; }

// A code of the font as UTF-8; ASCII codes stand for themselves (92 too).
inline std::string utf8Of(uint8_t code) {
    char32_t u = code < 128 ? code : charset::unicodeFor(code);
    std::string out;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

// UTF-8 text in the font's codes (every character must have one).
inline std::string codesOf(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t u = charset::decodeUtf8(utf8.data(), utf8.size(), i);
        out += static_cast<char>(charset::codeFor(u));
    }
    return out;
}

/*
 * Turns UTF-8 text into the font's codes and back, one character at a time, with no state kept
 * between calls. Encoding is strict: each sequence is decoded, then looked up, and the first
 * failure ends the work with its line and column. Decoding does not fail: it puts a replacement
 * character where a code has no meaning and counts it. Tabs and the underline switch bypass the
 * charset table both ways, and line ends are normalised.
 */
#include "encoding.h"

#include <cstdio>

#include "ui/charset.h"
#include "unicode_names.h"

namespace tst {

namespace {

constexpr uint8_t Tab = 9;
constexpr uint8_t LineFeed = 10;
constexpr uint8_t CarriageReturn = 13;
constexpr char32_t ReplacementCharacter = 0xFFFD;

// One UTF-8 sequence at s[i], strictly: no overlong forms, no surrogates,
// nothing above U+10FFFF.  Returns false on a bad sequence, leaving i.
bool decodeOne(std::string_view s, std::size_t& i, char32_t& out) {
    // Plain char may be signed, so without the cast bytes from 0x80 up could compare as negative.
    auto at = [&](std::size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b0 = at(i);
    if (b0 < 0x80) {
        out = b0;
        ++i;
        return true;
    }
    std::size_t extra;
    char32_t u;
    // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF, so they
    // fall through to the refusal.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        u = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        u = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        u = b0 & 0x07u;
    } else {
        return false;
    }
    // i + extra is the index of the last byte needed, so a sequence cut off by the end of the text
    // is refused before it is read.
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
        uint8_t b = at(i + k);
        if ((b & 0xC0) != 0x80) return false;
        u = (u << 6) | (b & 0x3Fu);
    }
    // Indexed by the number of continuation bytes. E0 80 80 gives u = 0, below 0x800, and is
    // refused as overlong.
    static constexpr char32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
    if (u < smallest[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    out = u;
    i += extra + 1;
    return true;
}

// The code a character is written as, or -1.
int codeOf(char32_t u) {
    if (u == Tab) return Tab;
    if (u == charset::UnderlineSwitch) return charset::UnderlineSwitch;
    return charset::codeFor(u);
}

}  // namespace

void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        // U+0E01, for example, becomes E0 B8 81.
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

bool encodeText(std::string_view utf8, std::string& codes, Fault& fault) {
    codes.clear();
    std::size_t i = 0;
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    std::size_t line = 1, column = 1;
    while (i < utf8.size()) {
        char32_t u = 0;
        if (!decodeOne(utf8, i, u)) {
            // decodeOne left i in place, so the byte shown is the first of the bad sequence, even
            // when a later one is at fault.
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<uint8_t>(utf8[i]));
            fault = {line, column, {}, Msg::EncodeBadUtf8, {hex}};
            return false;
        }
        if (u == CarriageReturn || u == LineFeed) {
            // i is already past the CR, so this swallows the LF of a pair and the line is counted
            // once.
            if (u == CarriageReturn && i < utf8.size() && utf8[i] == '\n') ++i;
            codes += "\r\n";
            ++line;
            column = 1;
            continue;
        }
        int code = codeOf(u);
        if (code < 0) {
            fault = {line, column, {}, Msg::EncodeNoCode, {describeCharacter(u)}};
            return false;
        }
        codes += static_cast<char>(code);
        ++column;
    }
    return true;
}

std::string decodeText(std::string_view codes, std::size_t& unknown) {
    std::string out;
    unknown = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        auto c = static_cast<uint8_t>(codes[i]);
        if (c == CarriageReturn) {
            if (i + 1 < codes.size() && codes[i + 1] == '\n') ++i;
            out += '\n';
        } else if (c == LineFeed) {
            out += '\n';
        } else if (c == Tab || c == charset::UnderlineSwitch) {
            out += static_cast<char>(c);
        } else if (char32_t u = charset::unicodeFor(c); u != 0) {
            appendUtf8(out, u);
        } else {
            appendUtf8(out, ReplacementCharacter);
            ++unknown;
        }
    }
    return out;
}

std::string describeCharacter(char32_t c) {
    char number[16];
    // Four digits are a minimum: U+1F600 prints all five.
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
    std::string s = number;
    const char* name = unicodeName(c);
    if (*name != '\0') {
        s += ' ';
        s += name;
    }
    return s;
}

std::string faultMessage(const Fault& fault) {
    const std::string what = fault.args.empty() ? std::string() : fault.args.front();
    if (fault.msg == Msg::EncodeBadUtf8) return "error: byte 0x" + what + " is not valid UTF-8";
    return "error: " + what + " has no code in the font";
}

}  // namespace tst

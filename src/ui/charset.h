// The font's character code and its conversion from Unicode.  The program's
// Thai texts are written in the source as UTF-8 and turned into the font's
// code at compile time by thai(); a character with no code stops the build.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/text.h"

namespace charset {

struct Mapping {
    char32_t unicode;
    uint8_t code;
    const char* name;
};

// Codes 128 and up (ASCII 32..126 stands for itself, except 92 and 96).
inline constexpr Mapping table[] = {
    {0x0E50, 128, "Thai Digit Zero"},
    {0x0E51, 129, "Thai Digit One"},
    {0x0E52, 130, "Thai Digit Two"},
    {0x0E53, 131, "Thai Digit Three"},
    {0x0E54, 132, "Thai Digit Four"},
    {0x0E55, 133, "Thai Digit Five"},
    {0x0E56, 135, "Thai Digit Six"},
    {0x0E57, 136, "Thai Digit Seven"},
    {0x0E58, 137, "Thai Digit Eight"},
    {0x0E59, 138, "Thai Digit Nine"},
    {0x0E2F, 139, "Thai Character Paiyannoi"},
    {0x0E45, 140, "Thai Character Lakkhangyao"},
    {0x0E3F, 143, "Thai Currency Symbol Baht"},
    {0x0E03, 144, "Thai Character Kho Khuat"},
    {0x0E05, 147, "Thai Character Kho Khon"},
    {0x2500, 149, "Box Drawings Light Horizontal"},
    {0x2502, 150, "Box Drawings Light Vertical"},
    {0x250C, 151, "Box Drawings Light Down And Right"},
    {0x2510, 152, "Box Drawings Light Down And Left"},
    {0x2514, 153, "Box Drawings Light Up And Right"},
    {0x2518, 154, "Box Drawings Light Up And Left"},
    {0x251C, 155, "Box Drawings Light Vertical And Right"},
    {0x2524, 156, "Box Drawings Light Vertical And Left"},
    {0x252C, 157, "Box Drawings Light Down And Horizontal"},
    {0x2534, 158, "Box Drawings Light Up And Horizontal"},
    {0x253C, 159, "Box Drawings Light Vertical And Horizontal"},
    {0x0E01, 161, "Thai Character Ko Kai"},
    {0x0E02, 162, "Thai Character Kho Khai"},
    {0x0E04, 163, "Thai Character Kho Khwai"},
    {0x0E06, 164, "Thai Character Kho Rakhang"},
    {0x0E07, 165, "Thai Character Ngo Ngu"},
    {0x0E08, 166, "Thai Character Cho Chan"},
    {0x0E09, 167, "Thai Character Cho Ching"},
    {0x0E0A, 168, "Thai Character Cho Chang"},
    {0x0E0B, 169, "Thai Character So So"},
    {0x0E0C, 170, "Thai Character Cho Choe"},
    {0x0E0D, 171, "Thai Character Yo Ying"},
    {0x0E0E, 172, "Thai Character Do Chada"},
    {0x0E0F, 173, "Thai Character To Patak"},
    {0x0E10, 174, "Thai Character Tho Than"},
    {0x0E11, 175, "Thai Character Tho Nangmontho"},
    {0x0E12, 176, "Thai Character Tho Phuthao"},
    {0x0E13, 177, "Thai Character No Nen"},
    {0x0E14, 178, "Thai Character Do Dek"},
    {0x0E15, 179, "Thai Character To Tao"},
    {0x0E16, 180, "Thai Character Tho Thung"},
    {0x0E17, 181, "Thai Character Tho Thahan"},
    {0x0E18, 182, "Thai Character Tho Thong"},
    {0x0E19, 183, "Thai Character No Nu"},
    {0x0E1A, 184, "Thai Character Bo Baimai"},
    {0x0E1B, 185, "Thai Character Po Pla"},
    {0x0E1C, 186, "Thai Character Pho Phung"},
    {0x0E1D, 187, "Thai Character Fo Fa"},
    {0x0E1E, 188, "Thai Character Pho Phan"},
    {0x0E1F, 189, "Thai Character Fo Fan"},
    {0x0E20, 190, "Thai Character Pho Samphao"},
    {0x0E21, 191, "Thai Character Mo Ma"},
    {0x0E22, 192, "Thai Character Yo Yak"},
    {0x0E23, 193, "Thai Character Ro Rua"},
    {0x0E24, 194, "Thai Character Ru"},
    {0x0E25, 195, "Thai Character Lo Ling"},
    {0x0E26, 196, "Thai Character Lu"},
    {0x0E27, 197, "Thai Character Wo Waen"},
    {0x0E28, 198, "Thai Character So Sala"},
    {0x0E29, 199, "Thai Character So Rusi"},
    {0x0E2A, 200, "Thai Character So Sua"},
    {0x0E2B, 201, "Thai Character Ho Hip"},
    {0x0E2C, 202, "Thai Character Lo Chula"},
    {0x0E2D, 203, "Thai Character O Ang"},
    {0x0E2E, 204, "Thai Character Ho Nokhuk"},
    {0x0E3A, 205, "Thai Character Phinthu"},
    {0x0E30, 206, "Thai Character Sara A"},
    {0x0E33, 207, "Thai Character Sara Am"},
    {0x0E32, 208, "Thai Character Sara Aa"},
    {0x0E40, 209, "Thai Character Sara E"},
    {0x0E41, 210, "Thai Character Sara Ae"},
    {0x0E42, 211, "Thai Character Sara O"},
    {0x0E43, 212, "Thai Character Sara Ai Maimuan"},
    {0x0E44, 213, "Thai Character Sara Ai Maimalai"},
    {0x0E46, 214, "Thai Character Maiyamok"},
    {0x0E38, 215, "Thai Character Sara U"},
    {0x0E39, 216, "Thai Character Sara Uu"},
    {0x0E34, 217, "Thai Character Sara I"},
    {0x0E35, 218, "Thai Character Sara Ii"},
    {0x0E36, 219, "Thai Character Sara Ue"},
    {0x0E37, 220, "Thai Character Sara Uee"},
    {0x0E31, 221, "Thai Character Mai Han-Akat"},
    {0x0E47, 222, "Thai Character Maitaikhu"},
    {0x0E4D, 223, "Thai Character Nikhahit"},
    {0x0E48, 224, "Thai Character Mai Ek"},
    {0x0E49, 225, "Thai Character Mai Tho"},
    {0x0E4A, 226, "Thai Character Mai Tri"},
    {0x0E4B, 227, "Thai Character Mai Chattawa"},
    {0x0E4C, 228, "Thai Character Thanthakhat"},
    {0x0E4E, 235, "Thai Character Yamakkan"},
    {0x00A0, 160, "No-Break Space"},
};

inline constexpr uint8_t UnderlineSwitch = 19;

// The code of a Unicode character, or -1 when the font has none.
constexpr int codeFor(char32_t u) {
    if (u >= 32 && u <= 126) return (u == 92 || u == 96) ? -1 : static_cast<int>(u);
    for (const Mapping& m : table)
        if (m.unicode == u) return m.code;
    return -1;
}

// The Unicode character of a code, or 0 when it stands for none.
constexpr char32_t unicodeFor(uint8_t code) {
    if (code >= 32 && code <= 126) return (code == 92 || code == 96) ? 0 : code;
    for (const Mapping& m : table)
        if (m.code == code) return m.unicode;
    return 0;
}

// Name of a Unicode character in the table ("" when it is not there).
constexpr const char* nameOf(char32_t u) {
    for (const Mapping& m : table)
        if (m.unicode == u) return m.name;
    return "";
}

// Marks take no cell: they are drawn over the cell before them.
constexpr bool isMark(uint8_t code) { return code == 92 || code == 205 || (code >= 215 && code <= 228) || code == 235; }

// Cells a text takes on the screen.
constexpr int cellCount(TextView t) {
    int n = 0;
    for (uint16_t i = 0; i < t.length; ++i)
        if (t.codes[i] != UnderlineSwitch && !isMark(t.codes[i])) ++n;
    return n;
}

// Decodes one UTF-8 sequence at s[i]; advances i.  Returns 0xFFFFFFFF on a bad sequence.
constexpr char32_t decodeUtf8(const char* s, std::size_t n, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = (b0 >= 0xF0) ? 3 : (b0 >= 0xE0) ? 2 : (b0 >= 0xC0) ? 1 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= n + 1) {
        ++i;
        return 0xFFFFFFFF;
    }
    char32_t u = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint8_t b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFFFFFF;
        }
        u = (u << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return u;
}

// Not constexpr on purpose: reaching it in a constant evaluation is the
// compile error that names the fault.
void characterWithoutCode();
void textLongerThanItsPlace();

// constexpr rather than consteval only so that clang 14 accepts the
// consteval wrappers below; every program text still goes through them.
template <std::size_t N>
constexpr FixedString<N> encode(const char (&utf8)[N]) {
    FixedString<N> out;
    std::size_t i = 0;
    const std::size_t n = N - 1;  // without the terminating zero
    while (i < n) {
        char32_t u = decodeUtf8(utf8, n, i);
        int code = (u == UnderlineSwitch) ? UnderlineSwitch : codeFor(u);
        if (code < 0) characterWithoutCode();
        out.push(static_cast<uint8_t>(code));
    }
    return out;
}

}  // namespace charset

// A Thai text in the font's code, as long as its wording.
template <std::size_t N>
consteval FixedString<N> thai(const char (&utf8)[N]) {
    return charset::encode(utf8);
}

// A Thai text that must take exactly `Cells` cells: shorter wording is padded
// with blanks on both sides so that it stays centred; longer is a compile error.
template <int Cells, std::size_t N>
consteval FixedString<N + Cells> thaiCells(const char (&utf8)[N]) {
    FixedString<N> t = charset::encode(utf8);
    int have = charset::cellCount(t);
    if (have > Cells) charset::textLongerThanItsPlace();
    int pad = Cells - have;
    FixedString<N + Cells> out;
    for (int k = 0; k < pad / 2; ++k) out.push(' ');
    out.append(t);
    for (int k = 0; k < pad - pad / 2; ++k) out.push(' ');
    return out;
}

// A Thai text of exactly `Codes` codes: shorter wording is padded with
// blanks at the end; longer is a compile error.
template <int Codes, std::size_t N>
consteval FixedString<N + Codes> thaiCodes(const char (&utf8)[N]) {
    FixedString<N> t = charset::encode(utf8);
    if (t.length > Codes) charset::textLongerThanItsPlace();
    FixedString<N + Codes> out;
    out.append(t);
    while (out.length < Codes) out.push(' ');
    return out;
}

// A Thai text of exactly `Codes` codes, centred: shorter wording is padded
// with blanks on both sides; longer is a compile error.
template <int Codes, std::size_t N>
consteval FixedString<N + Codes> thaiCodesCentred(const char (&utf8)[N]) {
    FixedString<N> t = charset::encode(utf8);
    if (t.length > Codes) charset::textLongerThanItsPlace();
    int pad = Codes - t.length;
    FixedString<N + Codes> out;
    for (int k = 0; k < pad / 2; ++k) out.push(' ');
    out.append(t);
    while (out.length < Codes) out.push(' ');
    return out;
}

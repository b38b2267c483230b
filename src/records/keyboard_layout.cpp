#include "records/keyboard_layout.h"

#include "ui/charset.h"

namespace {

// One row of keys from its first scan code on: what each key gives without
// Shift and with it, in the English layout and in Kedmanee.
struct KeyRow {
    uint8_t firstScan;
    TextView english;
    TextView englishShifted;
    TextView thai;
    TextView thaiShifted;
};

// The English rows are plain ASCII, so they stand as they are; 92 is the
// backslash key, which the font draws as the underline mark.
constexpr auto digitsPlain = thai("1234567890-=");
constexpr auto digitsShifted = thai("!@#$%^&*()_+");
constexpr auto digitsThai = thai("ๅ/-ภถุึคตจขช");
constexpr auto digitsThaiShifted = thai("+๑๒๓๔ู฿๕๖๗๘๙");
constexpr auto topPlain = thai("qwertyuiop[]");
constexpr auto topShifted = thai("QWERTYUIOP{}");
constexpr auto topThai = thai("ๆไำพะัีรนยบล");
constexpr auto topThaiShifted = thai("๐\"ฎฑธํ๊ณฯญฐ,");
// The last key of the home row is the grave accent, the layouts' switch;
// Kedmanee puts _ and % there.
constexpr auto homePlain = thai("asdfghjkl;'");
constexpr auto homeShifted = thai("ASDFGHJKL:\"");
constexpr auto homeThai = thai("ฟหกดเ้่าสวง");
constexpr auto homeThaiShifted = thai("ฤฆฏโฌ็๋ษศซ.");
constexpr auto bottomPlain = thai("zxcvbnm,./");
constexpr auto bottomShifted = thai("ZXCVBNM<>?");
constexpr auto bottomThai = thai("ผปแอิืทมใฝ");
constexpr auto bottomThaiShifted = thai("()ฉฮฺ์?ฒฬฦ");
constexpr uint8_t backslashKeys[] = {92, '|', 144, 147};  // \ | ฃ ฅ
constexpr uint8_t graveKeys[] = {'`', '~', '_', '%'};

const KeyRow rows[] = {
    {0x02, digitsPlain, digitsShifted, digitsThai, digitsThaiShifted},
    {0x10, topPlain, topShifted, topThai, topThaiShifted},
    {0x1E, homePlain, homeShifted, homeThai, homeThaiShifted},
    {0x2C, bottomPlain, bottomShifted, bottomThai, bottomThaiShifted},
    {0x29, TextView(&graveKeys[0], 1), TextView(&graveKeys[1], 1), TextView(&graveKeys[2], 1),
     TextView(&graveKeys[3], 1)},
    {0x2B, TextView(&backslashKeys[0], 1), TextView(&backslashKeys[1], 1), TextView(&backslashKeys[2], 1),
     TextView(&backslashKeys[3], 1)},
};

constexpr bool sameLengths(TextView a, TextView b, TextView c, TextView d) {
    return a.length == b.length && b.length == c.length && c.length == d.length;
}
static_assert(sameLengths(digitsPlain, digitsShifted, digitsThai, digitsThaiShifted));
static_assert(sameLengths(topPlain, topShifted, topThai, topThaiShifted));
static_assert(sameLengths(homePlain, homeShifted, homeThai, homeThaiShifted));
static_assert(sameLengths(bottomPlain, bottomShifted, bottomThai, bottomThaiShifted));

constexpr uint8_t ScanSpace = 0x39;

}  // namespace

uint8_t layoutCode(KeyboardLayout layout, uint8_t scan, uint8_t ch) {
    if (scan == ScanSpace) return ch == ' ' ? uint8_t{' '} : uint8_t{0};
    for (const KeyRow& row : rows) {
        if (scan < row.firstScan || scan >= row.firstScan + row.english.length) continue;
        const std::size_t at = scan - row.firstScan;
        // Shift shows in the character the BIOS gave: the key's shifted one,
        // or a capital (Caps Lock counts as Shift, as on a Thai PC).
        const bool shifted = ch == row.englishShifted[at] || (ch >= 'A' && ch <= 'Z');
        if (layout == KeyboardLayout::English) return shifted ? row.englishShifted[at] : row.english[at];
        return shifted ? row.thaiShifted[at] : row.thai[at];
    }
    return 0;
}

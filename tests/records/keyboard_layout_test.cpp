// The name box's layouts: every key of Kedmanee and of the English layout,
// found by its place and Shift, and the names typed with them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "records/keyboard_layout.h"
#include "records/records_test_keys.h"
#include "ui/charset.h"

namespace {

// What typing the US keys gives in the layout, as UTF-8; U+FFFD for a key that gives nothing.
std::string typedIn(KeyboardLayout layout, std::string_view usKeys) {
    std::string out;
    for (char c : usKeys) {
        UsKey key = usKey(c);
        uint8_t code = layoutCode(layout, key.scan, key.ch);
        out += code == 0 ? std::string("\xEF\xBF\xBD") : utf8Of(code);
    }
    return out;
}

}  // namespace

// The rows as TIS 820-2538 lays them out, key by key, without and with Shift.
TEST(KeyboardLayout, KedmaneeKeyByKey) {
    struct Row {
        std::string_view us;
        const char* thai;
    } rows[] = {
        {"1234567890-=", "ๅ/-ภถุึคตจขช"},    {"!@#$%^&*()_+", "+๑๒๓๔ู฿๕๖๗๘๙"}, {"qwertyuiop[]\\", "ๆไำพะัีรนยบลฃ"},
        {"QWERTYUIOP{}|", "๐\"ฎฑธํ๊ณฯญฐ,ฅ"}, {"asdfghjkl;'", "ฟหกดเ้่าสวง"},    {"ASDFGHJKL:\"", "ฤฆฏโฌ็๋ษศซ."},
        {"zxcvbnm,./", "ผปแอิืทมใฝ"},        {"ZXCVBNM<>?", "()ฉฮฺ์?ฒฬฦ"},      {" ", " "},
    };
    for (const Row& row : rows) EXPECT_EQ(typedIn(KeyboardLayout::Thai, row.us), row.thai) << row.us;
}

TEST(KeyboardLayout, EnglishKeysGiveWhatTheirCapsSay) {
    // The backslash key gives 92, which the font draws as the underline mark.
    const std::string_view keys = "`~1234567890-=!@#$%^&*()_+qwertyuiop[]{}\\|asdfghjkl;':\"zxcvbnm,./<>? QWERTYUIOP";
    EXPECT_EQ(typedIn(KeyboardLayout::English, keys), std::string(keys));
}

TEST(KeyboardLayout, ThaiNamesTypedAsOnAThaiPc) {
    struct Case {
        std::string_view us;
        const char* thai;
    } cases[] = {
        {"l;ylfu", "สวัสดี"}, {"l,=kp .0fu", "สมชาย ใจดี"},
        {"Iy{", "ณัฐ"},  // with Shift
        {"ohe", "น้ำ"},  // the tone before sara am, as typed
        {"x^j", "ปู่"},   // a tone over a lower vowel
        {"gdH[", "เก็บ"},    {"Ak", "ฤา"},
        {"@#", "๑๒"},
    };
    for (const Case& c : cases) EXPECT_EQ(typedIn(KeyboardLayout::Thai, c.us), c.thai) << c.us;
}

TEST(KeyboardLayout, KeysOutsideTheRowsGiveNothing) {
    // Tab, Enter, the keypad's minus, F1, an arrow: no place in either layout.
    for (int scanCode : {0x0F, 0x1C, 0x4A, 0x3B, 0x4B, 0x00}) {
        auto scan = static_cast<uint8_t>(scanCode);
        EXPECT_EQ(layoutCode(KeyboardLayout::Thai, scan, 'a'), 0) << int(scan);
        EXPECT_EQ(layoutCode(KeyboardLayout::English, scan, 'a'), 0) << int(scan);
    }
    // Caps Lock gives capitals: the shifted half, in both layouts.
    EXPECT_EQ(layoutCode(KeyboardLayout::Thai, usKey('a').scan, 'A'), charset::codeFor(U'ฤ'));
    EXPECT_EQ(layoutCode(KeyboardLayout::English, usKey('a').scan, 'A'), 'A');
}

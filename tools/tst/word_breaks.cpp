#include "word_breaks.h"

#include <cstdint>

#include "ui/charset.h"

namespace tst {

namespace {

// The underline switch and the underline mark decorate the text without
// being part of any word, so the breaker does not see them.
bool isDecoration(uint8_t code) { return code == charset::UnderlineSwitch || code == 92; }

}  // namespace

BreakerText breakerText(std::string_view codes) {
    BreakerText t;
    t.text.reserve(codes.size());
    t.offset.reserve(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        auto code = static_cast<uint8_t>(codes[i]);
        if (isDecoration(code)) continue;
        char32_t u = charset::unicodeFor(code);
        if (u == 0) u = (code > 0 && code < 32) ? code : 0xFFFD;  // a control byte stays one; no glyph is no letter
        t.text.push_back(u);
        t.offset.push_back(i);
    }
    return t;
}

void BreakerText::addBreak(std::size_t position, std::vector<std::size_t>& breaks) const {
    if (position == 0 || position >= offset.size()) return;
    const std::size_t at = offset[position];
    if (at > 0 && (breaks.empty() || breaks.back() < at)) breaks.push_back(at);
}

}  // namespace tst

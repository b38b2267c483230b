// The word breaker of the native tool: libthai's dictionary, which comes
// with the library (libthai-data) and is found where the library looks for
// it, wherever the tool itself runs from.
#include "word_breaks.h"

#include <thai/thwbrk.h>

#include <cstdint>
#include <memory>

#include "ui/charset.h"

namespace tst {

namespace {

struct BreakerDeleter {
    void operator()(ThBrk* b) const { th_brk_delete(b); }
};

// Loaded once; null when the dictionary cannot be read, and then no breaks are found.
ThBrk* breaker() {
    static const std::unique_ptr<ThBrk, BreakerDeleter> brk(th_brk_new(nullptr));
    return brk.get();
}

// The underline switch and the underline mark decorate the text without
// being part of any word, so the breaker does not see them.
bool isDecoration(uint8_t code) { return code == charset::UnderlineSwitch || code == 92; }

}  // namespace

std::vector<std::size_t> findWordBreaks(std::string_view codes) {
    std::vector<std::size_t> breaks;
    ThBrk* brk = breaker();
    if (brk == nullptr || codes.size() < 2) return breaks;

    // The text as wide characters, and where each one stands in `codes`.
    std::vector<thwchar_t> wide;
    std::vector<std::size_t> offset;
    wide.reserve(codes.size() + 1);
    offset.reserve(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        auto code = static_cast<uint8_t>(codes[i]);
        if (isDecoration(code)) continue;
        char32_t u = charset::unicodeFor(code);
        if (u == 0) u = (code > 0 && code < 32) ? code : 0xFFFD;  // a control byte stays one; no glyph is no letter
        wide.push_back(static_cast<thwchar_t>(u));
        offset.push_back(i);
    }
    if (wide.size() < 2) return breaks;
    wide.push_back(0);

    std::vector<int> pos(wide.size());
    int n = th_brk_wc_find_breaks(brk, wide.data(), pos.data(), pos.size());
    for (int k = 0; k < n; ++k) {
        auto p = static_cast<std::size_t>(pos[static_cast<std::size_t>(k)]);
        if (p == 0 || p >= offset.size()) continue;
        std::size_t at = offset[p];
        if (at > 0 && (breaks.empty() || breaks.back() < at)) breaks.push_back(at);
    }
    return breaks;
}

}  // namespace tst

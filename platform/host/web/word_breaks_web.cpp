// The word breaker of the browser build: the browser's own, Intl.Segmenter
// with Thai words (its dictionary is the one the browser breaks Thai lines
// with).  Without it no breaks are found, as the native tool without its
// dictionary.
#include "word_breaks.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

// clang-format off
// text: n Unicode characters; writes into out the indexes of the characters
// before which a word begins and returns how many.
EM_JS(int, page_word_starts, (const uint32_t* text, int n, int32_t* out), {
    if (typeof Intl !== "object" || typeof Intl.Segmenter !== "function") return 0;
    if (!Module.thaiWords) Module.thaiWords = new Intl.Segmenter("th", { granularity: "word" });
    var s = "";
    var from = [];
    for (var i = 0; i < n; ++i) {
        var ch = String.fromCodePoint(HEAPU32[(text >> 2) + i]);
        for (var k = 0; k < ch.length; ++k) from.push(i);
        s += ch;
    }
    var count = 0;
    var parts = Module.thaiWords.segment(s);
    for (var it = parts[Symbol.iterator](), r = it.next(); !r.done; r = it.next()) {
        if (r.value.index > 0 && count < n) HEAP32[(out >> 2) + count++] = from[r.value.index];
    }
    return count;
});
// clang-format on

namespace tst {

std::vector<std::size_t> findWordBreaks(std::string_view codes) {
    std::vector<std::size_t> breaks;
    if (codes.size() < 2) return breaks;
    const BreakerText t = breakerText(codes);
    if (t.text.size() < 2) return breaks;
    std::vector<uint32_t> text(t.text.begin(), t.text.end());
    std::vector<int32_t> starts(text.size());
    const int n = page_word_starts(text.data(), static_cast<int>(text.size()), starts.data());
    for (int k = 0; k < n; ++k) t.addBreak(static_cast<std::size_t>(starts[static_cast<std::size_t>(k)]), breaks);
    return breaks;
}

}  // namespace tst

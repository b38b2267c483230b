// The word breaker of the native tool: libthai's dictionary, which comes
// with the library (libthai-data) and is found where the library looks for
// it, wherever the tool itself runs from.
#include "word_breaks.h"

#include <thai/thwbrk.h>

#include <memory>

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

}  // namespace

std::vector<std::size_t> findWordBreaks(std::string_view codes) {
    std::vector<std::size_t> breaks;
    ThBrk* brk = breaker();
    if (brk == nullptr || codes.size() < 2) return breaks;

    const BreakerText t = breakerText(codes);
    if (t.text.size() < 2) return breaks;
    std::vector<thwchar_t> wide(t.text.begin(), t.text.end());
    wide.push_back(0);

    std::vector<int> pos(wide.size());
    int n = th_brk_wc_find_breaks(brk, wide.data(), pos.data(), pos.size());
    for (int k = 0; k < n; ++k) t.addBreak(static_cast<std::size_t>(pos[static_cast<std::size_t>(k)]), breaks);
    return breaks;
}

}  // namespace tst

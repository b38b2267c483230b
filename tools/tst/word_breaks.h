// Where words begin in a Thai text.  Thai runs its words together without
// blanks, so a wrapper needs a word breaker to keep them whole.  The native
// tool asks libthai's dictionary; another build may give its own breaker
// behind this same declaration.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tst {

// Offsets into a text in the font's code, ascending, each strictly between 0 and codes.size(),
// before which a new word begins (a word breaker's boundaries).
std::vector<std::size_t> findWordBreaks(std::string_view codes);

// What a breaker reads: the text as Unicode without its decorations (the
// underline switch and mark), and where each character stands in `codes`.
struct BreakerText {
    std::vector<char32_t> text;
    std::vector<std::size_t> offset;

    // A breaker's boundary before text[position], added to breaks as an
    // offset into the codes (in order, none at the start).
    void addBreak(std::size_t position, std::vector<std::size_t>& breaks) const;
};
BreakerText breakerText(std::string_view codes);

}  // namespace tst

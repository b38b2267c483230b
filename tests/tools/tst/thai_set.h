// A generated set of Thai questions that between them use every glyph of the
// font, for the tests that take tests through other formats and back.
#pragma once

#include <string>
#include <vector>

// The codes that draw a glyph: ASCII but the blank, 92 and 96, and every
// code of the charset table but the no-break space (which the loader reads
// as a blank).
std::vector<unsigned char> glyphCodes();

// The options' labels: Thai and Latin in turn, or all of one kind (for a
// format that keeps one kind for a whole file, as a sheet's header does).
enum class Labels { InTurn, Thai, Latin };

// Questions `first` to `first + count - 1` (count at most 50) of the set as an
// Aiken text: Thai and Latin labels as `labels` says, long Thai texts that
// wrap between words, a second line that begins like an option, underlined
// words, and the glyphs spread over texts and options.
std::string thaiAikenSet(int first, int count, Labels labels = Labels::InTurn);

// The whole set, 200 questions, as the test files the aiken reader makes of
// it, 50 questions each: what a round trip through another format starts from.
const std::vector<std::string>& thaiSetTestFiles(Labels labels = Labels::InTurn);

// aiken: tests in the Aiken plain-text format (a question, options "A. ..."
// or "A) ...", "ANSWER: X", blank lines between questions) to records of the
// program's test file format.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "messages.h"

namespace tst {

struct AikenFault {
    std::size_t line = 0;
    std::size_t column = 0;  // 0 when the fault is the line as a whole
    std::string text;
};

// UTF-8 Aiken text to the font's code with CR LF line ends.  Returns false
// at the first fault; then `codes` holds nothing of use.
bool convertAiken(std::string_view utf8, std::string& codes, AikenFault& fault, Language language);

// Breaks a text in the font's code into lines of at most `firstWidth` cells
// (the first line) and `restWidth` cells (the others), and at most
// `maxCodes` codes each: at blanks where possible, else where a word begins
// (findWordBreaks), and only inside a word longer than the line between
// letters where Thai allows it (never before a mark or a following vowel,
// never after a leading vowel).
std::vector<std::string> wrapCodes(std::string_view codes, int firstWidth, int restWidth, std::size_t maxCodes);

}  // namespace tst

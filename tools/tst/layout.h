// layout: a question an importer has read, laid out as the program's question
// screen shows it, into the lines of one record of a test file.  Every
// importer lays its questions out here, so that all of them wrap alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tst {

// A question in the font's code: its text, each paragraph begun on a new
// line (an empty one is an empty line), and its options, each with the marker its line begins with ('A',
// 'a', '1' or a Thai letter).
struct ImportedQuestion {
    struct Option {
        uint8_t marker = 'A';
        std::string text;
    };
    std::vector<std::string> text;
    std::vector<Option> options;
};

// The question's lines: the text wrapped to the width of the screen from
// x 18, each option as "A. text" from x 42, a longer one continued on lines
// under its text.  A text line after the first that would begin like an
// option ("a.") gets a blank before it.  More than nine lines when the
// question does not fit on the screen.
std::vector<std::string> layOutQuestion(const ImportedQuestion& question);

// Appends one record: the lines (at most nine), empty ones up to nine, then
// the key line, each ended by CR LF.
void appendRecord(std::string& codes, const std::vector<std::string>& lines, uint8_t key);

// Breaks a text in the font's code into lines of at most `firstWidth` cells
// (the first line) and `restWidth` cells (the others), and at most
// `maxCodes` codes each: at blanks where possible, else where a word begins
// (findWordBreaks), and only inside a word longer than the line between
// letters where Thai allows it (never before a mark or a following vowel,
// never after a leading vowel).
std::vector<std::string> wrapCodes(std::string_view codes, int firstWidth, int restWidth, std::size_t maxCodes);

// The text without the blanks at its ends.
std::string_view trimmedCodes(std::string_view codes);

}  // namespace tst

// export: a test file's questions written in other quiz formats.  GIFT is
// gift.h's, the QTI package qti.h's; here are the formats written as plain
// text without a library: Moodle XML and CSV.
#pragma once

#include <string>
#include <vector>

#include "interchange.h"

namespace tst {

// A Moodle XML quiz: one multichoice question with one right answer for each,
// its texts as HTML paragraphs, the markers as answernumbering where Moodle
// has them (abc, ABCD, 123) and "none" for the Thai ones.
std::string moodleXmlOf(const std::vector<ExportedQuestion>& questions);

// CSV as RFC 4180 has it, UTF-8 with a BOM, CR LF line ends: a header row,
// then a row for each question: its text (lines joined by line ends), five
// options (empty past the last) and the right answer as a letter A to E.
std::string csvOf(const std::vector<ExportedQuestion>& questions);

}  // namespace tst

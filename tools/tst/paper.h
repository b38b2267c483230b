// paper: a Thai exam paper as text (pasted from a word processor): numbered
// questions ("1.", "๑.", "ข้อ 1"), options ก. to จ. (or A. to E.) on lines of
// their own or side by side, and the answers in a key section headed เฉลย
// ("1. ข  2. ก", one or many a line) or marked with * before the option's letter.
#pragma once

#include <string>
#include <string_view>

#include "fault.h"
#include "messages.h"

namespace tst {

// The paper, in UTF-8 or Windows-874, to records of the program's format;
// faults name a line.  Text before the first question (a title, the
// instructions) is left out.
bool convertPaper(std::string_view bytes, std::string& codes, Fault& fault, Language language);

// Whether a text is surely a paper, not a source in the program's own format
// or an Aiken test: a numbered question with options, and the answers either
// under a line that begins with เฉลย or marked with * before an option.
bool looksLikePaper(std::string_view fileName, std::string_view bytes);

}  // namespace tst

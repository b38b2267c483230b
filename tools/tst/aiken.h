// aiken: tests in the Aiken plain-text format (a question, options "A. ..."
// or "A) ...", "ANSWER: X", blank lines between questions) to records of the
// program's test file format.
#pragma once

#include <string>
#include <string_view>

#include "fault.h"
#include "messages.h"

namespace tst {

// UTF-8 Aiken text to the font's code with CR LF line ends.  Returns false
// at the first fault, its place a line (and a column for a character without
// a code); then `codes` holds nothing of use.
bool convertAiken(std::string_view utf8, std::string& codes, Fault& fault, Language language);

// Whether a text looks like an Aiken test: a line that begins, after blanks
// or tabs, with "ANSWER:".
bool looksLikeAiken(std::string_view utf8);

}  // namespace tst

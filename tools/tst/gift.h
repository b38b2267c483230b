// gift: the multiple-choice questions of a test in the GIFT format, and a
// test file written as one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fault.h"
#include "interchange.h"
#include "messages.h"

namespace tst {

// UTF-8 GIFT to records of the program's format.  Questions of other kinds
// (true-false, short answer, matching, numerical, essay, several right
// answers) are skipped with a warning in importWarnings(), as are feedback
// and partial credit; a missing-word question keeps "_____" where its
// answers stood.  A comment "// khosop-tst markers: X" (X one of A a 1 ก)
// gives the questions after it their option markers.  Returns false at the
// first fault, its place a line.
bool convertGift(std::string_view utf8, std::string& codes, Fault& fault, Language language);

// Whether a text looks like GIFT: an answer block "{" that holds "=" or "~",
// or a line that begins with a "::" title.
bool looksLikeGift(std::string_view utf8);

// The questions as GIFT, each line of a question's text a "\n" escape.
std::string giftOf(const std::vector<ExportedQuestion>& questions);

}  // namespace tst

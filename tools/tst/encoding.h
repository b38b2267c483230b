// Test files and the help text between UTF-8 (as authors write them) and the
// font's code (as the program reads them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fault.h"

namespace tst {

// UTF-8 to the font's code: a leading BOM dropped, CR LF, LF and CR line ends
// all written as CR LF, a tab kept as byte 9, U+0013 kept as the underline
// switch.  Returns false, with `fault` set and `codes` holding nothing of use, at the
// first character the font has no code for (Msg::EncodeNoCode) or the first byte
// that is not UTF-8 (Msg::EncodeBadUtf8); its line and column count from 1, the
// column in characters.
bool encodeText(std::string_view utf8, std::string& codes, Fault& fault);

// The font's code to UTF-8 with LF line ends.  A code that stands for no
// character comes out as U+FFFD and is counted in `unknown`.
std::string decodeText(std::string_view codes, std::size_t& unknown);

// "U+0E01 THAI CHARACTER KO KAI", or "U+XXXX" alone for a character whose
// name the tool does not know.
std::string describeCharacter(char32_t c);

// The message of an encoding fault in English as a line of its own, "error:
// ...", without the "FILE:LINE:COLUMN: " before it.
std::string faultMessage(const Fault& fault);

// Appends one Unicode character as UTF-8.
void appendUtf8(std::string& out, char32_t u);

}  // namespace tst

// moodle_xml: the multiple-choice questions of a Moodle XML quiz to records
// of the program's format.  (Writing one is export.h's.)
#pragma once

#include <string>
#include <string_view>

#include "fault.h"
#include "messages.h"

namespace tst {

// <quiz> with <question type="multichoice"> of <single>true</single>: each
// to a record, its HTML reduced to text.  Other types, and multichoice with
// several right answers, are skipped with a warning in importWarnings();
// feedback and partial credit too.  A fault's place is the question, by
// number and name, or a line of the XML.
bool convertMoodleXml(std::string_view utf8, std::string& codes, Fault& fault, Language language);

// Whether the text is XML whose root is <quiz>.
bool looksLikeMoodleXml(std::string_view bytes);

}  // namespace tst

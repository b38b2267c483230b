// A fault that stops a conversion, and where in its input it lies.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "messages.h"

namespace tst {

// The place is a line and column of a text, or, in an input without lines (a
// spreadsheet, an XML file), the name of a place in it: a cell such as "B7",
// an element.  The message is kept as its Msg and arguments, so that a caller
// can tell one fault from another; arguments that depend on the language
// (a count with its noun) are in the language the reader was given.
struct Fault {
    std::size_t line = 0;    // from 1; 0 for a named place, or for the input as a whole
    std::size_t column = 0;  // from 1, in characters; 0 for the line as a whole
    std::string where;       // the named place, when there is no line
    Msg msg = Msg::Error;
    std::vector<std::string> args;

    // What the tool prints before the message: "IN:LINE:COLUMN:", "IN:LINE:",
    // "IN:WHERE:", or "IN:" for the input as a whole.
    std::string placeIn(const std::string& input) const;
    std::string text(Language language) const { return say(language, msg, args); }
};

}  // namespace tst

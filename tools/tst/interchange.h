// interchange: what the readers and writers of other quiz formats share.  A
// reader hands each multiple-choice question, in UTF-8, to appendQuestion,
// which lays it out as every importer does; a writer gets the questions of a
// test file back with readQuestions, their lines joined into the paragraphs
// that appendQuestion wraps into the same lines again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fault.h"
#include "messages.h"

namespace tst {

// The markers a question's options are given: A B C, a b c, 1 2 3, ก ข ค.
enum class MarkerKind : uint8_t { Upper, Lower, Digit, Thai };

// The marker of option `index` (from 0, at most 4) of that kind.
uint8_t markerOf(MarkerKind kind, int index);

// A multiple-choice question as a reader found it, in UTF-8.
struct ChoiceQuestion {
    std::vector<std::string> text;     // its paragraphs: each begins a line; an empty one is an empty line
    std::vector<std::string> options;  // each one paragraph
    int right = 0;                     // the right option, from 0
    // As the format says; without it, ก ข ค for a question that holds a Thai
    // letter and A B C for any other.
    std::optional<MarkerKind> markers;
};

// The kind a question without its own gets.
MarkerKind defaultMarkers(const ChoiceQuestion& question);

// Question `number` (from 1) encoded, laid out and appended to `codes` as a
// record.  On a fault (a character without a code, too few or too many
// options, too long for the screen) returns false with `fault`'s message
// set; its place is the caller's to set.
bool appendQuestion(const ChoiceQuestion& question, int number, std::string& codes, Fault& fault, Language language);

// What a reader notes on its way without stopping (questions of another kind
// that it skips, feedback it leaves out).  A converter appends here; the
// command that runs it clears the list first and prints it after.
std::vector<Fault>& importWarnings();

// A question of a test file, for a writer.
struct ExportedQuestion {
    ChoiceQuestion question;  // with its markers always set
};

// The questions of a test file.  Returns false, with `fault` set, when the
// program would refuse the file or a question has no option its key names.
bool readQuestions(std::string_view testFile, std::vector<ExportedQuestion>& questions, Fault& fault);

// Whether the text holds a Thai letter (ก to ฮ).
bool hasThaiLetter(std::string_view utf8);

// An HTML text reduced to paragraphs of plain text: tags dropped, <br>, <p>
// and <div> ending lines, blanks run together, entities decoded, <u> and
// </u> as the font's underline switch.
std::vector<std::string> paragraphsOfHtml(std::string_view html);

// Paragraphs as HTML: each a <p>, the text escaped, the underline switch as
// <u> and </u> in turn.
std::string htmlOfParagraphs(const std::vector<std::string>& paragraphs);

// Text escaped for XML: & < > " as entities.
std::string xmlEscaped(std::string_view utf8);

}  // namespace tst

/*
 * Turns an exam paper in plain text into the program's records, and tells such a text from others.
 * convertPaper decodes the bytes, has readPaper sort the lines into questions, options and key
 * entries, then settles one right answer for each question and lays it out. The small scanners
 * that recognise numbers, labels and headings keep no state and hand back string_views into the
 * decoded text, so that string must outlive the Paper built from it. looksLikePaper runs the same
 * scanners but keeps only a few flags. The first fault ends a conversion.
 */
#include "paper.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "encoding.h"
#include "import.h"
#include "layout.h"
#include "testfile/questions.h"
#include "testrun/question_screen.h"

namespace tst {

namespace {

constexpr std::string_view thaiLetters[] = {"\xE0\xB8\x81", "\xE0\xB8\x82", "\xE0\xB8\x84", "\xE0\xB8\x87",
                                            "\xE0\xB8\x88"};
// Runs parallel to thaiLetters: place k in one is place k in the other. The codes have a gap (163,
// then 165), so a marker cannot be had by adding the place to the first code.
constexpr uint8_t thaiMarkers[] = {161, 162, 163, 165, 166};  // ก ข ค ง จ in the font's code
constexpr std::string_view wordQuestion = "\xE0\xB8\x82\xE0\xB9\x89\xE0\xB8\xAD";         // ข้อ
constexpr std::string_view wordTh = "\xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88";               // ที่
constexpr std::string_view wordKey = "\xE0\xB9\x80\xE0\xB8\x89\xE0\xB8\xA5\xE0\xB8\xA2";  // เฉลย
constexpr std::string_view nbsp = "\xC2\xA0";

bool isBlankAt(std::string_view s, std::size_t i) {
    return i < s.size() && (s[i] == ' ' || s[i] == '\t' || s.compare(i, 2, nbsp) == 0);
}
// Call it only where isBlankAt is true: anything that is not the two-byte no-break space counts as
// one byte. A wrong length here would leave skipBlanks in the middle of a UTF-8 character.
std::size_t blankLength(std::string_view s, std::size_t i) { return s.compare(i, 2, nbsp) == 0 ? 2 : 1; }

std::size_t skipBlanks(std::string_view s, std::size_t i) {
    while (isBlankAt(s, i)) i += blankLength(s, i);
    return i;
}

// The result is a view into the same bytes, not a copy. A text of blanks alone gives an empty
// view.
std::string_view trimmed(std::string_view s) {
    std::size_t from = skipBlanks(s, 0);
    s.remove_prefix(from);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    while (s.size() >= 2 && s.substr(s.size() - 2) == nbsp) s.remove_suffix(2);
    return s;
}

// A number in ASCII or Thai digits at s[i]: its value and the bytes it takes.
std::size_t numberAt(std::string_view s, std::size_t i, int& value) {
    const std::size_t from = i;
    value = 0;
    // The bound keeps value within an int: another digit is taken only while value is below
    // 100000, so it ends at 999999 at most. "1234567" gives 123456 and 6 bytes, and the 7 is left
    // for the caller to trip over.
    while (i < s.size() && value < 100000) {
        if (s[i] >= '0' && s[i] <= '9') {
            value = value * 10 + (s[i] - '0');
            ++i;
        } else if (s.compare(i, 2, "\xE0\xB9") == 0 && i + 2 < s.size() && static_cast<uint8_t>(s[i + 2]) >= 0x90 &&
                   static_cast<uint8_t>(s[i + 2]) <= 0x99) {
            // A Thai digit is three bytes, E0 B9 and then 90 to 99 for 0 to 9, so E0 B9 93 adds 3.
            // ASCII and Thai digits may mix in one number.
            value = value * 10 + (static_cast<uint8_t>(s[i + 2]) - 0x90);
            i += 3;
        } else {
            break;
        }
    }
    return i - from;
}

bool isDigitAt(std::string_view s, std::size_t i) {
    int v = 0;
    return numberAt(s, i, v) > 0;
}

// "1. text", "1) text", "๑. text", "ข้อ 1 text", "ข้อที่ 1. text": the number and the text.
bool questionStart(std::string_view line, int& number, std::string_view& rest) {
    // The word ข้อ decides how strict the rest is: with it the number may stand bare or before a
    // colon, without it a dot or a closing bracket is required. On false, number may already have
    // been overwritten, so callers must look at it only after true.
    std::size_t i = 0;
    bool word = false;
    if (line.substr(0, wordQuestion.size()) == wordQuestion) {
        word = true;
        i = wordQuestion.size();
        if (line.substr(i, wordTh.size()) == wordTh) i += wordTh.size();
        i = skipBlanks(line, i);
    }
    const std::size_t digits = numberAt(line, i, number);
    if (digits == 0) return false;
    i += digits;
    if (i < line.size() && (line[i] == '.' || line[i] == ')' || (word && line[i] == ':'))) {
        ++i;
        // A digit right after the mark means a decimal or a sub-number, so "1.5 metres" stays
        // ordinary text instead of starting question 1.
        if (isDigitAt(line, i)) return false;  // 1.5
    } else if (!word) {
        // Without the word, a bare number such as "25 students" is part of a sentence.
        return false;
    } else if (i < line.size() && !isBlankAt(line, i)) {
        // After the word, a bare number must end the line or be followed by a blank: "ข้อ 1 text"
        // passes, "ข้อ 1text" does not.
        return false;
    }
    // The text may be empty, when the number stands alone and the question follows on the next
    // lines.
    rest = trimmed(line.substr(i));
    return true;
}

// The alphabet and the place in it, from 0: {true, 2} is ค and {false, 2} is C. The place stays
// within 0 to 4, which lets it index thaiLetters and thaiMarkers directly.
struct Label {
    bool thai = true;
    int index = 0;
};

// An option's label at s[i]: "ก." "ข)" "A." with a "*" before it for the
// right one.  Returns the bytes of the label with its dot.
std::size_t labelAt(std::string_view s, std::size_t i, Label& label, bool& star) {
    // The length counts from the star, not from the letter: "* ก." is 1 + 1 + 3 + 1 = 6 bytes. The
    // star flag is set even when no label follows, so it means something only with a length above
    // 0.
    const std::size_t from = i;
    star = false;
    if (i < s.size() && s[i] == '*') {
        star = true;
        i = skipBlanks(s, i + 1);
    }
    std::size_t letter = 0;
    for (int k = 0; k < 5 && letter == 0; ++k)
        if (s.compare(i, thaiLetters[k].size(), thaiLetters[k]) == 0) {
            label = {true, k};
            letter = thaiLetters[k].size();
        }
    if (letter == 0 && i < s.size() && s[i] >= 'A' && s[i] <= 'E') {
        label = {false, s[i] - 'A'};
        letter = 1;
    }
    if (letter == 0) return 0;
    i += letter;
    // The dot or bracket is what tells a label from a word: "A dog" returns 0 here, "A. dog"
    // returns 2.
    if (i >= s.size() || (s[i] != '.' && s[i] != ')')) return 0;
    return i + 1 - from;
}

// The text is a view into the line it was read from, and is filled in only once the end of the
// option is known.
struct Option {
    Label label;
    bool star = false;
    std::string_view text;
};

// The options of a line: one at its start, and those side by side after it,
// each the next label preceded by blanks.
bool optionsOf(std::string_view line, std::vector<Option>& options) {
    // The caller's vector is reused from line to line, so it is emptied even when the line turns
    // out to hold no options.
    options.clear();
    Label label;
    bool star = false;
    std::size_t at = labelAt(line, 0, label, star);
    if (at == 0) return false;
    Option current{label, star, {}};
    std::size_t textFrom = at;
    for (std::size_t i = at; i < line.size();) {
        // A further label is looked for only after blanks, so letters and dots inside a word never
        // split an option.
        if (isBlankAt(line, i)) {
            const std::size_t next = skipBlanks(line, i);
            Label nextLabel;
            bool nextStar = false;
            const std::size_t length = labelAt(line, next, nextLabel, nextStar);
            // Only the very next letter of the same alphabet opens a new option. In "ก. one ข.
            // two" the ข splits the line, while in "ก. see ค. below" the ค stays in the text of ก.
            if (length > 0 && nextLabel.thai == current.label.thai && nextLabel.index == current.label.index + 1) {
                current.text = trimmed(line.substr(textFrom, i - textFrom));
                options.push_back(current);
                current = {nextLabel, nextStar, {}};
                textFrom = next + length;
                i = textFrom;
                continue;
            }
            // No label here: go on after the whole run of blanks, which remains part of the
            // current option's text.
            i = next;
        } else {
            ++i;
        }
    }
    current.text = trimmed(line.substr(textFrom));
    options.push_back(current);
    return true;
}

// A key line's entries, "1. ข  2. ก", "1 ข", "๑) ก,": question number and
// option place.  False at the first piece that is neither.
bool keyEntries(std::string_view s, std::vector<std::pair<int, int>>& entries, std::string_view& bad) {
    // Entries are appended as they are read, so after a false return the vector still holds those
    // before the bad piece. The piece in bad matters only on false, though it is set on success
    // too.
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && (isBlankAt(s, i) || s[i] == ',' || s[i] == ';'))
            i += isBlankAt(s, i) ? blankLength(s, i) : 1;
        if (i >= s.size()) return true;
        const std::size_t from = i;
        if (s.substr(i, wordQuestion.size()) == wordQuestion) i = skipBlanks(s, i + wordQuestion.size());
        int number = 0;
        const std::size_t digits = numberAt(s, i, number);
        // Marks the piece for the message before anything is judged: from its start to the next
        // separator. It is widened below if the fault lies further on.
        std::size_t end = s.find_first_of(" \t,;", from);
        bad = s.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        if (digits == 0) return false;
        i += digits;
        if (i < s.size() && (s[i] == '.' || s[i] == ')' || s[i] == ':' || s[i] == '=')) ++i;
        i = skipBlanks(s, i);
        int place = -1;
        for (int k = 0; k < 5 && place < 0; ++k)
            if (s.compare(i, thaiLetters[k].size(), thaiLetters[k]) == 0) {
                place = k;
                i += thaiLetters[k].size();
            }
        if (place < 0 && i < s.size() && ((s[i] >= 'A' && s[i] <= 'E') || (s[i] >= 'a' && s[i] <= 'e'))) {
            // Setting bit 0x20 makes the letter lower case, so 'B' (0x42) becomes 'b' (0x62) and
            // gives place 1, as 'b' does.
            place = (s[i] | 0x20) - 'a';
            ++i;
        }
        if (place < 0) {
            // The search for the end restarts at i, past the number and its blanks, so that "1 x"
            // is reported whole and not just as "1".
            end = s.find_first_of(" \t,;", i);
            bad = s.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
            return false;
        }
        if (i < s.size() && (s[i] == '.' || s[i] == ')')) ++i;
        // The letter must close its piece: "1. กข" is refused instead of being read as ก with
        // something left over.
        if (i < s.size() && !isBlankAt(s, i) && s[i] != ',' && s[i] != ';') {
            end = s.find_first_of(" \t,;", i);
            bad = s.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
            return false;
        }
        entries.emplace_back(number, place);
    }
}

// "เฉลย", "เฉลย:", "เฉลย 1. ข 2. ค": the entries after it.
bool keyHeading(std::string_view line, std::string_view& rest) {
    // Compares only the start of the line, so a line of text that merely contains the word further
    // on is no heading.
    if (line.substr(0, wordKey.size()) != wordKey) return false;
    rest = trimmed(line.substr(wordKey.size()));
    if (!rest.empty() && rest[0] == ':') rest = trimmed(rest.substr(1));
    return true;
}

struct Line {
    std::size_t number;
    std::string_view text;
};

// Blank lines are kept, because the numbers, counted from 1, go into fault messages and must match
// what an editor shows. CR LF counts as one break, a lone CR or LF as one too. A text that ends in
// a break yields a last empty line.
std::vector<Line> linesOf(std::string_view text) {
    std::vector<Line> lines;
    std::size_t number = 1;
    while (true) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back({number, trimmed(text.substr(0, end))});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1));
        ++number;
    }
    return lines;
}

// The entries of optionLines run parallel to options, and each piece of text carries its line, so
// that a character that cannot be encoded is reported where it stands. starred is the place of the
// marked option, from 0.
struct Question {
    int number = 0;
    std::size_t line = 0;
    std::vector<std::pair<std::size_t, std::string_view>> text;  // line, text
    std::vector<Option> options;
    std::vector<std::size_t> optionLines;
    std::optional<int> starred;
    std::size_t starLine = 0;
};

struct Key {
    int place;
    std::size_t line;
};

// hasKeySection is kept apart from the key map so that convertPaper can tell a question left out
// of the key from a paper with no key at all.
struct Paper {
    std::vector<Question> questions;
    std::map<int, Key> key;
    bool hasKeySection = false;
};

// Returns false so that a caller can record the fault and leave in one statement.
bool fail(Fault& fault, std::size_t line, Msg msg, std::vector<std::string> args) {
    fault = {line, 0, {}, msg, std::move(args)};
    return false;
}

std::string labelText(Label label) {
    return label.thai ? std::string(thaiLetters[label.index]) : std::string(1, static_cast<char>('A' + label.index));
}

// The paper's structure from its lines; the first fault stops it.
bool readPaper(std::string_view utf8, Paper& paper, Fault& fault, Language language) {
    // Before runs until the first question, Text and Options alternate from question to question,
    // and Key, once entered, is never left. Outside Before and Key there is at least one question,
    // which makes questions.back() valid.
    enum class State : uint8_t { Before, Text, Options, Key } state = State::Before;
    std::map<int, std::size_t> numbered;
    std::vector<Option> options;
    // The check that a question has three options or more can only be made when it is over, so it
    // runs at each way out: the next question, the key heading and the end of the text.
    // convertPaper relies on it when it takes options.front().
    auto finish = [&](const Question& q) {
        if (q.options.size() < 3)
            return fail(
                fault, q.line, Msg::AikenFewOptions,
                {std::to_string(q.number), countOf(language, static_cast<long>(q.options.size()), Msg::OptionNoun)});
        return true;
    };
    for (const Line& line : linesOf(utf8)) {
        if (line.text.empty()) continue;
        std::string_view rest;
        int number = 0;
        if (state != State::Key && keyHeading(line.text, rest)) {
            if (state != State::Before && !finish(paper.questions.back())) return false;
            state = State::Key;
            paper.hasKeySection = true;
            if (rest.empty()) continue;
        } else if (state == State::Key) {
            // Under the heading each line that is not blank must be key entries, even "1. ข",
            // which would otherwise start a question.
            rest = line.text;
        }
        if (state == State::Key) {
            std::vector<std::pair<int, int>> entries;
            std::string_view bad;
            if (!keyEntries(rest, entries, bad))
                return fail(fault, line.number, Msg::PaperKeyBadEntry, {std::string(bad)});
            for (const auto& [n, place] : entries) {
                // A number given twice is refused even when both entries name the same option.
                if (paper.key.count(n) > 0) return fail(fault, line.number, Msg::PaperKeyTwice, {std::to_string(n)});
                paper.key[n] = {place, line.number};
            }
            continue;
        }
        // Tried before the options and before continued text, so a numbered line inside a
        // question's text also opens a new question.
        if (questionStart(line.text, number, rest)) {
            if (state != State::Before && !finish(paper.questions.back())) return false;
            if (auto seen = numbered.find(number); seen != numbered.end())
                return fail(fault, line.number, Msg::PaperDuplicate,
                            {std::to_string(number), std::to_string(seen->second)});
            numbered[number] = line.number;
            if (paper.questions.size() == static_cast<std::size_t>(MaxQuestions))
                return fail(fault, line.number, Msg::AikenTooManyQuestions, {});
            Question& q = paper.questions.emplace_back();
            q.number = number;
            q.line = line.number;
            if (!rest.empty()) q.text.emplace_back(line.number, rest);
            state = State::Text;
            continue;
        }
        // Lines ahead of the first number, such as a title, are passed over.
        if (state == State::Before) continue;
        Question& q = paper.questions.back();
        const std::string qs = std::to_string(q.number);
        if (optionsOf(line.text, options)) {
            if (q.text.empty()) return fail(fault, line.number, Msg::AikenNoText, {qs});
            for (const Option& o : options) {
                if (!q.options.empty() && o.label.thai != q.options.front().label.thai)
                    return fail(fault, line.number, Msg::AikenMixedLabels, {qs, labelText(o.label)});
                if (q.options.size() == static_cast<std::size_t>(MaxAnswers))
                    return fail(fault, line.number, Msg::AikenTooManyOptions, {qs});
                // The label must match the number of options read so far, so a third option must
                // be ค or C. That makes a label's index equal to its place in q.options, which the
                // star and the key places depend on.
                const Label expected{o.label.thai, static_cast<int>(q.options.size())};
                if (o.label.index != expected.index)
                    return fail(fault, line.number, Msg::AikenLabelOrder,
                                {qs, labelText(o.label), labelText(expected)});
                if (o.star) {
                    if (q.starred) return fail(fault, line.number, Msg::PaperManyStars, {qs});
                    q.starred = o.label.index;
                    q.starLine = line.number;
                }
                q.options.push_back(o);
                q.optionLines.push_back(line.number);
            }
            state = State::Options;
            continue;
        }
        // An option cannot run on to a second line: once options have begun, only more options, a
        // new question or the key may follow.
        if (state == State::Options) return fail(fault, line.number, Msg::PaperTextAfterOptions, {qs});
        q.text.emplace_back(line.number, line.text);
    }
    // In Key the last question was already checked at the heading, and in Before there is none.
    if (state == State::Text || state == State::Options) {
        if (!finish(paper.questions.back())) return false;
    }
    return true;
}

// Replaces the place of an encoding fault by the paper's line. The column is cleared because a
// trimmed piece, perhaps from the middle of a line, has other columns than the line itself.
bool encodePiece(std::string_view utf8, std::size_t line, std::string& codes, Fault& fault) {
    if (!encodeText(utf8, codes, fault)) {
        fault.line = line;
        fault.column = 0;
        return false;
    }
    for (char& c : codes)
        if (c == '\t') c = ' ';
    return true;
}

}  // namespace

// Records are appended question by question, so after a false return codes may hold those that
// came before the fault.
bool convertPaper(std::string_view bytes, std::string& codes, Fault& fault, Language language) {
    codes.clear();
    std::string utf8;
    if (!decodeTeacherText(bytes, utf8, fault)) return false;
    // A byte order mark would stand in front of the first line and keep its number or heading from
    // being recognised.
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.erase(0, 3);
    Paper paper;
    if (!readPaper(utf8, paper, fault, language)) return false;
    if (paper.questions.empty()) return fail(fault, 0, Msg::AikenNoQuestion, {});
    std::map<int, std::size_t> byNumber;
    for (const Question& q : paper.questions) byNumber[q.number] = q.line;
    // Looks for key entries without a question before anything is laid out, since the loop below
    // goes by questions and would never meet them.
    for (const auto& [number, key] : paper.key)
        if (byNumber.count(number) == 0) return fail(fault, key.line, Msg::PaperKeyUnknown, {std::to_string(number)});

    for (const Question& q : paper.questions) {
        const std::string qs = std::to_string(q.number);
        // The star and the key may both name the answer, but then they must agree; either alone is
        // enough.
        std::optional<int> right = q.starred;
        const auto key = paper.key.find(q.number);
        if (key != paper.key.end()) {
            // With the options ก ข ค the places are 0 to 2, so a key entry ง (place 3) is refused.
            // This is also what keeps the index into laidOut.options in range at the end of the
            // loop.
            if (key->second.place >= static_cast<int>(q.options.size()))
                return fail(fault, key->second.line, Msg::AikenBadAnswer,
                            {qs, labelText({q.options.front().label.thai, key->second.place})});
            if (right && *right != key->second.place)
                return fail(fault, key->second.line, Msg::PaperKeyDisagrees,
                            {qs, labelText({q.options.front().label.thai, key->second.place}),
                             labelText({q.options.front().label.thai, *right})});
            right = key->second.place;
        } else if (paper.hasKeySection && !right) {
            return fail(fault, q.line, Msg::PaperKeyMissing, {qs});
        }
        if (!right) return fail(fault, q.line, Msg::PaperNoKey, {qs});

        ImportedQuestion laidOut;
        for (const auto& [line, text] : q.text)
            if (!encodePiece(text, line, laidOut.text.emplace_back(), fault)) return false;
        for (std::size_t k = 0; k < q.options.size(); ++k) {
            const Option& o = q.options[k];
            const uint8_t marker =
                o.label.thai ? thaiMarkers[o.label.index] : static_cast<uint8_t>('A' + o.label.index);
            laidOut.options.push_back({marker, {}});
            if (!encodePiece(o.text, q.optionLines[k], laidOut.options.back().text, fault)) return false;
        }
        std::vector<std::string> text = layOutQuestion(laidOut);
        // The limit is on lines after layout, so it can only be tested here and not while reading.
        if (text.size() > static_cast<std::size_t>(LinesPerQuestion))
            return fail(fault, q.line, Msg::AikenTooLong, {qs, std::to_string(text.size())});
        // The answer is passed as its option's marker, not as a place: D goes in as 68, ง as 165.
        appendRecord(codes, text, laidOut.options[static_cast<std::size_t>(*right)].marker);
    }
    return true;
}

bool looksLikePaper(std::string_view, std::string_view bytes) {
    std::string utf8;
    Fault fault;
    if (!decodeTeacherText(bytes, utf8, fault)) return false;
    // Flags for what has been seen so far. The heading flag means that the last line that was not
    // blank was a bare key heading.
    bool question = false, options = false, key = false, heading = false;
    std::vector<Option> found;
    for (const Line& line : linesOf(utf8)) {
        std::string_view rest;
        int number = 0;
        std::vector<std::pair<int, int>> entries;
        std::string_view bad;
        if (line.text.empty()) continue;
        // A key heading counts with a key entry on it or on the line after it.
        const bool entriesHere = heading && keyEntries(line.text, entries, bad) && !entries.empty();
        key = key || entriesHere;
        // The flag lasts for one line with text. Blank lines leave the loop earlier, so a gap
        // between the heading and its first entry does no harm.
        heading = false;
        // Without this, "1. ข" under the heading would go on to be taken for a question.
        if (entriesHere) continue;
        if (keyHeading(line.text, rest)) {
            // A heading counts only after a question with options, so the word in a title does not
            // make a text a paper.
            if (question && options) {
                heading = rest.empty();
                key = key || (!rest.empty() && keyEntries(rest, entries, bad) && !entries.empty());
            }
        } else if (questionStart(line.text, number, rest)) {
            question = true;
        } else if (question && optionsOf(line.text, found)) {
            options = true;
            for (const Option& o : found) key = key || o.star;
        }
    }
    return question && options && key;
}

}  // namespace tst

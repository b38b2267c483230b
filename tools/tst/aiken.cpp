/*
 * Reads multiple-choice questions written as UTF-8 text and turns them into records in the font's
 * code, stopping at the first fault with its line and message. The conversion splits and encodes
 * the whole input before it looks at any question, so an unencodable character is reported ahead
 * of earlier layout faults. A three-state loop then gathers one question at a time, and its answer
 * line closes it, lays it out and appends its record. A separate quick test on the raw UTF-8 tells
 * whether a text looks like this format at all.
 */
#include "aiken.h"

#include <cstdint>

#include "check.h"
#include "encoding.h"
#include "layout.h"
#include "testfile/questions.h"
#include "testrun/question_screen.h"

namespace tst {

namespace {

// Labels the format allows, in order: A B C ... and the Thai ก ข ค ง จ ...
// Past the fifth they are only recognised, to say that there are too many.
constexpr uint8_t thaiLabels[] = {161, 162, 163, 165, 166, 167, 168, 169};

enum class LabelKind : uint8_t { Latin, Thai };

struct Label {
    LabelKind kind;
    int index;  // 0 for A or ก
};

// Only capitals count as Latin labels, so "a) text" is an ordinary line. When no label matches,
// label is left as it was.
bool labelOf(uint8_t c, Label& label) {
    if (c >= 'A' && c <= 'Z') {
        label = {LabelKind::Latin, c - 'A'};
        return true;
    }
    for (int i = 0; i < static_cast<int>(sizeof thaiLabels); ++i)
        if (thaiLabels[i] == c) {
            label = {LabelKind::Thai, i};
            return true;
        }
    return false;
}

// The Thai codes have a gap after the third, so they come from the table: index 3 gives 165, not
// 164.
uint8_t labelCode(Label label) {
    return label.kind == LabelKind::Latin ? static_cast<uint8_t>('A' + label.index) : thaiLabels[label.index];
}

std::string showLabel(Label label) { return showCode(labelCode(label)); }

// The input's lines, each in the font's code; tabs count as blanks.
struct SourceLine {
    std::size_t number;
    std::string codes;
};

// Line numbers count from 1. Empty input gives one empty line, while a line end at the very end of
// the input adds none.
bool sourceLines(std::string_view utf8, std::vector<SourceLine>& lines, Fault& fault) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::size_t number = 1;
    while (true) {
        std::size_t end = utf8.find_first_of("\r\n");
        std::string_view text = utf8.substr(0, end);
        std::string codes;
        if (!encodeText(text, codes, fault)) {
            // encodeText is given one line's text alone, so the line number is filled in here.
            fault.line = number;
            return false;
        }
        for (char& c : codes)
            if (c == '\t') c = ' ';
        lines.push_back({number, std::move(codes)});
        if (end == std::string_view::npos) break;
        std::size_t skip = utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        utf8.remove_prefix(end + skip);
        ++number;
        if (utf8.empty()) break;
    }
    return true;
}

// Takes the word in either case and blanks before the colon: "Answer : b" gives rest "b". After a
// true result rest may still be empty.
bool isAnswerLine(std::string_view codes, std::string_view& rest) {
    constexpr std::string_view word = "ANSWER";
    if (codes.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = codes[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i]) return false;
    }
    std::string_view after = trimmedCodes(codes.substr(word.size()));
    if (after.empty() || after[0] != ':') return false;
    rest = trimmedCodes(after.substr(1));
    return true;
}

// "A. text" or "A) text": the label and the text after it.
bool isOptionLine(std::string_view codes, Label& label, std::string_view& text) {
    if (codes.size() < 2 || (codes[1] != '.' && codes[1] != ')')) return false;
    if (!labelOf(static_cast<uint8_t>(codes[0]), label)) return false;
    text = trimmedCodes(codes.substr(2));
    return true;
}

struct Question {
    // Where the question's text began; faults of the question as a whole are reported there.
    std::size_t line = 0;
    std::vector<Label> labels;
    ImportedQuestion laidOut;
};

}  // namespace

bool convertAiken(std::string_view utf8, std::string& codes, Fault& fault, Language language) {
    std::vector<SourceLine> lines;
    if (!sourceLines(utf8, lines, fault)) return false;

    codes.clear();
    Question q;
    enum class State : uint8_t { Between, Text, Options } state = State::Between;
    int count = 0;
    // Reads count when called, so count must be raised before a fault names a new question.
    auto qs = [&] { return std::to_string(count); };
    auto fail = [&](std::size_t line, Msg msg, std::vector<std::string> args) {
        fault = {line, 0, {}, msg, std::move(args)};
        return false;
    };

    for (const SourceLine& source : lines) {
        std::string_view line = trimmedCodes(source.codes);
        std::string_view rest;
        Label label{};
        if (line.empty()) {
            if (state != State::Between) return fail(source.number, Msg::AikenBlankInside, {qs()});
            continue;
        }
        if (isAnswerLine(line, rest)) {
            if (state == State::Between) {
                // Counted first, so the message names the question that should have started here.
                ++count;
                return fail(source.number, Msg::AikenNoText, {qs()});
            }
            // Also catches an answer line that follows the text with no options between.
            if (q.labels.size() < 3)
                return fail(q.line, Msg::AikenFewOptions,
                            {qs(), countOf(language, static_cast<long>(q.labels.size()), Msg::OptionNoun)});
            if (rest.empty()) return fail(source.number, Msg::AikenBadAnswer, {qs(), ""});
            if (rest.size() > 1) return fail(source.number, Msg::AikenTextAfterAnswer, {qs()});
            // The answer letter, of either case for the Latin labels.
            auto answerCode = static_cast<uint8_t>(rest[0]);
            if (answerCode >= 'a' && answerCode <= 'z') answerCode = static_cast<uint8_t>(answerCode - 'a' + 'A');
            int answer = -1;
            for (std::size_t i = 0; i < q.labels.size(); ++i)
                if (labelCode(q.labels[i]) == answerCode) answer = static_cast<int>(i);
            if (answer < 0) return fail(source.number, Msg::AikenBadAnswer, {qs(), showCodes(rest)});

            std::vector<std::string> text = layOutQuestion(q.laidOut);
            if (text.size() > static_cast<std::size_t>(LinesPerQuestion))
                return fail(q.line, Msg::AikenTooLong, {qs(), std::to_string(text.size())});
            // The record gets the label's code, such as 'B', not its index.
            appendRecord(codes, text, labelCode(q.labels[static_cast<std::size_t>(answer)]));
            state = State::Between;
            continue;
        }
        // A later text line starting "B. " is taken as an option too, and fails because the first
        // label must be A.
        if (isOptionLine(line, label, rest) && state != State::Between) {
            if (!q.labels.empty() && label.kind != q.labels.front().kind)
                return fail(source.number, Msg::AikenMixedLabels, {qs(), showLabel(label)});
            // Checked before the order, so one option too many is reported as that and not as a
            // wrong label.
            if (q.labels.size() == static_cast<std::size_t>(MaxAnswers))
                return fail(source.number, Msg::AikenTooManyOptions, {qs()});
            // After A and B the size is 2, so C is expected; a second B or a D both fail.
            Label expected{label.kind, static_cast<int>(q.labels.size())};
            if (label.index != expected.index)
                return fail(source.number, Msg::AikenLabelOrder, {qs(), showLabel(label), showLabel(expected)});
            q.labels.push_back(label);
            q.laidOut.options.push_back({labelCode(label), std::string(rest)});
            state = State::Options;
            continue;
        }
        switch (state) {
            case State::Between:
                ++count;
                if (isOptionLine(line, label, rest)) return fail(source.number, Msg::AikenNoText, {qs()});
                if (count > MaxQuestions) return fail(source.number, Msg::AikenTooManyQuestions, {});
                // The closed question stays in q until the next one's text replaces it here.
                q = Question();
                q.line = source.number;
                q.laidOut.text.emplace_back(line);
                state = State::Text;
                break;
            case State::Text: q.laidOut.text.emplace_back(line); break;
            // An option is one line long; it cannot run on to the next.
            case State::Options: return fail(source.number, Msg::AikenExpectOption, {qs()});
        }
    }
    if (state != State::Between) return fail(q.line, Msg::AikenNoAnswer, {qs()});
    if (count == 0) return fail(1, Msg::AikenNoQuestion, {});
    return true;
}

// Stricter than isAnswerLine: capitals only, and no blank before the colon.
bool looksLikeAiken(std::string_view utf8) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    // Lines end at CR, at LF, and at the Unicode line and paragraph separators.
    constexpr std::string_view lineSeparator = "\xE2\x80\xA8", paragraphSeparator = "\xE2\x80\xA9";
    bool lineStart = true;
    for (std::size_t i = 0; i < utf8.size();) {
        if (lineStart) {
            while (i < utf8.size() && (utf8[i] == ' ' || utf8[i] == '\t')) ++i;
            if (utf8.compare(i, 7, "ANSWER:") == 0) return true;
            // The index does not move here, so a line end at this place is still seen on the next
            // pass.
            lineStart = false;
        } else if (utf8[i] == '\n' || utf8[i] == '\r') {
            lineStart = true;
            ++i;
        } else if (utf8.compare(i, 3, lineSeparator) == 0 || utf8.compare(i, 3, paragraphSeparator) == 0) {
            lineStart = true;
            i += 3;
        } else {
            ++i;
        }
    }
    return false;
}

}  // namespace tst

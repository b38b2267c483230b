#include "aiken.h"

#include <cstdint>
#include <cstdio>

#include "check.h"
#include "encoding.h"
#include "testfile/questions.h"
#include "ui/charset.h"
#include "word_breaks.h"

namespace tst {

namespace {

constexpr uint8_t Blank = ' ';
constexpr int MaxOptions = 5;

// Cells on the question screen: text lines from x 18, option lines from
// x 42, both up to x 635.  An option's own text starts after "A. ", its
// continuation lines after six blanks, so both line up at x 66.
constexpr int TextCells = 77;
constexpr int OptionCells = 74;
constexpr std::string_view OptionIndent = "      ";
constexpr int OptionTextCells = OptionCells - 3;

// Labels the format allows, in order: A B C ... and the Thai ก ข ค ง จ ...
// Past the fifth they are only recognised, to say that there are too many.
constexpr uint8_t thaiLabels[] = {161, 162, 163, 165, 166, 167, 168, 169};

enum class LabelKind : uint8_t { Latin, Thai };

struct Label {
    LabelKind kind;
    int index;  // 0 for A or ก
};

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

uint8_t labelCode(Label label) {
    return label.kind == LabelKind::Latin ? static_cast<uint8_t>('A' + label.index)
                                          : thaiLabels[label.index];
}

std::string showLabel(Label label) { return showCode(labelCode(label)); }

bool isMarkCode(uint8_t c) { return charset::isMark(c) || c == charset::UnderlineSwitch; }

bool isAsciiWordChar(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A line may begin at codes[b]: not with a mark or a vowel that follows its
// consonant, not after a vowel that stands before its consonant, not inside
// a Latin word.
bool mayBreakBefore(std::string_view codes, std::size_t b) {
    auto c = static_cast<uint8_t>(codes[b]);
    auto before = static_cast<uint8_t>(codes[b - 1]);
    if (isMarkCode(c)) return false;
    if (c == 206 || c == 207 || c == 208 || c == 140 || c == 214) return false;
    if (before >= 209 && before <= 213) return false;
    return !(isAsciiWordChar(before) && isAsciiWordChar(c));
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && static_cast<uint8_t>(s.front()) == Blank) s.remove_prefix(1);
    while (!s.empty() && static_cast<uint8_t>(s.back()) == Blank) s.remove_suffix(1);
    return s;
}

// The input's lines, each in the font's code; tabs count as blanks.
struct SourceLine {
    std::size_t number;
    std::string codes;
};

bool sourceLines(std::string_view utf8, std::vector<SourceLine>& lines, AikenFault& fault, Language language) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::size_t number = 1;
    while (true) {
        std::size_t end = utf8.find_first_of("\r\n");
        std::string_view text = utf8.substr(0, end);
        std::string codes;
        EncodeFault f;
        if (!encodeText(text, codes, f)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", f.byte);
            fault = {number, f.column,
                     f.invalidUtf8 ? say(language, Msg::EncodeBadUtf8, {hex})
                                   : say(language, Msg::EncodeNoCode, {describeCharacter(f.character)})};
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

bool isAnswerLine(std::string_view codes, std::string_view& rest) {
    constexpr std::string_view word = "ANSWER";
    if (codes.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = codes[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i]) return false;
    }
    std::string_view after = trimmed(codes.substr(word.size()));
    if (after.empty() || after[0] != ':') return false;
    rest = trimmed(after.substr(1));
    return true;
}

// "A. text" or "A) text": the label and the text after it.
bool isOptionLine(std::string_view codes, Label& label, std::string_view& text) {
    if (codes.size() < 2 || (codes[1] != '.' && codes[1] != ')')) return false;
    if (!labelOf(static_cast<uint8_t>(codes[0]), label)) return false;
    text = trimmed(codes.substr(2));
    return true;
}

struct Option {
    Label label;
    std::string text;
};

struct Question {
    std::size_t line = 0;
    std::vector<std::string> text;
    std::vector<Option> options;
};

// The record's nine text lines, or the number of lines it would need.
std::vector<std::string> layOut(const Question& q) {
    std::vector<std::string> lines;
    for (const std::string& paragraph : q.text) {
        // One cell spare on the lines after the first, for the blank that
        // keeps a line that begins like "a." from being taken for an option.
        bool first = lines.empty();
        for (std::string& piece : wrapCodes(paragraph, first ? TextCells : TextCells - 1, TextCells - 1,
                                            MaxLineLength - 1)) {
            if (!lines.empty() && piece.size() >= 2 && classifyKey(static_cast<uint8_t>(piece[0])) != 0 &&
                piece[1] == '.')
                piece.insert(piece.begin(), ' ');
            lines.push_back(std::move(piece));
        }
    }
    for (const Option& o : q.options) {
        std::vector<std::string> pieces =
            wrapCodes(o.text, OptionTextCells, OptionTextCells, MaxLineLength - OptionIndent.size());
        if (pieces.empty()) pieces.emplace_back();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            std::string line;
            if (i == 0) {
                line += static_cast<char>(labelCode(o.label));
                line += ". ";
            } else {
                line += OptionIndent;
            }
            line += pieces[i];
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

}  // namespace

std::vector<std::string> wrapCodes(std::string_view codes, int firstWidth, int restWidth, std::size_t maxCodes) {
    std::vector<std::string> out;
    std::size_t s = 0;
    const std::size_t n = codes.size();
    auto skipBlanks = [&](std::size_t i) {
        while (i < n && static_cast<uint8_t>(codes[i]) == Blank) ++i;
        return i;
    };
    s = skipBlanks(s);
    while (s < n) {
        const int width = out.empty() ? firstWidth : restWidth;
        std::size_t e = s;
        int cells = 0;
        while (e < n) {
            int add = isMarkCode(static_cast<uint8_t>(codes[e])) ? 0 : 1;
            if (cells + add > width || e - s + 1 > maxCodes) break;
            cells += add;
            ++e;
        }
        if (e >= n) {
            out.emplace_back(trimmed(codes.substr(s)));
            break;
        }
        std::size_t next = 0, lineEnd = 0;
        bool found = false;
        for (std::size_t b = e; b > s; --b)
            if (static_cast<uint8_t>(codes[b]) == Blank) {
                lineEnd = b;
                next = skipBlanks(b);
                found = true;
                break;
            }
        if (!found) {
            // Where words begin in the rest of the text, seen a line's length past
            // this one: enough for the words at its end, and a text of any length
            // costs the breaker no more than its lines.
            const std::vector<std::size_t> words = findWordBreaks(codes.substr(s, e - s + maxCodes));
            for (auto w = words.rbegin(); w != words.rend() && !found; ++w)
                if (s + *w <= e && mayBreakBefore(codes, s + *w)) {
                    lineEnd = next = s + *w;
                    found = true;
                }
        }
        if (!found) {
            // A word longer than the line.
            for (std::size_t b = e; b > s + 1 && !found; --b)
                if (mayBreakBefore(codes, b)) {
                    lineEnd = next = b;
                    found = true;
                }
        }
        if (!found) {
            // No good place: break where the line is full, but never before a mark.
            std::size_t b = e;
            while (b > s + 1 && isMarkCode(static_cast<uint8_t>(codes[b]))) --b;
            lineEnd = next = b;
        }
        out.emplace_back(trimmed(codes.substr(s, lineEnd - s)));
        s = skipBlanks(next);
    }
    return out;
}

bool convertAiken(std::string_view utf8, std::string& codes, AikenFault& fault, Language language) {
    std::vector<SourceLine> lines;
    if (!sourceLines(utf8, lines, fault, language)) return false;

    codes.clear();
    Question q;
    enum class State : uint8_t { Between, Text, Options } state = State::Between;
    int count = 0;
    auto qs = [&] { return std::to_string(count); };
    auto fail = [&](std::size_t line, Msg msg, std::initializer_list<std::string_view> args) {
        fault = {line, 0, say(language, msg, args)};
        return false;
    };

    for (const SourceLine& source : lines) {
        std::string_view line = trimmed(source.codes);
        std::string_view rest;
        Label label{};
        if (line.empty()) {
            if (state != State::Between) return fail(source.number, Msg::AikenBlankInside, {qs()});
            continue;
        }
        if (isAnswerLine(line, rest)) {
            if (state == State::Between) {
                ++count;
                return fail(source.number, Msg::AikenNoText, {qs()});
            }
            if (q.options.size() < 3)
                return fail(q.line, Msg::AikenFewOptions,
                            {qs(), countOf(language, static_cast<long>(q.options.size()), Msg::OptionNoun)});
            if (rest.empty()) return fail(source.number, Msg::AikenBadAnswer, {qs(), ""});
            if (rest.size() > 1) return fail(source.number, Msg::AikenTextAfterAnswer, {qs()});
            // The answer letter, of either case for the Latin labels.
            auto answerCode = static_cast<uint8_t>(rest[0]);
            if (answerCode >= 'a' && answerCode <= 'z') answerCode = static_cast<uint8_t>(answerCode - 'a' + 'A');
            int answer = -1;
            for (std::size_t i = 0; i < q.options.size(); ++i)
                if (labelCode(q.options[i].label) == answerCode) answer = static_cast<int>(i);
            if (answer < 0) return fail(source.number, Msg::AikenBadAnswer, {qs(), showCodes(rest)});

            std::vector<std::string> text = layOut(q);
            if (text.size() > static_cast<std::size_t>(LinesPerQuestion))
                return fail(q.line, Msg::AikenTooLong, {qs(), std::to_string(text.size())});
            text.resize(LinesPerQuestion);
            for (const std::string& t : text) codes += t + "\r\n";
            codes += static_cast<char>(labelCode(q.options[static_cast<std::size_t>(answer)].label));
            codes += "\r\n";
            state = State::Between;
            continue;
        }
        if (isOptionLine(line, label, rest) && state != State::Between) {
            if (!q.options.empty() && label.kind != q.options.front().label.kind)
                return fail(source.number, Msg::AikenMixedLabels, {qs(), showLabel(label)});
            if (q.options.size() == static_cast<std::size_t>(MaxOptions))
                return fail(source.number, Msg::AikenTooManyOptions, {qs()});
            Label expected{label.kind, static_cast<int>(q.options.size())};
            if (label.index != expected.index)
                return fail(source.number, Msg::AikenLabelOrder, {qs(), showLabel(label), showLabel(expected)});
            q.options.push_back({label, std::string(rest)});
            state = State::Options;
            continue;
        }
        switch (state) {
            case State::Between:
                ++count;
                if (isOptionLine(line, label, rest)) return fail(source.number, Msg::AikenNoText, {qs()});
                if (count > MaxQuestions) return fail(source.number, Msg::AikenTooManyQuestions, {});
                q = Question();
                q.line = source.number;
                q.text.emplace_back(line);
                state = State::Text;
                break;
            case State::Text: q.text.emplace_back(line); break;
            case State::Options: return fail(source.number, Msg::AikenExpectOption, {qs()});
        }
    }
    if (state != State::Between) return fail(q.line, Msg::AikenNoAnswer, {qs()});
    if (count == 0) return fail(1, Msg::AikenNoQuestion, {});
    return true;
}

}  // namespace tst

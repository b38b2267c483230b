#include "layout.h"

#include "testfile/questions.h"
#include "testrun/question_layout.h"
#include "ui/charset.h"
#include "word_breaks.h"

namespace tst {

namespace {

constexpr uint8_t Blank = ' ';

// Cells on the question screen: text lines from x 18, option lines from
// x 42, both up to x 635.  An option's own text starts after "A. ", its
// continuation lines (text lines, from x 18) after as many blanks as put it
// under the option's text.
constexpr int TextCells = cellsFromX(QuestionTextX);
constexpr int OptionCells = cellsFromX(OptionTextX);
constexpr int MarkerCells = 3;  // "A. "
constexpr int OptionTextCells = OptionCells - MarkerCells;
constexpr std::size_t IndentCells = (OptionTextX - QuestionTextX) / FontCellWidth + MarkerCells;
const std::string optionIndent(IndentCells, ' ');
static_assert((OptionTextX - QuestionTextX) % FontCellWidth == 0, "continuation lines line up with the option text");
static_assert(IndentCells + OptionTextCells <= TextCells, "a continuation line fits where text lines do");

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

bool looksLikeAnOption(const std::string& line) {
    return isOptionLine(TextView(reinterpret_cast<const uint8_t*>(line.data()), static_cast<uint16_t>(line.size())));
}

}  // namespace

std::string_view trimmedCodes(std::string_view s) {
    while (!s.empty() && static_cast<uint8_t>(s.front()) == Blank) s.remove_prefix(1);
    while (!s.empty() && static_cast<uint8_t>(s.back()) == Blank) s.remove_suffix(1);
    return s;
}

std::vector<std::string> layOutQuestion(const ImportedQuestion& question) {
    std::vector<std::string> lines;
    for (const std::string& paragraph : question.text) {
        if (trimmedCodes(paragraph).empty()) {
            lines.emplace_back();
            continue;
        }
        // One cell spare on the lines after the first, and one code on every
        // line (of at most 119: the loader breaks a line of 120), for the blank
        // that keeps a line that begins like "a." from being taken for an option.
        bool first = lines.empty();
        for (std::string& piece :
             wrapCodes(paragraph, first ? TextCells : TextCells - 1, TextCells - 1, MaxLineLength - 2)) {
            if (!lines.empty() && looksLikeAnOption(piece)) piece.insert(piece.begin(), ' ');
            lines.push_back(std::move(piece));
        }
    }
    for (const ImportedQuestion::Option& o : question.options) {
        // A line of 120 codes is one the loader breaks: at most 119, the
        // continuation's indent with them.
        std::vector<std::string> pieces =
            wrapCodes(o.text, OptionTextCells, OptionTextCells, MaxLineLength - 1 - optionIndent.size());
        if (pieces.empty()) pieces.emplace_back();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            std::string line;
            if (i == 0) {
                line += static_cast<char>(o.marker);
                line += ". ";
            } else {
                line += optionIndent;
            }
            line += pieces[i];
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

void appendRecord(std::string& codes, const std::vector<std::string>& lines, uint8_t key) {
    for (int k = 0; k < LinesPerQuestion; ++k) {
        if (static_cast<std::size_t>(k) < lines.size()) codes += lines[static_cast<std::size_t>(k)];
        codes += "\r\n";
    }
    codes += static_cast<char>(key);
    codes += "\r\n";
}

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
            out.emplace_back(trimmedCodes(codes.substr(s)));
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
        out.emplace_back(trimmedCodes(codes.substr(s, lineEnd - s)));
        s = skipBlanks(next);
    }
    return out;
}

}  // namespace tst

/*
 * Turns GIFT text into question records and writes questions back out as GIFT. convertGift makes
 * two passes: the first groups lines into blocks at blank lines, carries marker comments along and
 * checks that the characters can be encoded; the second cuts each block into title, text and
 * answers, skips other kinds with a warning and hands choice questions to appendQuestion. Texts
 * stay views with their escapes in place until paragraphsOf resolves them, so that the searches
 * for braces, answer signs and # can tell an escaped character from a working one. giftOf shares
 * the marker comment and the list of special characters with the reader.
 */
#include "gift.h"

#include <cstdint>

#include "encoding.h"

namespace tst {

namespace {

// An escaped line break ("\n") while a text is read; never in the input's
// own text, which has no byte 1 that the font codes.
constexpr char Break = '\x01';
// One list for unescaped and escaped, so a character added here is both resolved on reading and
// escaped on writing.
constexpr std::string_view Specials = "~=#{}:";
constexpr std::string_view MarkersComment = "khosop-tst markers:";

// A view into the caller's text, without its line end; that text must outlive it. Numbers start at
// 1.
struct SourceLine {
    std::size_t number;
    std::string_view text;
};

std::vector<SourceLine> sourceLines(std::string_view utf8) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::vector<SourceLine> lines;
    std::size_t number = 1;
    while (!utf8.empty()) {
        const std::size_t end = utf8.find_first_of("\r\n");
        lines.push_back({number++, utf8.substr(0, end)});
        if (end == std::string_view::npos) break;
        // CR LF goes as a pair; taken singly it would put an empty line after each line and so
        // break every question apart.
        utf8.remove_prefix(end + (utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1));
    }
    return lines;
}

// A line end counts as blank because convertGift joins a block's lines with it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The first unescaped `c` in s from `from`, or npos.
std::size_t findUnescaped(std::string_view s, std::string_view what, std::size_t from = 0) {
    for (std::size_t i = from; i < s.size(); ++i) {
        // A backslash hides the character after it, whichever that is, so `from` must not point
        // into the middle of an escape.
        if (s[i] == '\\') {
            ++i;
            continue;
        }
        if (s.compare(i, what.size(), what) == 0) return i;
    }
    return std::string_view::npos;
}

// The escapes resolved: "\~" and the others to the character, "\n" to Break.
std::string unescaped(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char next = s[i + 1];
            if (next == 'n') {
                out += Break;
                ++i;
                continue;
            }
            // Any other backslash, or one at the very end, is kept as an ordinary character.
            if (Specials.find(next) != std::string_view::npos || next == '\\') {
                out += next;
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

enum class Format : uint8_t { Plain, Html };

// Trims `text` and takes a leading format marker off it, even where the marker makes no
// difference: all but [html] are read as plain text.
Format takeFormat(std::string_view& text) {
    text = trimmed(text);
    for (std::string_view marker : {"[html]", "[moodle]", "[plain]", "[markdown]"})
        if (text.substr(0, marker.size()) == marker) {
            text.remove_prefix(marker.size());
            return marker == "[html]" ? Format::Html : Format::Plain;
        }
    return Format::Plain;
}

// A question's text as paragraphs: each source line and each "\n" begins one.
std::vector<std::string> paragraphsOf(std::string_view raw, Format format) {
    std::string text = unescaped(raw);
    // In HTML only the escaped break becomes a <br>; line ends of the source are passed on as they
    // are for paragraphsOfHtml to judge.
    if (format == Format::Html) {
        std::string html;
        for (char c : text) html += c == Break ? std::string("<br>") : std::string(1, c);
        return paragraphsOfHtml(html);
    }
    std::string_view t = trimmed(text);
    std::vector<std::string> paragraphs;
    std::size_t from = 0;
    // Runs at least once, so plain text gives one paragraph even when it is empty; convertGift
    // tests for that.
    while (true) {
        const std::size_t end = t.find_first_of(std::string_view("\n\x01", 2), from);
        std::string_view p = t.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        paragraphs.emplace_back(trimmed(p));
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    return paragraphs;
}

// An option's text: one paragraph.
std::string optionOf(std::string_view raw, Format format) {
    std::string s;
    for (const std::string& p : paragraphsOf(raw, format)) {
        if (p.empty()) continue;
        if (!s.empty()) s += ' ';
        s += p;
    }
    return s;
}

// Only Choice is imported; the others are told apart so that the warning can name what was
// skipped.
enum class Kind : uint8_t { Choice, Essay, Numerical, TrueFalse, Matching, ShortAnswer, SeveralRight, Description };

Msg kindNoun(Kind kind) {
    switch (kind) {
        case Kind::Essay: return Msg::KindEssay;
        case Kind::Numerical: return Msg::KindNumerical;
        case Kind::TrueFalse: return Msg::KindTrueFalse;
        case Kind::Matching: return Msg::KindMatching;
        case Kind::ShortAnswer: return Msg::KindShortAnswer;
        case Kind::SeveralRight: return Msg::KindSeveralRight;
        case Kind::Description: return Msg::KindDescription;
        // Choice has no noun: convertGift asks only once it has ruled Choice out.
        case Kind::Choice: break;
    }
    return Msg::KindEssay;
}

// `weighted` and `feedback` record what the import drops, for the warnings; `weighted` also helps
// kindOf decide.
struct Answer {
    bool right = false;
    bool weighted = false;
    std::string_view text;  // escapes still in it
    bool feedback = false;
};

// The answers of a block: each from an unescaped "=" or "~" to the next.
std::vector<Answer> answersOf(std::string_view inside) {
    std::vector<Answer> answers;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        if (inside[i] == '\\') {
            ++i;
            continue;
        }
        // At each sign the text so far goes to the answer before it and `inside` is cut to what
        // follows. "=a ~b#no" gives a right "a" and a wrong "b" with feedback. Anything before the
        // first sign belongs to no answer.
        if (inside[i] != '=' && inside[i] != '~') continue;
        if (!answers.empty()) answers.back().text = inside.substr(0, i);
        Answer a;
        a.right = inside[i] == '=';
        answers.push_back(a);
        inside.remove_prefix(i + 1);
        // Wraps to 0 with the loop's ++i, since `inside` now starts just past the sign.
        i = static_cast<std::size_t>(-1);
    }
    if (!answers.empty()) answers.back().text = inside;
    for (Answer& a : answers) {
        std::string_view t = trimmed(a.text);
        if (!t.empty() && t[0] == '%') {
            const std::size_t end = t.find('%', 1);
            if (end != std::string_view::npos) {
                const std::string_view weight = t.substr(1, end - 1);
                // A weight of 0, or of 100 on a right answer, is not counted as partial credit;
                // "~%50%b" is.
                a.weighted = weight != "0" && !(a.right && weight == "100");
                t.remove_prefix(end + 1);
            }
        }
        const std::size_t hash = findUnescaped(t, "#");
        a.feedback = hash != std::string_view::npos;
        a.text = t.substr(0, hash);
    }
    return answers;
}

// The order of the tests matters: {T} has no answer signs and {=a -> b =c -> d} no wrong answer,
// so both would pass for short answers if the counting came first.
Kind kindOf(std::string_view inside, const std::vector<Answer>& answers) {
    inside = trimmed(inside);
    if (inside.empty()) return Kind::Essay;
    if (inside[0] == '#') return Kind::Numerical;
    std::string word;
    // Stops at the first # so that {T#feedback} is still true-false.
    for (char c : inside.substr(0, inside.find('#')))
        if (!isBlank(c)) word += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (word == "T" || word == "F" || word == "TRUE" || word == "FALSE") return Kind::TrueFalse;
    if (findUnescaped(inside, "->") != std::string_view::npos) return Kind::Matching;
    int right = 0, wrong = 0;
    bool rightWeighted = false;
    for (const Answer& a : answers) {
        if (a.right) ++right;
        else ++wrong;
        if (a.right && a.weighted) rightWeighted = true;
    }
    if (wrong == 0) return Kind::ShortAnswer;
    // No right answer at all also lands here: that is how a question looks whose credit is spread
    // as "~%50%a ~%50%b".
    if (right != 1 || rightWeighted) return Kind::SeveralRight;
    return Kind::Choice;
}

// Has at least one line, as convertGift opens a block only to put a line in it, so front() and
// back() may be used. `markers` is empty while no marker comment has been met.
struct Block {
    std::vector<SourceLine> lines;
    std::optional<MarkerKind> markers;
};

std::size_t lineAt(const Block& block, std::size_t offset) {
    std::size_t at = 0;
    for (const SourceLine& line : block.lines) {
        if (offset <= at + line.text.size()) return line.number;
        at += line.text.size() + 1;
    }
    return block.lines.back().number;
}

// Case matters, as "A" and "a" name different markers. `kind` is left untouched when nothing
// matches.
bool markersNamed(std::string_view name, MarkerKind& kind) {
    static constexpr struct {
        std::string_view name;
        MarkerKind kind;
    } names[] = {{"A", MarkerKind::Upper},
                 {"a", MarkerKind::Lower},
                 {"1", MarkerKind::Digit},
                 {"\xE0\xB8\x81", MarkerKind::Thai}};
    for (const auto& n : names)
        if (n.name == name) {
            kind = n.kind;
            return true;
        }
    return false;
}

std::string escaped(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (Specials.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

// A fault in the first pass leaves `codes` empty. Warnings are added to importWarnings(), which is
// not cleared here.
bool convertGift(std::string_view utf8, std::string& codes, Fault& fault, Language language) {
    codes.clear();
    const std::vector<SourceLine> lines = sourceLines(utf8);
    std::vector<Block> blocks;
    std::optional<MarkerKind> markers;
    bool open = false;
    for (const SourceLine& line : lines) {
        const std::string_view t = trimmed(line.text);
        // A comment line neither ends a block nor joins it, and its characters are not checked.
        if (t.substr(0, 2) == "//") {
            std::string_view comment = trimmed(t.substr(2));
            if (comment.substr(0, MarkersComment.size()) == MarkersComment) {
                MarkerKind kind{};
                const std::string_view name = trimmed(comment.substr(MarkersComment.size()));
                if (!markersNamed(name, kind)) {
                    fault = {line.number, 0, {}, Msg::GiftBadMarkers, {std::string(name)}};
                    return false;
                }
                markers = kind;
                // A marker comment inside a question holds for that question too, not just for
                // those after it.
                if (open) blocks.back().markers = kind;
            }
            continue;
        }
        if (t.empty()) {
            open = false;
            continue;
        }
        // Every character must have its code; a backslash is the format's own.
        std::string probe(line.text);
        // Replaced rather than dropped, so that character positions in the probe still match the
        // line.
        for (char& c : probe)
            if (c == '\\') c = ' ';
        std::string unused;
        if (!encodeText(probe, unused, fault)) {
            // encodeText sees a single line and cannot know its number in the file.
            fault.line = line.number;
            return false;
        }
        if (t.substr(0, 10) == "$CATEGORY:") continue;
        if (!open) blocks.push_back({{}, markers});
        open = true;
        blocks.back().lines.push_back(line);
    }

    int count = 0;
    for (const Block& block : blocks) {
        std::string whole;
        for (const SourceLine& line : block.lines) {
            // Lines in a block are never blank, so `whole` is empty only before the first, and
            // each join adds the one byte lineAt counts on.
            if (!whole.empty()) whole += '\n';
            whole += line.text;
        }
        std::string_view text = whole;
        const std::size_t first = block.lines.front().number;
        std::size_t offset = 0;
        {
            const std::string_view t = trimmed(text);
            if (t.substr(0, 2) == "::") {
                const std::size_t end = findUnescaped(t, "::", 2);
                if (end == std::string_view::npos) {
                    fault = {first, 0, {}, Msg::GiftUnclosedTitle, {}};
                    return false;
                }
                // `t` is a view into `text`, so the pointers' difference is the blanks trimmed
                // off. In " ::Q1:: What" that is 1, the closing "::" is at 4 in `t`, and the
                // offset is 1 + 4 + 2 = 7.
                offset = static_cast<std::size_t>(t.data() - text.data()) + end + 2;
            }
        }
        const std::size_t openBrace = findUnescaped(text, "{", offset);
        if (openBrace == std::string_view::npos) {
            importWarnings().push_back({first, 0, {}, Msg::ImportSkipped, {say(language, Msg::KindDescription)}});
            continue;
        }
        const std::size_t closeBrace = findUnescaped(text, "}", openBrace + 1);
        if (closeBrace == std::string_view::npos) {
            // Points at the line of the brace, which can be well below the question's first line.
            fault = {lineAt(block, openBrace), 0, {}, Msg::GiftUnclosed, {}};
            return false;
        }
        const std::string_view inside = text.substr(openBrace + 1, closeBrace - openBrace - 1);
        const std::vector<Answer> answers = answersOf(inside);
        const Kind kind = kindOf(inside, answers);
        if (kind != Kind::Choice) {
            importWarnings().push_back({first, 0, {}, Msg::ImportSkipped, {say(language, kindNoun(kind))}});
            continue;
        }
        // Skipped kinds are not counted, so the numbers in messages are those of the imported
        // questions.
        ++count;
        std::string_view before = text.substr(offset, openBrace - offset);
        const Format format = takeFormat(before);
        std::string questionText(before);
        // Text after the block makes a missing-word question: "The sky is {=blue ~red}today."
        // becomes "The sky is _____ today.", with blanks put in where there are none.
        if (const std::string_view after = trimmed(text.substr(closeBrace + 1)); !after.empty()) {
            if (questionText.empty() || !isBlank(questionText.back())) questionText += ' ';
            questionText += "_____";
            if (!isBlank(text[closeBrace + 1])) questionText += ' ';
            questionText += text.substr(closeBrace + 1);
        }
        ChoiceQuestion q;
        q.markers = block.markers;
        q.text = paragraphsOf(questionText, format);
        bool feedback = false, partial = false;
        for (const Answer& a : answers) {
            // The index this option is about to get; kindOf has made sure that exactly one answer
            // is right.
            if (a.right) q.right = static_cast<int>(q.options.size());
            q.options.push_back(optionOf(a.text, format));
            feedback = feedback || a.feedback;
            partial = partial || a.weighted;
        }
        if (findUnescaped(text.substr(closeBrace + 1), "#") != std::string_view::npos) feedback = true;
        if (feedback) importWarnings().push_back({first, 0, {}, Msg::ImportFeedbackIgnored, {std::to_string(count)}});
        if (partial) importWarnings().push_back({first, 0, {}, Msg::ImportPartialIgnored, {std::to_string(count)}});
        if (q.text.empty() || q.text.front().empty()) {
            fault = {first, 0, {}, Msg::AikenNoText, {std::to_string(count)}};
            return false;
        }
        if (!appendQuestion(q, count, codes, fault, language)) {
            // GIFT faults are placed by line, so whatever place appendQuestion gave yields to the
            // question's first line.
            fault.line = first;
            fault.column = 0;
            return false;
        }
    }
    // Reached by an empty text and by one whose questions were all skipped; the warnings for those
    // remain.
    if (count == 0) {
        fault = {1, 0, {}, Msg::ImportNoChoiceQuestion, {}};
        return false;
    }
    return true;
}

// A title must close on its own line. Failing that, only the first open brace is judged, and one
// that is never closed counts as holding nothing.
bool looksLikeGift(std::string_view utf8) {
    for (const SourceLine& line : sourceLines(utf8)) {
        const std::string_view t = trimmed(line.text);
        if (t.substr(0, 2) == "::" && findUnescaped(t, "::", 2) != std::string_view::npos) return true;
    }
    const std::size_t open = findUnescaped(utf8, "{");
    if (open == std::string_view::npos) return false;
    const std::size_t close = findUnescaped(utf8, "}", open);
    const std::string_view inside = utf8.substr(open + 1, close == std::string_view::npos ? 0 : close - open - 1);
    return findUnescaped(inside, "=") != std::string_view::npos || findUnescaped(inside, "~") != std::string_view::npos;
}

// Every question must have its markers set, as they are read without a test. Titles are numbered
// from 1.
std::string giftOf(const std::vector<ExportedQuestion>& questions) {
    std::string out = "// khosop-tst export\n\n";
    std::optional<MarkerKind> markers;
    // In the order of MarkerKind's values, which index it.
    static constexpr std::string_view names[] = {"A", "a", "1", "\xE0\xB8\x81"};
    int n = 0;
    for (const ExportedQuestion& e : questions) {
        const ChoiceQuestion& q = e.question;
        const MarkerKind kind = *q.markers;
        // A comment stays in force until the next, so one is written only on a change. Before the
        // first, a question with its default markers needs none; after a Thai one, even a return
        // to the default has to be written.
        if (markers ? *markers != kind : kind != defaultMarkers(q)) {
            out += "// ";
            out += MarkersComment;
            out += ' ';
            out += names[static_cast<int>(kind)];
            out += '\n';
            markers = kind;
        }
        out += "::" + std::to_string(++n) + ":: ";
        for (std::size_t i = 0; i < q.text.size(); ++i) {
            // An escape and not a line end, because an empty paragraph would otherwise be a blank
            // line and end the question on reading.
            if (i > 0) out += "\\n";
            out += escaped(q.text[i]);
        }
        out += " {\n";
        for (std::size_t i = 0; i < q.options.size(); ++i)
            out += (static_cast<int>(i) == q.right ? "=" : "~") + escaped(q.options[i]) + '\n';
        out += "}\n\n";
    }
    return out;
}

}  // namespace tst

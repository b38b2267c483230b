/*
 * Carries multiple-choice questions between UTF-8 and the test file's own codes, and paragraphs
 * between plain text and HTML. On the way in, appendQuestion checks the option count, encodes the
 * texts, gives each option its marker and lays the question out as one record. On the way out,
 * readQuestions loads the test into the program's global tables, and exportedOf undoes the line
 * wrapping by trial: it joins lines and keeps a join that layOutQuestion breaks in the same
 * places. Export thus depends on layOutQuestion, and a change to its wrapping changes which
 * paragraphs are found.
 */
#include "interchange.h"

#include <cstdint>

#include "encoding.h"
#include "layout.h"
#include "testfile/questions.h"
#include "testrun/question_screen.h"
#include "ui/charset.h"

namespace tst {

namespace {

// In option order. 164 is left out here and in kindOfMarker, so the two must change together.
constexpr uint8_t thaiMarkers[] = {161, 162, 163, 165, 166};
constexpr uint8_t Underline = charset::UnderlineSwitch;

// Leaves `kind` as it was when the marker belongs to no kind, so a caller can set its default
// first.
bool kindOfMarker(uint8_t marker, MarkerKind& kind) {
    if (marker >= 'A' && marker <= 'E') kind = MarkerKind::Upper;
    else if (marker >= 'a' && marker <= 'e') kind = MarkerKind::Lower;
    else if (marker >= '1' && marker <= '5') kind = MarkerKind::Digit;
    else if (marker >= 161 && marker <= 166 && marker != 164) kind = MarkerKind::Thai;
    else return false;
    return true;
}

std::string lineOf(const FixedString<MaxLineLength>& line) {
    return {reinterpret_cast<const char*>(line.codes), line.length};
}

// The first `count` lines of the question laid out are `lines`' first ones.
bool laysOutAs(const ImportedQuestion& q, const std::vector<std::string>& lines, std::size_t count) {
    std::vector<std::string> laidOut = layOutQuestion(q);
    // The count must match too: a join that laid out in fewer or more lines would shift the lines
    // that follow.
    if (laidOut.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (laidOut[i] != lines[i]) return false;
    return true;
}

// Joins `piece` to the paragraph `into` with a blank or with nothing (where
// the line was broken inside a Thai run), whichever lays out as the lines
// did; false, with `into` as it was, when neither does.
bool joinBack(ImportedQuestion& q, std::string& into, std::string_view piece, const std::vector<std::string>& lines,
              std::size_t count) {
    // `into` must be a string inside `q`, since each trial edits it in place and then lays out the
    // whole of `q`. The copy restores it when both trials fail.
    const std::string before = into;
    // The blank is tried first, so it wins where both ways give the same lines.
    for (const char* glue : {" ", ""}) {
        into = before + glue + std::string(piece);
        if (laysOutAs(q, lines, count)) return true;
    }
    into = before;
    return false;
}

std::string utf8Of(std::string_view codes) {
    std::size_t unknown = 0;
    std::string s = decodeText(codes, unknown);
    return s;
}

// One record of the store as the questions a writer gives.
ExportedQuestion exportedOf(int n) {
    const QuestionRecord& record = questions[n];
    std::vector<std::string> lines;
    // Trailing empty lines are dropped, as they only fill up the record; empty lines further up
    // stay and become empty paragraphs.
    for (int k = 1; k <= LinesPerQuestion; ++k) lines.push_back(lineOf(record.lines[k]));
    while (!lines.empty() && trimmedCodes(lines.back()).empty()) lines.pop_back();

    ExportedQuestion out;
    ImportedQuestion q;
    bool inOptions = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string_view content = trimmedCodes(line);
        // The first line is never taken for an option, so a question whose text begins like "A."
        // keeps it as text. Two codes are enough, which lets an option with no text through.
        const bool option =
            i > 0 && line.size() >= 2 && line[1] == '.' && classifyKey(static_cast<uint8_t>(line[0])) != 0;
        if (option) {
            inOptions = true;
            q.options.push_back({static_cast<uint8_t>(line[0]), std::string(trimmedCodes(line.substr(2)))});
        } else if (inOptions) {
            // A line under an option continues it; an empty one is not read back.
            std::string& text = q.options.back().text;
            // When neither join gives the lines back, the piece is still added after a blank, so
            // no text of the option is lost.
            if (!content.empty() && !joinBack(q, text, content, lines, i + 1)) text += " " + std::string(content);
        } else if (!q.text.empty() && !q.text.back().empty() && !content.empty() &&
                   joinBack(q, q.text.back(), content, lines, i + 1)) {
            continue;
        } else {
            // Begins a new paragraph: for the first line, an empty line, a line after an empty
            // one, or a line that no join reproduces.
            q.text.emplace_back(content);
        }
    }

    MarkerKind kind = MarkerKind::Upper;
    // The first option's marker alone decides the kind; a marker of no known kind leaves Upper.
    if (!q.options.empty()) kindOfMarker(q.options.front().marker, kind);
    const int key = answerKeys[n];
    // Keys count from 1 and `right` from 0. A key of 0 gives -1 here, which readQuestions refuses
    // by looking at the key itself.
    out.question.right = key - 1;
    for (const std::string& p : q.text) out.question.text.push_back(utf8Of(p));
    for (const ImportedQuestion::Option& o : q.options) out.question.options.push_back(utf8Of(o.text));
    out.question.markers = kind;
    return out;
}

// Appends the character that an entity stands for, given the name without its & and ;. "#x41" runs
// through 4 and 4 * 16 + 1 = 65, an "A". A bad digit, zero, a surrogate or a number past U+10FFFF
// becomes U+FFFD, while an unknown name is written back as it stood.
void appendEntity(std::string& out, std::string_view name) {
    static constexpr struct {
        std::string_view name;
        char32_t u;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
    char32_t u = 0;
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        for (char c : name.substr(hex ? 2 : 1)) {
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            // Testing `u` before each multiplication keeps it within 32 bits: at most 0x10FFFF *
            // 16 + 15 is ever computed.
            if (d < 0 || u > 0x10FFFF) {
                u = 0xFFFD;
                break;
            }
            u = u * (hex ? 16 : 10) + static_cast<char32_t>(d);
        }
        if (u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
    } else {
        for (const auto& e : named)
            if (e.name == name) u = e.u;
        if (u == 0) {
            out += '&';
            out += name;
            out += ';';
            return;
        }
    }
    appendUtf8(out, u);
}

bool isHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

// Only the Thai kind checks the index and gives 0 outside 0 to 4; for the others the caller must
// keep it in range. Lower with 2 gives 'c', Thai with 3 gives 165.
uint8_t markerOf(MarkerKind kind, int index) {
    switch (kind) {
        case MarkerKind::Upper: return static_cast<uint8_t>('A' + index);
        case MarkerKind::Lower: return static_cast<uint8_t>('a' + index);
        case MarkerKind::Digit: return static_cast<uint8_t>('1' + index);
        case MarkerKind::Thai: break;
    }
    return index >= 0 && index < 5 ? thaiMarkers[index] : 0;
}

// Compares the three UTF-8 bytes directly. Thai vowels, tone marks and digits lie past the range,
// so a text with only those does not count.
bool hasThaiLetter(std::string_view utf8) {
    // ก U+0E01 to ฮ U+0E2E: E0 B8 81 .. E0 B8 AE.
    for (std::size_t i = 0; i + 2 < utf8.size(); ++i)
        if (utf8[i] == '\xE0' && utf8[i + 1] == '\xB8' && static_cast<uint8_t>(utf8[i + 2]) >= 0x81 &&
            static_cast<uint8_t>(utf8[i + 2]) <= 0xAE)
            return true;
    return false;
}

MarkerKind defaultMarkers(const ChoiceQuestion& question) {
    for (const std::string& p : question.text)
        if (hasThaiLetter(p)) return MarkerKind::Thai;
    for (const std::string& o : question.options)
        if (hasThaiLetter(o)) return MarkerKind::Thai;
    return MarkerKind::Upper;
}

// `codes` is touched only by the last step, so a refused question leaves the records before it
// whole.
bool appendQuestion(const ChoiceQuestion& question, int number, std::string& codes, Fault& fault, Language language) {
    const std::string qs = std::to_string(number);
    auto fail = [&](Msg msg, std::vector<std::string> args) {
        fault.msg = msg;
        fault.args = std::move(args);
        return false;
    };
    if (number > MaxQuestions) return fail(Msg::AikenTooManyQuestions, {});
    if (question.options.size() > static_cast<std::size_t>(MaxAnswers)) return fail(Msg::AikenTooManyOptions, {qs});
    if (question.options.size() < 3)
        return fail(Msg::AikenFewOptions,
                    {qs, countOf(language, static_cast<long>(question.options.size()), Msg::OptionNoun)});
    // Encodes into a fault of its own and copies just the message and its arguments, so the place
    // in the caller's fault stays as it was. Tabs and line ends become blanks one for one, because
    // a paragraph must not carry a line break into the layout.
    auto encoded = [&](const std::string& utf8, std::string& out) {
        Fault inner;
        if (!encodeText(utf8, out, inner)) {
            fault.msg = inner.msg;
            fault.args = inner.args;
            return false;
        }
        for (char& c : out)
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        return true;
    };
    const MarkerKind kind = question.markers ? *question.markers : defaultMarkers(question);
    ImportedQuestion q;
    for (const std::string& p : question.text) {
        std::string c;
        if (!encoded(p, c)) return false;
        q.text.push_back(std::move(c));
    }
    for (std::size_t i = 0; i < question.options.size(); ++i) {
        std::string c;
        if (!encoded(question.options[i], c)) return false;
        q.options.push_back({markerOf(kind, static_cast<int>(i)), std::move(c)});
    }
    std::vector<std::string> lines = layOutQuestion(q);
    // Counted after wrapping, since only the laid out lines tell whether the question fits a
    // record.
    if (lines.size() > static_cast<std::size_t>(LinesPerQuestion))
        return fail(Msg::AikenTooLong, {qs, std::to_string(lines.size())});
    // The key is stored as the marker of the right option, so it must use the same kind as the
    // options: `right` 2 with Lower is 'c'.
    appendRecord(codes, lines, markerOf(kind, question.right));
    return true;
}

std::vector<Fault>& importWarnings() {
    static std::vector<Fault> warnings;
    return warnings;
}

bool readQuestions(std::string_view testFile, std::vector<ExportedQuestion>& out, Fault& fault) {
    out.clear();
    testFileEmpty = false;
    // Fills the global `questions` and `answerKeys`, which the loop below and exportedOf read from
    // index 1, so the load has to come first. A count of 0 means the file was refused.
    const int16_t count = loadTestBytes(reinterpret_cast<const uint8_t*>(testFile.data()), testFile.size());
    if (count == 0) {
        fault = {0, 0, {}, Msg::ExportRefused, {}};
        return false;
    }
    for (int n = 1; n <= count; ++n) {
        ExportedQuestion q = exportedOf(n);
        // A key must name an option that was read back: key 4 with three options is refused. `out`
        // then still holds the questions before this one.
        if (answerKeys[n] < 1 || answerKeys[n] > static_cast<int>(q.question.options.size())) {
            fault = {0, 0, {}, Msg::ExportNoKey, {std::to_string(n)}};
            return false;
        }
        out.push_back(std::move(q));
    }
    return true;
}

// Works in two passes: the first builds one text whose lines end in '\n', the second cuts it into
// paragraphs. "<p>a</p><p>b</p>" becomes "a\nb\n" and then the two paragraphs a and b.
std::vector<std::string> paragraphsOfHtml(std::string_view html) {
    std::string text;  // lines ended by '\n'
    auto lineStart = [&] { return text.empty() || text.back() == '\n'; };
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            std::size_t end = html.find('>', i);
            // A tag that is never closed swallows the rest of the input, and `i` then lies past
            // the end, which stops the loop.
            if (end == std::string_view::npos) end = html.size();
            std::string_view tag = html.substr(i + 1, end - i - 1);
            i = end + 1;
            const bool closing = !tag.empty() && tag[0] == '/';
            if (closing) tag.remove_prefix(1);
            std::string name;
            for (char t : tag) {
                if (!((t >= 'a' && t <= 'z') || (t >= 'A' && t <= 'Z') || (t >= '0' && t <= '9'))) break;
                name += static_cast<char>(t >= 'A' && t <= 'Z' ? t - 'A' + 'a' : t);
            }
            if (name == "br") text += '\n';
            else if (name == "p" || name == "div") {
                // A closing tag always ends the line, so "<p></p>" leaves an empty paragraph. An
                // opening tag ends only a line already begun, so "</p><p>" gives one break, not
                // two.
                if (closing || !lineStart()) text += '\n';
            } else if (name == "u") text += static_cast<char>(Underline);
            continue;
        }
        if (isHtmlSpace(c)) {
            while (i < html.size() && isHtmlSpace(html[i])) ++i;
            // A run of blanks shrinks to one, and to none at the start of a line.
            if (!lineStart() && text.back() != ' ') text += ' ';
            continue;
        }
        if (c == '&') {
            const std::size_t end = html.find(';', i);
            // A ';' more than 10 bytes on is not taken as the end of an entity, so a lone & in
            // running text stays as it is. The decoded character skips the blank handling above.
            if (end != std::string_view::npos && end - i <= 10) {
                appendEntity(text, html.substr(i + 1, end - i - 1));
                i = end + 1;
                continue;
            }
        }
        text += c;
        ++i;
    }
    std::vector<std::string> paragraphs;
    std::size_t from = 0;
    // The bound includes the text's end, so an empty last line is seen as well; it is removed
    // after the loop. An empty text therefore gives no paragraphs.
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string_view p = std::string_view(text).substr(from, end - from);
        while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
        paragraphs.emplace_back(p);
        from = end + 1;
    }
    // The line that the last break ended, or the text's own last line if empty.
    if (!paragraphs.empty() && paragraphs.back().empty()) paragraphs.pop_back();
    return paragraphs;
}

// The four characters replaced are ASCII, so the bytes of longer UTF-8 characters pass through
// unchanged.
std::string xmlEscaped(std::string_view utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string htmlOfParagraphs(const std::vector<std::string>& paragraphs) {
    std::string out;
    for (const std::string& p : paragraphs) {
        out += "<p>";
        bool open = false;
        std::size_t from = 0;
        for (std::size_t i = 0; i <= p.size(); ++i) {
            // Text is written in runs between switches; the step at i == p.size() writes the last
            // run. With S as the switch, "aSbSc" gives "<p>a<u>b</u>c</p>".
            if (i < p.size() && static_cast<uint8_t>(p[i]) != Underline) continue;
            // A blank after a blank is kept as one that HTML does not run together.
            const std::string text = xmlEscaped(std::string_view(p).substr(from, i - from));
            for (std::size_t k = 0; k < text.size(); ++k)
                out += text[k] == ' ' && k > 0 && text[k - 1] == ' ' ? std::string("&nbsp;") : std::string(1, text[k]);
            if (i < p.size()) out += open ? "</u>" : "<u>";
            open = !open;
            from = i + 1;
        }
        out += "</p>";
    }
    return out;
}

}  // namespace tst

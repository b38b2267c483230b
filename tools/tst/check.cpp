/*
 * Feeds a file's bytes to the program's own loader and lists what the loader refuses, cuts, shifts
 * or ignores, and what is wrong with the questions it read. checkCodes builds a Checker, which
 * maps bytes to lines and columns and then loads; run() adds the diagnostics and sorts them. A
 * Reading ties the loader's logical lines to physical ones, since a long line makes the two
 * differ. The questions and keys themselves stay in the globals questions and answerKeys, so
 * nothing else may be loaded before run() is done. The other functions turn the result into a
 * status or text.
 */
#include "check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "encoding.h"
#include "testfile/questions.h"
#include "testrun/question_layout.h"
#include "testrun/question_screen.h"
#include "ui/charset.h"
#include "ui/font.h"

namespace tst {

namespace {

constexpr uint8_t Tab = 9;
constexpr uint8_t LineFeed = 10;
constexpr uint8_t CarriageReturn = 13;

constexpr int KeyLine = LinesPerQuestion + 1;

// A place in the file as an editor shows it: CR LF, LF and a CR alone each end a line.
struct Where {
    std::size_t line = 1;
    std::size_t column = 1;
};

std::vector<Where> placesOf(std::string_view bytes) {
    // One entry more than there are bytes, so that an end position can be looked up too. For A,
    // CR, LF, B the places are 1:1, 1:2, 1:3 and 2:1, with 2:2 for the end: bytes that end a line
    // belong to that line.
    std::vector<Where> at(bytes.size() + 1);
    Where w;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        at[i] = w;
        auto b = static_cast<uint8_t>(bytes[i]);
        // The CR of a CR LF pair only takes a column, since its LF ends the line; counting both
        // would give two lines. A CR as the last byte starts no new line, whereas an LF there
        // does.
        bool crAlone = b == CarriageReturn && (i + 1 >= bytes.size() || bytes[i + 1] != '\n');
        if (b == LineFeed || (crAlone && i + 1 < bytes.size())) {
            ++w.line;
            w.column = 1;
        } else {
            ++w.column;
        }
    }
    at[bytes.size()] = w;
    return at;
}

// A logical line as the loader read it.
struct Piece {
    // Several pieces share one physical line when the loader has split it at 120 characters.
    std::size_t line = 1;   // physical line where reading began
    std::size_t start = 0;  // bytes [start, end)
    std::size_t end = 0;
    std::size_t length = 0;  // stored characters, before an empty line becomes one blank
    bool cut = false;        // ended because it held 120 characters
};

struct Record {
    // Slot 0 is unused, so the index is the line's number in the record. A record cut short by the
    // end of the file keeps -1 in the slots after its last line.
    int piece[KeyLine + 1];  // [1..10]: index into the pieces, -1 when not read
    int lines = 0;
    Record() { std::fill(std::begin(piece), std::end(piece), -1); }
};

// The file as the program's loader has read it into the store, with where each line came from.
struct Reading {
    std::vector<Piece> pieces;
    std::vector<Record> records;    // those the loader read, the ones before a refusing empty line too
    std::vector<std::string> keys;  // of each record: its key line whole, empty when it has none
    int refusedPiece = -1;          // the empty line where a record should begin
    std::size_t readEnd = 0;        // bytes the loader has read
    std::size_t dataEnd = 0;        // the first Ctrl-Z, or the end of the file
    bool stoppedAtLimit = false;
};

Reading readWithTheLoader(std::string_view bytes, const std::vector<Where>& at) {
    auto places = std::make_unique<LoadPlaces>();
    // Cleared first, so that a true value after the load can only come from this load.
    testFileEmpty = false;
    loadTestBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), places.get());

    Reading r;
    // find gives npos when there is no Ctrl-Z, and min turns that into the size of the file.
    r.dataEnd = std::min(bytes.find(static_cast<char>(EndOfText)), bytes.size());
    r.readEnd = places->end;
    for (int j = 0; j < places->lineCount; ++j) {
        const LinePlace& p = places->lines[j];
        r.pieces.push_back({at[p.start].line, p.start, p.end, p.length, p.length == MaxLineLength});
        // The loader's lines come in groups of ten: j = 9 gives k = 10, the key line, and j = 10
        // gives k = 1, the first line of the next question.
        const int k = j % KeyLine + 1;
        // On a refusal the last line read is the empty one. It is kept as a piece so that its
        // place can be reported, but it starts no record.
        if (testFileEmpty && j + 1 == places->lineCount) {
            r.refusedPiece = j;
            break;
        }
        if (k == 1) r.records.emplace_back();
        r.records.back().piece[k] = j;
        r.records.back().lines = k;
    }
    // The loader counts questions from 1, the lists here from 0. A short record gets an empty key
    // to keep keys in step with records; Record::lines tells it from a key line that is there but
    // empty.
    for (std::size_t i = 1; i <= r.records.size(); ++i) {
        const FixedString<MaxLineLength>& key = places->keyLines[i];
        if (r.records[i - 1].lines == KeyLine)
            r.keys.emplace_back(reinterpret_cast<const char*>(key.codes), key.length);
        else r.keys.emplace_back();
    }
    // Data left over without a refusal means the loader had read all it takes. When it stopped
    // because the data ended, nothing is left over.
    r.stoppedAtLimit = r.refusedPiece < 0 && r.readEnd < r.dataEnd;
    return r;
}

std::string number(std::size_t n) { return std::to_string(n); }

enum class Family : uint8_t { Digits, Upper, Lower, National };

// Meant for the markers of option lines: whatever lies outside the three ASCII ranges counts as
// National without a test of its own.
Family familyOf(uint8_t marker) {
    if (marker >= '1' && marker <= '5') return Family::Digits;
    if (marker >= 'A' && marker <= 'E') return Family::Upper;
    if (marker >= 'a' && marker <= 'e') return Family::Lower;
    return Family::National;
}

const char* familyName(Family f) {
    switch (f) {
        case Family::Digits: return "1-5";
        case Family::Upper: return "A-E";
        case Family::Lower: return "a-e";
        case Family::National: return "ก ข ค ง จ";
    }
    return "";
}

const char* styleName(LabelStyle s) {
    switch (s) {
        case LabelStyle::UpperCase: return familyName(Family::Upper);
        case LabelStyle::LowerCase: return familyName(Family::Lower);
        case LabelStyle::National: return familyName(Family::National);
        case LabelStyle::Digits: return familyName(Family::Digits);
    }
    return "";
}

// The range runs up to but not including to, and an empty range counts as blank.
bool onlyBlanksFrom(std::string_view bytes, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        auto b = static_cast<uint8_t>(bytes[i]);
        if (!isSkippedByte(b) && b != ' ' && b != NoBreakSpace) return false;
    }
    return true;
}

class Checker {
public:
    // bytes is kept as a view and read again by the checks, so it must live until run() has
    // returned.
    Checker(std::string_view bytes, FileKind kind, Language language)
        : bytes_(bytes), kind_(kind), lang_(language), at_(placesOf(bytes)), r_(readWithTheLoader(bytes, at_)) {}

    // To be called once, as the result is moved out at the end.
    CheckResult run() {
        result_.kind = kind_;
        checkBytes();
        checkStructure();
        checkLongLines();
        for (std::size_t i = 0; i < r_.records.size(); ++i) {
            int q = static_cast<int>(i) + 1;
            const QuestionRecord& rec = questions[q];
            checkWidths(q, r_.records[i], rec);
            // Keys and options are checked for tests alone; help pages get the checks of bytes,
            // structure, long lines and widths.
            if (kind_ == FileKind::Test) checkQuestion(q, r_.records[i], rec);
        }

        result_.refused = r_.refusedPiece >= 0;
        // A refused file gets no question count, although the records before the empty line have
        // been checked above.
        if (!result_.refused) {
            result_.questionCount = static_cast<int>(r_.records.size());
            for (int q = 1; q <= result_.questionCount; ++q) result_.optionCounts.push_back(optionCount(questions[q]));
        }
        // Checks that know only a line leave question at 0. It is looked up here once all are
        // done, and stays 0 for a line outside the records.
        for (Diagnostic& d : result_.diagnostics)
            if (d.question == 0) d.question = questionAt(d.line);
        // Stable, so messages on the same line keep the order in which the checks ran.
        std::stable_sort(result_.diagnostics.begin(), result_.diagnostics.end(),
                         [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
        return std::move(result_);
    }

private:
    void add(std::size_t line, Severity s, std::string text, int question = 0) {
        result_.diagnostics.push_back({line, s, question, std::move(text)});
    }
    std::size_t lineOf(int piece) const { return r_.pieces[static_cast<std::size_t>(piece)].line; }
    std::string nounText() const { return say(lang_, kind_ == FileKind::Help ? Msg::PageNoun : Msg::QuestionNoun); }

    // Works on physical lines. When two questions share one, because a long line was split between
    // them, the first is returned. A record has at least one line, so both pieces looked up here
    // are set.
    int questionAt(std::size_t line) const {
        if (line == 0) return 0;
        for (std::size_t i = 0; i < r_.records.size(); ++i) {
            const Record& rec = r_.records[i];
            if (line >= lineOf(rec.piece[1]) && line <= lineOf(rec.piece[rec.lines])) return static_cast<int>(i) + 1;
        }
        return 0;
    }

    // Tabs, other control bytes, codes without a glyph, a CR alone, Ctrl-Z.
    void checkBytes() {
        struct Found {
            std::size_t count = 0;
            uint8_t first = 0;
            std::size_t column = 0;
            // Counts each hit but keeps the byte and column of the first, so a line gets one
            // message for a kind of byte, not one for each byte.
            void note(uint8_t b, std::size_t c) {
                if (count++ == 0) {
                    first = b;
                    column = c;
                }
            }
        };
        struct LineBytes {
            Found tabs, controls, noGlyph;
            bool crAlone = false;
        };
        // Ordered by line, which the joining of CR runs below relies on.
        std::map<std::size_t, LineBytes> lines;
        std::size_t crLine = 0, crLines = 0;  // the first of a run of lines that end in a CR alone
        // Bytes the loader did not reach because of its limit are not judged. After a refusal they
        // still are, up to Ctrl-Z or the end of the file.
        const std::size_t limit = r_.stoppedAtLimit ? r_.readEnd : r_.dataEnd;
        for (std::size_t i = 0; i < limit; ++i) {
            auto b = static_cast<uint8_t>(bytes_[i]);
            const Where& w = at_[i];
            if (b == Tab) {
                lines[w.line].tabs.note(b, w.column);
            } else if (b == CarriageReturn) {
                if (i + 1 < r_.dataEnd && bytes_[i + 1] != '\n') lines[w.line].crAlone = true;
            } else if (b == LineFeed) {
            } else if (isSkippedByte(b)) {
                lines[w.line].controls.note(b, w.column);
            } else if (b != NoBreakSpace && b != charset::UnderlineSwitch &&
                       font::glyphClass(b) == font::GlyphClass::NoGlyph) {
                lines[w.line].noGlyph.note(b, w.column);
            }
        }
        auto endCrRun = [&] {
            if (crLines == 1) add(crLine, Severity::Error, say(lang_, Msg::BareCr));
            if (crLines > 1)
                add(crLine, Severity::Error, say(lang_, Msg::BareCrMany, {countOf(lang_, crLines, Msg::LineNoun)}));
            crLines = 0;
        };
        for (const auto& [line, found] : lines) {
            if (found.crAlone) {
                if (crLines > 0 && line != crLine + crLines) endCrRun();
                if (crLines == 0) crLine = line;
                ++crLines;
            }
            if (found.tabs.count == 1)
                add(line, Severity::Warning, say(lang_, Msg::TabOne, {number(found.tabs.column)}));
            else if (found.tabs.count > 1)
                add(line, Severity::Warning,
                    say(lang_, Msg::TabMany, {number(found.tabs.count), number(found.tabs.column)}));
            if (found.controls.count == 1)
                add(line, Severity::Warning,
                    say(lang_, Msg::ControlOne, {number(found.controls.first), number(found.controls.column)}));
            else if (found.controls.count > 1)
                add(line, Severity::Warning,
                    say(lang_, Msg::ControlMany,
                        {number(found.controls.count), number(found.controls.first), number(found.controls.column)}));
            if (found.noGlyph.count == 1)
                add(line, Severity::Warning,
                    say(lang_, Msg::NoGlyphOne, {number(found.noGlyph.first), number(found.noGlyph.column)}));
            else if (found.noGlyph.count > 1)
                add(line, Severity::Warning,
                    say(lang_, Msg::NoGlyphMany,
                        {number(found.noGlyph.count), number(found.noGlyph.first), number(found.noGlyph.column)}));
        }
        // The last run has had no later line to end it.
        endCrRun();
        // A Ctrl-Z as the very last byte hides nothing and gives no warning; without a Ctrl-Z,
        // dataEnd is the size and the test fails. With 100 bytes and Ctrl-Z at offset 97, 100 - 97
        // - 1 = 2 bytes are reported.
        if (r_.dataEnd + 1 < bytes_.size() && !r_.stoppedAtLimit) {
            const Where& w = at_[r_.dataEnd];
            add(w.line, Severity::Warning,
                say(lang_, Msg::CtrlZ,
                    {number(w.column),
                     countOf(lang_, static_cast<long>(bytes_.size() - r_.dataEnd - 1), Msg::ByteNoun)}));
        }
    }

    // No question, a refused file, questions past the 50th, a short last record.
    void checkStructure() {
        if (r_.refusedPiece >= 0) {
            const Piece& p = r_.pieces[static_cast<std::size_t>(r_.refusedPiece)];
            if (r_.records.empty()) {
                // An empty first line that starts where the data ends means there is no data at
                // all; otherwise the file has data but begins with an empty line.
                bool nothing = p.start == p.end && p.start == r_.dataEnd;
                add(p.line, Severity::Error, say(lang_, nothing ? Msg::EmptyFile : Msg::FirstLineEmpty));
            } else {
                // Blanks alone up to the end of the data get the hint on trailing blanks; text
                // after the empty line gets the one on the shape of records.
                bool trailing = onlyBlanksFrom(bytes_, p.start, r_.dataEnd);
                add(p.line, Severity::Error,
                    say(lang_, Msg::RecordStartsEmpty, {number(r_.records.size() + 1)}) +
                        say(lang_, trailing ? Msg::HintTrailingBlank : Msg::HintRecordShape));
            }
        }
        if (r_.stoppedAtLimit && !onlyBlanksFrom(bytes_, r_.readEnd, r_.dataEnd)) {
            std::size_t first = at_[r_.readEnd].line, last = at_[r_.dataEnd - 1].line;
            add(first, Severity::Warning,
                say(lang_, Msg::Ignored, {countOf(lang_, static_cast<long>(last - first + 1), Msg::LineNoun)}));
        }
        if (kind_ == FileKind::Test && !r_.records.empty() && r_.refusedPiece < 0) {
            const Record& last = r_.records.back();
            if (last.lines < KeyLine)
                add(lineOf(last.piece[last.lines]), Severity::Error,
                    say(lang_, Msg::ShortRecord,
                        {number(static_cast<std::size_t>(last.lines)), number(r_.records.size())}),
                    static_cast<int>(r_.records.size()));
        }
    }

    // Where each logical line went: question (1..) and line (1..10); 0 when not in a record.
    std::vector<std::pair<int, int>> roles() const {
        // The inverse of Record::piece. The empty line that caused a refusal is in no record and
        // keeps {0, 0}.
        std::vector<std::pair<int, int>> role(r_.pieces.size(), {0, 0});
        for (std::size_t i = 0; i < r_.records.size(); ++i)
            for (int k = 1; k <= KeyLine; ++k)
                if (r_.records[i].piece[k] >= 0)
                    role[static_cast<std::size_t>(r_.records[i].piece[k])] = {static_cast<int>(i) + 1, k};
        return role;
    }

    // Lines of 120 stored characters or more, and the lines they shift.
    void checkLongLines() {
        auto role = roles();
        const auto count = static_cast<int>(r_.pieces.size());
        for (int j = 0; j < count; ++j) {
            const Piece& p = r_.pieces[static_cast<std::size_t>(j)];
            // Only the first piece of a split line is handled, since a piece after a cut one is
            // the rest of the same line.
            if (!p.cut || (j > 0 && r_.pieces[static_cast<std::size_t>(j - 1)].cut)) continue;
            // The whole line as the loader meets it, up to its line feed.
            std::size_t length = 0;
            int m = j;
            // A line of 250 characters comes as pieces of 120, 120 and 10, which add up to 250.
            // One of exactly 120 comes as 120 and 0, as the first piece ends before the line feed
            // is met. If the loader stopped inside the line, only what it read is added.
            while (m < count) {
                length += r_.pieces[static_cast<std::size_t>(m)].length;
                if (!r_.pieces[static_cast<std::size_t>(m)].cut) break;
                ++m;
            }
            const bool exact = length == MaxLineLength;
            // A line of exactly 120 characters at the very end of the file shifts nothing.
            if (exact && p.end >= r_.dataEnd) continue;
            std::string what = say(lang_, exact ? Msg::TheEmptyLine : Msg::TheRest);
            std::string consequence;
            // The second piece sits where the file's next line should be, and that place decides
            // what goes wrong.
            const int next = j + 1;
            if (next >= count) {
                consequence = say(lang_, Msg::ShiftIgnored, {what});
            } else if (next == r_.refusedPiece) {
                // A key line of exactly 120 characters does this: its empty second piece falls
                // where the next question should begin.
                consequence = say(lang_, Msg::ShiftRefuse, {what, number(r_.records.size() + 1)});
            } else {
                // next is neither past the end nor the refused piece, so it lies in a record and q
                // is at least 1.
                auto [q, k] = role[static_cast<std::size_t>(next)];
                const Record& rec = r_.records[static_cast<std::size_t>(q - 1)];
                if (k == 1) {
                    consequence = say(lang_, Msg::ShiftNext, {what, number(static_cast<std::size_t>(q))});
                } else if (k < KeyLine) {
                    // No key line was read, so the data ended within this question and the shift
                    // runs to its end.
                    if (rec.piece[KeyLine] < 0) {
                        consequence =
                            say(lang_, Msg::ShiftTextToEnd,
                                {what, number(static_cast<std::size_t>(k)), number(static_cast<std::size_t>(q))});
                    } else {
                        std::size_t keyLine = lineOf(rec.piece[KeyLine]);
                        if (keyLine <= p.line)
                            consequence =
                                say(lang_, Msg::ShiftTextSameLine,
                                    {what, number(static_cast<std::size_t>(k)), number(static_cast<std::size_t>(q))});
                        else if (keyLine == p.line + 1)
                            consequence = say(lang_, Msg::ShiftTextOneLine,
                                              {what, number(static_cast<std::size_t>(k)),
                                               number(static_cast<std::size_t>(q)), number(keyLine)});
                        else
                            consequence =
                                say(lang_, Msg::ShiftText,
                                    {what, number(static_cast<std::size_t>(k)), number(static_cast<std::size_t>(q)),
                                     number(p.line + 1), number(keyLine)});
                    }
                } else {
                    // Here the last text line was the long one and its rest is read as the key, so
                    // the line after it begins the next question. The other message serves when no
                    // such question was read.
                    const int after = next + 1;
                    if (after < count && role[static_cast<std::size_t>(after)].second == 1)
                        consequence = say(lang_, Msg::ShiftKey,
                                          {what, number(static_cast<std::size_t>(q)), number(lineOf(after)),
                                           number(static_cast<std::size_t>(q) + 1)});
                    else consequence = say(lang_, Msg::ShiftKeyEnd, {what, number(static_cast<std::size_t>(q))});
                }
            }
            add(p.line, Severity::Error,
                say(lang_, exact ? Msg::Line120 : Msg::LongLine, {number(length), consequence}));
        }
    }

    void checkWidths(int q, const Record& rec, const QuestionRecord& question) {
        for (int k = 1; k <= LinesPerQuestion; ++k) {
            if (rec.piece[k] < 0) continue;
            TextView line = question.lines[k];
            // Option text starts at another x than question text, so another number of cells fits.
            // The first line is measured as question text even when it looks like an option.
            int x = k >= 2 && isOptionLine(line) ? OptionTextX : QuestionTextX;
            int cells = charset::cellCount(line);
            int fit = cellsFromX(x);
            if (cells > fit)
                add(lineOf(rec.piece[k]), Severity::Warning,
                    say(lang_, Msg::TooWide,
                        {number(static_cast<std::size_t>(k)), nounText(), number(static_cast<std::size_t>(q)),
                         number(static_cast<std::size_t>(cells)), number(static_cast<std::size_t>(x)),
                         number(static_cast<std::size_t>(fit))}),
                    q);
        }
    }

    void checkQuestion(int q, const Record& rec, const QuestionRecord& question) {
        const std::string qs = number(static_cast<std::size_t>(q));
        // Stays NoKey when the key line is missing or unusable, which keeps the range check
        // further down from adding a second error for the same key.
        int16_t key = NoKey;
        if (rec.lines == KeyLine) {
            const std::string& keyLine = r_.keys[static_cast<std::size_t>(q - 1)];
            const std::size_t at = lineOf(rec.piece[KeyLine]);
            if (keyLine.empty()) {
                add(at, Severity::Error, say(lang_, Msg::KeyEmpty, {qs}), q);
            } else if (keyLine[0] == ' ') {
                add(at, Severity::Error, say(lang_, Msg::KeyBlank, {qs}), q);
            } else if (classifyKey(static_cast<uint8_t>(keyLine[0])) == 0) {
                add(at, Severity::Error, say(lang_, Msg::KeyUnknown, {qs, showCode(static_cast<uint8_t>(keyLine[0]))}),
                    q);
            } else {
                key = answerKeys[q];
                // The key is the first character alone; what follows it is reported, apart from
                // trailing blanks.
                std::string rest = keyLine.substr(1);
                while (!rest.empty() && rest.back() == ' ') rest.pop_back();
                // A code is one byte, so the cut at 20 cannot split a character.
                if (rest.size() > 20) rest = rest.substr(0, 20) + "...";
                if (!rest.empty())
                    add(at, Severity::Warning,
                        say(lang_, Msg::KeyExtra,
                            {qs, showCode(static_cast<uint8_t>(keyLine[0])), number(static_cast<std::size_t>(key)),
                             showCodes(rest)}),
                        q);
            }
        }

        std::vector<int> options;  // the line numbers 2..9 of the options
        for (int k = 2; k <= LinesPerQuestion; ++k)
            if (isOptionLine(question.lines[k])) options.push_back(k);
        const auto n = static_cast<int>(options.size());
        auto optionAt = [&](int i) { return lineOf(rec.piece[options[static_cast<std::size_t>(i)]]); };

        // Too many options are reported at the first one past the limit, which has index
        // MaxAnswers when counting from 0.
        if (n == 0) add(lineOf(rec.piece[1]), Severity::Error, say(lang_, Msg::NoOptions, {qs}), q);
        else if (n < 3)
            add(optionAt(0), Severity::Error, say(lang_, Msg::FewOptions, {qs, countOf(lang_, n, Msg::OptionLineNoun)}),
                q);
        else if (n > MaxAnswers)
            add(optionAt(MaxAnswers), Severity::Error,
                say(lang_, Msg::ManyOptions, {qs, countOf(lang_, n, Msg::OptionLineNoun)}), q);

        // The answers the highlight can reach.
        const int reachable = n == 0 ? 1 : std::min(n, static_cast<int>(MaxAnswers));
        // With three options a key of 4 is an error, as the highlight gets no further than 3.
        // Options past MaxAnswers do not widen the range, and without options only a key of 1
        // passes.
        if (key != NoKey && key > reachable)
            add(lineOf(rec.piece[KeyLine]), Severity::Error,
                n == 0 ? say(lang_, Msg::KeyPastNoOptions, {qs, number(static_cast<std::size_t>(key))})
                       : say(lang_, Msg::KeyPastOptions,
                             {qs, number(static_cast<std::size_t>(key)), countOf(lang_, n, Msg::OptionNoun)}),
                q);

        if (n > 0) {
            std::vector<Family> kinds;
            // Index of the first option whose marker is of another family than the first option's.
            // For 1. 2. C. the list is 1-5, A-E, and the third option, index 2, gets the warning.
            int differing = -1;
            for (int i = 0; i < n; ++i) {
                Family f = familyOf(question.lines[options[static_cast<std::size_t>(i)]][0]);
                if (std::find(kinds.begin(), kinds.end(), f) == kinds.end()) {
                    kinds.push_back(f);
                    if (differing < 0 && kinds.size() > 1) differing = i;
                }
            }
            if (differing >= 0) {
                std::string list;
                for (Family f : kinds) list += (list.empty() ? "" : ", ") + std::string(familyName(f));
                add(optionAt(differing), Severity::Warning,
                    say(lang_, Msg::MixedMarkers, {qs, list, styleName(labelStyleOf(question))}), q);
            }
            for (int i = 0; i < n; ++i) {
                uint8_t marker = question.lines[options[static_cast<std::size_t>(i)]][0];
                // A marker's number must be its position. Markers numbered 1, 3, 4 fail at the
                // second option, where 3 is not 2; the loop stops there, because one gap puts the
                // later ones out of step too.
                if (classifyKey(marker) != i + 1) {
                    add(optionAt(i), Severity::Warning,
                        say(lang_, Msg::MarkerOrder,
                            {number(static_cast<std::size_t>(i) + 1), qs, showCode(marker),
                             number(static_cast<std::size_t>(classifyKey(marker)))}),
                        q);
                    break;
                }
            }
        }

        // Lines meant as options that the program does not take for options.
        if (n < 3) {
            // Done only when options are too few; with three or more, such a line may well be
            // plain text.
            for (int k = 2; k <= LinesPerQuestion; ++k) {
                TextView line = question.lines[k];
                if (rec.piece[k] < 0 || isOptionLine(line)) continue;
                uint16_t i = 0;
                while (i < line.length && line[i] == ' ') ++i;
                // At least one character must follow the marker, which also keeps the look at
                // line[i + 1] and line[1] below within the line.
                if (i + 1 >= line.length || classifyKey(line[i]) == 0) continue;
                const std::string ks = number(static_cast<std::size_t>(k));
                if (i > 0 && line[i + 1] == '.')
                    add(lineOf(rec.piece[k]), Severity::Warning, say(lang_, Msg::LooksLikeOptionBlank, {ks, qs}), q);
                else if (i == 0 && line[1] == ')')
                    add(lineOf(rec.piece[k]), Severity::Warning,
                        say(lang_, Msg::LooksLikeOptionParen, {ks, qs, showCode(line[0])}), q);
            }
        }
    }

    std::string_view bytes_;
    FileKind kind_;
    Language lang_;
    // Members are initialised in the order they are declared, so at_ must stay before r_, whose
    // loading uses it.
    std::vector<Where> at_;
    Reading r_;
    CheckResult result_;
};

}  // namespace

FileKind kindOfName(std::string_view path) {
    // Only the part after the last slash counts, compared without regard to ASCII case:
    // docs/help.txt is a help file, MYHELP.TXT a test.
    std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    constexpr std::string_view help = "HELP.TXT";
    if (name.size() != help.size()) return FileKind::Test;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != help[i]) return FileKind::Test;
    }
    return FileKind::Help;
}

int CheckResult::errors() const {
    return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                          [](const Diagnostic& d) { return d.severity == Severity::Error; }));
}

// Whatever is not an error counts as a warning, so a third severity would be counted here as well.
int CheckResult::warnings() const { return static_cast<int>(diagnostics.size()) - errors(); }

int CheckResult::status() const {
    // refused is tested on its own, so a refusal gives Errors whatever the diagnostics hold.
    if (refused || errors() > 0) return Errors;
    return warnings() > 0 ? WarningsOnly : Clean;
}

CheckResult checkCodes(std::string_view bytes, FileKind kind, Language language) {
    // Each call loads the bytes into the global store, so two checks must not run at the same
    // time.
    return Checker(bytes, kind, language).run();
}

std::string showCode(uint8_t code) {
    char32_t u = charset::unicodeFor(code);
    // A code without a Unicode character is shown as its decimal number in angle brackets.
    if (u == 0) return "<" + std::to_string(code) + ">";
    std::string s;
    appendUtf8(s, u);
    return s;
}

std::string showCodes(std::string_view codes) {
    std::string s;
    for (char c : codes) s += showCode(static_cast<uint8_t>(c));
    return s;
}

std::string formatDiagnostic(const std::string& name, const Diagnostic& d, Language language) {
    std::string s = name + ':';
    if (d.line > 0) s += std::to_string(d.line) + ':';
    s += ' ';
    s += say(language, d.severity == Severity::Error ? Msg::Error : Msg::Warning);
    s += ": ";
    s += d.text;
    return s;
}

std::string summaryOf(const CheckResult& result, Language language) {
    std::string s;
    if (result.refused) {
        s = say(language, Msg::SumRefused);
    } else {
        const bool help = result.kind == FileKind::Help;
        s = say(language, help ? Msg::SumPages : Msg::SumQuestions,
                {countOf(language, result.questionCount, help ? Msg::HelpPageNoun : Msg::QuestionNoun)});
        if (result.kind == FileKind::Test && !result.optionCounts.empty()) {
            // Option counts of 4, 4, 4 are told once for all questions; 4, 5, 4 are listed in
            // order as "4 5 4". The test for an empty list above is needed because front() must
            // have an element.
            bool same = std::all_of(result.optionCounts.begin(), result.optionCounts.end(),
                                    [&](int n) { return n == result.optionCounts.front(); });
            std::string list;
            for (int n : result.optionCounts) list += (list.empty() ? "" : " ") + std::to_string(n);
            s += ", ";
            s += same ? say(language, Msg::SumOptionsEach,
                            {countOf(language, result.optionCounts.front(), Msg::OptionNoun)})
                      : say(language, Msg::SumOptionsList, {list});
        }
    }
    s += "; ";
    s += say(language, Msg::SumCounts,
             {countOf(language, result.errors(), Msg::Error), countOf(language, result.warnings(), Msg::Warning)});
    return s;
}

void printReport(std::ostream& out, const std::string& name, const CheckResult& result, Language language) {
    for (const Diagnostic& d : result.diagnostics) out << formatDiagnostic(name, d, language) << '\n';
    out << name << ": " << summaryOf(result, language) << '\n';
}

}  // namespace tst

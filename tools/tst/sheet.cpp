#include "sheet.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "encoding.h"
#include "import.h"
#include "layout.h"
#include "testfile/questions.h"
#include "testrun/question_screen.h"

namespace tst {

namespace {

// The Thai option letters in UTF-8, ก ข ค ง จ, and their codes in the font (as aiken.cpp has them).
constexpr std::string_view thaiLetters[] = {"\xE0\xB8\x81", "\xE0\xB8\x82", "\xE0\xB8\x84", "\xE0\xB8\x87",
                                            "\xE0\xB8\x88"};
constexpr uint8_t thaiMarkers[] = {161, 162, 163, 165, 166};
// Thai digits ๑ to ๕.
constexpr std::string_view thaiDigits[] = {"\xE0\xB9\x91", "\xE0\xB9\x92", "\xE0\xB9\x93", "\xE0\xB9\x94",
                                           "\xE0\xB9\x95"};

std::string_view trimmed(std::string_view s) {
    const std::size_t from = s.find_first_not_of(" \t\r\n");
    if (from == std::string_view::npos) return {};
    return s.substr(from, s.find_last_not_of(" \t\r\n") - from + 1);
}

std::string lowered(std::string_view s) {
    std::string out(trimmed(s));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool hasThai(std::string_view s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (static_cast<uint8_t>(s[i]) == 0xE0 && (static_cast<uint8_t>(s[i + 1]) & 0xFE) == 0xB8) return true;
    return false;
}

// An option's place 0..4 named by a letter A-E (either case) or ก-จ, or by
// a number 1-5 (ASCII, "2.0" as a spreadsheet's number, or Thai digits).
std::optional<int> letterPlace(std::string_view s) {
    if (s.size() == 1 && ((s[0] >= 'A' && s[0] <= 'E') || (s[0] >= 'a' && s[0] <= 'e'))) return (s[0] | 0x20) - 'a';
    for (int i = 0; i < 5; ++i)
        if (s == thaiLetters[i]) return i;
    return std::nullopt;
}

std::optional<int> numberPlace(std::string_view s) {
    for (int i = 0; i < 5; ++i)
        if (s == thaiDigits[i]) return i;
    if (s.size() > 2 && s.substr(s.size() - 2) == ".0") s.remove_suffix(2);
    if (s.size() == 1 && s[0] >= '1' && s[0] <= '9') return s[0] - '1';
    return std::nullopt;
}

// What a header cell says the column holds.
enum class Role : uint8_t { Unknown, Question, Type, Option, Correct, Incorrect, Answer, Ignored };

struct Column {
    Role role = Role::Unknown;
    int place = 0;  // an option's number from 0, or an incorrect answer's
};

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The option's place after a word such as "option": "1", "A", "ก", with what
// a template adds after it (" - max 75 characters", " (optional)").
std::optional<int> placeAfter(std::string_view rest) {
    rest = trimmed(rest);
    std::size_t end = rest.find_first_of(" -(");
    std::string_view token = rest.substr(0, end);
    if (auto p = numberPlace(token)) return p;
    return letterPlace(token);
}

// The marker a header cell names as the options show it, "A." "a." "1." or
// "ก." (as export writes them), or 0.
uint8_t namedMarker(std::string_view header) {
    header = trimmed(header);
    if (header.size() < 2 || header.back() != '.') return 0;
    header.remove_suffix(1);
    if (header.size() == 1 && ((header[0] >= 'A' && header[0] <= 'E') || (header[0] >= 'a' && header[0] <= 'e') ||
                               (header[0] >= '1' && header[0] <= '5')))
        return static_cast<uint8_t>(header[0]);
    for (int i = 0; i < 5; ++i)
        if (header == thaiLetters[i]) return thaiMarkers[i];
    return 0;
}

Column classify(std::string_view header) {
    const std::string h = lowered(header);
    if (h.empty()) return {Role::Ignored, 0};
    if (auto p = letterPlace(h)) return {Role::Option, *p};
    if (const uint8_t marker = namedMarker(header); marker != 0) {
        const std::string_view bare = trimmed(header).substr(0, trimmed(header).size() - 1);
        if (auto p = letterPlace(bare)) return {Role::Option, *p};
        if (auto p = numberPlace(bare)) return {Role::Option, *p};
    }
    for (std::string_view word : {"option", "answer", "choice", "ตัวเลือกที่", "ตัวเลือก"})
        if (startsWith(h, word))
            if (auto p = placeAfter(std::string_view(h).substr(word.size()))) return {Role::Option, *p};
    for (std::string_view word : {"incorrect answer", "wrong answer"})
        if (startsWith(h, word))
            if (auto p = placeAfter(std::string_view(h).substr(word.size()))) return {Role::Incorrect, *p};
    if (startsWith(h, "question type")) return {Role::Type, 0};
    // Columns a template has that the program does without: these names whole, or as the start of one.
    for (std::string_view word : {"#", "no", "no.", "points", "image", "explanation", "ข้อ", "ข้อที่", "ลำดับ"})
        if (h == word) return {Role::Ignored, 0};
    for (std::string_view word :
         {"question #", "question number", "time limit", "time in seconds", "image link", "answer explanation"})
        if (startsWith(h, word)) return {Role::Ignored, 0};
    // Before "question": "correct answer" and the answer's own names.
    if (startsWith(h, "correct answer") || startsWith(h, "correct option")) return {Role::Correct, 0};
    for (std::string_view word : {"answer", "key", "คำตอบ", "เฉลย", "คำตอบที่ถูก", "คำตอบที่ถูกต้อง"})
        if (h == word || startsWith(h, std::string(word) + " (")) return {Role::Answer, 0};
    for (std::string_view word : {"question", "คำถาม", "โจทย์"})
        if (h == word || startsWith(h, std::string(word) + " ")) return {Role::Question, 0};
    return {};
}

// Where a row's parts are: the question's column, the options' columns in
// order, and the answer's (an answer to read, or the right option itself).
struct Layout {
    std::size_t question = 0;
    std::vector<std::size_t> options;
    std::optional<std::size_t> answer;  // read as a letter, number or option text
    std::optional<std::size_t> type;    // "multiple choice" or empty
    bool firstIsRight = false;          // the first option is the right one
    bool fromHeader = false;
    std::vector<uint8_t> markers;  // as the header names them ("A." ...), or none
};

// A header row: every filled cell a column the tool knows, with a question,
// options numbered from the first without a gap, and an answer.
std::optional<Layout> headerLayout(const SheetRow& row) {
    std::optional<std::size_t> question, answer, correct, type;
    std::vector<std::pair<int, std::size_t>> options, incorrect;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const Column c = classify(row.cells[i]);
        switch (c.role) {
            case Role::Unknown: return std::nullopt;
            case Role::Ignored: break;
            case Role::Question:
                if (question) return std::nullopt;
                question = i;
                break;
            case Role::Type: type = i; break;
            case Role::Option: options.emplace_back(c.place, i); break;
            case Role::Incorrect: incorrect.emplace_back(c.place, i); break;
            case Role::Correct: correct = i; break;
            case Role::Answer:
                if (answer) return std::nullopt;
                answer = i;
                break;
        }
    }
    Layout layout;
    layout.fromHeader = true;
    layout.type = type;
    if (!question) return std::nullopt;
    layout.question = *question;
    if (!incorrect.empty()) {
        // The right answer's text, then the wrong ones.
        if (!correct || answer || !options.empty()) return std::nullopt;
        std::sort(incorrect.begin(), incorrect.end());
        layout.options.push_back(*correct);
        for (const auto& [place, column] : incorrect) layout.options.push_back(column);
        layout.firstIsRight = true;
        return layout;
    }
    if (correct && answer) return std::nullopt;
    layout.answer = correct ? correct : answer;
    if (!layout.answer) return std::nullopt;
    std::sort(options.begin(), options.end());
    for (std::size_t k = 0; k < options.size(); ++k)
        if (options[k].first != static_cast<int>(k)) return std::nullopt;
    if (options.size() < 2) return std::nullopt;
    for (const auto& [place, column] : options) layout.options.push_back(column);
    // Markers named in every option's header cell, of one kind, are the options' own.
    for (std::size_t column : layout.options) layout.markers.push_back(namedMarker(row.cells[column]));
    const auto kindOf = [](uint8_t m) {
        return m >= 'A' && m <= 'E' ? 1 : m >= 'a' && m <= 'e' ? 2 : m >= '1' && m <= '5' ? 3 : 4;
    };
    for (std::size_t k = 0; k < layout.markers.size(); ++k)
        if (layout.markers[k] == 0 || kindOf(layout.markers[k]) != kindOf(layout.markers[0]) ||
            layout.markers[k] != (kindOf(layout.markers[0]) == 4 ? thaiMarkers[k] : layout.markers[0] + k)) {
            layout.markers.clear();
            break;
        }
    return layout;
}

// Without a header: the question, the options, the answer in the last filled cell.
Layout plainLayout(const SheetRow& row) {
    Layout layout;
    std::size_t last = row.cells.size();
    while (last > 0 && trimmed(row.cells[last - 1]).empty()) --last;
    if (last >= 2) {
        layout.answer = last - 1;
        for (std::size_t i = 1; i + 1 < last; ++i) layout.options.push_back(i);
    }
    return layout;
}

std::string_view cellOf(const SheetRow& row, std::size_t column) {
    return column < row.cells.size() ? std::string_view(row.cells[column]) : std::string_view();
}

bool isEmptyRow(const SheetRow& row) {
    return std::all_of(row.cells.begin(), row.cells.end(), [](const std::string& c) { return trimmed(c).empty(); });
}

// A cell's text in the font's code: its lines, each a paragraph, or joined by
// blanks.  With `keepEmpty`, an empty line after a line of text is kept as an
// empty paragraph (an empty line on the screen, as export writes one).
bool cellCodes(std::string_view utf8, const std::string& where, std::vector<std::string>& paragraphs, Fault& fault,
               bool keepEmpty = false) {
    paragraphs.clear();
    std::string codes;
    if (!encodeText(utf8, codes, fault)) {
        fault.line = fault.column = 0;
        fault.where = where;
        return false;
    }
    std::size_t from = 0;
    while (from <= codes.size()) {
        std::size_t end = codes.find("\r\n", from);
        std::string line = codes.substr(from, end == std::string::npos ? std::string::npos : end - from);
        for (char& c : line)
            if (c == '\t') c = ' ';
        if (std::string_view t = trimmedCodes(line); !t.empty() || (keepEmpty && !paragraphs.empty()))
            paragraphs.emplace_back(t);
        if (end == std::string::npos) break;
        from = end + 2;
    }
    return true;
}

std::string joined(const std::vector<std::string>& paragraphs) {
    std::string s;
    for (const std::string& p : paragraphs) s += (s.empty() ? "" : " ") + p;
    return s;
}

}  // namespace

bool convertSheet(const std::vector<SheetRow>& rows, std::string& codes, Fault& fault, Language language) {
    codes.clear();
    auto fail = [&](std::size_t column, std::size_t row, Msg msg, std::vector<std::string> args) {
        fault = {0, 0, cellName(column, row), msg, std::move(args)};
        return false;
    };
    // The header, if any, among the first rows; rows above it are a template's titles.
    std::optional<Layout> header;
    std::size_t first = 0, seen = 0;
    for (std::size_t i = 0; i < rows.size() && seen < 5; ++i) {
        if (isEmptyRow(rows[i])) continue;
        ++seen;
        if ((header = headerLayout(rows[i]))) {
            first = i + 1;
            break;
        }
    }
    if (!header) first = 0;
    bool thai = false;
    for (std::size_t i = first; i < rows.size(); ++i)
        for (const std::string& c : rows[i].cells) thai = thai || hasThai(c);

    int count = 0;
    for (std::size_t i = first; i < rows.size(); ++i) {
        const SheetRow& row = rows[i];
        if (isEmptyRow(row)) continue;
        ++count;
        const std::string qs = std::to_string(count);
        if (count > MaxQuestions) return fail(0, row.number, Msg::AikenTooManyQuestions, {});
        const Layout layout = header ? *header : plainLayout(row);
        if (layout.type) {
            const std::string type = lowered(cellOf(row, *layout.type));
            if (!type.empty() && type != "multiple choice" && type != "multiple-choice")
                return fail(*layout.type, row.number, Msg::SheetNotMultipleChoice,
                            {qs, std::string(trimmed(cellOf(row, *layout.type)))});
        }
        ImportedQuestion q;
        std::vector<std::string> paragraphs;
        if (!cellCodes(cellOf(row, layout.question), cellName(layout.question, row.number), q.text, fault, true))
            return false;
        if (q.text.empty()) return fail(layout.question, row.number, Msg::AikenNoText, {qs});
        // The options: filled cells from the first, none empty between them.
        std::vector<std::string> optionTexts;
        std::size_t lastFilled = 0;
        for (std::size_t k = 0; k < layout.options.size(); ++k)
            if (!trimmed(cellOf(row, layout.options[k])).empty()) lastFilled = k + 1;
        for (std::size_t k = 0; k < lastFilled; ++k) {
            const std::size_t column = layout.options[k];
            if (!cellCodes(cellOf(row, column), cellName(column, row.number), paragraphs, fault)) return false;
            if (paragraphs.empty()) return fail(column, row.number, Msg::SheetOptionGap, {qs});
            optionTexts.emplace_back(trimmed(cellOf(row, column)));
            q.options.push_back({!layout.markers.empty() ? layout.markers[k]
                                 : thai                  ? thaiMarkers[std::min<std::size_t>(k, 4)]
                                                         : static_cast<uint8_t>('A' + k),
                                 joined(paragraphs)});
        }
        const std::size_t optionColumn = layout.options.empty() ? layout.question + 1 : layout.options.front();
        if (optionTexts.size() < 3)
            return fail(optionColumn, row.number, Msg::AikenFewOptions,
                        {qs, countOf(language, static_cast<long>(optionTexts.size()), Msg::OptionNoun)});
        if (optionTexts.size() > static_cast<std::size_t>(MaxAnswers))
            return fail(layout.options[static_cast<std::size_t>(MaxAnswers)], row.number, Msg::AikenTooManyOptions,
                        {qs});

        // The right option.
        int right = 0;
        if (!layout.firstIsRight) {
            const std::size_t column = *layout.answer;
            const std::string_view answer = trimmed(cellOf(row, column));
            if (answer.empty()) return fail(column, row.number, Msg::SheetNoAnswer, {qs});
            std::optional<int> byPlace = letterPlace(answer);
            if (!byPlace) byPlace = numberPlace(answer);
            if (byPlace && *byPlace >= static_cast<int>(optionTexts.size())) byPlace.reset();
            std::optional<int> byText;
            for (std::size_t k = 0; k < optionTexts.size(); ++k)
                if (optionTexts[k] == answer) byText = static_cast<int>(k);
            if (byPlace && byText && *byPlace != *byText)
                return fail(column, row.number, Msg::SheetAmbiguousAnswer,
                            {qs, std::string(answer), std::to_string(*byPlace + 1), std::to_string(*byText + 1)});
            if (!byPlace && !byText) {
                if (answer.find_first_of(",;") != std::string_view::npos)
                    return fail(column, row.number, Msg::SheetManyAnswers, {qs, std::string(answer)});
                if (!header && count == 1)
                    return fail(column, row.number, Msg::SheetHeaderUnknown, {std::string(answer)});
                return fail(column, row.number, Msg::AikenBadAnswer, {qs, std::string(answer)});
            }
            right = byPlace ? *byPlace : *byText;
        }
        std::vector<std::string> text = layOutQuestion(q);
        if (text.size() > static_cast<std::size_t>(LinesPerQuestion))
            return fail(layout.question, row.number, Msg::AikenTooLong, {qs, std::to_string(text.size())});
        appendRecord(codes, text, q.options[static_cast<std::size_t>(right)].marker);
    }
    if (count == 0) {
        fault = {0, 0, {}, Msg::AikenNoQuestion, {}};
        return false;
    }
    return true;
}

namespace {

// RFC 4180 records: fields split at `separator`, a field in quotes may hold
// separators, line ends and doubled quotes.  Each record with the line it begins on.
struct CsvRecords {
    std::vector<std::vector<std::string>> fields;
    std::vector<std::size_t> lines;
};

bool splitCsv(std::string_view text, char separator, CsvRecords& records, Fault& fault) {
    std::size_t line = 1, i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        records.lines.push_back(line);
        std::vector<std::string>& fields = records.fields.emplace_back();
        std::string field;
        bool endOfRecord = false;
        while (!endOfRecord) {
            field.clear();
            if (i < n && text[i] == '"') {
                const std::size_t opened = line;
                ++i;
                while (true) {
                    if (i >= n) {
                        fault = {opened, 0, {}, Msg::SheetTornQuote, {}};
                        return false;
                    }
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= n || text[i + 1] != '\n'))) ++line;
                    field += text[i++];
                }
                if (i < n && text[i] != separator && text[i] != '\r' && text[i] != '\n') {
                    fault = {line, 0, {}, Msg::SheetBadQuote, {}};
                    return false;
                }
            } else {
                while (i < n && text[i] != separator && text[i] != '\r' && text[i] != '\n') field += text[i++];
            }
            fields.push_back(field);
            if (i >= n) {
                endOfRecord = true;
            } else if (text[i] == separator) {
                ++i;
            } else {
                i += text.compare(i, 2, "\r\n") == 0 ? 2 : 1;
                ++line;
                endOfRecord = true;
            }
        }
    }
    return true;
}

}  // namespace

bool convertCsv(std::string_view bytes, std::string& codes, Fault& fault, Language language) {
    std::string text;
    if (!decodeTeacherText(bytes, text, fault)) return false;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.erase(0, 3);
    // The separator that splits every row into at least a question and three
    // options; of several, the one that splits them all alike.
    struct Candidate {
        char separator;
        CsvRecords records;
        bool alike = true;
    };
    std::vector<Candidate> fits;
    Fault firstFault;
    bool faulted = false;
    std::size_t narrowLine = 0;  // the first row that commas split into fewer than four fields
    for (char separator : {',', ';', '\t'}) {
        Candidate c{separator, {}, true};
        Fault f;
        if (!splitCsv(text, separator, c.records, f)) {
            if (!faulted) firstFault = f;
            faulted = true;
            continue;
        }
        std::size_t width = 0;
        bool fits4 = true;
        for (const std::vector<std::string>& r : c.records.fields) {
            if (r.size() == 1 && trimmed(r[0]).empty()) continue;
            if (r.size() < 4 && fits4 && separator == ',')
                narrowLine = c.records.lines[static_cast<std::size_t>(&r - c.records.fields.data())];
            if (r.size() < 4) fits4 = false;
            if (width != 0 && r.size() != width) c.alike = false;
            width = r.size();
        }
        if (fits4) fits.push_back(std::move(c));
    }
    if (fits.size() > 1) {
        std::vector<Candidate> alike;
        for (Candidate& c : fits)
            if (c.alike) alike.push_back(std::move(c));
        fits = std::move(alike);
    }
    if (fits.size() != 1) {
        if (fits.empty() && faulted) {
            fault = firstFault;
            return false;
        }
        fault = {
            fits.empty() ? narrowLine : 0, 0, {}, fits.empty() ? Msg::SheetNoSeparator : Msg::SheetManySeparators, {}};
        return false;
    }
    std::vector<SheetRow> rows;
    const CsvRecords& records = fits.front().records;
    for (std::size_t r = 0; r < records.fields.size(); ++r) rows.push_back({r + 1, records.fields[r]});
    return convertSheet(rows, codes, fault, language);
}

bool looksLikeCsv(std::string_view fileName, std::string_view) {
    return nameEndsWith(fileName, ".csv") || nameEndsWith(fileName, ".tsv");
}

}  // namespace tst

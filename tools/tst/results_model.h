// What the results command has read, for its terminal report and its page.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "item_statistics.h"
#include "messages.h"

namespace tst {

// A test file given with --test: its questions as the program loads them.
struct KnownTest {
    std::string path;
    std::string sha256;  // lower-case hex
    int questions = 0;
    std::vector<uint8_t> keys;          // [q - 1]: 1..5, 0 when no answer can be right
    std::vector<int> shown;             // [q - 1]: the options the question shows
    std::vector<std::string> texts;     // [q - 1]: the question's lines, UTF-8, one per line
    std::vector<std::string> pictures;  // [q - 1]: PNG, as the program draws it (only for the page)
    bool matched = false;
};

// The texts of a group's attempts, one after another in one string, so
// that an attempt costs its bytes and not an allocation for each.
class TextStore {
public:
    struct Span {
        std::size_t at = 0;
        uint32_t length = 0;
    };
    Span add(std::string_view s) {
        Span span{bytes_.size(), static_cast<uint32_t>(s.size())};
        bytes_ += s;
        return span;
    }
    std::string_view operator[](Span s) const { return std::string_view(bytes_).substr(s.at, s.length); }

private:
    std::string bytes_;
};

// One attempt, as the learner list shows it.
struct LearnerRow {
    TextStore::Span path, learner, station;
    long seconds = 0;
    int right = 0, percent = 0, grade = 0;
    // The data row in the spool of the combined table: a1..aN with what
    // comes before, k1..kN, s1..sN.
    uint64_t spoolAt = 0;
    uint32_t spoolLengths[3] = {};
};

struct RecordGroup {
    std::string sha256;
    std::string test;  // the name the first record gives
    int questions = 0;
    const KnownTest* known = nullptr;
    ItemStatistics stats;
    std::vector<LearnerRow> rows;  // as added to stats
    TextStore texts;               // of the rows
    GroupFigures figures;          // once everything is read
    RecordGroup(std::string sha, std::string name, std::vector<uint8_t> keys, const KnownTest* knownTest)
        : sha256(std::move(sha)),
          test(std::move(name)),
          questions(static_cast<int>(keys.size())),
          known(knownTest),
          stats(std::move(keys), knownTest ? knownTest->shown : std::vector<int>{}) {}
};

struct FileProblem {
    std::string path;
    std::string text;
    bool error = false;  // could not be read, rather than read and left out
};

struct ResultsReport {
    std::vector<RecordGroup> groups;  // by test name, then digest
    std::vector<FileProblem> problems;
    std::vector<std::string> warnings;  // about the report as a whole
    long filesRead = 0;
    long duplicates = 0;
    long skipped = 0;
};

// The terminal report.
void printResults(std::ostream& out, const ResultsReport& report, Language language);

// A figure with 4 decimals, or empty.
std::string fourDecimals(double v);
std::string fourDecimals(const std::optional<double>& v);
// "12:05", "1:02:03".
std::string clockOf(long seconds);
// Learners' names and stations as a terminal may show them: control characters become "?".
std::string printable(std::string_view s);
// The flag words of a set, in the table's order, separated by blanks.
std::string flagList(FlagSet flags);
std::string flagNames(FlagSet flags, Language language);
// One line saying what to look at in a flagged question.
std::string adviceFor(const ItemFigures& item, long attempts, Language language);
// The notes a group's figures need (a single attempt, no variance, ...).
std::vector<std::string> notesFor(const ClassFigures& figures, Language language);

// "200 attempts, 40 questions; test_sha256 ..." and the like, counted in the tool's language.
std::string groupLine(const RecordGroup& group, Language language);
std::string filesLine(const ResultsReport& report, Language language);

// The page: one self-contained HTML file.
void writeResultsPage(std::ostream& html, const ResultsReport& report, Language language);

}  // namespace tst

// khosop-tst check: one small file per fault, the message it must give at
// the physical line that causes it, and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// Runs the khosop-tst program on small files written to a scratch directory and compares its exit
// status, output and error text with what is wanted. The faults are rows of one table, each a
// file's bytes with the line, severity and text of one message, and Check makes a test of each row
// through GetParam. The plain tests after it cover what a single row cannot: summary counts,
// several files in one run, help pages, the message language and bad arguments. The status wanted
// is 0 for clean files, 1 for warnings and 2 for errors.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Replaces each CR LF pair by the given end; the extra ++i steps over the LF, which would
// otherwise be copied after it. A CR or LF standing alone is copied as it is. With "\r" as the
// end, "One\r\nA. a" becomes "One\rA. a".
std::string withLineEnds(std::string s, const std::string& end) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "\r\n") == 0) {
            out += end;
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// One row is one run of check. The line, severity and text describe a message that must be among
// the output, and other messages may stand beside it. The name becomes both the test's name and
// part of its directory, so it must be unique and hold only letters, digits and underscores.
struct CheckCase {
    const char* name;
    std::string bytes;
    int line;              // 0: no message expected at all
    const char* severity;  // "error" or "warning"
    const char* says;
    int status;
};

// ก and sara i: two codes, one cell.
const std::string koKaiSaraI = "\xA1\xD9";

const CheckCase cases[] = {
    {"clean", record("Two and two make?") + record("The sky is?", {"A. green", "B. blue", "C. red"}), 0, "", "", 0},
    {"empty_file", "", 1, "error", "the file is empty", 2},
    {"first_line_empty", "\r\n" + record("One"), 1, "error", "the first line is empty", 2},
    {"blank_line_after_last_question", record("One") + record("Two") + "\r\n", 21, "error",
     "empty line where question 3 should begin: the program refuses the whole file", 2},
    {"line_over_120", record(std::string(130, 'x')) + record("Two"), 1, "error",
     "line of 130 characters, more than 120: the program breaks it after character 120 and reads the rest as a line "
     "of its own; the rest becomes line 2 of question 1, lines 2-9 shift down, and line 9 is read as its key line",
     2},
    {"key_line_of_exactly_120", record("One", {"A. a", "B. b", "C. c"}, "B" + std::string(119, 'x')) + record("Two"),
     10, "error",
     "line of exactly 120 characters: the program ends the line there and reads the line end after it as one more, "
     "empty line; that empty line stands where question 2 should begin",
     2},
    {"text_past_the_right_edge", record(std::string(78, 'w')), 1, "warning",
     "line 1 of question 1 takes 78 cells: drawn from x 18 it runs past the right edge", 1},
    {"option_past_the_right_edge", record("One", {"A. " + std::string(72, 'o'), "B. b", "C. c"}), 2, "warning",
     "line 2 of question 1 takes 75 cells: drawn from x 42", 1},
    {"marks_take_no_cell", record(std::string(43, 'm') + repeat(koKaiSaraI, 34)), 0, "", "", 0},
    {"records_past_the_50th", repeat(record("Same"), 51), 501, "warning", "the program loads at most 50 questions", 1},
    {"short_last_record", record("One") + "Two\r\nA. a\r\nB. b\r\nC. c\r\n\r\n", 15, "error",
     "the file ends after line 5 of question 2: the question has no key line", 2},
    {"key_line_with_a_blank_first", record("One", {"A. a", "B. b", "C. c"}, " B"), 10, "error",
     "the key line of question 1 begins with a blank", 2},
    {"key_line_of_no_class", record("One", {"A. a", "B. b", "C. c"}, "x"), 10, "error",
     "begins with \"x\", which names no answer", 2},
    {"key_past_the_options", record("One", {"A. a", "B. b", "C. c"}, "D"), 10, "error",
     "the key of question 1 is answer 4, but the question has only 3 options: no answer can be right", 2},
    {"two_options", record("One", {"A. a", "B. b"}, "A"), 2, "error", "question 1 has 2 option lines", 2},
    {"six_options", record("One", {"A. a", "B. b", "C. c", "D. d", "E. e", "A. again"}, "A"), 7, "error",
     "question 1 has 6 option lines", 2},
    {"mixed_marker_families", record("One", {"A. a", "2. b", "C. c"}), 3, "warning",
     "the options of question 1 mix marker kinds (A-E, 1-5)", 1},
    {"byte_without_glyph", record("Price ` here"), 1, "warning", "byte 96 at column 7 has no glyph", 1},
    {"text_after_ctrl_z", record("One") + "\x1a" + "more text\r\n", 11, "warning",
     "Ctrl-Z at column 1: the program reads nothing after it", 1},
    {"tab_disappears", record("Tab\there"), 1, "warning", "the tab at column 4 disappears", 1},
    {"carriage_return_alone", withLineEnds(record("One"), "\r"), 1, "error", "end with a carriage return alone", 2},
};

// GoogleTest finds this overload by the type of its argument and prints the row's name for a
// failing parameter, instead of a dump of the struct's bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, ReportsTheFaultAtItsLine) {
    const CheckCase& c = GetParam();
    // The row's name in the directory name keeps the rows apart, though each of them writes a file
    // called F.TST.
    fs::path dir = scratchDir(std::string("tst_check_") + c.name);
    fs::path file = dir / "F.TST";
    writeFile(file, c.bytes);

    ToolResult r = runTst({"check", file.string()});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(r.out.find("internal error"), std::string::npos) << r.out;
    std::vector<std::string> lines = linesOf(r.out);
    // ASSERT and not EXPECT, as back() on an empty vector below would be undefined.
    ASSERT_FALSE(lines.empty());
    // The last line is the file's summary.
    EXPECT_EQ(lines.back().rfind(file.string() + ": ", 0), 0u) << lines.back();
    // A clean file gives its summary and nothing more, so a single line is wanted; the row's
    // severity and text are not looked at.
    if (c.line == 0) {
        EXPECT_EQ(lines.size(), 1u) << r.out;
        return;
    }
    const std::string prefix = file.string() + ":" + std::to_string(c.line) + ": " + c.severity + ": ";
    bool found = false;
    for (const std::string& l : lines)
        found = found || (l.rfind(prefix, 0) == 0 && l.find(c.says) != std::string::npos);
    EXPECT_TRUE(found) << "wanted " << prefix << "..." << c.says << "\ngot:\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(Faults, Check, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<CheckCase>& p) { return std::string(p.param.name); });

TEST(CheckSummary, CountsQuestionsOptionsAndMessages) {
    fs::path dir = scratchDir("tst_check_summary");
    // Three records with 3, 4 and 3 options, and a tab in the last question as the only fault:
    // hence "3 4 3", one warning and status 1. The summary is compared whole, so a change of its
    // wording shows here.
    writeFile(dir / "A.TST",
              record("One") + record("Two", {"A. a", "B. b", "C. c", "D. d"}, "D") + record("Tab\there"));
    ToolResult r = runTst({"check", (dir / "A.TST").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(linesOf(r.out).back(),
              (dir / "A.TST").string() + ": 3 questions, options per question: 3 4 3; 0 errors, 1 warning");
}

TEST(CheckSummary, WorstFileDecidesTheStatusAndAMissingFileIsAnError) {
    fs::path dir = scratchDir("tst_check_files");
    writeFile(dir / "CLEAN.TST", record("One"));
    writeFile(dir / "WARN.TST", record("Tab\there"));
    // The clean file comes first and the one with a warning second; the status is the worse of the
    // two, and each file still has its own summary line.
    ToolResult r = runTst({"check", (dir / "CLEAN.TST").string(), (dir / "WARN.TST").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find((dir / "CLEAN.TST").string() + ": 1 question"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find((dir / "WARN.TST").string() + ": 1 question"), std::string::npos) << r.out;

    // A file that cannot be read counts as an error, status 2, even beside a clean one. Its
    // message is looked for in the error text, while the messages about a file's contents are in
    // the normal output.
    r = runTst({"check", (dir / "CLEAN.TST").string(), (dir / "NONE.TST").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find((dir / "NONE.TST").string() + ": error: cannot be read"), std::string::npos) << r.err;
}

// The help text's records are pages: no options, no key.
TEST(CheckSummary, HelpTextIsCheckedAsPages) {
    fs::path dir = scratchDir("tst_check_help");
    // One page is ten lines: the heading, an empty line, the text and seven empty lines. Empty
    // lines inside a page are no fault.
    std::string page = "Help page\r\n\r\nSome text\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
    writeFile(dir / "HELP.TXT", page + page);
    ToolResult r = runTst({"check", (dir / "HELP.TXT").string()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, (dir / "HELP.TXT").string() + ": 2 help pages; 0 errors, 0 warnings\n");

    writeFile(dir / "HELP.TXT", page + page + "\r\n");
    EXPECT_EQ(runTst({"check", (dir / "HELP.TXT").string()}).status, 2);
}

TEST(CheckLanguage, ThaiLocaleGivesThaiMessages) {
    fs::path dir = scratchDir("tst_check_thai");
    fs::path file = dir / "F.TST";
    writeFile(file, record("One") + record("Two") + "\r\n");

    ToolResult r = runTst({"check", file.string()}, {{"LANG", "th_TH.UTF-8"}});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find(file.string() + ":21: ข้อผิดพลาด: มีบรรทัดว่างตรงที่ข้อ 3 ควรเริ่ม"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(file.string() + ": ใช้ไม่ได้"), std::string::npos) << r.out;

    // LC_ALL comes before LANG.
    r = runTst({"check", file.string()}, {{"LANG", "th_TH.UTF-8"}, {"LC_ALL", "C"}});
    EXPECT_NE(r.out.find(file.string() + ":21: error: empty line where question 3 should begin"), std::string::npos)
        << r.out;
}

TEST(CheckUsage, HelpAndBadArguments) {
    // Help that was asked for is no error: it goes to the normal output with status 0.
    ToolResult r = runTst({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* command :
         {"check FILE", "encode IN.txt OUT.TST", "decode FILE.TST", "aiken IN.txt OUT.TST", "preview FILE.TST OUTDIR"})
        EXPECT_NE(r.out.find(command), std::string::npos) << command;
    // A command without its file and a command that does not exist both end with the status of an
    // error.
    EXPECT_EQ(runTst({"check"}).status, 2);
    EXPECT_EQ(runTst({"frobnicate"}).status, 2);
}

}  // namespace

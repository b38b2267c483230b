// The tool's command table, the synopses that name its commands, and what
// the library gives an importer: the command for a teacher's file, a fault
// with its place, the checker on bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "aiken.h"
#include "authoring.h"
#include "check.h"
#include "fault.h"
#include "support/run_program.h"
#include "testfile/questions.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// Every command as its synopsis line names it.
std::vector<std::string> synopsesOfTheTable() {
    // Builds each line from the tool's own table, in English as the manual is, so that a command
    // added there without a synopsis in the manual makes the comparison fail. A command without
    // arguments gets no blank after its name.
    std::vector<std::string> lines;
    for (const tst::Command& c : tst::commands()) {
        std::string line = "khosop-tst " + std::string(c.name);
        if (std::string arguments = tst::say(tst::Language::English, c.arguments); !arguments.empty())
            line += ' ' + arguments;
        lines.push_back(line);
    }
    return lines;
}

// The arguments of a request line, a quoted one kept whole.
std::vector<std::string> requestArguments(const std::string& line) {
    std::vector<std::string> args;
    // Starting at the first blank leaves out the request's own name; a line without a blank has no
    // arguments. From there on i stands just behind the last argument taken, or is npos at the end
    // of the line. The line .RB "a b" c gives two arguments, a b and c.
    std::size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::size_t end;
        if (line[i] == '"') {
            end = line.find('"', i + 1);
            args.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            // For the last word find gives npos: substr then takes the rest of the line, and i =
            // npos ends the loop.
            end = line.find(' ', i);
            args.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return args;
}

// The manual's SYNOPSIS as it reads: .B and .I join their words with
// blanks, .IR, .RB and their kind join them without, .br ends a line.
std::vector<std::string> manualSynopses() {
    std::vector<std::string> lines;
    std::string current;
    bool inSynopsis = false;
    // Reads the manual's source and not an installed page, so the test needs no installation.
    for (const std::string& line : linesOf(readFile(fs::path(KHOSOP_SOURCE_DIR) / "doc" / "khosop-tst.1.in"))) {
        // Each section heading sets the flag anew, so the heading after SYNOPSIS also ends the
        // collecting.
        if (line.rfind(".SH", 0) == 0) {
            inSynopsis = line == ".SH SYNOPSIS";
            continue;
        }
        if (!inSynopsis) continue;
        if (line == ".br") {
            lines.push_back(current);
            current.clear();
            continue;
        }
        // The request's length tells how its words join: two characters, as in .B, put a blank
        // between them, and three, as in .IR, put none. A line that does not begin with a dot, or
        // whose first word is longer than three characters, is taken as it stands. Successive
        // source lines join with one blank, as man fills them.
        const std::string request = line.substr(0, line.find(' '));
        const std::vector<std::string> args = requestArguments(line);
        std::string text;
        for (const std::string& a : args) text += (request.size() == 2 && !text.empty() ? " " : "") + a;
        if (request.size() > 3 || request[0] != '.') text = line;
        current += (current.empty() ? "" : " ") + text;
    }
    // The last synopsis has no .br behind it, so it is still in current when the lines run out and
    // would be lost without this.
    if (!current.empty()) lines.push_back(current);
    // The manual writes a hyphen as \- where the table has a plain one. Each replacement takes one
    // backslash away, so the inner loop comes to an end.
    for (std::string& l : lines)
        for (std::size_t at; (at = l.find("\\-")) != std::string::npos;) l.replace(at, 2, "-");
    return lines;
}

// The manual page is the tool's one full description; the README points to it.
TEST(CommandTable, TheManualNamesItsCommands) { EXPECT_EQ(manualSynopses(), synopsesOfTheTable()); }

// The page as man shows it: in the C locale (an ASCII device) without a
// warning and with the Thai answer markers named, on a UTF-8 device with
// the letters themselves.
TEST(CommandTable, TheManualShowsTheThaiMarkersOnEveryDevice) {
    // The test needs both programs; where one is not found it is skipped, not failed.
    if (std::system("command -v groff >/dev/null && command -v preconv >/dev/null") != 0)
        GTEST_SKIP() << "groff is not installed";
    const fs::path dir = scratchDir("manual_devices");
    const fs::path page = fs::path(KHOSOP_SOURCE_DIR) / "doc" / "khosop-tst.1.in";
    for (const std::string device : {"ascii", "utf8"}) {
        SCOPED_TRACE(device);
        const fs::path out = dir / (device + ".txt"), err = dir / (device + ".err");
        // preconv turns the Thai letters into escapes that groff can read. -ww turns on groff's
        // warnings, and -P hands -cbou to its terminal driver, which then leaves out colour,
        // overstriking and underlining; such marks between the letters would keep the searches
        // below from finding their words.
        const std::string command = "LC_ALL=C preconv -e utf-8 '" + page.string() +
                                    "' | LC_ALL=C groff -man -ww -P-cbou -T" + device + " >'" + out.string() + "' 2>'" +
                                    err.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << readFile(err);
        // groff can warn and still end with status 0, so its error output has to be empty as well.
        EXPECT_EQ(readFile(err), "");
        const std::string shown = readFile(out);
        // An ASCII device has no Thai letters, so the page must name the letter and its code point
        // in words.
        if (device == "ascii") {
            EXPECT_NE(shown.find("ko kai"), std::string::npos);
            EXPECT_NE(shown.find("U+0E01"), std::string::npos);
        } else {
            EXPECT_NE(shown.find("\u0e01"), std::string::npos);
        }
    }
}

// Every command the usage names is one the tool runs, in both languages.
TEST(CommandTable, TheUsageListsEveryCommand) {
    for (tst::Language language : {tst::Language::English, tst::Language::Thai}) {
        const std::string usage = tst::usageText(language);
        std::size_t from = 0;
        for (const tst::Command& c : tst::commands()) {
            std::string head = "  " + std::string(c.name);
            if (std::string arguments = tst::say(language, c.arguments); !arguments.empty()) head += ' ' + arguments;
            // The line break in front makes the name begin a line of the usage. Searching on from
            // the last hit, at + 1, also demands the commands in the table's order.
            const std::size_t at = usage.find("\n" + head, from);
            ASSERT_NE(at, std::string::npos) << head;
            from = at + 1;
        }
    }
}

TEST(CommandFor, PicksByNameThenByContent) {
    // The first two rows show that the name decides first: a .TST file is checked even when it
    // holds an ANSWER line or nothing. For the others an ANSWER: line means aiken, but only in
    // capitals, with no blank before the colon and at the start of a line, after blanks or a byte
    // order mark at most. CR alone and U+2028 end a line too. An answer block in braces means
    // import, unless an ANSWER: line is there or the braces are escaped.
    struct Case {
        const char* name;
        std::string bytes;
        const char* command;
    } cases[] = {
        {"QUIZ.TST", "Q\nA. a\nANSWER: A\n", "check"},
        {"quiz.tst", "", "check"},
        {"quiz.txt", "Which?\nA. a\nB. b\nC. c\nANSWER: A\n", "aiken"},
        {"quiz.TST.txt", "Which?\r\n \tANSWER: B", "aiken"},
        {"quiz.txt",
         "\xEF\xBB\xBF"
         "ANSWER: C",
         "aiken"},
        {"quiz.txt", "Which?\rANSWER: C", "aiken"},
        {"quiz.txt",
         "Which? \xE2\x80\xA8"
         "ANSWER: C",
         "aiken"},
        {"quiz.txt", "\xFF\nANSWER: C", "aiken"},
        {"quiz.txt", "Which?\nanswer: a\n", "encode"},
        {"quiz.txt", "Which?\nANSWER : a\n", "encode"},
        {"quiz.txt", "The ANSWER: is B\n", "encode"},
        {"HELP.TXT.txt", "Help page\n", "encode"},
        {"notes.txt", "", "encode"},
        {"quiz.gift", "::Q1:: Which? {=a ~b ~c}\n", "import"},
        {"quiz.txt", "Which?\n{\n~a\n=b\n}\n", "import"},
        {"quiz.txt", "::Q1:: Sky? {T}\n", "import"},
        {"quiz.txt", "Set {x} and \\{=y\\}\n", "encode"},
        {"quiz.txt", "Which? {=a ~b ~c}\nA. a\nB. b\nANSWER: A\n", "aiken"},
#if KHOSOP_TST_XML
        {"quiz.xml", "<?xml version=\"1.0\"?>\n<quiz>\n</quiz>\n", "import"},
        {"quiz.xml", "<?xml version=\"1.0\"?>\n<html>{=a ~b}</html>\n", "import"},
        {"quiz.zip", std::string("PK\x03\x04", 4) + "..imsmanifest.xml..", "import"},
#endif
    };
    // Many rows share the name quiz.txt, so the message also gives the bytes.
    for (const Case& c : cases) EXPECT_EQ(tst::commandFor(c.name, c.bytes), c.command) << c.name << ": " << c.bytes;
}

TEST(FaultPlace, LineColumnOrName) {
    // Lines and columns count from 1, and 0 means there is none. Without a column only the line is
    // given, and without a line the name, such as a cell B7, takes its place; with neither, the
    // file stands alone.
    struct Case {
        tst::Fault fault;
        const char* place;
    } cases[] = {
        {{3, 7, "", tst::Msg::Error, {}}, "in.txt:3:7:"},
        {{3, 0, "", tst::Msg::Error, {}}, "in.txt:3:"},
        {{0, 0, "B7", tst::Msg::Error, {}}, "in.txt:B7:"},
        {{0, 0, "", tst::Msg::Error, {}}, "in.txt:"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fault.placeIn("in.txt"), c.place);
}

// An importer's faults by their message and place, whatever the language.
TEST(AikenFaults, TheMessageAndItsPlace) {
    // Column 0 marks a fault of a whole line or question. In the first row the opening quotation
    // mark follows "Which " and so is column 7; too few options are reported at the question's
    // line, and a label out of order at its own line, 3.
    struct Case {
        std::string aiken;
        tst::Msg msg;
        std::size_t line, column;
    } cases[] = {
        {"Which \xE2\x80\x9Cone\xE2\x80\x9D?\nA. a\nB. b\nC. c\nANSWER: A\n", tst::Msg::EncodeNoCode, 1, 7},
        {"Which?\nA. a\nok\xFF\n", tst::Msg::EncodeBadUtf8, 3, 3},
        {"Which?\nA. a\nB. b\nANSWER: A\n", tst::Msg::AikenFewOptions, 1, 0},
        {"Which?\nA. a\nC. c\n", tst::Msg::AikenLabelOrder, 3, 0},
        {"", tst::Msg::AikenNoQuestion, 1, 0},
    };
    for (const Case& c : cases) {
        // The language must change neither the message's identity nor its place. Codes and fault
        // are new in each pass, so nothing left by the pass before can satisfy the checks.
        for (tst::Language language : {tst::Language::English, tst::Language::Thai}) {
            std::string codes;
            tst::Fault fault;
            ASSERT_FALSE(tst::convertAiken(c.aiken, codes, fault, language)) << c.aiken;
            EXPECT_EQ(fault.msg, c.msg) << c.aiken;
            EXPECT_EQ(fault.line, c.line) << c.aiken;
            EXPECT_EQ(fault.column, c.column) << c.aiken;
        }
    }
    std::string codes;
    tst::Fault fault;
    // The fault keeps what its message needs, here the question's number and its count of options,
    // so the text can be made after the conversion has failed.
    ASSERT_FALSE(tst::convertAiken("Which?\nA. a\nB. b\nANSWER: A\n", codes, fault, tst::Language::English));
    EXPECT_EQ(fault.text(tst::Language::English), "question 1 has 2 options: the program needs 3 to 5 options");
}

// Used only to show in a failure which messages did come.
std::vector<std::string> messagesOf(const tst::CheckResult& result) {
    std::vector<std::string> lines;
    for (const tst::Diagnostic& d : result.diagnostics) lines.push_back(std::to_string(d.line) + ": " + d.text);
    return lines;
}

// Line and text must belong to the same message, as in the tests that run the program.
bool says(const tst::CheckResult& result, std::size_t line, const std::string& text) {
    for (const tst::Diagnostic& d : result.diagnostics)
        if (d.line == line && d.text.find(text) != std::string::npos) return true;
    return false;
}

// A file the program refuses still has its questions before the empty line
// checked, as the loader read them.
TEST(CheckBytes, QuestionsBeforeARefusingLineAreChecked) {
    const std::string bytes = record("One", {"A. a", "B. b", "C. c"}, "x") + "\r\n";
    tst::CheckResult r = tst::checkCodes(bytes, tst::FileKind::Test, tst::Language::English);
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(says(r, 10, "the key line of question 1 begins with \"x\"")) << testing::PrintToString(messagesOf(r));
    EXPECT_TRUE(says(r, 11, "empty line where question 2 should begin")) << testing::PrintToString(messagesOf(r));
}

}  // namespace

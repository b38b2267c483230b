// khosop-tst: the encoder and decoder, its commands, and the sample tests
// it encodes for the demo directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "encoding.h"
#include "support/run_program.h"
#include "testfile/questions.h"
#include "testrun/question_screen.h"
#include "tool_run.h"
#include "ui/charset.h"

namespace fs = std::filesystem;

namespace {

// Codes above 127 can be listed as plain numbers here; the cast makes each one byte.
std::string bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

// A shipped source encoded as the build encodes it, written to `encoded` and
// read by the program's loader: its records' count, 0 when it did not encode
// or load (each said as a failure), and its codes.
int16_t encodeAndLoad(const fs::path& source, const fs::path& encoded, std::string& codes) {
    tst::Fault fault;
    // The caller's string may still hold the codes of the file before.
    codes.clear();
    if (!tst::encodeText(readFile(source), codes, fault)) {
        ADD_FAILURE() << tst::faultMessage(fault);
        return 0;
    }
    writeFile(encoded, codes);
    dos::File file;
    dos::assign(file, encoded.c_str());
    // Reset before loading, so that a true afterwards comes from this file. The callers then read
    // the records from the loader's global arrays, which hold the last file loaded, so each file
    // must be checked before the next one is loaded.
    testFileEmpty = false;
    const int16_t count = loadTestFile(file);
    EXPECT_FALSE(testFileEmpty);
    return testFileEmpty ? 0 : count;
}

}  // namespace

TEST(Encode, CodesAndLineEnds) {
    // Inputs are UTF-8 and outputs are the program's codes, one byte a character. LF, CR and CR LF
    // each count as one line end and come out as CR LF: in the mixed case CR LF, LF, CR, CR make
    // four. Characters keep their stored order, so a tone typed before sara am stays before it.
    struct Case {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"ASCII stays", "A. one", "A. one"},
        {"Thai letters and marks", "ก่ำ", bytes({161, 224, 207})},
        {"the markers", "กขคงจ", bytes({161, 162, 163, 165, 166})},
        {"BOM dropped", "\xEF\xBB\xBFx", "x"},
        {"LF", "a\nb\n", "a\r\nb\r\n"},
        {"CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"CR", "a\rb\r", "a\r\nb\r\n"},
        {"mixed, and an empty line kept", "a\r\n\nb\r\rc", "a\r\n\r\nb\r\n\r\nc"},
        {"no line end after the last line", "a\nb", "a\r\nb"},
        {"tab kept", "a\tb", "a\tb"},
        {"no-break space",
         "a\xC2\xA0"
         "b",
         bytes({'a', 160, 'b'})},
        {"the underline switch",
         "\x13"
         "a\x13",
         bytes({19, 'a', 19})},
        {"box drawing", "┌─┐", bytes({151, 149, 152})},
        {"Thai digits", "๑๒๓", bytes({129, 130, 131})},
        {"empty file", "", ""},
    };
    for (const auto& c : cases) {
        std::string out;
        tst::Fault fault;
        ASSERT_TRUE(tst::encodeText(c.in, out, fault)) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(Encode, FirstCharacterWithoutCodeStopsWithItsPlaceAndName) {
    // Lines and columns count from 1, and columns count characters, not bytes: the backslash after
    // ก is in column 2 though three bytes stand before it. A byte order mark at the start takes no
    // column, but anywhere else it is a character without a code. For broken UTF-8 the place and
    // the byte named are those where the bad sequence starts.
    struct Case {
        std::string in;
        std::size_t line, column;
        const char* message;
    } cases[] = {
        {"ab\n\xE2\x80\x9Cx\xE2\x80\x9D", 2, 1, "error: U+201C LEFT DOUBLE QUOTATION MARK has no code in the font"},
        {"one\r\ntwo\r\nก\\", 3, 2, "error: U+005C REVERSE SOLIDUS has no code in the font"},
        {"`", 1, 1, "error: U+0060 GRAVE ACCENT has no code in the font"},
        {"\xEF\xBB\xBF"
         "abc\xC3\x97",
         1, 4, "error: U+00D7 MULTIPLICATION SIGN has no code in the font"},
        {"กขค๏", 1, 4, "error: U+0E4F THAI CHARACTER FONGMAN has no code in the font"},
        {"x\xEF\xBB\xBF", 1, 2, "error: U+FEFF ZERO WIDTH NO-BREAK SPACE has no code in the font"},
        {"a\x0C", 1, 2, "error: U+000C FORM FEED has no code in the font"},
        {"\x1A", 1, 1, "error: U+001A SUBSTITUTE has no code in the font"},
        {"a\rb\rc\xF0\x9F\x98\x80", 3, 2, "error: U+1F600 has no code in the font"},
        {"ok\xFF", 1, 3, "error: byte 0xFF is not valid UTF-8"},
        {"\xC0\x80", 1, 1, "error: byte 0xC0 is not valid UTF-8"},      // overlong
        {"\xED\xA0\x80", 1, 1, "error: byte 0xED is not valid UTF-8"},  // a surrogate
        {"ab\xE0\xB8", 1, 3, "error: byte 0xE0 is not valid UTF-8"},    // cut short
    };
    for (const auto& c : cases) {
        std::string out;
        tst::Fault fault;
        ASSERT_FALSE(tst::encodeText(c.in, out, fault)) << c.message;
        EXPECT_EQ(fault.line, c.line) << c.message;
        EXPECT_EQ(fault.column, c.column) << c.message;
        // The message leaves out the place, which the fault carries in its own fields; the command
        // puts file, line and column in front.
        EXPECT_EQ(tst::faultMessage(fault), c.message);
    }
}

TEST(Decode, EveryCodeWithACharacterComesBack) {
    // Each code falls into one of three groups: line ends, codes that must survive the way to
    // UTF-8 and back, and codes that decode to U+FFFD and are counted as unknown.
    for (int code = 0; code < 256; ++code) {
        std::string one(1, static_cast<char>(code));
        std::size_t unknown = 0;
        std::string text = tst::decodeText(one, unknown);
        bool hasCharacter = code == 9 || code == 19 || charset::unicodeFor(static_cast<uint8_t>(code)) != 0;
        // A line end cannot come back as the same single byte, since encoding writes CR LF for it,
        // so these two leave before the round trip.
        if (code == 10 || code == 13) {
            EXPECT_EQ(text, "\n");
            continue;
        }
        EXPECT_EQ(unknown, hasCharacter ? 0u : 1u) << code;
        if (!hasCharacter) {
            EXPECT_EQ(text, "\xEF\xBF\xBD") << code;
            continue;
        }
        std::string again;
        tst::Fault fault;
        ASSERT_TRUE(tst::encodeText(text, again, fault)) << code;
        EXPECT_EQ(again, one) << code;
    }
    std::size_t unknown = 0;
    // CR LF must give one line end, not two.
    EXPECT_EQ(tst::decodeText("a\r\nb\nc\rd", unknown), "a\nb\nc\nd");
}

class Command : public ::testing::Test {
protected:
    fs::path dir = scratchDir("tst_command");
    // Both streams gather the output of successive runs within a test, so a check on one run's
    // messages needs err emptied first.
    std::ostringstream out, err;
    // The tool itself, as the build and a teacher run it.
    int run(std::vector<std::string> args) {
        ToolResult r = runTst(args);
        out << r.out;
        err << r.err;
        return r.status;
    }
};

TEST_F(Command, EncodeWritesTheFileOrNothing) {
    writeFile(dir / "good.txt", record("Q1", {"ก. one", "ข. two", "ค. three"}, "ข"));
    EXPECT_EQ(run({"encode", (dir / "good.txt").string(), (dir / "GOOD.TST").string()}), 0) << err.str();
    std::string encoded = readFile(dir / "GOOD.TST");
    // The letter ก has become the single code 161, and the line still ends in CR LF.
    EXPECT_NE(encoded.find(bytes({161, '.', ' ', 'o', 'n', 'e', 13, 10})), std::string::npos);
    // The first LF must be the second half of the first CR LF; a lone LF before it would make the
    // two positions differ.
    EXPECT_EQ(encoded.find('\n', 0), encoded.find("\r\n") + 1);

    std::string in = (dir / "bad.txt").string();
    writeFile(in, "fine\nsaid \xE2\x80\x9Chi\xE2\x80\x9D\n");
    err.str("");
    EXPECT_EQ(run({"encode", in, (dir / "BAD.TST").string()}), 2);
    EXPECT_NE(err.str().find(in + ":2:6: error: U+201C LEFT DOUBLE QUOTATION MARK has no code in the font"),
              std::string::npos)
        << err.str();
    // A refused input must not leave even an empty file behind.
    EXPECT_FALSE(fs::exists(dir / "BAD.TST"));
    // An earlier output is left as it was.
    writeFile(dir / "OLD.TST", "old");
    // The same refusal over an existing file: its old contents must survive, so the output may not
    // be emptied before the input has proved encodable.
    EXPECT_EQ(run({"encode", in, (dir / "OLD.TST").string()}), 2);
    EXPECT_EQ(readFile(dir / "OLD.TST"), "old");
}

TEST_F(Command, DecodePrintsUtf8AndUsageIsRefused) {
    writeFile(dir / "T.TST", bytes({161, '.', 13, 10, 134}));
    // Code 134 has no character, so the text is still printed, with U+FFFD in its place, and the
    // status is 1 rather than 2.
    EXPECT_EQ(run({"decode", (dir / "T.TST").string()}), 1);  // a warning, as the manual says
    EXPECT_EQ(out.str(), "\xE0\xB8\x81.\n\xEF\xBF\xBD");
    EXPECT_NE(err.str().find("stand for no character: 1"), std::string::npos) << err.str();
    // No command at all, a command short of an argument, and an unknown command.
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"encode", "only-one"}, {"frobnicate", "x"}}) {
        err.str("");
        EXPECT_EQ(run(args), 2);
        EXPECT_FALSE(err.str().empty());
    }
    EXPECT_EQ(run({"decode", (dir / "NONE.TST").string()}), 2);
}

// The shipped tests, encoded as the build encodes them and loaded by the program's loader.
TEST(SampleTests, LoadWithRightKeysAndLinesThatFit) {
    const fs::path source = fs::path(KHOSOP_SOURCE_DIR) / "data" / "source";
    const fs::path dir = scratchDir("tst_samples");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(source)) {
        std::string name = entry.path().filename().string();
        // The ending is eight characters long. Cutting the last four, ".txt", leaves the name the
        // encoded file gets, such as X.TST.
        if (name.size() < 8 || name.substr(name.size() - 8) != ".TST.txt") continue;
        SCOPED_TRACE(name);
        ++files;
        std::string codes;
        const int16_t count = encodeAndLoad(entry.path(), dir / name.substr(0, name.size() - 4), codes);
        // Stops here when nothing was loaded, as the checks below read the records the loader
        // filled in.
        ASSERT_GT(count, 0);
        EXPECT_GE(count, 10);
        // Every record whole: ten lines a question, nothing after the last key.
        EXPECT_EQ(static_cast<std::size_t>(std::count(codes.begin(), codes.end(), '\n')), 10u * count);
        // Questions, their lines and the answer keys are all counted from 1, and a key is the
        // number of the right option.
        for (int q = 1; q <= count; ++q) {
            SCOPED_TRACE(q);
            const QuestionRecord& r = questions[q];
            int16_t n = optionCount(r);
            EXPECT_GE(n, 3);
            EXPECT_LE(n, 5);
            EXPECT_GE(answerKeys[q], 1);
            EXPECT_LE(answerKeys[q], n);
            for (int k = 1; k <= LinesPerQuestion; ++k) {
                const auto& line = r.lines[k];
                // The first line counts as question text even if it looks like an option, so it
                // starts at 18. From there 77 cells of 8 pixels end at 634 and fit, while 78 would
                // end at 642; an option line, starting at 42, has room for 74.
                int x = k > 1 && isOptionLine(line) ? 42 : 18;
                EXPECT_LE(x + 8 * charset::cellCount(line), 636) << "line " << k;
                // Width and length are separate limits: marks take no cell but do take a code, so
                // a line that fits the screen can still be too long.
                EXPECT_LT(line.length, MaxLineLength) << "line " << k;  // no line carried over
            }
        }
    }
    // Keeps the test from passing when the directory walk matches no file.
    EXPECT_GE(files, 3);
}

// The shipped help text, encoded as the build encodes it: every page whole, and
// every line inside the screen where the help viewer draws it.
TEST(SampleTests, HelpPagesLoadWholeWithLinesThatFit) {
    const fs::path source = fs::path(KHOSOP_SOURCE_DIR) / "data" / "source" / "HELP.TXT.txt";
    const fs::path encoded = scratchDir("tst_help_sample") / "HELP.TXT";
    std::string codes;
    // The loader takes a help page as a record of ten lines, like a question, so the pages land in
    // the same array.
    const int16_t pages = encodeAndLoad(source, encoded, codes);
    ASSERT_GT(pages, 0);
    EXPECT_EQ(static_cast<std::size_t>(std::count(codes.begin(), codes.end(), '\n')), 10u * pages);
    // Widths are held to the same limits as for questions, but option counts and keys are not
    // checked for help pages.
    for (int p = 1; p <= pages; ++p) {
        for (int k = 1; k <= LinesPerQuestion; ++k) {
            const auto& line = questions[p].lines[k];
            int x = k > 1 && isOptionLine(line) ? 42 : 18;
            EXPECT_LE(x + 8 * charset::cellCount(line), 636) << "page " << p << " line " << k;
            EXPECT_LT(line.length, MaxLineLength) << "page " << p << " line " << k;
        }
    }
}

// khosop-tst aiken: Aiken quizzes into records of the program's format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

struct Converted {
    ToolResult run;
    std::string decoded;  // the written file as UTF-8, empty when none was written
};

// Runs the tool twice: once to convert, then, if a file was written, to decode it for comparison
// as UTF-8. The status and messages kept are those of the conversion. The name also names the
// scratch directory, so each case needs its own.
Converted convert(const std::string& name, const std::string& aiken) {
    fs::path dir = scratchDir("tst_aiken_" + name);
    writeFile(dir / "in.txt", aiken);
    Converted c;
    c.run = runTst({"aiken", (dir / "in.txt").string(), (dir / "OUT.TST").string()});
    if (fs::exists(dir / "OUT.TST")) c.decoded = runTst({"decode", (dir / "OUT.TST").string()}).out;
    return c;
}

std::string words(int n) {
    std::string s = "Question";
    // One digit keeps each added word at six characters with its blank, so the length is 8 + 6 *
    // (n - 1).
    for (int i = 1; i < n; ++i) s += " word" + std::to_string(i % 10);
    return s;
}

TEST(Aiken, ConvertsThaiLabelsAndWrapsLongQuestionsAtBlanks) {
    const std::string longQuestion = words(40);  // 8 + 39 * 6 = 242 characters
    Converted c = convert("thai",
                          "ข้อใดเป็นผลไม้\n"
                          "ก. แตงโม\n"
                          "ข) ผักบุ้ง\n"
                          "ค. ตะไคร้\n"
                          "ง. ข่า\n"
                          "ANSWER: ก\n"
                          "\n" +
                              longQuestion +
                              "\n"
                              "A) yes\n"
                              "B) no\n"
                              "C) maybe\n"
                              "ANSWER: c\n");
    ASSERT_EQ(c.run.status, 0) << c.run.out << c.run.err;
    EXPECT_NE(c.run.out.find("2 questions, options per question: 4 3; 0 errors, 0 warnings"), std::string::npos)
        << c.run.out;

    std::vector<std::string> lines = linesOf(c.decoded);
    // Two records of ten lines each.
    ASSERT_EQ(lines.size(), 20u) << c.decoded;
    const std::vector<std::string> first(lines.begin(), lines.begin() + 10);
    // The label "ข)" comes out as "ข.", and four blank lines fill the record up to the key in its
    // tenth line.
    EXPECT_EQ(first, (std::vector<std::string>{"ข้อใดเป็นผลไม้", "ก. แตงโม", "ข. ผักบุ้ง", "ค. ตะไคร้", "ง. ข่า", "",
                                               "", "", "", "ก"}));

    // The long question: lines of at most 77 cells, broken at blanks, nothing lost.
    std::string joined;
    std::size_t k = 10;
    // Gathers the question's lines up to the first option; index 19 is the key line, so the text
    // must end before it.
    for (; k < 19 && !lines[k].empty() && lines[k].rfind("A. ", 0) != 0; ++k) {
        EXPECT_LE(lines[k].size(), 77u) << lines[k];
        EXPECT_NE(lines[k].back(), ' ');
        joined += (joined.empty() ? "" : " ") + lines[k];
    }
    EXPECT_EQ(joined, longQuestion);
    // The first line holds "Question" and 11 words, 74 cells, as a twelfth would make 80. The 28
    // words left, at most 13 to a line, need three more lines.
    EXPECT_EQ(k, 14u);  // 242 characters take four lines
    EXPECT_EQ(lines[14], "A. yes");
    EXPECT_EQ(lines[16], "C. maybe");
    // The answer was given as a small "c" and is written as the capital label.
    EXPECT_EQ(lines[19], "C");
}

// Thai runs without blanks are broken between letters, never before a mark
// or a following vowel and never after a leading vowel.
TEST(Aiken, BreaksThaiWithoutBlanksBetweenSyllables) {
    std::string thai;
    // Twelve repeats are more than two lines of 77 cells can hold but fit in three, so there are
    // two breaks to look at.
    for (int i = 0; i < 12; ++i) thai += "ประเทศไทยมีจังหวัด";  // 14 cells each
    Converted c = convert("thai_wrap", thai + "\nก. หนึ่ง\nข. สอง\nค. สาม\nANSWER: ค\n");
    ASSERT_EQ(c.run.status, 0) << c.run.out << c.run.err;
    std::vector<std::string> lines = linesOf(c.decoded);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string& l = lines[k];
        joined += l;
        ASSERT_GE(l.size(), 3u);
        // Thai letters take three bytes of UTF-8: U+0E31 and U+0E34..U+0E3A, U+0E47..U+0E4E are marks.
        auto code = static_cast<unsigned char>(l[2]);
        // The second byte picks the half of the Thai block: B8 for U+0E00 to U+0E3F, B9 for U+0E40
        // to U+0E7F. The third byte alone would confuse the two.
        bool mark = l[1] == '\xB8' && (code == 0xB1 || (code >= 0xB4 && code <= 0xBA));
        bool markHigh = l[1] == '\xB9' && code >= 0x87 && code <= 0x8E;
        // The vowels ะ, า and ำ, which are written after their letter.
        bool following = l[1] == '\xB8' && (code == 0xB0 || code == 0xB2 || code == 0xB3);
        EXPECT_FALSE(mark || markHigh || following) << "line " << k + 1 << " begins badly: " << l;
        unsigned char last = static_cast<unsigned char>(l[l.size() - 1]);
        // U+0E40 to U+0E44, the vowels written before their letter, which would be cut off from it
        // here.
        bool leadingVowel = l[l.size() - 2] == '\xB9' && last >= 0x80 && last <= 0x84;
        EXPECT_FALSE(leadingVowel) << "line " << k + 1 << " ends with a leading vowel: " << l;
    }
    // Joined without blanks, the pieces must give the text back, so a break neither adds nor drops
    // anything.
    EXPECT_EQ(joined, thai);
    EXPECT_EQ(lines[3], "ก. หนึ่ง");
}

struct Refusal {
    const char* name;
    std::string aiken;
    int line;
    const char* says;
};

// Nine lines fit because the tenth of a record is the key. The long question takes ten lines, and
// its three options make 13.
const Refusal refusals[] = {
    // 119 words of six characters after "Question": 11 on the first line, 12 on each next.
    {"too_long", "First\nA. a\nB. b\nC. c\nANSWER: A\n\n" + words(120) + "\nA. a\nB. b\nC. c\nANSWER: B\n", 7,
     "question 2 needs 13 lines on the screen, but only 9 fit"},
    {"six_options", "Which?\nA. a\nB. b\nC. c\nD. d\nE. e\nF. f\nANSWER: A\n", 7,
     "question 1 has more than 5 options"},
    {"answer_without_option", "Which?\nA. a\nB. b\nC. c\nD. d\nANSWER: E\n", 6,
     "question 1: the answer \"E\" names no option of the question"},
    {"two_options", "Which?\nA. a\nB. b\nANSWER: A\n", 1, "question 1 has 2 options: the program needs 3 to 5"},
    {"no_answer_line", "Which?\nA. a\nB. b\nC. c\n", 1, "question 1 has no ANSWER: line"},
    {"labels_out_of_order", "Which?\nA. a\nC. c\nB. b\nANSWER: A\n", 3, "option label \"C\" is out of order"},
    {"character_without_code", "Which \xE2\x80\x9Cone\xE2\x80\x9D?\nA. a\nB. b\nC. c\nANSWER: A\n", 1,
     "U+201C LEFT DOUBLE QUOTATION MARK has no code in the font"},
};

// GoogleTest calls this to show the parameter; without it the struct would be printed as raw
// bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class AikenRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(AikenRefuses, WithTheLineAndWritesNothing) {
    const Refusal& r = GetParam();
    Converted c = convert(r.name, r.aiken);
    EXPECT_EQ(c.run.status, 2);
    EXPECT_EQ(c.decoded, "");
    const std::string where = "in.txt:" + std::to_string(r.line) + ":";
    std::vector<std::string> lines = linesOf(c.run.err);
    // One line for the fault and one saying that nothing was written, so a single fault must not
    // set off others.
    ASSERT_EQ(lines.size(), 2u) << c.run.err;
    EXPECT_NE(lines[0].find(where), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(r.says), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("nothing written"), std::string::npos);
}

// The names become parts of test names, so they must be unique and hold letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Faults, AikenRefuses, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.name); });

}  // namespace

// GIFT quizzes into records of the program's format: each question laid out
// as the Aiken reader lays out the same question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aiken.h"
#include "encoding.h"
#include "gift.h"
#include "interchange.h"
#include "support/run_program.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

Reading gift(const std::string& text) { return readWith(tst::convertGift, text); }

const std::string thaiQuestion = "\xE0\xB8\x82\xE0\xB9\x89\xE0\xB8\xAD\xE0\xB9\x83\xE0\xB8\x94";  // ข้อใด

TEST(Gift, EachQuestionAsAikenLaysItOut) {
    struct Case {
        std::string gift, aiken;
    } cases[] = {
        {"Which? {=one ~two ~three}", "Which?\nA. one\nB. two\nC. three\nANSWER: A\n"},
        {"::Title:: Which? {\n  ~one\n  =two\n  ~three\n  ~four\n}",
         "Which?\nA. one\nB. two\nC. three\nD. four\nANSWER: B\n"},
        {"// a comment\n::T::[plain]Which?\n{~a =b ~c}\n\n// between\n\nAnd? {~x ~y =z}",
         "Which?\nA. a\nB. b\nC. c\nANSWER: B\n\nAnd?\nA. x\nB. y\nC. z\nANSWER: C\n"},
        {"1 \\= 1\\: true\\~ \\{not\\} \\#2 {=a\\~b ~c\\=d ~e}",
         "1 = 1: true~ {not} #2\nA. a~b\nB. c=d\nC. e\nANSWER: A\n"},
        {"First line\nsecond line\\nthird {=a ~b ~c}", "First line\nsecond line\nthird\nA. a\nB. b\nC. c\nANSWER: A\n"},
        {"[html]<p>Is <b>this</b> &amp; that</p><p>so?</p> {=<i>a</i> ~b&lt; ~c}",
         "Is this & that\nso?\nA. a\nB. b<\nC. c\nANSWER: A\n"},
        {"[markdown]The sky is {=blue ~green ~red} today.",
         "The sky is _____ today.\nA. blue\nB. green\nC. red\nANSWER: A\n"},
        {thaiQuestion + " {~a ~b =c}",
         thaiQuestion + "\n\xE0\xB8\x81. a\n\xE0\xB8\x82. b\n\xE0\xB8\x84. c\nANSWER: \xE0\xB8\x84\n"},
        {"// khosop-tst markers: A\n" + thaiQuestion + " {~a ~b =c}", thaiQuestion + "\nA. a\nB. b\nC. c\nANSWER: C\n"},
        {"Q {=a#right ~b#wrong ~%50%c}", "Q\nA. a\nB. b\nC. c\nANSWER: A\n"},
    };
    for (const Case& c : cases) {
        const Reading g = gift(c.gift);
        ASSERT_TRUE(g.ok) << c.gift << "\n" << g.fault.text(tst::Language::English);
        EXPECT_EQ(g.codes, aikenCodes(c.aiken)) << c.gift;
    }
}

// Markers Aiken has not: the comment gives them to every question after it.
TEST(Gift, TheMarkersCommentHoldsUntilTheNext) {
    const Reading g =
        gift("// khosop-tst markers: a\nQ {=x ~y ~z}\n\nR {~x =y ~z}\n\n// khosop-tst markers: 1\nS {~x ~y =z}\n");
    ASSERT_TRUE(g.ok) << g.fault.text(tst::Language::English);
    const std::vector<std::string> lines = linesOf(g.codes);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ((std::vector<std::string>{lines[1], lines[9]}), (std::vector<std::string>{"a. x", "a"}));
    EXPECT_EQ((std::vector<std::string>{lines[12], lines[19]}), (std::vector<std::string>{"b. y", "b"}));
    EXPECT_EQ((std::vector<std::string>{lines[23], lines[29]}), (std::vector<std::string>{"3. z", "3"}));
}

TEST(Gift, OtherKindsAreSkippedByLineAndFeedbackNoted) {
    const Reading g = gift(
        "Sky blue? {T}\n\n"                       // line 1
        "Name it {=Bangkok =Krung Thep}\n\n"      // 3
        "Pair {=a -> 1 =b -> 2 =c -> 3}\n\n"      // 5
        "How many? {#3:1}\n\n"                    // 7
        "Write {}\n\n"                            // 9
        "Two right {~%50%a ~%50%b ~%-100%c}\n\n"  // 11
        "Only text here\n\n"                      // 13
        "Pick {=a ~b ~c #general}\n\n"            // 15
        "Part {=a ~%25%b ~c}\n");                 // 17
    ASSERT_TRUE(g.ok) << g.fault.text(tst::Language::English);
    struct Want {
        std::size_t line;
        tst::Msg msg;
        std::string arg;
    } want[] = {
        {1, tst::Msg::ImportSkipped, "true-false"},
        {3, tst::Msg::ImportSkipped, "short answer"},
        {5, tst::Msg::ImportSkipped, "matching"},
        {7, tst::Msg::ImportSkipped, "numerical"},
        {9, tst::Msg::ImportSkipped, "essay"},
        {11, tst::Msg::ImportSkipped, "several right answers"},
        {13, tst::Msg::ImportSkipped, "text without answers"},
        {15, tst::Msg::ImportFeedbackIgnored, "1"},
        {17, tst::Msg::ImportPartialIgnored, "2"},
    };
    ASSERT_EQ(g.warnings.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(g.warnings[i].line, want[i].line) << i;
        EXPECT_EQ(g.warnings[i].msg, want[i].msg) << i;
        EXPECT_EQ(g.warnings[i].args, std::vector<std::string>{want[i].arg}) << i;
    }
    EXPECT_EQ(g.codes, aikenCodes("Pick\nA. a\nB. b\nC. c\nANSWER: A\n\nPart\nA. a\nB. b\nC. c\nANSWER: A\n"));
}

TEST(Gift, RefusalsNameTheirLine) {
    struct Case {
        std::string gift;
        tst::Msg msg;
        std::size_t line, column;
    } cases[] = {
        {"Sky? {T}\n", tst::Msg::ImportNoChoiceQuestion, 1, 0},
        {"Q {=a ~b ~c}\n\nR {=a\n~b\n", tst::Msg::GiftUnclosed, 3, 0},
        {"::Title Q {=a ~b ~c}", tst::Msg::GiftUnclosedTitle, 1, 0},
        {"Q {=a ~b}\n", tst::Msg::AikenFewOptions, 1, 0},
        {"Q {=a ~b ~c ~d ~e ~f}\n", tst::Msg::AikenTooManyOptions, 1, 0},
        {"Q {=a ~b ~c}\n\nWhich \xE2\x80\x9Cone\xE2\x80\x9D? {=a ~b ~c}\n", tst::Msg::EncodeNoCode, 3, 7},
        {"// khosop-tst markers: x\nQ {=a ~b ~c}\n", tst::Msg::GiftBadMarkers, 1, 0},
        {"{=a ~b ~c}\n", tst::Msg::AikenNoText, 1, 0},
        {"Q\\nQ\\nQ\\nQ\\nQ\\nQ\\nQ {=a ~b ~c}\n", tst::Msg::AikenTooLong, 1, 0},
    };
    for (const Case& c : cases) {
        const Reading g = gift(c.gift);
        EXPECT_FALSE(g.ok) << c.gift;
        EXPECT_EQ(g.fault.msg, c.msg) << c.gift << ": " << g.fault.text(tst::Language::English);
        EXPECT_EQ(g.fault.line, c.line) << c.gift;
        EXPECT_EQ(g.fault.column, c.column) << c.gift;
    }
}

TEST(Gift, TheCommandPrintsWarningsAndWritesNothingOnAFault) {
    const fs::path dir = scratchDir("tst_gift_command");
    writeFile(dir / "in.gift", "Sky? {T}\n\nQ {=a ~b ~c}\n");
    ToolResult r = runTst({"import", (dir / "in.gift").string(), (dir / "OUT.TST").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find((dir / "in.gift").string() + ":1: warning: a question of another kind (true-false)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readFile(dir / "OUT.TST"), aikenCodes("Q\nA. a\nB. b\nC. c\nANSWER: A\n"));

    writeFile(dir / "bad.gift", "Q {=a ~b ~c}\n\nR {=a ~b\n");
    r = runTst({"import", (dir / "bad.gift").string(), (dir / "BAD.TST").string()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("bad.gift:3: error: the answers"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "BAD.TST"));
}

}  // namespace

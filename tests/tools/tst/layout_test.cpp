// The layout every importer gives its questions: laid out, written as a
// record and read back by the program's loader, each question shows as the
// importer meant it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check.h"
#include "encoding.h"
#include "layout.h"
#include "testfile/questions.h"
#include "testrun/question_layout.h"
#include "testrun/question_screen.h"
#include "ui/charset.h"

namespace {

std::string codesOf(const std::string& utf8) {
    std::string codes;
    tst::Fault fault;
    EXPECT_TRUE(tst::encodeText(utf8, codes, fault)) << utf8;
    return codes;
}

TextView viewOf(const std::string& codes) {
    return TextView(reinterpret_cast<const uint8_t*>(codes.data()), static_cast<uint16_t>(codes.size()));
}

struct Laid {
    const char* name;
    std::vector<std::string> text;                      // UTF-8
    std::vector<std::pair<char, std::string>> options;  // marker, UTF-8 text
    std::size_t lines;                                  // laid out
};

std::string words(int n) {
    std::string s = "Question";
    for (int i = 1; i < n; ++i) s += " word" + std::to_string(i % 10);
    return s;
}

// "กั" n times: a letter and its mark, two codes in one cell each time.
std::string marked(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "กั";
    return s;
}

const Laid laid[] = {
    {"short", {"Two and two?"}, {{'A', "three"}, {'B', "four"}, {'C', "five"}}, 4},
    {"a long question wraps", {words(40)}, {{'A', "yes"}, {'B', "no"}, {'C', "maybe"}}, 7},
    {"two paragraphs", {"First part.", "Second part."}, {{'a', "x"}, {'b', "y"}, {'c', "z"}}, 5},
    {"a long option continues under its text",
     {"Which?"},
     {{'A', words(30)}, {'B', "two"}, {'C', "three"}, {'D', "four"}},
     7},
    {"Thai without blanks",
     {"ผู้ว่าราชการจังหวัดเป็นผู้บังคับบัญชาข้าราชการส่วนภูมิภาคในจังหวัดและรับผิดชอบการบริหารราชการของจังหวัด"},
     {{'A', "ถูก"}, {'B', "ผิด"}, {'C', "ไม่แน่ใจ"}},
     5},
    {"a wrapped line that would begin like an option",
     {std::string(76, 'x') + " a. not an option"},
     {{'1', "one"}, {'2', "two"}, {'3', "three"}},
     5},
    {"an option without text", {"Pick the empty one"}, {{'A', ""}, {'B', "b"}, {'C', "c"}}, 4},
    // 240 codes in 120 cells: the lines are full by their codes, not by their cells.
    {"an option of more codes than cells", {"Which?"}, {{'A', marked(120)}, {'B', "b"}, {'C', "c"}}, 6},
    {"a wrapped line of more codes than cells that would begin like an option",
     {std::string(76, 'x') + " A. " + marked(58)},
     {{'A', "a"}, {'B', "b"}, {'C', "c"}},
     6},
};

void PrintTo(const Laid& l, std::ostream* os) { *os << l.name; }

class Layout : public ::testing::TestWithParam<Laid> {};

TEST_P(Layout, ShowsAsMeantWhenTheProgramLoadsIt) {
    const Laid& l = GetParam();
    tst::ImportedQuestion q;
    for (const std::string& t : l.text) q.text.push_back(codesOf(t));
    for (const auto& [marker, text] : l.options) q.options.push_back({static_cast<uint8_t>(marker), codesOf(text)});

    const std::vector<std::string> lines = tst::layOutQuestion(q);
    ASSERT_EQ(lines.size(), l.lines);
    // Continuation lines of an option stand under its text: drawn from x 18,
    // their text begins where the option's does after "A. " from x 42.
    const std::string under((OptionTextX + 3 * FontCellWidth - QuestionTextX) / FontCellWidth, ' ');
    bool inOptions = false;
    for (const std::string& line : lines) {
        if (isOptionLine(viewOf(line))) {
            inOptions = true;
        } else if (inOptions) {
            ASSERT_GT(line.size(), under.size()) << line;
            EXPECT_EQ(line.rfind(under, 0), 0u) << line;
            EXPECT_NE(line[under.size()], ' ') << line;
        }
    }

    std::string record;
    tst::appendRecord(record, lines, static_cast<uint8_t>(l.options[1].first));
    testFileEmpty = false;
    ASSERT_EQ(loadTestBytes(reinterpret_cast<const uint8_t*>(record.data()), record.size()), 1);
    EXPECT_EQ(optionCount(questions[1]), static_cast<int16_t>(l.options.size()));
    EXPECT_EQ(answerKeys[1], 2);
    int option = 0;
    for (int k = 2; k <= LinesPerQuestion; ++k) {
        if (!isOptionLine(questions[1].lines[k])) continue;
        EXPECT_EQ(questions[1].lines[k][0], static_cast<uint8_t>(l.options[static_cast<std::size_t>(option++)].first));
    }

    // Nothing runs past the screen's edge, and the checker finds nothing else to say.
    tst::CheckResult checked = tst::checkCodes(record, tst::FileKind::Test, tst::Language::English);
    for (const tst::Diagnostic& d : checked.diagnostics) ADD_FAILURE() << d.line << ": " << d.text;
    EXPECT_EQ(checked.status(), tst::Clean);
}

INSTANTIATE_TEST_SUITE_P(Questions, Layout, ::testing::ValuesIn(laid), [](const ::testing::TestParamInfo<Laid>& p) {
    std::string name = p.param.name;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
});

// The text comes back whole, broken only at blanks, and lines are as full as
// the screen allows: 77 cells on the first line, one spare on the others.
TEST(LayoutText, WrapsAtBlanksToTheScreensWidth) {
    const std::string text = codesOf(words(60));
    tst::ImportedQuestion q;
    q.text = {text};
    const std::vector<std::string> lines = tst::layOutQuestion(q);
    ASSERT_GE(lines.size(), 4u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int width = cellsFromX(QuestionTextX) - (i == 0 ? 0 : 1);
        EXPECT_LE(charset::cellCount(viewOf(lines[i])), width) << i;
        if (i + 1 < lines.size()) {
            // The next word would not have fitted.
            const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
            EXPECT_GT(lines[i].size() + 1 + next.size(), static_cast<std::size_t>(width)) << i;
        }
        joined += (joined.empty() ? "" : " ") + lines[i];
    }
    EXPECT_EQ(joined, text);
}

TEST(LayoutText, AQuestionThatDoesNotFitGivesMoreThanNineLines) {
    tst::ImportedQuestion q;
    for (int i = 0; i < 8; ++i) q.text.push_back(codesOf("Paragraph " + std::to_string(i)));
    q.options = {{'A', codesOf("a")}, {'B', codesOf("b")}, {'C', codesOf("c")}};
    EXPECT_EQ(tst::layOutQuestion(q).size(), 11u);
}

}  // namespace

// Moodle XML quizzes into records of the program's format, read safely.
#include <gtest/gtest.h>

#if KHOSOP_TST_XML

#include <string>
#include <vector>

#include "aiken.h"
#include "interchange.h"
#include "moodle_xml.h"
#include "support/run_program.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// Feeds small Moodle XML quizzes to the converter and checks the codes, warnings or fault it gives
// back. The quizzes are put together from raw XML fragments by the builders below. An accepted
// quiz must yield the same codes as the equivalent Aiken text, so expected results are written in
// Aiken form; a refused one must yield a given message and line. The last test covers recognising
// such a file from its bytes.
Reading moodle(const std::string& text) { return readWith(tst::convertMoodleXml, text); }

// A multichoice question: its text element's content, its answers' elements and what else it holds.
std::string question(const std::string& name, const std::string& text, const std::string& answers,
                     const std::string& more = "", const std::string& type = "multichoice") {
    // The arguments go in unescaped, so a caller passes well-formed XML and escapes, or wraps in
    // CDATA, the HTML it wants carried as text.
    return "<question type=\"" + type + "\"><name><text>" + name + "</text></name>" + text + answers + more +
           "</question>\n";
}

std::string quiz(const std::string& questions) { return "<?xml version=\"1.0\"?>\n<quiz>\n" + questions + "</quiz>\n"; }

// Only the second answer has the full fraction of 100, so quizzes built from this expect key B.
const std::string threeAnswers =
    "<answer fraction=\"0\"><text>one</text></answer><answer fraction=\"100\"><text>two</text></answer>"
    "<answer fraction=\"0\"><text>three</text></answer>";

TEST(MoodleXml, EachQuestionAsAikenLaysItOut) {
    // The second case is decoded twice: XML parsing yields HTML, whose own entities then become an
    // ampersand, a blank and the letter A. Paragraphs and line breaks start new lines in a
    // question, but the fourth case's answer joins its two paragraphs with a blank. Its fraction
    // of -50 counts as wrong.
    struct Case {
        std::string xml, aiken;
    } cases[] = {
        {quiz(question("q",
                       "<questiontext format=\"html\"><text><![CDATA[<p>Which <b>one</b>?</p>]]></text></questiontext>",
                       threeAnswers, "<single>true</single>")),
         "Which one?\nA. one\nB. two\nC. three\nANSWER: B\n"},
        {quiz("<question type=\"category\"><category><text>$course$/x</text></category></question>" +
              question("q",
                       "<questiontext format=\"html\"><text>&lt;p&gt;A &amp;amp; "
                       "B&lt;br&gt;C&lt;/p&gt;&lt;p&gt;D&amp;nbsp;&amp;#x41;</text></questiontext>",
                       threeAnswers)),
         "A & B\nC\nD A\nA. one\nB. two\nC. three\nANSWER: B\n"},
        {quiz(question("q",
                       "<questiontext format=\"moodle_auto_format\"><text>Line one\nLine two</text></questiontext>",
                       threeAnswers)),
         "Line one\nLine two\nA. one\nB. two\nC. three\nANSWER: B\n"},
        {quiz(question(
             "q", "<questiontext format=\"html\"><text><![CDATA[<div>Q</div>]]></text></questiontext>",
             "<answer fraction=\"100\" format=\"html\"><text><![CDATA[<p>a</p><p>b</p>]]></text>"
             "<feedback><text>yes</text></feedback></answer>"
             "<answer fraction=\"-50\"><text>c</text></answer><answer fraction=\"0\"><text>d</text></answer>")),
         "Q\nA. a b\nB. c\nC. d\nANSWER: A\n"},
    };
    for (const Case& c : cases) {
        const Reading r = moodle(c.xml);
        ASSERT_TRUE(r.ok) << c.xml << "\n" << r.fault.text(tst::Language::English);
        EXPECT_EQ(r.codes, aikenCodes(c.aiken)) << c.xml;
    }
}

TEST(MoodleXml, OtherTypesAndSeveralRightAreSkippedByPlace) {
    // Places count skipped questions too, so the one that is kept is still reported as question 3.
    const Reading r = moodle(quiz(
        question("tf", "<questiontext><text>Sky?</text></questiontext>", "", "", "truefalse") +
        question("multi", "<questiontext><text>Two?</text></questiontext>", threeAnswers, "<single>false</single>") +
        question("kept", "<questiontext><text>Kept</text></questiontext>", threeAnswers,
                 "<generalfeedback><text>well done</text></generalfeedback>")));
    ASSERT_TRUE(r.ok) << r.fault.text(tst::Language::English);
    struct Want {
        std::string where;
        tst::Msg msg;
        std::string arg;
    } want[] = {
        {"question 1 \"tf\"", tst::Msg::ImportSkipped, "type \"truefalse\""},
        {"question 2 \"multi\"", tst::Msg::ImportSkipped, "several right answers"},
        {"question 3 \"kept\"", tst::Msg::ImportFeedbackIgnored, "1"},
    };
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(r.warnings.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(r.warnings[i].where, want[i].where);
        EXPECT_EQ(r.warnings[i].msg, want[i].msg);
        EXPECT_EQ(r.warnings[i].args, std::vector<std::string>{want[i].arg});
    }
    EXPECT_EQ(r.codes, aikenCodes("Kept\nA. one\nB. two\nC. three\nANSWER: B\n"));
}

// Entities are never expanded and nothing outside the file is read: a
// DOCTYPE that declares entities or names a DTD is refused before either.
TEST(MoodleXml, RefusesWhatWouldExpandOrFetch) {
    // The file really exists, so a converter that followed the entity would have the word SECRET
    // to give away.
    const fs::path dir = scratchDir("tst_moodle_refusals");
    writeFile(dir / "secret.txt", "SECRET");
    const std::string body = quiz(question("q", "<questiontext><text>&e;</text></questiontext>", threeAnswers));
    // Each level repeats the one before ten times: a is 10 letters, b 100, c 1000, so one
    // reference to e would grow to 10000.
    const std::string laughs =
        "<!DOCTYPE quiz [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY e \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\n";
    struct Case {
        std::string xml;
        tst::Msg msg;
        std::size_t line;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n" + laughs + body.substr(body.find('\n') + 1), tst::Msg::XmlDoctype, 2},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [\n<!ENTITY e SYSTEM \"file://" + (dir / "secret.txt").string() +
             "\">]>\n" + body.substr(body.find('\n') + 1),
         tst::Msg::XmlDoctype, 3},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE quiz SYSTEM \"http://127.0.0.1:9/quiz.dtd\">\n" +
             body.substr(body.find('\n') + 1),
         tst::Msg::XmlDoctype, 2},
        {"<?xml version=\"1.0\"?>\n<quiz>\n<question type=\"multichoice\">\n</quiz>\n", tst::Msg::XmlBad, 4},
        {body, tst::Msg::XmlBad, 3},
        {"<?xml version=\"1.0\"?>\n<test/>\n", tst::Msg::XmlNotRoot, 0},
        {"", tst::Msg::XmlBad, 0},
        {quiz(question("q", "<questiontext><text>Q</text></questiontext>",
                       "<answer fraction=\"50\"><text>a</text></answer><answer fraction=\"0\"><text>b</text></answer>"
                       "<answer fraction=\"0\"><text>c</text></answer>")),
         tst::Msg::MoodleNoRight, 0},
        {quiz(question("q", "<questiontext><text>Q</text></questiontext>", "", "", "essay")),
         tst::Msg::ImportNoChoiceQuestion, 0},
    };
    for (const Case& c : cases) {
        const Reading r = moodle(c.xml);
        EXPECT_FALSE(r.ok) << c.xml;
        EXPECT_EQ(r.fault.msg, c.msg) << c.xml << "\n" << r.fault.text(tst::Language::English);
        EXPECT_EQ(r.fault.line, c.line) << c.xml;
        EXPECT_EQ(r.codes.find("SECRET"), std::string::npos);
    }
}

TEST(MoodleXml, TheSnifferWantsAQuizRoot) {
    // A byte order mark, a declaration and a comment may precede the root, which need not be
    // closed. Its name must match whole: quizzes begins with the same four letters and is turned
    // down.
    struct Case {
        std::string bytes;
        bool quiz;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made -->\n<quiz>\n</quiz>", true},
        {"\xEF\xBB\xBF<quiz>", true},
        {"<quizzes>", false},
        {"<?xml version=\"1.0\"?><manifest/>", false},
        {"Which? {=a ~b ~c}", false},
    };
    for (const Case& c : cases) EXPECT_EQ(tst::looksLikeMoodleXml(c.bytes), c.quiz) << c.bytes;
}

}  // namespace

#endif

// khosop-tst preview: its pictures against the program's own headless
// screenshots of the same questions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/run_program.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// Three questions with their keys: upper-case, Thai and digit markers, and a
// line that runs past the right edge.
const std::vector<int> fixtureKeys = {3, 2, 5};
// Runs the preview tool and the program on the same file and requires their pictures to agree in
// pixels and palette. Each picture test prepares a scratch directory, lets the tool write into a
// subdirectory of it, then drives the program there with a script of keys that saves numbered
// screenshots. The index tests run the tool alone and check the order of pictures and messages in
// its HTML page. This three-question test serves both kinds, its overlong line supplying the
// expected warning.
std::string fixture() {
    return record("Which of these is a fruit?", {"A. carrot", "B. potato", "C. mango", "D. onion"}, "C") +
           record("\xA2\xE1\xCB\xD4\xB2\xD1\xB9\xDE\xB7\xC8\xDA",  // ข้อใดเป็นสี
                  {"\xA1. \xD2\xB2\xA5", "\xA2. \xBD\xE1\xD0", "\xA3. \xD1\xA2\xDA\xC0\xC5"}, "\xA2") +
           record("Count the sides of a pentagon; this line goes on and on until it leaves the screen at the right",
                  {"1. one", "2. two", "3. three", "4. four", "5. five"}, "5");
}

// The key scripts and the comparisons both take their names from here, so the two sides stay in
// step; the help test numbers pages with it.
std::string shotPath(const fs::path& dir, int q) { return (dir / ("shot" + std::to_string(q) + ".png")).string(); }

// The program itself: the tune waited out, the test started, then each
// question in turn, with the highlight moved onto its key when asked.
void shootProgram(const fs::path& dir, int count, bool hercules, const std::vector<int>& keys = {}) {
    std::string script = "wait:12000 Enter wait:3000";
    for (int q = 1; q <= count; ++q) {
        // Starting the test already shows question 1, so only later questions need a page down.
        if (q > 1) script += " PgDn";
        // An empty list leaves the highlight alone; otherwise it needs an entry for each question.
        // The first Right lands on the first box, so key 3 takes three presses.
        if (!keys.empty())
            for (int i = 0; i < keys[static_cast<std::size_t>(q - 1)]; ++i) script += " Right";
        script += " shot:" + shotPath(dir, q);
    }
    RunResult r = runKhosop(dir, {{"KHOSOP_KEYS", script}, {"KHOSOP_ADAPTER", hercules ? "hercules" : "vga"}});
    ASSERT_EQ(r.status, 75) << r.out << r.err;  // the script ran out on the last question
}

// Pads to two digits: 1 gives page01.png and 12 gives page12.png.
std::string pageName(int p) { return std::string("page") + (p < 10 ? "0" : "") + std::to_string(p) + ".png"; }

// Compares palette indices, not colours, so callers check the palettes separately. Different sizes
// give -1, which can't pass for the 0 of equal pictures.
int differingPixels(const Png& a, const Png& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.indices.size(); ++i) n += a.indices[i] != b.indices[i];
    return n;
}

// The checks don't stop the loop, so one differing question doesn't hide the results of those
// after it.
void expectSamePictures(const fs::path& previewDir, const fs::path& shotDir, int count) {
    for (int q = 1; q <= count; ++q) {
        char name[16];
        std::snprintf(name, sizeof name, "q%02d.png", q);
        Png mine = readPng(previewDir / name);
        Png program = readPng(shotPath(shotDir, q));
        EXPECT_EQ(differingPixels(mine, program), 0) << "question " << q;
        EXPECT_EQ(mine.palette, program.palette) << "question " << q;
    }
}

class Preview : public ::testing::TestWithParam<bool> {
protected:
    bool hercules() const { return GetParam(); }
    fs::path prepare(const std::string& name, const std::string& test) {
        // The suffix keeps the two adapter runs of one test in separate directories.
        fs::path dir = scratchDir(name + (hercules() ? "_mono" : "_colour"));
        writeFile(dir / "TITLE2.FIG", blankTitlePicture());
        writeFile(dir / "TEST1.TST", test);
        return dir;
    }
    std::vector<std::string> previewArgs(const fs::path& dir, bool key) const {
        std::vector<std::string> args = {"preview", (dir / "TEST1.TST").string(), (dir / "preview").string()};
        // Colour runs pass no adapter, so they also check that the tool's default matches the
        // program on VGA.
        if (hercules()) args.insert(args.end(), {"--adapter", "hercules"});
        if (key) args.emplace_back("--key");
        return args;
    }
};

TEST_P(Preview, PicturesAreTheProgramsOwnScreens) {
    fs::path dir = prepare("tst_preview", fixture());
    ToolResult r = runTst(previewArgs(dir, false));
    EXPECT_EQ(r.status, 1) << r.out << r.err;  // the long line warns
    shootProgram(dir, 3, hercules());
    expectSamePictures(dir / "preview", dir, 3);
    // Three questions must give exactly three pictures.
    EXPECT_FALSE(fs::exists(dir / "preview" / "q04.png"));
}

TEST_P(Preview, KeyHighlightsTheBoxTheLearnerWouldChoose) {
    fs::path dir = prepare("tst_preview_key", fixture());
    ToolResult r = runTst(previewArgs(dir, true));
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    // Here the program gets the keys as presses of Right, while the tool works them out from the
    // file.
    shootProgram(dir, 3, hercules(), fixtureKeys);
    expectSamePictures(dir / "preview", dir, 3);
}

// The shipped help text, encoded as the build does, against the help viewer of
// the program paged through from F1.
TEST_P(Preview, HelpPagesAreTheHelpViewersOwnScreens) {
    // The one-question test goes in as TEST1.TST; the pictures compared come from HELP.TXT,
    // written beside it below.
    fs::path dir = prepare("tst_preview_help", record("One"));
    fs::path source = fs::path(KHOSOP_SOURCE_DIR) / "data" / "source" / "HELP.TXT.txt";
    ToolResult encoded = runTst({"encode", source.string(), (dir / "HELP.TXT").string()});
    ASSERT_EQ(encoded.status, 0) << encoded.out << encoded.err;
    // Built by hand because previewArgs names TEST1.TST.
    std::vector<std::string> args = {"preview", (dir / "HELP.TXT").string(), (dir / "preview").string()};
    if (hercules()) args.insert(args.end(), {"--adapter", "hercules"});
    ToolResult r = runTst(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(fs::exists(dir / "preview" / "q01.png"));

    // Pages are counted up to the first missing number. At least two are required, so that paging
    // down is exercised too.
    int pages = 0;
    while (fs::exists(dir / "preview" / pageName(pages + 1))) ++pages;
    ASSERT_GE(pages, 2);
    // F1 is pressed without starting the test. For two pages the script goes on with a shot, a
    // PgDn and a second shot.
    std::string script = "wait:12000 F1 wait:2500";
    for (int p = 1; p <= pages; ++p) script += (p > 1 ? " PgDn" : "") + std::string(" shot:") + shotPath(dir, p);
    RunResult program = runKhosop(dir, {{"KHOSOP_KEYS", script}, {"KHOSOP_ADAPTER", hercules() ? "hercules" : "vga"}});
    ASSERT_EQ(program.status, 75) << program.out << program.err;
    for (int p = 1; p <= pages; ++p) {
        Png mine = readPng(dir / "preview" / pageName(p));
        Png shown = readPng(shotPath(dir, p));
        EXPECT_EQ(differingPixels(mine, shown), 0) << "page " << p;
        EXPECT_EQ(mine.palette, shown.palette) << "page " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, Preview, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "Hercules" : "Vga");
                         });

TEST(PreviewIndex, ShowsTheQuestionsInOrderWithTheirMessages) {
    fs::path dir = scratchDir("tst_preview_index");
    writeFile(dir / "TEST1.TST", fixture());
    ASSERT_EQ(runTst({"preview", (dir / "TEST1.TST").string(), (dir / "out").string()}).status, 1);
    const std::string html = readFile(dir / "out" / "index.html");
    std::size_t q1 = html.find("src=\"q01.png\""), q2 = html.find("src=\"q02.png\""), q3 = html.find("src=\"q03.png\"");
    // Presence is checked first: npos is the largest value, so a missing last picture would pass
    // the order checks below.
    ASSERT_NE(q1, std::string::npos);
    ASSERT_NE(q2, std::string::npos);
    ASSERT_NE(q3, std::string::npos);
    EXPECT_LT(q1, q2);
    EXPECT_LT(q2, q3);
    // The warning of line 21 stands with question 3, and only there.
    std::size_t warning = html.find("TEST1.TST:21: warning: line 1 of question 3 takes");
    // A missing warning would pass this line too, as npos exceeds any position; the next line
    // rules that out.
    EXPECT_GT(warning, q3);
    EXPECT_NE(warning, std::string::npos);
    // The key is shown although the tool was run without --key, with its quotes escaped for HTML.
    EXPECT_NE(html.find("key: &quot;C&quot;, answer 3"), std::string::npos);
}

TEST(PreviewIndex, HelpListsItsPagesInOrderWithoutKeys) {
    fs::path dir = scratchDir("tst_preview_help_index");
    std::string tooWide(80, 'x');
    writeFile(dir / "HELP.TXT", record("First page") + record("Second page", {tooWide}) + record("Third page"));
    ToolResult r = runTst({"preview", (dir / "HELP.TXT").string(), (dir / "out").string()});
    EXPECT_EQ(r.status, 1) << r.out << r.err;  // the wide line warns
    EXPECT_NE(r.out.find("3 pictures"), std::string::npos) << r.out;
    const std::string html = readFile(dir / "out" / "index.html");
    std::size_t p1 = html.find("src=\"page01.png\""), p2 = html.find("src=\"page02.png\""),
                p3 = html.find("src=\"page03.png\"");
    ASSERT_NE(p1, std::string::npos);
    ASSERT_NE(p2, std::string::npos);
    ASSERT_NE(p3, std::string::npos);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p3);
    EXPECT_NE(html.find("<h2>Page 2</h2>"), std::string::npos);
    EXPECT_EQ(html.find("Question"), std::string::npos);
    EXPECT_EQ(html.find("key:"), std::string::npos);
    EXPECT_EQ(html.find("no answer can be right"), std::string::npos);
    // The warning of line 12 stands with page 2, and only there.
    std::size_t warning = html.find("HELP.TXT:12: warning:");
    // Together these two bounds also prove the warning is there, since npos could not be less than
    // p3.
    EXPECT_GT(warning, p2);
    EXPECT_LT(warning, p3);
    EXPECT_TRUE(fs::exists(dir / "out" / "page03.png"));
    EXPECT_FALSE(fs::exists(dir / "out" / "page04.png"));
}

TEST(PreviewIndex, RefusedFileGetsMessagesAndNoPictures) {
    fs::path dir = scratchDir("tst_preview_refused");
    // The first question is good, yet the stray empty line refuses the whole file: no picture is
    // made even for it, but the index is still written.
    writeFile(dir / "TEST1.TST", record("One") + "\r\n");
    ToolResult r = runTst({"preview", (dir / "TEST1.TST").string(), (dir / "out").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(dir / "out" / "q01.png"));
    EXPECT_NE(readFile(dir / "out" / "index.html").find("empty line where question 2 should begin"), std::string::npos);
}

// The sample tests of data/source, through encode, as the build makes them.
class SamplePreview : public ::testing::TestWithParam<const char*> {};

TEST_P(SamplePreview, MatchesTheProgram) {
    fs::path dir = scratchDir(std::string("tst_sample_") + GetParam());
    writeFile(dir / "TITLE2.FIG", blankTitlePicture());
    fs::path source = fs::path(KHOSOP_SOURCE_DIR) / "data" / "source" / (std::string(GetParam()) + ".TST.txt");
    ToolResult encoded = runTst({"encode", source.string(), (dir / "TEST1.TST").string()});
    ASSERT_EQ(encoded.status, 0) << encoded.out << encoded.err;
    ToolResult r = runTst({"preview", (dir / "TEST1.TST").string(), (dir / "preview").string()});
    // Unlike the fixture, the samples must pass without a warning.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    int count = 0;
    // The number of questions is taken from the pictures themselves, up to the first gap, and then
    // tells the program's script how far to page.
    while (fs::exists(dir / "preview" /
                      ("q" + std::string(count + 1 < 10 ? "0" : "") + std::to_string(count + 1) + ".png")))
        ++count;
    ASSERT_GT(count, 0);
    // VGA, to match the preview above, which was given no adapter.
    shootProgram(dir, count, false);
    expectSamePictures(dir / "preview", dir, count);
}

INSTANTIATE_TEST_SUITE_P(Samples, SamplePreview, ::testing::Values("TEST1", "ENGLISH", "MATH", "SCIENCE"));

}  // namespace

// The help viewer run through the real program: F1 at the menu, the paging
// keys and their bounds, the closing panel, and the boxes for a missing help
// file and for one that holds no pages.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/fake_host.h"
#include "support/graph_fixture.h"
#include "support/png_read.h"
#include "support/run_program.h"
#include "ui/display.h"
#include "ui/font.h"

namespace fs = std::filesystem;

namespace {

// The opening tune takes a key pressed while it plays, so F1 comes after it.
std::string afterTune(const std::string& keys) { return "wait:12000 F1 " + keys; }

int lineY(int k) { return k == 1 ? 45 : 28 * k + 17; }

// Page k's first line is k '#', so a screenshot tells its page by counting;
// every other line holds text, so a line left over from an earlier page shows.
std::string page(int k, int lines = 10) {
    std::string p = std::string(static_cast<size_t>(k), '#') + "\n";
    for (int l = 2; l <= 9 && l <= lines; ++l) p += "page " + std::to_string(k) + " line " + std::to_string(l) + "\n";
    if (lines >= 10) p += "A\n";
    return p;
}

std::string pages(int n) {
    std::string s;
    for (int k = 1; k <= n; ++k) s += page(k);
    return s;
}

fs::path helpDir(const std::string& name, const std::string* help) {
    fs::path d = scratchDir(name);
    writeFile(d / "TITLE2.FIG", blankTitlePicture());
    if (help != nullptr) writeFile(d / "HELP.TXT", *help);
    return d;
}

// The page text colour as the screenshot holds it.
uint8_t textColour(const Shot& s) { return s.hercules ? 15 : 14; }

// The help runs end soon after their script: nothing waits on the clock.
Shot shootHelp(const fs::path& dir, const std::string& keys, bool hercules = false,
               std::map<std::string, std::string> env = {}) {
    env["KHOSOP_IDLE_MS"] = "50";
    return shoot(dir, keys, hercules, env);
}

// Pixels of the page text colour in the band of display line k.
int textPixels(const Shot& s, int k, int x1 = 4, int x2 = 635) {
    int n = 0;
    for (int y = lineY(k) - 7; y <= lineY(k) + 20; ++y)
        for (int x = x1; x <= x2; ++x) n += s.at(x, y) == textColour(s);
    return n;
}

// What `draw` puts in the band of line k, drawn in-process on the same adapter.
std::vector<bool> rendered(bool hercules, int k, const std::function<void()>& draw) {
    installFakeHost();
    startTestGraphics(hercules);
    setDrawColour(14);
    draw();
    std::vector<bool> on;
    for (int y = lineY(k) - 7; y <= lineY(k) + 20; ++y)
        for (int x = 4; x <= 635; ++x) on.push_back(layoutPixel(0, x, y) != 0);
    removeFakeHost();
    return on;
}

std::vector<bool> shown(const Shot& s, int k) {
    std::vector<bool> on;
    for (int y = lineY(k) - 7; y <= lineY(k) + 20; ++y)
        for (int x = 4; x <= 635; ++x) on.push_back(s.at(x, y) == textColour(s));
    return on;
}

int hashPixels(bool hercules) {
    int n = 0;
    for (bool b : rendered(hercules, 1, [] { drawText(18, 45, "#"); })) n += b;
    return n;
}

// What the colour screen shows, told by a few pixels: the header bar is
// colour 3 on a help page and 7 on the menu; the closing panel's face is 5,
// the message boxes' face 2.
enum Screen { Menu = -1, Closing = -2, Box = -3, Other = -4 };

int screenOf(const Shot& s) {
    if (s.at(205, 210) == 5 && s.at(10, 5) == 3) return Closing;
    if (s.at(195, 215) == 2) return Box;
    if (s.at(10, 5) == 7 && s.at(1, 38) == 8) return Menu;
    if (s.at(10, 5) == 3) {
        int unit = hashPixels(false);
        int n = textPixels(s, 1);
        return n % unit == 0 ? n / unit : Other;
    }
    return Other;
}

struct Case {
    const char* keys;
    int screen;  // a page number, or a Screen
};

void runTable(const std::string& name, const std::string& help, const std::vector<Case>& cases) {
    fs::path d = helpDir(name, &help);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Shot s = shootHelp(d, afterTune(c.keys));
        EXPECT_EQ(s.run.status, 75) << s.run.err;
        EXPECT_EQ(screenOf(s), c.screen);
    }
}

}  // namespace

TEST(HelpPaging, OnePage) {
    runTable("help_one", pages(1),
             {{"", 1},
              {"PgUp Home End", 1},
              {"Enter", Closing},
              {"PgDn", Closing},
              {"PgUp Home End Enter Esc x Left", Closing},  // the closing panel takes Enter only
              {"Enter Enter", Menu},
              {"PgDn Esc Enter", Menu}});
}

TEST(HelpPaging, ThreePages) {
    runTable("help_three", pages(3),
             {{"PgDn", 2},
              {"Enter Enter", 3},
              {"End", 3},
              {"End PgUp", 2},
              {"End PgUp Home", 1},
              {"End End", 3},
              {"Home PgUp", 1},
              {"x Left Down F2 Tab", 1},  // other keys, extended ones too, do nothing
              {"End PgDn", Closing},
              {"End Enter Enter", Menu},
              {"PgDn Enter Enter Enter", Menu}});
}

TEST(HelpPaging, EscReturnsAtOnceFromAnyPage) {
    runTable("help_esc", pages(3), {{"Esc", Menu}, {"PgDn Esc", Menu}, {"End Esc", Menu}, {"End PgUp Esc", Menu}});
}

TEST(HelpPaging, FiftyOnePagesShowFifty) {
    runTable("help_fifty", pages(51), {{"End", 50}, {"End PgUp", 49}, {"End PgDn", Closing}, {"End Home", 1}});
}

TEST(HelpPaging, AShortLastPageShowsItsLinesAndLeavesTheRestEmpty) {
    std::string help = pages(2) + page(3, 4);
    fs::path d = helpDir("help_short", &help);
    Shot s = shootHelp(d, afterTune("End"));
    ASSERT_EQ(screenOf(s), 3);
    for (int k = 2; k <= 4; ++k) EXPECT_GT(textPixels(s, k), 0) << "line " << k;
    // Page 2's lines 5 to 9 must not stand on page 3.
    for (int k = 5; k <= 9; ++k) EXPECT_EQ(textPixels(s, k), 0) << "line " << k;
    EXPECT_EQ(screenOf(shootHelp(d, afterTune("End PgDn"))), Closing);
}

TEST(HelpPaging, PagesOnTheMonochromeAdapter) {
    fs::path d = helpDir("help_mono", nullptr);
    writeFile(d / "HELP.TXT", pages(3));
    int unit = hashPixels(true);
    for (auto [keys, expected] : {std::pair{"", 1}, {"End", 3}, {"End PgUp", 2}}) {
        SCOPED_TRACE(keys);
        Shot s = shootHelp(d, afterTune(keys), true);
        EXPECT_EQ(s.run.status, 75);
        EXPECT_EQ(textPixels(s, 1), expected * unit);
    }
}

// Lines 2 to 9 that begin with an answer marker and a full stop stand at
// x 42, every other line, and line 1 always, at x 18.
TEST(HelpPaging, OptionLinesAreIndented) {
    struct Line {
        const char* text;
        int16_t x;
    } lines[] = {{"B. line one", 18}, {"B. two", 42},   {"B.three", 42},     {"3. four", 42}, {"3.five", 42},
                 {"F. six", 18},      {"B) seven", 18}, {"\xA1. eight", 42}, {" B. nine", 18}};
    std::string help;
    for (auto& l : lines) help += std::string(l.text) + "\n";
    help += "A\n";
    fs::path d = helpDir("help_indent", &help);
    for (bool hercules : {false, true}) {
        SCOPED_TRACE(hercules ? "hercules" : "vga");
        Shot s = shootHelp(d, afterTune(""), hercules);
        for (int k = 1; k <= 9; ++k) {
            SCOPED_TRACE(lines[k - 1].text);
            auto y = static_cast<int16_t>(lineY(k));
            const char* t = lines[k - 1].text;
            EXPECT_TRUE(shown(s, k) == rendered(hercules, k, [&] { drawText(lines[k - 1].x, y, t); }));
        }
    }
}

TEST(HelpBoxes, AMissingHelpFileShowsItsBoxWhichTakesOnlyEnter) {
    fs::path d = helpDir("help_missing", nullptr);
    Shot waiting = shootHelp(d, afterTune("Esc x PgDn Home Left"), false, {{"KHOSOP_TONES", (d / "tones").string()}});
    EXPECT_EQ(waiting.run.status, 75);
    EXPECT_EQ(screenOf(waiting), Box);
    // The attention signal, once the tune is over.
    std::istringstream log(readFile(d / "tones"));
    bool signal = false;
    for (uint64_t at = 0, hz = 0; log >> at >> hz;) signal |= at >= 12000 && hz == 440;
    EXPECT_TRUE(signal);

    Shot back = shootHelp(d, afterTune("Esc x Enter"));
    EXPECT_EQ(back.run.status, 75);
    EXPECT_EQ(screenOf(back), Menu);
}

// A help file that the loader refuses shows a box instead of pages; nothing
// that the store held before, from an earlier load or from this one, is shown.
TEST(HelpBoxes, AHelpFileWithoutPagesShowsItsBoxAndNoOldRecord) {
    fs::path missingDir = helpDir("help_none_missing", nullptr);
    Shot missing = shootHelp(missingDir, afterTune(""));
    struct Refused {
        const char* what;
        std::string help;
    } files[] = {{"empty file", ""},
                 {"blank line between pages", page(1) + "\n" + page(2)},
                 {"blank line at the end", pages(2) + "\n"}};
    for (auto& f : files) {
        SCOPED_TRACE(f.what);
        fs::path d = helpDir("help_none", &f.help);
        // A test run first, so that the store holds a question whose first
        // line would count as page 8.
        writeFile(d / "TEST1.TST", page(8) + page(9));
        const std::string testFirst = "wait:12000 Enter Ctrl-C y Enter F1 ";
        Shot box = shootHelp(d, testFirst + "Esc PgDn End x");
        EXPECT_EQ(box.run.status, 75);
        EXPECT_EQ(screenOf(box), Box);
        EXPECT_EQ(textPixels(box, 1, 4, 170), 0);  // no page line beside the box
        // It is not the missing-file box: its own message.
        int differ = 0;
        for (int y = 115; y <= 165; ++y)
            for (int x = 192; x <= 448; ++x) differ += box.at(x, y) != missing.at(x, y);
        EXPECT_GT(differ, 0);

        Shot back = shootHelp(d, testFirst + "Enter End PgDn");
        EXPECT_EQ(back.run.status, 75);
        EXPECT_EQ(screenOf(back), Menu);
    }
}

// The test file choice run through the real program: the menu's second item,
// the typed name, the missing-file panel and the write probe with its box.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/graph_fixture.h"
#include "support/png_read.h"
#include "support/run_program.h"
#include "testfile/file_list.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

namespace fs = std::filesystem;

namespace {

// The opening tune takes a key pressed while it plays; then item 2 and Enter.
const std::string OpenDialog = "wait:12000 Right Enter ";

fs::path choiceDir(const std::string& name) {
    fs::path d = scratchDir(name);
    writeFile(d / "TITLE2.FIG", blankTitlePicture());
    writeFile(d / "TEST1.TST", "");
    writeFile(d / "other.tst", "");
    writeFile(d / "ABCDEFGH.TST", "");
    writeFile(d / "A2.TST", "");
    return d;
}

// Pixels of the layout rectangle where the shot shows `colour` but what
// `draw` draws (in-process, in colour 15) does not, or the other way round.
int mismatches(const Shot& s, const std::function<void()>& draw, uint8_t colour, int x1, int y1, int x2, int y2) {
    startTestGraphics(false);
    setDrawColour(15);
    draw();
    int wrong = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) wrong += (layoutPixel(0, x, y) == 15) != (s.at(x, y) == colour);
    return wrong;
}

std::function<void()> text(const char* t, int16_t x, int16_t y) {
    return [=] { drawText(x, y, t); };
}

bool menuShown(const Shot& s) { return s.at(8, 8) == (s.hercules ? 15 : 7) && s.at(8, 40) != 0; }
bool dialogShown(const Shot& s) { return !s.hercules && s.at(8, 8) == 14; }
int highlightedItem(const Shot& s) {
    const int left[] = {0, 0, 262, 535};
    for (int item = 1; item <= 3; ++item)
        if (s.at(left[item] + 1, 38) == 8) return item;
    return 0;
}
bool retryBoxShown(const Shot& s) { return s.at(180, 92) == 6; }

}  // namespace

TEST(ChooseFile, TheTypedNameBecomesTheCurrentTestAndTheMenuOpensOnItemOne) {
    fs::path d = choiceDir("choose_name");
    struct Case {
        const char* keys;
        const char* current;
        int item;
    } cases[] = {
        {"\"test1\" Enter", "TEST1.TST", 1},
        {"\"Other\" Enter", "OTHER.TST", 1},         // other.tst on disk
        {"\"abcdefghi\" Enter", "ABCDEFGH.TST", 1},  // the ninth is refused
        {"0 Enter", "TEST1.TST", 2},
        {"\"other\" Enter Right Enter 0 Enter", "OTHER.TST", 2},
        {"\"missing\" Enter Enter 0 Enter", "TEST1.TST", 2},
        {"\"other\" Enter Right Enter \"missing\" Enter Enter 0 Enter", "OTHER.TST", 2},
        {"a Enter 0 Enter", "TEST1.TST", 2},
        {"\"a2\" Backspace Backspace \"te\" Backspace \"est1\" Enter", "TEST1.TST", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Shot s = shoot(d, OpenDialog + c.keys);
        EXPECT_EQ(s.run.status, 75) << s.run.err;
        ASSERT_TRUE(menuShown(s));
        EXPECT_EQ(highlightedItem(s), c.item);
        // The menu's header names the current test file at (105, 14).
        EXPECT_EQ(mismatches(s, text(c.current, 105, 14), 0, 100, 4, 250, 31), 0);
    }
}

TEST(ChooseFile, TheDialogShowsTheCurrentFileTheListAndTheTypedName) {
    for (bool hercules : {false, true}) {
        SCOPED_TRACE(hercules ? "hercules" : "vga");
        fs::path d = choiceDir("choose_dialog");
        Shot s = shoot(d, OpenDialog + "\"test1\"", hercules);
        EXPECT_EQ(s.run.status, 75);
        uint8_t lit = hercules ? 15 : 11;
        // The typed name in colour 11 from x 130, the caret after it.
        auto field = [] {
            drawText(130, 115, "test1");
            drawCursorBlock(170, 115, false);
        };
        EXPECT_EQ(mismatches(s, field, lit, 124, 106, 215, 134), 0);
        // The names without extension, black on the grey area (white on the monochrome one).
        auto list = [] {
            drawText(20, 177, "A2");
            drawText(146, 177, "ABCDEFGH");
            drawText(272, 177, "OTHER");
            drawText(398, 177, "TEST1");
        };
        EXPECT_EQ(mismatches(s, list, hercules ? 15 : 0, 8, 175, 630, 340), 0);
        // The header: the current file centred after its label, black on the bar.
        FixedString<40> named(fileLabel);
        named.append("TEST1.TST");
        auto header = [&] { drawText(textCentreX(named), 14, named); };
        EXPECT_EQ(mismatches(s, header, 0, 150, 6, 630, 30), 0);
        if (!hercules) {
            EXPECT_EQ(s.at(8, 8), 14);     // header bar
            EXPECT_EQ(s.at(10, 110), 11);  // the input label's box
            EXPECT_EQ(s.at(300, 300), 7);  // the list area
        }
    }
}

// More test files than the list holds: the first ones by name, whatever
// order the folder keeps them in (here they are made from the last name on).
TEST(ChooseFile, AFullListShowsTheFirstFilesByName) {
    fs::path d = scratchDir("choose_many");
    writeFile(d / "TITLE2.FIG", blankTitlePicture());
    for (int i = 49; i >= 0; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "Q%02d.TST", i);
        writeFile(d / name, "");
    }
    Shot s = shoot(d, OpenDialog);
    EXPECT_EQ(s.run.status, 75) << s.run.err;
    ASSERT_TRUE(dialogShown(s));
    // Five to a row, 126 pixels apart, rows 15 pixels apart: Q00 to Q43.
    auto list = [] {
        for (int i = 0; i < MaxListedFiles; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "Q%02d", i);
            drawText(static_cast<int16_t>(20 + 126 * (i % 5)), static_cast<int16_t>(177 + 15 * (i / 5)), name);
        }
    };
    EXPECT_EQ(mismatches(s, list, 0, 8, 175, 630, 340), 0);
}

TEST(ChooseFile, MissingFileShowsThePanelAndThenTheDialogAsItWas) {
    for (bool hercules : {false, true}) {
        SCOPED_TRACE(hercules ? "hercules" : "vga");
        fs::path d = choiceDir("choose_missing");
        Shot fresh = shoot(d, OpenDialog, hercules);
        // The panel waits for Enter only.
        Shot panel = shoot(d, OpenDialog + "\"missing\" Enter Esc x Space Left", hercules);
        EXPECT_EQ(panel.run.status, 75);
        EXPECT_NE(panel.png.indices, fresh.png.indices);
        if (!hercules) {
            EXPECT_EQ(panel.at(195, 112), 2);  // its face
        }
        EXPECT_EQ(panel.at(300, 300), fresh.at(300, 300));  // the list is still there
        // Gone after Enter, the field empty, the list shown: the screen the dialog opened with.
        for (const char* keys :
             {"\"missing\" Enter Enter", "a Enter", "Enter", "\"b\" Enter \"MISSING\" Enter Enter"}) {
            SCOPED_TRACE(keys);
            Shot after = shoot(d, OpenDialog + keys, hercules);
            EXPECT_EQ(after.run.status, 75);
            EXPECT_TRUE(after.png.indices == fresh.png.indices);
        }
    }
}

TEST(ChooseFile, TheProbeFileIsCreatedEmptyEachTime) {
    fs::path d = choiceDir("choose_probe");
    EXPECT_EQ(shoot(d, OpenDialog + "0 Enter").run.status, 75);
    ASSERT_TRUE(fs::exists(d / "DUMMY.FIL"));
    EXPECT_EQ(fs::file_size(d / "DUMMY.FIL"), 0u);
    writeFile(d / "DUMMY.FIL", "left over");
    shoot(d, OpenDialog + "0 Enter");
    EXPECT_EQ(fs::file_size(d / "DUMMY.FIL"), 0u);
    // A file whose name differs only in case is the one truncated.
    fs::remove(d / "DUMMY.FIL");
    writeFile(d / "dummy.fil", "left over");
    shoot(d, OpenDialog + "0 Enter");
    EXPECT_EQ(fs::file_size(d / "dummy.fil"), 0u);
    EXPECT_FALSE(fs::exists(d / "DUMMY.FIL"));
}

TEST(ChooseFile, ACriticalErrorOfTheProbeAsksRetryOrAbort) {
    struct Case {
        const char* faults;
        const char* keys;
        bool dialog;  // else the menu
    } cases[] = {
        {"create:DUMMY.FIL:0:1", "a", false},
        {"create:DUMMY.FIL:0:1", "A", false},
        {"create:DUMMY.FIL:0:1", "r", true},
        {"create:DUMMY.FIL:0:1", "Esc Enter 1 Left R", true},
        {"create:DUMMY.FIL:0:1,create:DUMMY.FIL:2:0", "r r", true},
        {"create:DUMMY.FIL:0:1,create:DUMMY.FIL:2:0", "r a", false},
        {"create:DUMMY.FIL:2:0:128", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.faults << " / " << c.keys);
        fs::path d = choiceDir("choose_fault");
        Shot waiting = shoot(d, OpenDialog, false, {{"KHOSOP_FAULTS", c.faults}});
        EXPECT_TRUE(retryBoxShown(waiting));
        EXPECT_FALSE(fs::exists(d / "DUMMY.FIL"));
        Shot s = shoot(d, OpenDialog + c.keys, false, {{"KHOSOP_FAULTS", c.faults}});
        EXPECT_EQ(s.run.status, 75);
        EXPECT_EQ(dialogShown(s), c.dialog);
        EXPECT_EQ(fs::exists(d / "DUMMY.FIL"), c.dialog);
        if (!c.dialog) {
            EXPECT_TRUE(menuShown(s));
            EXPECT_EQ(highlightedItem(s), 2);
        }
    }
}

TEST(ChooseFile, AFailureThatIsNoCriticalErrorReturnsQuietly) {
    fs::path d = choiceDir("choose_quiet");
    fs::create_directory(d / "DUMMY.FIL");  // cannot be created: access denied
    // An earlier critical error, met by the help viewer and shown to nobody,
    // must not come up as the probe's.
    for (const char* keys : {"wait:12000 Right Enter", "wait:12000 F1 Enter Right Enter"}) {
        SCOPED_TRACE(keys);
        Shot s = shoot(d, keys, false, {{"KHOSOP_FAULTS", "open:HELP.TXT:2:0"}});
        EXPECT_EQ(s.run.status, 75);
        EXPECT_TRUE(menuShown(s));
        EXPECT_FALSE(retryBoxShown(s));
        EXPECT_EQ(highlightedItem(s), 2);
    }
}

// Takes away the write permission of a directory for the scope, and gives it
// back whatever happens, so that later runs and the build's clean-up can remove it.
class ReadOnlyDirectory {
public:
    explicit ReadOnlyDirectory(fs::path dir) : dir_(std::move(dir)) {
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    }
    ~ReadOnlyDirectory() {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
    }
    ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
    ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

private:
    fs::path dir_;
};

// The output of a command run through the shell, and its status.
std::pair<int, std::string> shellOutput(const std::string& command) {
    std::string out;
    std::FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return {-1, "popen failed"};
    char buf[256];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    int status = pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(ChooseFile, AReadOnlyDirectoryReturnsQuietly) {
    if (geteuid() == 0) GTEST_SKIP() << "run as root, whom the permissions do not stop from writing";
    fs::path d = choiceDir("choose_readonly_dir");
    // The screenshot goes elsewhere: the program cannot write into d.
    fs::path picture = scratchDir("choose_readonly_dir_out") / "screen.png";
    RunResult r;
    {
        ReadOnlyDirectory readOnly(d);
        r = runKhosop(d, {{"KHOSOP_KEYS", OpenDialog}, {"KHOSOP_SCREENSHOT", picture.string()}});
    }
    EXPECT_EQ(r.status, 75) << r.out << r.err;
    Shot s{r, readPng(picture), false};
    EXPECT_TRUE(menuShown(s));
    EXPECT_FALSE(retryBoxShown(s));
    EXPECT_FALSE(fs::exists(d / "DUMMY.FIL"));
}

// A read-only file system is a write-protected disk: a read-only bind mount
// in a namespace of the test's own, where the system allows one.
TEST(ChooseFile, AReadOnlyFileSystemAsksRetryOrAbort) {
    fs::path d = choiceDir("choose_readonly_fs");
    fs::path out = scratchDir("choose_readonly_fs_out");
    const std::string dir = d.string();
    const std::string mountReadOnly = "unshare -rm sh -c 'mount --bind \"" + dir + "\" \"" + dir +
                                      "\" && mount -o remount,bind,ro \"" + dir + "\" \"" + dir + "\"";
    for (const char* tool : {"unshare", "mount"}) {
        if (shellOutput(std::string("command -v ") + tool).first != 0)
            GTEST_SKIP() << "the " << tool << " command is missing (make deps installs it)";
    }
    if (auto [status, why] = shellOutput(mountReadOnly + " && test ! -w \"" + dir + "\"'"); status != 0)
        GTEST_SKIP() << "no read-only bind mount in a user namespace here: "
                     << (why.empty() ? "the mount stays writable" : why);
    for (auto [keys, box] : {std::pair{"", true}, std::pair{"r", true}, std::pair{"a", false}}) {
        SCOPED_TRACE(keys);
        fs::path picture = out / "screen.png";
        setenv("KHOSOP_HOST", "headless", 1);
        setenv("KHOSOP_KEYS", (OpenDialog + keys).c_str(), 1);
        setenv("KHOSOP_SCREENSHOT", picture.c_str(), 1);
        auto [status, said] = shellOutput(mountReadOnly + " && cd \"" + dir + "\" && exec \"" KHOSOP_BINARY "\"'");
        unsetenv("KHOSOP_KEYS");
        unsetenv("KHOSOP_SCREENSHOT");
        unsetenv("KHOSOP_HOST");
        ASSERT_EQ(status, 75) << said;
        Shot s{{}, readPng(picture), false};
        EXPECT_EQ(retryBoxShown(s), box);
        if (!box) {
            EXPECT_TRUE(menuShown(s));
        }
        // The box names drive C: the letter ends the drive line centred for 20 cells.
        if (box) {
            EXPECT_EQ(mismatches(s, text("C", 392, 100), 15, 390, 96, 402, 116), 0);
        }
    }
    EXPECT_FALSE(fs::exists(d / "DUMMY.FIL"));
}

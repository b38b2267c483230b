// Whole runs of the real program through the headless host: start-up, the
// menu's keys and shut-down.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/png_read.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

fs::path dirWithPicture(const std::string& name) {
    fs::path d = scratchDir(name);
    writeFile(d / "TITLE2.FIG", blankTitlePicture());
    return d;
}

// The opening tune takes a key pressed while it plays, so menu keys come
// once it is over (about 10 s of virtual time).
std::string afterTune(const std::string& keys) { return "wait:12000 " + keys; }

}  // namespace

TEST(StartUp, MissingTitlePictureIsARunTimeError) {
    fs::path d = scratchDir("no_picture");
    RunResult r = runKhosop(d, {{"KHOSOP_KEYS", "Esc Esc"}});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind("Runtime error 2", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("TITLE2.FIG"), std::string::npos) << r.out;
}

TEST(StartUp, TitlePictureOfTheWrongSizeShowsTheBoxAndWaitsForEnterOnly) {
    for (int delta : {-1, +1}) {
        SCOPED_TRACE(delta);
        fs::path d = scratchDir("wrong_picture");
        std::string picture = blankTitlePicture();
        picture.resize(static_cast<size_t>(static_cast<int>(picture.size()) + delta), '\0');
        writeFile(d / "TITLE2.FIG", picture);
        // Esc and other keys are ignored: the script runs out while the box waits.
        RunResult waiting =
            runKhosop(d, {{"KHOSOP_KEYS", "Esc Left x"}, {"KHOSOP_SCREENSHOT", (d / "box.png").string()}});
        EXPECT_EQ(waiting.status, 75);
        Png box = readPng(d / "box.png");
        // The box's face (colour 6) stands inside its frame (168, 88)-(472, 215).
        EXPECT_EQ(box.at(180, 100), 6);
        RunResult done = runKhosop(d, {{"KHOSOP_KEYS", "Esc x Enter"}});
        EXPECT_EQ(done.status, 0) << done.err;
    }
}

TEST(StartUp, EscapeTwiceLeavesWithStatusZeroAndCreatesTheDefaultTest) {
    fs::path d = dirWithPicture("esc_esc");
    RunResult r = runKhosop(d, {{"KHOSOP_KEYS", afterTune("Esc Esc")}});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(d / "TEST1.TST"));
    EXPECT_EQ(fs::file_size(d / "TEST1.TST"), 0u);
}

TEST(StartUp, AnExistingDefaultTestIsLeftAlone) {
    fs::path d = dirWithPicture("existing_test");
    writeFile(d / "test1.tst", "kept");
    RunResult r = runKhosop(d, {{"KHOSOP_KEYS", afterTune("Esc Esc")}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(d / "test1.tst"), "kept");
    EXPECT_FALSE(fs::exists(d / "TEST1.TST"));  // found without regard to case, not made anew
}

// A default test that is there but cannot be opened is not made anew.
TEST(StartUp, ADefaultTestThatCannotBeOpenedIsLeftAsItIs) {
    fs::path d = dirWithPicture("unopenable_test");
    const std::string kept(1861, 'k');
    writeFile(d / "TEST1.TST", kept);
    RunResult r = runKhosop(d, {{"KHOSOP_KEYS", afterTune("Esc Esc")}, {"KHOSOP_FAULTS", "open:TEST1.TST:2:2"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(readFile(d / "TEST1.TST"), kept);
}

TEST(StartUp, ADefaultTestWithoutReadPermissionIsLeftAsItIs) {
    if (geteuid() == 0) GTEST_SKIP() << "run as root, who reads a file of mode 200 all the same";
    fs::path d = dirWithPicture("write_only_test");
    const std::string kept(1861, 'k');
    writeFile(d / "TEST1.TST", kept);
    fs::permissions(d / "TEST1.TST", fs::perms::owner_write);
    RunResult r = runKhosop(d, {{"KHOSOP_KEYS", afterTune("Esc Esc")}});
    fs::permissions(d / "TEST1.TST", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(readFile(d / "TEST1.TST"), kept);
}

// Pipes by the program's own names are refused at once (access denied), so
// nothing waits on them; a dangling link is not followed out of the directory.
TEST(StartUp, PipesAndLinksByTheProgramsNamesNeitherHangNorLeadOut) {
    struct Case {
        const char* pipe;  // made a pipe, or nullptr
        const char* keys;
        int status;
    } cases[] = {{"TEST1.TST", "Esc Esc", 0}, {"HELP.TXT", "F1 Enter Esc Esc", 0}, {"TITLE2.FIG", "", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pipe);
        fs::path d = dirWithPicture("pipes");
        if (std::string(c.pipe) == "TITLE2.FIG") fs::remove(d / "TITLE2.FIG");
        ASSERT_EQ(mkfifo((d / c.pipe).c_str(), 0644), 0);
        RunResult r = runKhosop(d, {{"KHOSOP_KEYS", afterTune(c.keys)}});
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        if (c.status != 0) {
            EXPECT_EQ(r.out.rfind("Runtime error 5 at reset TITLE2.FIG", 0), 0u) << r.out;
        }
        EXPECT_TRUE(fs::is_fifo(d / c.pipe));
    }
    fs::path d = dirWithPicture("dangling");
    const fs::path outside = d.string() + ".outside";
    fs::remove(outside);
    fs::create_symlink(outside, d / "TEST1.TST");
    RunResult r = runKhosop(d, {{"KHOSOP_KEYS", afterTune("Esc Esc")}});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out.rfind("Runtime error 5 at rewrite TEST1.TST", 0), 0u) << r.out;
    EXPECT_FALSE(fs::exists(outside));
    fs::remove(outside);
}

TEST(StartUp, BadArgumentsNeverCrash) {
    fs::path d = dirWithPicture("arguments");
    for (std::string arg : {"abc", "-5", "99999999999999999999", "", "3x"}) {
        SCOPED_TRACE(arg);
        RunResult r = runKhosop(d, {{"KHOSOP_KEYS", "wait:80000 Esc Esc"}}, {arg});
        EXPECT_EQ(r.status, 0);
    }
}

TEST(StartUp, BadSettingsStopWithStatusTwoNamingThem) {
    fs::path d = dirWithPicture("settings");
    struct Case {
        const char* variable;
        const char* value;
    } cases[] = {{"KHOSOP_HOST", "telnet"},
                 {"KHOSOP_ADAPTER", "cga"},
                 {"KHOSOP_KEYS", "Bogus-Key"},
                 {"KHOSOP_TIME", "yesterday"},
                 {"KHOSOP_FAULTS", "open:X.TST:zz:1"},
                 {"KHOSOP_IDLE_MS", "many"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.variable);
        RunResult r = runKhosop(d, {{c.variable, c.value}});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.variable), std::string::npos) << r.err;
    }
}

// The menu: the highlighted item is a sunken panel on the colour adapter, so
// its top-left edge shows the dark colour 8 where a raised panel shows 15.
TEST(MainMenu, ArrowsMoveTheHighlightAndWrapBothWays) {
    fs::path d = dirWithPicture("menu_arrows");
    struct Case {
        const char* keys;
        int item;
    } cases[] = {{"", 1},          {"Right", 2}, {"Right Right", 3}, {"Right Right Right", 1}, {"Left", 3},
                 {"Left Left", 2}, {"KP6", 2},   {"KP4", 3},         {"Up Down x Tab", 1}};
    const int left[] = {0, 0, 262, 535};
    for (auto& c : cases) {
        SCOPED_TRACE(c.keys);
        fs::path shot = d / "menu.png";
        RunResult r = runKhosop(d, {{"KHOSOP_KEYS", afterTune(c.keys)}, {"KHOSOP_SCREENSHOT", shot.string()}});
        EXPECT_EQ(r.status, 75);
        Png png = readPng(shot);
        for (int item = 1; item <= 3; ++item)
            EXPECT_EQ(png.at(left[item] + 1, 38), item == c.item ? 8 : 15) << "item " << item;
    }
}

TEST(MainMenu, EnterOnLeaveAndEscBothAskFirst) {
    fs::path d = dirWithPicture("menu_leave");
    // Enter in the confirmation stays; the menu then opens on the same item.
    struct Case {
        const char* keys;
        int status;
    } cases[] = {{"Right Right Enter Esc", 0},
                 {"Esc Esc", 0},
                 {"Esc Enter Esc Esc", 0},
                 {"Esc x y Left", 75},
                 {"Right Right Enter Enter", 75}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(runKhosop(d, {{"KHOSOP_KEYS", afterTune(c.keys)}}).status, c.status);
    }
}

TEST(MainMenu, MonochromeHighlightIsTheInvertedItem) {
    fs::path d = dirWithPicture("menu_mono");
    fs::path plain = d / "plain.png", lit = d / "lit.png";
    runKhosop(d, {{"KHOSOP_ADAPTER", "hercules"},
                  {"KHOSOP_KEYS", afterTune("shot:" + plain.string() + " Right")},
                  {"KHOSOP_SCREENSHOT", lit.string()}});
    Png a = readPng(plain), b = readPng(lit);
    ASSERT_EQ(a.width, 720);
    ASSERT_EQ(a.height, 348);
    // Item 1 (screen x 40..145) went back to plain and item 2 (302..418) was
    // inverted, so both differ between the pictures by exactly the inversion.
    for (auto [from, to] : {std::pair{40, 145}, std::pair{302, 418}})
        for (int x = from; x <= to; x += 3)
            for (int y = 37; y <= 64; y += 3) EXPECT_EQ(b.at(x, y), 15 - a.at(x, y)) << x << "," << y;
    // The rest of the item row is the same in both.
    EXPECT_EQ(a.at(200, 50), b.at(200, 50));
}

// A tone log or a screenshot the run cannot write (a full disk, a folder that
// is not there) is said on standard error, and the run ends with status 74
// whatever its own end, so that a lost output is never taken for a pass.
TEST(StartUp, AnOutputThatCannotBeWrittenIsSaidAndEndsWithStatus74) {
    struct Case {
        const char* variable;
        std::map<std::string, std::string> env;
    };
    const Case cases[] = {
        {"KHOSOP_TONES", {{"KHOSOP_TONES", "/dev/full"}}},
        {"KHOSOP_SCREENSHOT", {{"KHOSOP_SCREENSHOT", "/dev/full"}}},
        {"KHOSOP_SCREENSHOT", {{"KHOSOP_SCREENSHOT", "no/such/folder/s.png"}}},
        {"shot", {{"KHOSOP_KEYS", afterTune("shot:/dev/full Esc Esc")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env.begin()->second);
        fs::path d = dirWithPicture("lost_output");
        auto env = c.env;
        env.emplace("KHOSOP_KEYS", afterTune("Esc Esc"));
        RunResult r = runKhosop(d, env);
        EXPECT_EQ(r.status, 74) << r.err;
        EXPECT_NE(r.err.find(std::string("khosop: ") + c.variable + ": cannot write"), std::string::npos) << r.err;
    }
}

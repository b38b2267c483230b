// Whole runs of the program with another program's step done, every time, in
// the gap between two of its file calls (a preloaded library does it at the
// chosen open): nothing is lost and nothing crashes.
#include <gtest/gtest.h>

#include <optional>

#include "support/png_read.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Just before the at-th open of name, the file `later` (nullopt: none, the
// name is removed) takes its place.
RunResult runSwapping(const fs::path& d, const std::string& name, int at, const std::optional<std::string>& later,
                      std::map<std::string, std::string> env) {
    env["LD_PRELOAD"] = KHOSOP_SWAP_AT_OPEN;
    env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    env["KHOSOP_SWAP_NAME"] = name;
    env["KHOSOP_SWAP_AT"] = std::to_string(at);
    env["KHOSOP_SWAP_FROM"] = "";
    if (later) {
        writeFile(d / "LATER.BIN", *later);
        env["KHOSOP_SWAP_FROM"] = (d / "LATER.BIN").string();
    }
    return runKhosop(d, env);
}

// A title picture of the right size whose every row record holds this byte
// as pixel data, and this record header.
std::string titlePicture(char pixels, uint16_t widthLess1) {
    std::string s = blankTitlePicture();
    for (std::size_t row = 0; row < 112; ++row) {
        std::size_t at = 42 + row * 134;
        s[at] = static_cast<char>(widthLess1 & 0xFF);
        s[at + 1] = static_cast<char>(widthLess1 >> 8);
        std::fill(s.begin() + static_cast<std::ptrdiff_t>(at + 4), s.begin() + static_cast<std::ptrdiff_t>(at + 134),
                  pixels);
    }
    return s;
}

}  // namespace

// Start-up makes TEST1.TST only when there is none: one that the teacher's
// tool, a copy or another PC puts there after start-up looked for it (just
// before it is created) keeps every byte.
TEST(Races, ATestFileThatAppearsWhileStartUpMakesOneIsLeftAsItIs) {
    fs::path d = scratchDir("race_test1");
    writeFile(d / "TITLE2.FIG", blankTitlePicture());
    const std::string written = std::string(1866, 'x');
    RunResult r = runSwapping(d, "TEST1.TST", 2, written, {{"KHOSOP_KEYS", "wait:12000 Esc Esc"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(fs::file_size(d / "TEST1.TST"), written.size());
    EXPECT_EQ(readFile(d / "TEST1.TST"), written);
}

// The title picture drawn is the one whose records were looked at, whatever
// takes its name after the look: a corrupt one (records that claim more
// pixels than they hold) or merely another.
TEST(Races, TheTitlePictureDrawnIsTheOneLookedAt) {
    struct Case {
        const char* what;
        std::string later;
    };
    const Case cases[] = {
        {"records claiming 65536 pixels", titlePicture('\xFF', 0xFFFF)},
        {"another good picture", titlePicture('\xFF', 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path d = scratchDir("race_title");
        writeFile(d / "TITLE2.FIG", blankTitlePicture());
        // Opens: the size, the records' look, then (were it opened again) the drawing.
        RunResult r = runSwapping(d, "TITLE2.FIG", 3, c.later,
                                  {{"KHOSOP_KEYS", "wait:12000"}, {"KHOSOP_SCREENSHOT", (d / "menu.png").string()}});
        ASSERT_EQ(r.status, 75) << r.out << r.err;
        Png menu = readPng(d / "menu.png");
        for (int y = 120; y < 232; y += 37)
            for (int x = 198; x < 450; x += 50) EXPECT_EQ(menu.at(x, y), 0) << x << "," << y;
    }
}

// The help text and the test file are read from the one open that found
// them: one removed after it was found is still shown, never a run-time error.
TEST(Races, AHelpTextOrTestFileRemovedOnceFoundIsStillRead) {
    struct Case {
        const char* name;
        int at;  // its open after the one that finds it
        const char* keys;
    };
    const Case cases[] = {
        {"HELP.TXT", 2, "wait:12000 F1"},
        {"TEST1.TST", 3, "wait:12000 Enter"},  // after start-up's and the test run's look
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path d = scratchDir("race_found");
        copyDemoFiles(d);
        fs::copy_file(d / "MATH.TST", d / "TEST1.TST", fs::copy_options::overwrite_existing);
        RunResult r = runSwapping(d, c.name, c.at, std::nullopt, {{"KHOSOP_KEYS", c.keys}});
        EXPECT_EQ(r.status, 75) << r.out << r.err;
        EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << r.out;
    }
}

// A current directory without a path (removed while the program starts in
// it, or a network folder gone stale) never aborts the program: it starts
// there, and what it cannot do there is its run-time error.
TEST(Races, ACurrentDirectoryWithoutAPathIsNoAbort) {
    const std::string program = (fs::path(KHOSOP_BUILD_DIR) / "khosop").string();
    const std::map<std::string, std::string> leave = {{"KHOSOP_HOST", "headless"},
                                                      {"KHOSOP_KEYS", "wait:12000 Esc Esc"}};
    {
        SCOPED_TRACE("removed");
        fs::path d = scratchDir("race_removed");
        fs::create_directory(d / "gone");
        RunResult r = runProcess("/bin/sh", d, {"-c", "cd gone && rmdir ../gone && exec \"$0\"", program}, leave);
        EXPECT_EQ(r.out.rfind("Runtime error " + std::to_string(r.status) + " at ", 0), 0u) << r.out << r.err;
        EXPECT_NE(r.status, 0);
        EXPECT_LT(r.status, 128) << r.err;
    }
    {
        SCOPED_TRACE("stale");
        fs::path d = scratchDir("race_stale");
        writeFile(d / "TITLE2.FIG", blankTitlePicture());
        auto env = leave;
        env["LD_PRELOAD"] = KHOSOP_SWAP_AT_OPEN;
        env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
        env["KHOSOP_GETCWD_ERRNO"] = "116";  // ESTALE
        RunResult r = runProcess(program, d, {}, env);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
}

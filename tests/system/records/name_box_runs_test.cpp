// The learner's name box in whole runs: shown only when recording is on,
// between the load notice and the first question; Esc goes back to the menu.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graph.h"
#include "records/name_box.h"
#include "support/graph_fixture.h"
#include "support/png_read.h"
#include "support/run_program.h"
#include "testrun/attempt.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

namespace fs = std::filesystem;

namespace {

std::string question(const std::string& text, char key) { return questionRecord(text, 3, std::string_view(&key, 1)); }

class NameBoxRun : public ::testing::TestWithParam<bool> {
protected:
    fs::path dir;
    bool hercules() const { return GetParam(); }

    void SetUp() override { startTestGraphics(hercules()); }

    void prepare(const std::string& name) {
        dir = scratchDir(name + (hercules() ? "_mono" : "_colour"));
        writeFile(dir / "TITLE2.FIG", blankTitlePicture());
        writeFile(dir / "TEST1.TST", question("First", 'A') + question("Second", 'B'));
    }
    std::string shot(const std::string& name) const { return "shot:" + (dir / (name + ".png")).string(); }
    Png png(const std::string& name) const { return readPng(dir / (name + ".png")); }
    RunResult run(const std::string& keys, std::map<std::string, std::string> env = {}) {
        env["KHOSOP_KEYS"] = "Esc " + keys;
        env["KHOSOP_ADAPTER"] = hercules() ? "hercules" : "vga";
        return runKhosop(dir, env);
    }
    uint8_t at(const Png& p, int x, int y) const { return p.at(x + (hercules() ? 40 : 0), y); }

    // The box's title bar: colour 14 (white on the monochrome adapter) at its left end.
    bool boxShown(const Png& p) const {
        for (int y = 101; y <= 125; ++y)
            for (int x = 116; x <= 160; ++x)
                if (at(p, x, y) != (hercules() ? 15 : 14)) return false;
        return true;
    }
    // The run's frame and header bar for question 1 across the top.
    bool questionShown(const Png& p) const {
        clearView();
        drawQuestionFrame("TEST1.TST", 1);
        for (int y = 0; y <= 36; ++y)
            for (int x = 0; x < 640; ++x)
                if (at(p, x, y) != layoutPixel(0, x, y)) return false;
        return true;
    }
    // The field as the screenshot shows it, against the name drawn here.
    std::vector<uint8_t> field(const Png& p) const {
        std::vector<uint8_t> v;
        for (int y = NameFieldTop + 1; y < NameFieldBottom; ++y)
            for (int x = NameFieldLeft + 1; x < NameFieldRight; ++x) v.push_back(at(p, x, y));
        return v;
    }
    std::vector<uint8_t> fieldOf(TextView name) const {
        clearView();
        setWhite();
        drawText(NameFieldX, NameFieldY, name);
        drawCursorBlock(static_cast<int16_t>(NameFieldX + 8 * charset::cellCount(name)), NameFieldY, false);
        std::vector<uint8_t> v;
        for (int y = NameFieldTop + 1; y < NameFieldBottom; ++y)
            for (int x = NameFieldLeft + 1; x < NameFieldRight; ++x) v.push_back(layoutPixel(0, x, y));
        return v;
    }
};

}  // namespace

TEST_P(NameBoxRun, ComesAfterTheNoticeWhenRecordingIsOn) {
    prepare("on");
    fs::create_directory(dir / "RESULTS");
    RunResult r =
        run("Enter " + shot("box") + " ` \"l,=kp\" ` Space \"K.\" " + shot("typed") + " Enter " + shot("first"));
    EXPECT_EQ(r.status, 75) << r.err;
    EXPECT_TRUE(boxShown(png("box")));
    EXPECT_EQ(field(png("typed")), fieldOf(thai("สมชาย K.")));
    Png first = png("first");
    EXPECT_FALSE(boxShown(first));
    EXPECT_TRUE(questionShown(first));
}

TEST_P(NameBoxRun, NoBoxWhenRecordingIsOff) {
    prepare("off");
    RunResult r = run("Enter " + shot("first"));
    EXPECT_EQ(r.status, 75) << r.err;
    EXPECT_TRUE(questionShown(png("first")));
}

// Something named RESULTS that is no folder, and a KHOSOP_RESULTS that names
// nothing: recording is on all the same, so that the attempt is kept.
TEST_P(NameBoxRun, ABadResultsPlaceStillAsksForTheName) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::map<std::string, std::string> env;
    } cases[] = {
        {"file", [](const fs::path& d) { writeFile(d / "RESULTS", "x"); }, {}},
        {"link_to_a_folder",
         [](const fs::path& d) {
             fs::create_directory(d / "real");
             fs::create_directory_symlink(d / "real", d / "RESULTS");
         },
         {}},
        {"fifo", [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "RESULTS").c_str(), 0600), 0); }, {}},
        {"folder_in_lower_case", [](const fs::path& d) { fs::create_directory(d / "results"); }, {}},
        {"missing_KHOSOP_RESULTS", [](const fs::path&) {}, {{"KHOSOP_RESULTS", "/nonexistent/khosop-results"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(std::string("bad_") + c.name);
        c.make(dir);
        RunResult r = run("Enter " + shot("box"), c.env);
        EXPECT_EQ(r.status, 75) << r.err;
        EXPECT_TRUE(boxShown(png("box")));
    }
}

TEST_P(NameBoxRun, EscGoesBackToTheMenuWithoutAnAttempt) {
    prepare("esc");
    fs::create_directory(dir / "RESULTS");
    // Esc at the box; at the menu Enter starts the test again, with its notice and box.
    RunResult r = run("Enter \"Som\" Esc " + shot("menu") + " Enter " + shot("again") + " Esc Esc Esc");
    EXPECT_EQ(r.status, 0) << r.err;
    Png menu = png("menu");
    EXPECT_FALSE(boxShown(menu));
    EXPECT_FALSE(questionShown(menu));
    Png again = png("again");
    EXPECT_TRUE(boxShown(again));
    EXPECT_EQ(field(again), fieldOf(TextView()));
    EXPECT_TRUE(fs::is_empty(dir / "RESULTS"));
}

INSTANTIATE_TEST_SUITE_P(BothAdapters, NameBoxRun, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Hercules" : "Vga"; });

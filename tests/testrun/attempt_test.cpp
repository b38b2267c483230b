// The test run in-process: the boxes, the load notice and the waits for
// Enter, with keys from a fake host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos_internal.h"
#include "graph.h"
#include "shell/shell.h"
#include "support/fake_host.h"
#include "support/graph_fixture.h"
#include "support/run_program.h"
#include "testrun/attempt.h"
#include "ui/charset.h"
#include "ui/font.h"

namespace fs = std::filesystem;

namespace {

// Keeps the page as it stood when the program began a wait of 2000 ms.
class NoticeHost : public FakeHost {
public:
    std::vector<uint8_t> atNotice;
    void waitMs(uint32_t ms) override {
        if (ms == 2000) atNotice = layoutPixels(0);
        FakeHost::waitMs(ms);
    }
};

std::string question(const char* text, const char* key) { return questionRecord(text, 3, key); }

class TestRun : public ::testing::TestWithParam<bool> {
protected:
    NoticeHost* host = nullptr;
    std::vector<uint8_t> strip;
    fs::path dir, previous;

    void SetUp() override {
        auto h = std::make_unique<NoticeHost>();
        host = h.get();
        if (host::installed()) host::uninstall();
        host::install(std::move(h));
        startTestGraphics(GetParam());
        strip.resize(graph::ImageSize(0, 0, graph::GetMaxX(), 90));
        workImage = strip.data();
        dir = scratchDir(std::string("testrun_inprocess_") + (GetParam() ? "mono" : "colour"));
        previous = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(previous);
        workImage = nullptr;
        removeFakeHost();
    }

    void press(uint8_t ch, uint8_t scan = 0) { host->press(ch, scan); }

    // Pixels of the text's colour in a region, against the text drawn alone.
    static std::vector<bool> inkIn(const std::vector<uint8_t>& page, int x1, int y1, int x2, int y2, uint8_t c) {
        std::vector<bool> v;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) v.push_back(page[static_cast<size_t>(y * 640 + x)] == c);
        return v;
    }
    static std::vector<uint8_t> drawnAlone(int16_t x, int16_t y, TextView text, uint8_t colour, uint8_t face) {
        clearView();
        graph::SetFillStyle(graph::SolidFill, face);
        graph::Bar(0, 0, 639, 347);
        setDrawColour(colour);
        drawText(x, y, text);
        auto page = layoutPixels(0);
        clearView();
        return page;
    }
    bool signalled() const {
        for (auto [ms, hz] : host->tones)
            if (hz == 440) return true;
        return false;
    }
};

TEST_P(TestRun, MissingFileBoxWaitsForEnterOnly) {
    // An extended key whose scan code is 13 must not pass for Enter.
    press(0, 13);
    press(27);
    press('y');
    press(13);
    int readsLeftAtEnter = -1;
    host->onRead = [&] {
        if (host->keys.size() == 1) readsLeftAtEnter = countColour(0, 200, 110, 440, 160, monochrome ? 0 : 2);
    };
    runTest(testFile, "NONE.TST");
    EXPECT_TRUE(host->keys.empty());
    EXPECT_TRUE(signalled());
    // The box's face (colour 2 on a colour adapter; black inside on the monochrome one).
    EXPECT_GT(readsLeftAtEnter, 2000);
    EXPECT_EQ(host->clockMs < 2000, true);  // no load notice
}

TEST_P(TestRun, EmptyFileGivesTheNoQuestionsBox) {
    writeFile(dir / "EMPTY.TST", "\r\n");
    press(13);
    runTest(testFile, "EMPTY.TST");
    EXPECT_TRUE(host->keys.empty());
    EXPECT_TRUE(signalled());
    EXPECT_TRUE(host->atNotice.empty());
    EXPECT_GT(countColour(0, 200, 130, 440, 160, monochrome ? 0 : 2), 2000);
}

TEST_P(TestRun, NoticeCountsTheQuestionsThenTheReportWaitsForEnter) {
    writeFile(dir / "THREE.TST", question("first", "B") + question("second", "A") + question("third", "C"));
    // Right, Enter on question 1 (right); leave from question 2; extra keys at the report.
    press(0, 0x4D);
    press(13);
    press(3);
    press('y');
    press(0, 13);
    press('x');
    press(13);
    runTest(testFile, "THREE.TST");
    EXPECT_TRUE(host->keys.empty());
    ASSERT_FALSE(host->atNotice.empty());

    FixedString<40> line(thai("ข้อสอบมีทั้งหมด 3 ข้อ"));
    const uint8_t ink = monochrome ? 15 : 0;
    auto expected = drawnAlone(30, 50, line, ink, monochrome ? 0 : 7);
    EXPECT_EQ(inkIn(host->atNotice, 22, 42, 178, 70, ink), inkIn(expected, 22, 42, 178, 70, ink));
    // The panel's outer ring.
    EXPECT_EQ(host->atNotice[6 * 640 + 100], monochrome ? 15 : 5);
}

// Each key takes the learner 1.5 s: the time of a question is the sum of its
// visits, its leave confirmation (and the 100 ms signal before it) included.
TEST_P(TestRun, EachQuestionsSecondsAreSummedOverItsVisits) {
    writeFile(dir / "TWO.TST", question("first", "A") + question("second", "B"));
    host->onRead = [&] { host->clockMs += 1500; };
    // Q1: Right, Enter; Q2: PgUp; Q1: Enter; Q2: Ctrl-C, n; Q2: Ctrl-C, y; the report's Enter.
    for (auto [ch, scan] : std::vector<std::pair<uint8_t, uint8_t>>{
             {0, 0x4D}, {13, 0}, {0, 0x49}, {13, 0}, {3, 0}, {'n', 0}, {3, 0}, {'y', 0}, {13, 0}})
        press(ch, scan);
    runTest(testFile, "TWO.TST");
    EXPECT_TRUE(host->keys.empty());
    EXPECT_NEAR(questionSeconds[1], 4.5, 1e-9);
    EXPECT_NEAR(questionSeconds[2], 1.5 + 3.1 + 3.1, 1e-9);
}

// A record that waited at the station goes into the results folder when the
// next attempt starts, the new one beside it.
TEST_P(TestRun, AWaitingRecordGoesInWithTheNextAttempt) {
    dos::internal::setStartDirectory(dir);
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    const fs::path pending = dir / "state" / "khosop" / "pending";
    fs::create_directories(pending);
    writeFile(pending / "TEST1_20240305-090000_lab_abcdef.csv", "earlier");
    fs::create_directory(dir / "RESULTS");
    writeFile(dir / "ONE.TST", question("only", "A"));
    press('x', 0x2D);
    press(13, 0x1C);  // the name
    press(3);
    press('y');
    press(13);
    runTest(testFile, "ONE.TST");
    unsetenv("XDG_STATE_HOME");
    EXPECT_TRUE(host->keys.empty());
    EXPECT_TRUE(fs::is_empty(pending));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "RESULTS")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].substr(0, 4), "ONE_");
    EXPECT_EQ(names[1], "TEST1_20240305-090000_lab_abcdef.csv");
    EXPECT_EQ(readFile(dir / "RESULTS" / names[1]), "earlier");
}

INSTANTIATE_TEST_SUITE_P(BothAdapters, TestRun, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Hercules" : "Vga"; });

}  // namespace

// The opening tune as the speaker plays it, read from the headless tone log
// of the real program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

struct Change {
    long ms;
    long hz;
};

std::vector<Change> readTones(const fs::path& path) {
    std::vector<Change> changes;
    std::ifstream in(path);
    Change c{};
    while (in >> c.ms >> c.hz) changes.push_back(c);
    return changes;
}

std::vector<Change> playTune(const std::string& name, const std::vector<std::string>& args) {
    fs::path d = scratchDir(name);
    writeFile(d / "TITLE2.FIG", blankTitlePicture());
    RunResult r =
        runKhosop(d, {{"KHOSOP_KEYS", "wait:90000 Esc Esc"}, {"KHOSOP_TONES", (d / "tones.log").string()}}, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return readTones(d / "tones.log");
}

}  // namespace

TEST(OpeningTune, FirstNoteRangeAndLengthAtFactorOne) {
    std::vector<Change> t = playTune("tune1", {});
    ASSERT_GE(t.size(), 4u);
    // B at 494 Hz for 291 ms, then 42 ms of silence before the next note.
    EXPECT_EQ(t[0].hz, 494);
    EXPECT_EQ(t[1].hz, 0);
    EXPECT_EQ(t[1].ms - t[0].ms, 291);
    // The player's silence, and the 1 ms that its key waiting test costs on
    // the virtual clock before the next note starts.
    EXPECT_EQ(t[2].ms - t[1].ms, 42 + 1);
    long lowest = 100000, highest = 0, end = 0;
    for (const Change& c : t) {
        if (c.hz != 0 && c.ms < 60000) {
            lowest = std::min(lowest, c.hz);
            highest = std::max(highest, c.hz);
        }
    }
    // The last note ends with the speaker off; the tune's last change is its end.
    // The leave confirmation's and the closing screen's signals come after
    // the 90 s wait; the tune is everything before.
    for (const Change& c : t)
        if (c.hz == 0 && c.ms < 60000 && c.ms > end) end = c.ms;
    EXPECT_EQ(lowest, 330);
    EXPECT_EQ(highest, 880);
    EXPECT_EQ(t.back().hz, 0);
    // About 9.9 s in all (the last note's silence and the final rest follow the last change).
    EXPECT_NEAR(static_cast<double>(end - t[0].ms), 9900.0, 300.0);
}

TEST(OpeningTune, ArgumentSlowsEveryDuration) {
    std::vector<Change> one = playTune("tune_f1", {"0"}), seven = playTune("tune_f7", {"6"});
    ASSERT_EQ(one.size(), seven.size());
    EXPECT_EQ(seven[1].ms - seven[0].ms, 2041);  // a quarter note's tone at factor 7
    EXPECT_EQ(seven[2].ms - seven[1].ms, 292 + 1);
    for (size_t i = 0; i < one.size(); ++i) EXPECT_EQ(one[i].hz, seven[i].hz) << i;
}

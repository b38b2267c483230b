// Whole runs of the program with another program's step done, every time, in
// the gap between two of its file calls (a preloaded library does it at the
// chosen open): nothing is lost and nothing crashes.
#include <gtest/gtest.h>

#include <optional>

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

// Random keys over the demo directory: whatever a learner presses, the
// program ends as it should and changes no file but the default test file
// and the write probe.  The seeds are fixed, so a failure comes back.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
        files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? readFile(e.path()) : "<not a file>";
    return files;
}

// A key script of `count` keys: every key the script knows, letters and
// digits more often (they are what file names are made of), the demo's file
// names, Esc seldom (at the menu it ends the run), and now and then a wait.
std::string stormScript(uint32_t seed, int count) {
    static const std::vector<std::string> named = {"Enter", "Tab",  "Space", "Backspace", "Ins",   "Del", "Home",
                                                   "End",   "PgUp", "PgDn",  "Left",      "Right", "Up",  "Down",
                                                   "KP4",   "KP6",  "Enter", "Left",      "Right"};
    // Names of the demo's files, so that the storm gets into its tests too.
    static const std::vector<std::string> names = {"\"MATH\"",  "\"ENGLISH\"",  "\"SCIENCE.TST\"",
                                                   "\"TEST1\"", "\"HELP.TXT\"", "\"TITLE2.FIG\""};
    std::mt19937 random(seed);
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    std::string script = "wait:12000";
    for (int i = 0; i < count; ++i) {
        script += ' ';
        uint32_t kind = below(1000);
        if (kind < 400) script += named[below(static_cast<uint32_t>(named.size()))];
        else if (kind < 700) script += static_cast<char>(below(2) != 0 ? 'A' + below(26) : '0' + below(10));
        else if (kind < 800) script += static_cast<char>('!' + below(94));
        else if (kind < 870) script += "F" + std::to_string(1 + below(10));
        else if (kind < 930) script += std::string("Ctrl-") + static_cast<char>('A' + below(26));
        else if (kind < 975) script += "wait:" + std::to_string(below(3000));
        else if (kind < 995) script += names[below(static_cast<uint32_t>(names.size()))] + " Enter";
        else script += "Esc";
    }
    return script;
}

class KeyStorm : public ::testing::TestWithParam<bool> {};

TEST_P(KeyStorm, EndsCleanlyAndChangesOnlyTheDefaultTestAndTheProbe) {
    const bool hercules = GetParam();
    for (uint32_t seed = 1; seed <= 32; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        fs::path dir = scratchDir("storm");
        copyDemoFiles(dir);
        std::map<std::string, std::string> before = filesIn(dir);
        RunResult r = runKhosop(dir, {{"KHOSOP_KEYS", stormScript(seed, 1500)},
                                      {"KHOSOP_ADAPTER", hercules ? "hercules" : "vga"},
                                      {"KHOSOP_IDLE_MS", "2000"}});
        // 0: the learner left; 75: the script ran out first.
        EXPECT_TRUE(r.status == 0 || r.status == 75) << "status " << r.status << "\n" << r.out << r.err;
        std::map<std::string, std::string> after = filesIn(dir);
        std::vector<std::string> changed;
        for (const auto& [name, bytes] : before)
            if (auto it = after.find(name); it == after.end() || it->second != bytes) changed.push_back(name);
        for (const auto& [name, bytes] : after)
            if (!before.count(name)) changed.push_back(name);
        std::erase_if(changed, [](const std::string& name) { return name == "TEST1.TST" || name == "DUMMY.FIL"; });
        EXPECT_EQ(changed, std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, KeyStorm, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Hercules" : "Vga"; });

}  // namespace

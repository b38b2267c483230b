// A computer room: thirty stations at once on one RESULTS folder, each with
// its learner and its answers; and programs killed while they write their
// records, which leaves whole records only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "system/records/record_csv.h"

namespace fs = std::filesystem;

namespace {

constexpr int Questions = 5;

std::string question(const std::string& text, char key) { return questionRecord(text, 4, std::string_view(&key, 1)); }

// Learner n's answer to question q: 0 (none) .. 4.
int answerOf(int n, int q) { return (n * 7 + q * 3) % 5; }

std::string learnerOf(int n) { return "Learner " + std::to_string(n) + (n % 2 ? " A." : "-B"); }

// The whole attempt of learner n, from the menu to leaving the program.
std::string scriptOf(int n) {
    std::string keys = "Esc Enter \"" + learnerOf(n) + "\" Enter ";
    for (int q = 1; q <= Questions; ++q) {
        for (int k = 0; k < answerOf(n, q); ++k) keys += "Right ";
        keys += q < Questions ? "Enter " : "Ctrl-C y ";
    }
    return keys + "Enter Esc Esc";
}

// A program started in dir, not waited for; it waits at the gate (a pipe,
// when given) until the gate's writing end closes, so that many start at one
// moment.
pid_t start(const fs::path& dir, const std::map<std::string, std::string>& env, const int* gate = nullptr) {
    pid_t pid = fork();
    if (pid == 0) {
        if (gate != nullptr) {
            close(gate[1]);
            char c;
            while (read(gate[0], &c, 1) > 0) {
            }
            close(gate[0]);
        }
        if (chdir(dir.c_str()) != 0) _exit(126);
        int out = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(out, 2);
        unsetenv("KHOSOP_RESULTS");
        for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        execl(KHOSOP_BINARY, KHOSOP_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int statusOf(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> filesIn(const fs::path& d) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool hidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

class Room : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = scratchDir("room");
        writeFile(dir / "TITLE2.FIG", blankTitlePicture());
        std::string test;
        for (int q = 1; q <= Questions; ++q) test += question("Question " + std::to_string(q), "ABCDA"[q - 1]);
        writeFile(dir / "TEST1.TST", test);
        fs::create_directory(dir / "RESULTS");
    }
    std::map<std::string, std::string> envOf(int n) const {
        return {{"KHOSOP_HOST", "headless"},
                {"KHOSOP_KEYS", scriptOf(n)},
                {"XDG_STATE_HOME", (dir / ("state" + std::to_string(n))).string()}};
    }
};

}  // namespace

TEST_F(Room, ThirtyStationsAtOnceLeaveThirtyWholeRecords) {
    constexpr int Stations = 30;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> pids;
    for (int n = 0; n < Stations; ++n) pids.push_back(start(dir, envOf(n), gate));
    close(gate[0]);
    close(gate[1]);  // all of them go
    for (int n = 0; n < Stations; ++n) EXPECT_EQ(statusOf(pids[static_cast<size_t>(n)]), 0) << "station " << n;

    std::vector<std::string> names = filesIn(dir / "RESULTS");
    ASSERT_EQ(names.size(), static_cast<size_t>(Stations));
    std::set<std::string> learners;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(hidden(name)) << "a temporary left behind";
        ReadRecord rec = readRecord(readFile(dir / "RESULTS" / name));
        ASSERT_EQ(rec.error, "");
        // Whose record it is tells which answers it must hold.
        std::smatch m;
        const std::string learner = rec["learner"];
        ASSERT_TRUE(std::regex_match(learner, m, std::regex("Learner ([0-9]+)( A\\.|-B)")));
        const int n = std::stoi(m[1]);
        EXPECT_EQ(learner, learnerOf(n));
        EXPECT_TRUE(learners.insert(learner).second) << "two records of one learner";
        int right = 0;
        for (int q = 1; q <= Questions; ++q) {
            EXPECT_EQ(rec["a" + std::to_string(q)], std::to_string(answerOf(n, q))) << "question " << q;
            right += answerOf(n, q) == std::string("12341").at(static_cast<size_t>(q - 1)) - '0';
        }
        EXPECT_EQ(rec["right"], std::to_string(right));
    }
    EXPECT_EQ(learners.size(), static_cast<size_t>(Stations));
}

// A program killed at each step of writing its record in turn, with names
// taken by rename and by link: the folder holds whole records only, and of
// the temporaries nothing that the report would look at.
TEST_F(Room, KilledAtEveryStepOfWritingLeavesWholeRecordsOnly) {
    for (const char* renameat2 : {"0", "1"}) {
        SCOPED_TRACE(std::string("without renameat2: ") + renameat2);
        fs::remove_all(dir / "RESULTS");
        fs::create_directory(dir / "RESULTS");
        int step = 0;
        for (;; ++step) {
            auto env = envOf(step);
            env["LD_PRELOAD"] = KHOSOP_KILL_AT_STEP;
            env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
            env["KHOSOP_KILL_AT_STEP"] = std::to_string(step);
            env["KHOSOP_NO_RENAMEAT2"] = renameat2;
            const int status = statusOf(start(dir, env));
            if (status == 0) break;  // the writing has no step this far
            ASSERT_EQ(status, 128 + SIGKILL) << "step " << step;
            ASSERT_LT(step, 200) << "no end to the steps";
        }
        EXPECT_GT(step, 8) << "the preloaded library saw the writing";
        int whole = 0;
        for (const std::string& name : filesIn(dir / "RESULTS")) {
            SCOPED_TRACE(name);
            if (hidden(name)) {
                EXPECT_TRUE(std::regex_match(name, std::regex("\\.khosop-[0-9a-f]{12}\\.tmp")))
                    << "only the service's own";
                continue;
            }
            ReadRecord rec = readRecord(readFile(dir / "RESULTS" / name));
            EXPECT_EQ(rec.error, "") << "a torn record";
            whole += rec.error.empty();
        }
        // The runs killed once the record had its name, and the last one, left theirs.
        EXPECT_GE(whole, 1);
        EXPECT_LE(whole, step + 1);
    }
}

// A whole attempt at a 50-question test through the program and the headless
// host, every question visited, beside the same run's start-up and leaving alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "chosen_host.h"
#include "dos.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

namespace {

// A title picture of the right size: the signature and blank rows.
std::string blankPicture() {
    // The leading byte 32 equals the length of the 32-character signature appended next.
    std::string s(1, char(32));
    s += "ZEK_*.FIG  save screen for  ZEK ";
    s += std::string(5, '\0');
    // 134 is the size of a row appended below (2 + 132 bytes), and 111 is one less than the 112
    // rows.
    s += {char(134), char(0), char(111), char(0)};
    for (int i = 0; i < 112; ++i) s += std::string{char(255), char(0)} + std::string(132, '\0');
    return s;
}

std::string fiftyQuestions() {
    std::string s;
    for (int q = 1; q <= 50; ++q) {
        // Ten lines make a record: the question, a blank, four choices, three blanks and the key
        // line. The key is 'A' + q % 4, so question 1 gets B and question 4 gets A.
        s += "Question " + std::to_string(q) + "\r\n\r\nA. one\r\nB. two\r\nC. three\r\nD. four\r\n\r\n\r\n\r\n";
        s += static_cast<char>('A' + q % 4);
        s += "\r\n";
    }
    return s;
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before a
// run opens the file. Binary mode keeps CR LF as written.
void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

void runScript(benchmark::State& state, const std::string& keys) {
    fs::path dir = fs::temp_directory_path() / "khosop_attempt_bench";
    fs::create_directories(dir);
    write(dir / "TITLE2.FIG", blankPicture());
    write(dir / "TEST1.TST", fiftyQuestions());
    fs::path before = fs::current_path();
    fs::current_path(dir);
    setenv("KHOSOP_HOST", "headless", 1);
    setenv("KHOSOP_KEYS", keys.c_str(), 1);
    char name[] = "khosop";
    char* argv[] = {name, nullptr};
    for (auto _ : state) {
        int status = host::runChosen(1, argv, runShell, host::loadWindowHost);
        if (status != 0) state.SkipWithError("the run did not end with status 0");
    }
    // Leave the folder before removing it; the saved path also gives the next benchmark its
    // starting directory.
    fs::current_path(before);
    fs::remove_all(dir);
}

void BM_StartUpAndLeave(benchmark::State& state) { runScript(state, "Esc Esc Esc"); }
BENCHMARK(BM_StartUpAndLeave)->Unit(benchmark::kMillisecond);

void BM_FiftyQuestionAttempt(benchmark::State& state) {
    std::string keys = "Esc Enter";
    for (int q = 1; q <= 50; ++q) keys += " Right Right PgDn";
    keys += " Ctrl-C y Enter Esc Esc";
    runScript(state, keys);
}
BENCHMARK(BM_FiftyQuestionAttempt)->Unit(benchmark::kMillisecond);

}  // namespace

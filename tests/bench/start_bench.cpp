// A whole headless run of the program against starting /bin/true, each the
// time from the spawn to the end of the process: the title, a test of 50
// questions answered through the key script, and its report.  Beside it, the
// least C++ program, linked as the program is, against the same.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

extern char** environ;

namespace {

// Spawns the program in the folder with the environment given; its exit status.
int run(const std::string& program, const std::vector<std::string>& env) {
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder with the demo's title picture and a test of 50 questions.
fs::path stationFolder() {
    std::string tmpl = (fs::temp_directory_path() / "khosop-start-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return {};
    fs::path dir = tmpl;
    fs::copy_file(fs::path(KHOSOP_DEMO_DIR) / "TITLE2.FIG", dir / "TITLE2.FIG");
    std::ofstream test(dir / "TEST1.TST", std::ios::binary);
    for (int q = 1; q <= 50; ++q) {
        test << "Question " << q << "\r\n\r\nA. one\r\nB. two\r\nC. three\r\nD. four\r\n\r\n\r\n\r\n";
        test << "ABCD"[q % 4] << "\r\n";
    }
    return dir;
}

void BM_RunHeadless50(benchmark::State& state) {
    const fs::path dir = stationFolder();
    if (dir.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    // Stop the tune, take the test, answer each question, finish, and leave
    // from the report and the menu.
    std::string keys = "Esc Enter ";
    for (int q = 1; q <= 50; ++q) keys += "Right Enter ";
    keys += "Ctrl-C y Enter Esc Esc";
    const std::vector<std::string> env = {"KHOSOP_HOST=headless", "KHOSOP_KEYS=" + keys, "TZ=UTC",
                                          "XDG_STATE_HOME=" + (dir / "state").string()};
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    for (auto _ : state)
        if (run(KHOSOP_PROGRAM, env) != 0) state.SkipWithError("the program did not end well");
    fs::current_path(before);
    fs::remove_all(dir);
    state.SetLabel("vs BM_RunTrue");
}
BENCHMARK(BM_RunHeadless50)->Unit(benchmark::kMillisecond)->UseRealTime();

// A C++ program that does nothing, linked with the libraries the program
// links: what the dynamic loader and the C++ library cost any such start.
void BM_RunLeastCxx(benchmark::State& state) {
    for (auto _ : state)
        if (run(KHOSOP_LEAST_CXX, {}) != 0) state.SkipWithError("the least C++ program did not end well");
    state.SetLabel("vs BM_RunTrue");
}
BENCHMARK(BM_RunLeastCxx)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RunTrue(benchmark::State& state) {
    for (auto _ : state)
        if (run("/bin/true", {}) != 0) state.SkipWithError("/bin/true did not end well");
}
BENCHMARK(BM_RunTrue)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

/*
 * Runs programs as child processes and prepares the files they work on, for tests that judge a
 * whole run by its exit status, output and screenshot. The launchers are layered: shoot adds the
 * script and picture settings, runKhosop the headless defaults, and runProcess does the fork and
 * waits for the end. The remaining helpers make a directory for each test and write input files
 * byte for byte.
 */
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

// Output goes to files rather than pipes, so the parent can simply wait, however much the child
// prints. The child opens those files after its chdir, so dir should be absolute.
RunResult runProcess(const std::string& program, const fs::path& dir, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, const std::vector<std::string>& unset) {
    fs::create_directories(dir);
    fs::path outFile = dir / (".run." + std::to_string(getpid()) + ".out");
    fs::path errFile = dir / (".run." + std::to_string(getpid()) + ".err");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        // Removal comes before setting, so a name in both lists ends up with its value from env.
        for (const std::string& name : unset) unsetenv(name.c_str());
        for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // _exit skips the exit handlers and stdio buffers that the child inherited from the test
        // process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    // Death by a signal is reported the shell's way: SIGABRT, 6, gives 134.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return r;
}

RunResult runKhosop(const fs::path& dir, const std::map<std::string, std::string>& env,
                    const std::vector<std::string>& args) {
    std::map<std::string, std::string> all = env;
    // emplace keeps an entry that is already there, so a caller's own value wins over these
    // defaults.
    all.emplace("KHOSOP_HOST", "headless");
    // A teacher's own setting must not turn recording on in the tests, nor
    // may a run send on the records that wait at this machine.
    all.emplace("XDG_STATE_HOME", (dir / ".state").string());
    return runProcess(KHOSOP_BINARY, dir, args, all, {"KHOSOP_RESULTS"});
}

Shot shoot(const fs::path& dir, const std::string& keys, bool hercules, std::map<std::string, std::string> env) {
    fs::path picture = dir / "screen.png";
    // Without this, a run that writes no screenshot would be judged by the previous run's picture.
    fs::remove(picture);
    env["KHOSOP_KEYS"] = keys;
    env["KHOSOP_SCREENSHOT"] = picture.string();
    env["KHOSOP_ADAPTER"] = hercules ? "hercules" : "vga";
    Shot s;
    s.run = runKhosop(dir, env);
    s.png = readPng(picture);
    s.hercules = hercules;
    return s;
}

fs::path scratchDir(const std::string& name) {
    // Under a folder of the running test's own (a short one: the DOS layer
    // takes paths of at most 79 characters), since ctest runs tests side by side.
    fs::path p = fs::path(KHOSOP_BUILD_DIR) / "scratch";
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        // The mask keeps eight hex digits, so the folder name stays short however long the test's
        // name is.
        std::size_t h = std::hash<std::string>{}(std::string(test->test_suite_name()) + "." + test->name());
        char id[12];
        std::snprintf(id, sizeof id, "%08zx", h & 0xFFFFFFFFu);
        p /= id;
    }
    p /= name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

std::string questionRecord(std::string_view text, int options, std::string_view key) {
    static const char* const names[] = {"one", "two", "three", "four", "five"};
    std::string s = std::string(text) + "\r\n\r\n";
    for (int o = 0; o < options; ++o) s += std::string(1, static_cast<char>('A' + o)) + ". " + names[o] + "\r\n";
    for (int line = 3 + options; line <= 9; ++line) s += "\r\n";
    return s + std::string(key) + "\r\n";
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string blankTitlePicture() {
    std::string s;
    s += char(32);
    s += "ZEK_*.FIG  save screen for  ZEK ";
    s += std::string(5, '\0');
    s += char(134);
    s += char(0);
    s += char(111);
    s += char(0);
    // Each row is 1 + 1 + 2 + 130 = 134 bytes; with the 42 bytes before them the picture comes to
    // 15050.
    for (int i = 0; i < 112; ++i) {
        s += char(255);
        s += char(0);
        s += std::string(2, '\0');
        s += std::string(130, '\0');
    }
    return s;
}

void copyDemoFiles(const fs::path& dir) {
    fs::path demo = fs::path(KHOSOP_BUILD_DIR) / "demo";
    for (auto& e : fs::directory_iterator(demo))
        if (e.is_regular_file())
            fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
}

// Many starts of the program in one folder while its files change under it:
// the title picture, the help text and the test files are swapped by rename
// (good versions, corrupt ones, or none at all) in a loop, and the teacher's
// tool rewrites test files there.  Every start ends as the program may end,
// with status 0 or its own run-time error line, never with a signal or a
// sanitizer's report (the sanitizer build runs this test too).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int Starts = 300;

// With its files as they are when it starts, each path of the program
// through these keys ends it: the help and back, a test's first two
// questions, its end and report, and leaving; where the test file has no
// questions, its box and back to the menu instead.  Esc Enter at the menu
// asks whether to leave and stays.
constexpr const char* Keys = "wait:12000 F1 Esc Enter Enter Ctrl-C y Enter Esc Enter Esc Esc Esc";

// Bytes that follow no format, the same each run.
std::string noise(std::size_t size, uint32_t seed) {
    std::string s(size, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return s;
}

std::string repeated(const std::string& s, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += s;
    return all;
}

// One of the program's files and the versions it is given; nullopt: none.
struct File {
    std::string name;
    std::vector<std::optional<std::string>> versions;
};

std::vector<File> filesOfTheSoak() {
    const fs::path demo = fs::path(KHOSOP_BUILD_DIR) / "demo";
    const std::string title = readFile(demo / "TITLE2.FIG"), help = readFile(demo / "HELP.TXT"),
                      test = readFile(demo / "TEST1.TST"), math = readFile(demo / "MATH.TST");
    // Each row record of the picture claiming 65536 pixels of its 130 bytes.
    std::string claiming = title;
    for (std::size_t at = 42; at + 2 <= claiming.size(); at += 134) claiming[at] = claiming[at + 1] = '\xFF';
    return {
        {"TITLE2.FIG",
         {title, title.substr(0, title.size() / 2 + 1), claiming, noise(title.size(), 1), "", std::nullopt}},
        {"HELP.TXT",
         {help, help.substr(0, help.size() * 2 / 3 + 1), noise(help.size(), 2), repeated(help, 20), "", std::nullopt}},
        {"TEST1.TST",
         {test, math, test.substr(0, test.size() / 2 + 1), noise(test.size(), 3), std::string(test.size(), '\0'), help,
          repeated(test, 40), "", std::nullopt}},
        {"MATH.TST", {math, noise(math.size(), 4), std::nullopt}},
    };
}

// The environment of this process without the program's settings, and these.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("KHOSOP_", 0) != 0 && entry.rfind("XDG_STATE_HOME=", 0) != 0) env.push_back(entry);
    }
    env.insert(env.end(), settings.begin(), settings.end());
    return env;
}

// Runs a program in dir, its output into out and err, and gives its status
// as runProcess does.  posix_spawn runs nothing of ours in the child, so the
// other threads of this test cannot leave it holding their locks.
int run(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
        const std::vector<std::string>& env, const fs::path& out, const fs::path& err) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -failed;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Puts a version of a file in place by rename (from the stage folder, where
// it is written first), or takes the name away.
void put(const fs::path& dir, const fs::path& stage, const std::string& who, const File& file,
         const std::optional<std::string>& version) {
    const fs::path staged = stage / (who + "." + file.name);
    if (version) {
        writeFile(staged, *version);
        std::rename(staged.c_str(), (dir / file.name).c_str());
    } else {
        std::rename((dir / file.name).c_str(), staged.c_str());
    }
}

bool sanitizerSpoke(const std::string& text) {
    return text.find("Sanitizer") != std::string::npos || text.find("runtime error") != std::string::npos;
}

// What is wrong with a start's end: nothing when it is one the program or
// the headless host documents.  Status 0 and nothing said (or the title
// picture's name said not found: it went between start-up's look and its
// drawing); the program's run-time error N, its one line and status N; or
// the key script's end, when a file changed between two keys sent the run
// another way (an empty test's box at the first Enter, its first question
// at the next).
std::string wrongEnd(int status, const std::string& out, const std::string& err) {
    const bool normal = status == 0 && (out.empty() || out == "\nfile TITLE2.FIG not found\n\n") && err.empty();
    const bool runtimeError = status > 0 && status < 128 &&
                              out.rfind("Runtime error " + std::to_string(status) + " at ", 0) == 0 &&
                              out.find('\n') == out.size() - 1 && err.empty();
    const bool scriptEnded = status == 75 && out.empty() && err == "key script ended\n";
    if (normal || runtimeError || scriptEnded) return "";
    return "status " + std::to_string(status) + ", standard output: [" + out + "], standard error: [" + err + "]";
}

}  // namespace

TEST(Soak, StartsWhileItsFilesAreSwappedAndRewrittenEndAsTheProgramMay) {
    const fs::path dir = scratchDir("soak"), stage = scratchDir("soak_stage"), logs = scratchDir("soak_logs");
    copyDemoFiles(dir);
    const std::vector<File> files = filesOfTheSoak();

    // The tool's inputs: two good sources, one with a character the font
    // lacks (nothing is written), and the help text, which as a test has
    // errors and is written only when forced.
    const fs::path sources = fs::path(KHOSOP_SOURCE_DIR) / "data" / "source";
    writeFile(stage / "lacking.txt", "What is this? \xF0\x9F\x98\x80\n\na. one\nb. two\n\n\n\n\n\na\n");
    const std::vector<std::vector<std::string>> encodes = {
        {(sources / "ENGLISH.TST.txt").string(), (dir / "ENGLISH.TST").string()},
        {(sources / "MATH.TST.txt").string(), (dir / "TEST1.TST").string()},
        {(stage / "lacking.txt").string(), (dir / "TEST1.TST").string()},
        {(sources / "HELP.TXT.txt").string(), (dir / "ENGLISH.TST").string(), "--force"},
    };
    const std::string tool = std::string(KHOSOP_BUILD_DIR) + "/khosop-tst";
    const std::vector<std::string> toolEnv = environmentWith({});

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0}, encoded{0};
    std::mutex problemLock;
    std::string toolProblem;
    // Until the last start has ended: file after file, each time a version
    // picked at random (the same sequence every run).
    std::thread swapper([&] {
        uint32_t pick = 7;
        for (std::size_t n = 0; !stop; ++n) {
            const File& f = files[n % files.size()];
            pick = pick * 1103515245u + 12345u;
            put(dir, stage, "swap", f, f.versions[(pick >> 16) % f.versions.size()]);
            ++swaps;
        }
    });
    std::thread rewriter([&] {
        for (std::size_t n = 0; !stop; ++n) {
            std::vector<std::string> args = {"encode"};
            const auto& e = encodes[n % encodes.size()];
            args.insert(args.end(), e.begin(), e.end());
            const int s = run(tool, args, logs, toolEnv, logs / "tool.out", logs / "tool.err");
            const std::string err = readFile(logs / "tool.err");
            if (s < 0 || s > 2 || sanitizerSpoke(err)) {
                const std::lock_guard<std::mutex> hold(problemLock);
                if (toolProblem.empty()) toolProblem = e[0] + ": status " + std::to_string(s) + ", " + err;
            }
            ++encoded;
        }
    });
    struct Join {
        std::atomic<bool>& stop;
        std::thread& a;
        std::thread& b;
        ~Join() {
            stop = true;
            a.join();
            b.join();
        }
    };

    {
        const Join join{stop, swapper, rewriter};
        const std::string program = KHOSOP_BINARY;
        std::map<int, int> ends;  // how many starts ended with each status
        for (int i = 0; i < Starts; ++i) {
            // Each start begins with a version of each file chosen here, which
            // the loop above then changes while it runs.
            for (const File& f : files)
                put(dir, stage, "start", f, f.versions[static_cast<std::size_t>(i) % f.versions.size()]);
            const std::vector<std::string> env =
                environmentWith({"KHOSOP_HOST=headless", std::string("KHOSOP_KEYS=") + Keys,
                                 std::string("KHOSOP_ADAPTER=") + (i % 2 == 0 ? "vga" : "hercules"),
                                 "XDG_STATE_HOME=" + (logs / "state").string()});
            const int status = run(program, {}, dir, env, logs / "khosop.out", logs / "khosop.err");
            ++ends[status];
            ASSERT_EQ(wrongEnd(status, readFile(logs / "khosop.out"), readFile(logs / "khosop.err")), "")
                << "start " << i + 1 << " of " << Starts;
        }
        std::string told;
        for (const auto& [status, count] : ends) told += std::to_string(status) + ":" + std::to_string(count) + " ";
        RecordProperty("ends", told);
    }
    RecordProperty("swaps", static_cast<int>(swaps));
    RecordProperty("encodes", static_cast<int>(encoded));
    EXPECT_EQ(toolProblem, "");
}

// The real program in a real window: started on a virtual X display, driven
// with synthetic key presses, it must leave cleanly; without a display it
// must say so and stop.
#include "support/run_program.h"
#include "platform/host/window/virtual_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Runs a shell command with DISPLAY set; returns its first line of output.
std::string commandLine(const std::string& display, const std::string& command) {
    std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    FILE* pipe = popen(full.c_str(), "r");
    std::string line;
    if (pipe == nullptr) return line;
    for (int c; (c = std::fgetc(pipe)) != EOF && c != '\n';) line += static_cast<char>(c);
    while (std::fgetc(pipe) != EOF) {
    }
    pclose(pipe);
    return line;
}

// The program with the window host, in dir, its output in out.txt and err.txt.
// Variables mapped to "" are removed from its environment.
struct Program {
    pid_t pid = -1;
    bool done = false;
    int status = -1;

    Program(const fs::path& dir, const std::map<std::string, std::string>& env) {
        pid = fork();
        if (pid != 0) return;
        if (chdir(dir.c_str()) != 0) _exit(126);
        dup2(open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        setenv("KHOSOP_HOST", "window", 1);
        // A sound device that needs no sound server: the samples go to a file.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "speaker.raw", 1);
#if defined(__SANITIZE_ADDRESS__)
        // What the system's libraries keep until exit is theirs: SDL's D-Bus
        // connection, and Mesa, kept out by drawing without OpenGL.
        setenv("LSAN_OPTIONS", "suppressions=lsan.supp", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
#endif
        for (const auto& [name, value] : env) {
            if (value.empty()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
        execl(KHOSOP_BINARY, KHOSOP_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() {
        if (pid > 0 && !poll()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    bool poll() {
        if (done) return true;
        int s = 0;
        if (waitpid(pid, &s, WNOHANG) == pid) {
            done = true;
            status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        }
        return done;
    }
    // Waits at most `limit` for the end, a guard against a hang, not a timing.
    bool waitForEnd(std::chrono::seconds limit) {
        for (const auto giveUp = Clock::now() + limit; !poll() && Clock::now() < giveUp;)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done;
    }
};

fs::path programDir(const std::string& name) {
    fs::path dir = scratchDir(name);
    writeFile(dir / "TITLE2.FIG", blankTitlePicture());
    writeFile(dir / "lsan.supp", "leak:libdbus-1.so\n");
    return dir;
}

}  // namespace

TEST(WindowHost, ProgramInAWindowLeavesWithEscapeAndStatusZero) {
    if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (make test installs it)";
    VirtualDisplay display;
    if (!display.running()) GTEST_SKIP() << display.problem();

    fs::path dir = programDir("window_run");
    Program program(dir, {{"DISPLAY", display.name()}});
    ASSERT_GT(program.pid, 0);

    std::string window = commandLine(display.name(), "timeout 30 xdotool search --sync --class khosop");
    if (window.empty()) {
        program.poll();
        FAIL() << "no window of class khosop appeared; the program "
               << (program.done ? "ended with status " + std::to_string(program.status) : "is still running")
               << "; its errors: " << readFile(dir / "err.txt");
    }
    commandLine(display.name(), "xdotool windowfocus --sync " + window);

    // Esc opens the leave confirmation, Esc there leaves, a key ends the
    // closing pause; keys go on until the program ends, since one may only
    // stop the opening tune.
    int sent = 0;
    for (const auto giveUp = Clock::now() + std::chrono::seconds(60); !program.poll() && Clock::now() < giveUp;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        if (program.poll()) break;
        commandLine(display.name(), "xdotool key --clearmodifiers Escape");
        ++sent;
    }
    RecordProperty("escapes", sent);
    ASSERT_TRUE(program.done) << "still running after " << sent << " presses of Esc";
    EXPECT_GE(sent, 2);
    EXPECT_EQ(program.status, 0) << readFile(dir / "err.txt") << readFile(dir / "out.txt");
}

// The program in a window on a display of its own, its window up.
struct WindowedProgram {
    VirtualDisplay display;
    fs::path dir;
    std::unique_ptr<Program> program;
    std::string problem;  // why it could not be started; empty when it runs

    explicit WindowedProgram(const std::string& name) : dir(programDir(name)) {
        if (!onPath("xdotool")) {
            problem = "xdotool is not installed (make test installs it)";
            return;
        }
        if (!display.running()) {
            problem = display.problem();
            return;
        }
        // A silent sound device that says nothing on standard error.
        program = std::make_unique<Program>(
            dir, std::map<std::string, std::string>{{"DISPLAY", display.name()}, {"SDL_AUDIODRIVER", "dummy"}});
        if (commandLine(display.name(), "timeout 30 xdotool search --sync --class khosop").empty())
            problem = "no window of class khosop appeared: " + readFile(dir / "err.txt");
    }
};

// A signal to end it ends it as closing the window does, with status 0,
// whether it plays the opening tune or waits at the menu.
TEST(WindowHost, SigtermAndSigintEndItAsClosingTheWindowDoes) {
    for (int signal : {SIGTERM, SIGINT}) {
        for (int afterSeconds : {0, 13}) {
            SCOPED_TRACE(std::to_string(signal) + " after " + std::to_string(afterSeconds) + " s");
            WindowedProgram run("window_signal");
            if (run.problem.rfind("no window", 0) == 0) FAIL() << run.problem;
            if (!run.problem.empty()) GTEST_SKIP() << run.problem;
            std::this_thread::sleep_for(std::chrono::seconds(afterSeconds));
            ASSERT_FALSE(run.program->poll()) << readFile(run.dir / "err.txt");
            kill(run.program->pid, signal);
            ASSERT_TRUE(run.program->waitForEnd(std::chrono::seconds(60))) << "still running after the signal";
            EXPECT_EQ(run.program->status, 0) << readFile(run.dir / "err.txt");
        }
    }
}

// The X server goes away: one line, status 1, and no waiting on the dead connection.
TEST(WindowHost, ALostDisplayEndsItWithOneLineAndStatusOne) {
    WindowedProgram run("window_lost_display");
    if (run.problem.rfind("no window", 0) == 0) FAIL() << run.problem;
    if (!run.problem.empty()) GTEST_SKIP() << run.problem;
    run.display.stop();
    ASSERT_TRUE(run.program->waitForEnd(std::chrono::seconds(60))) << "still running without its display";
    EXPECT_EQ(run.program->status, 1);
    const std::string err = readFile(run.dir / "err.txt");
    EXPECT_NE(err.find("display"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

TEST(WindowHost, WithoutADisplayItSaysSoInOneLineAndEndsWithStatusOne) {
    struct {
        const char* what;
        std::map<std::string, std::string> env;
    } cases[] = {
        {"no display named", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}},
        {"a display that is not there", {{"DISPLAY", ":9876"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path dir = programDir("window_no_display");
        Program program(dir, c.env);
        ASSERT_TRUE(program.waitForEnd(std::chrono::seconds(60)));
        EXPECT_EQ(program.status, 1);
        const std::string err = readFile(dir / "err.txt");
        EXPECT_NE(err.find("DISPLAY"), std::string::npos) << err;
        EXPECT_NE(err.find("KHOSOP_HOST=headless"), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        EXPECT_EQ(readFile(dir / "out.txt"), "");
    }
}

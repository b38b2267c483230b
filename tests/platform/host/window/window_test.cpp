// The real program in a real window: started on a virtual X display, driven
// with synthetic key presses, it must leave cleanly; without a display it
// must say so and stop.  The tests wait for what the window shows, read from
// the display's screen.
#include "platform/host/window/virtual_display.h"
#include "support/run_program.h"
#include "window/picture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Runs a shell command with DISPLAY set; returns its output.
std::string commandOutput(const std::string& display, const std::string& command) {
    std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    FILE* pipe = popen(full.c_str(), "r");
    std::string out;
    if (pipe == nullptr) return out;
    for (int c; (c = std::fgetc(pipe)) != EOF;) out += static_cast<char>(c);
    pclose(pipe);
    return out;
}

// The same, its first line.
std::string commandLine(const std::string& display, const std::string& command) {
    const std::string out = commandOutput(display, command);
    return out.substr(0, out.find('\n'));
}

// The program with the window host, in dir, its output in out.txt and err.txt.
// Variables mapped to "" are removed from its environment.
struct Program {
    pid_t pid = -1;
    bool done = false;
    int status = -1;

    Program(const fs::path& dir, const std::map<std::string, std::string>& env) {
        pid = fork();
        if (pid == 0) start(dir, env);
#if defined(SYS_pidfd_open)
        if (pid > 0) endSignal_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() {
        if (pid > 0 && !poll()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (endSignal_ >= 0) close(endSignal_);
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
    // Waits for the end, at most `limit`; returns at once when it has ended.
    void awaitEnd(std::chrono::milliseconds limit) {
        if (poll()) return;
        if (endSignal_ >= 0) {
            pollfd p{endSignal_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(std::clamp<int64_t>(limit.count(), 0, 60000)));
        } else {
            std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds(20)));
        }
    }
    // Waits at most `limit` for the end, a guard against a hang, not a timing.
    bool waitForEnd(std::chrono::seconds limit) {
        for (const auto giveUp = Clock::now() + limit; !poll() && Clock::now() < giveUp;)
            awaitEnd(std::chrono::ceil<std::chrono::milliseconds>(giveUp - Clock::now()));
        return done;
    }

private:
    [[noreturn]] static void start(const fs::path& dir, const std::map<std::string, std::string>& env) {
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

    int endSignal_ = -1;  // readable once the program has ended (a pidfd)
};

fs::path programDir(const std::string& name) {
    fs::path dir = scratchDir(name);
    writeFile(dir / "TITLE2.FIG", blankTitlePicture());
    writeFile(dir / "lsan.supp", "leak:libdbus-1.so\n");
    return dir;
}

// What the window shows, told apart at a few places of the 640 x 350 page
// (the headless host's screenshots of the same screens show them too).
enum class Screen {
    Other,         // nothing of the program's yet, or a screen not looked for
    Tune,          // the main screen while the opening tune plays: menu item 1 raised, its light edge on top
    Menu,          // the menu waiting for a key: item 1 pressed in, its dark edge on top
    Confirmation,  // the question whether to leave: its brown panel in the middle
    Closing,       // the closing screen: cyan in the middle
};

const char* nameOf(Screen s) {
    switch (s) {
        case Screen::Other: return "none of the screens looked for";
        case Screen::Tune: return "the main screen with the tune playing";
        case Screen::Menu: return "the menu waiting for a key";
        case Screen::Confirmation: return "the question whether to leave";
        case Screen::Closing: return "the closing screen";
    }
    return "?";
}

// The page as the display's screen shows it: the 4:3 picture in the window.
class ShownPage {
public:
    ShownPage(const VirtualDisplay& display, int x, int y, int width, int height) : display_(display) {
        const host::window::Box box = host::window::fitPicture(width, height);
        left_ = x + box.x;
        top_ = y + box.y;
        width_ = box.w;
        height_ = box.h;
    }

    Screen screen() const {
        const uint32_t middle = at(320, 220);  // inside a patch of one colour on each screen
        if (near(middle, shown(6))) return Screen::Confirmation;
        if (near(middle, shown(3))) return Screen::Closing;
        // Item 1's edges are lines one pixel high (white and dark grey) between
        // rows of the background; the smooth enlargement blurs them, but the
        // white one stays much the brighter.
        const int top = brightestAround(50, 38), bottom = brightestAround(50, 64);
        if (top > bottom + 150) return Screen::Tune;
        if (bottom > top + 150) return Screen::Menu;
        return Screen::Other;
    }

private:
    static constexpr int PageWidth = 640, PageHeight = 350;

    static uint32_t shown(uint8_t colour) { return host::window::pixelOf(graph::paletteColour(colour)); }
    static int channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
    static int brightness(uint32_t pixel) { return channel(pixel, 16) + channel(pixel, 8) + channel(pixel, 0); }
    static bool near(uint32_t a, uint32_t b) {
        for (int shift : {16, 8, 0})
            if (std::abs(channel(a, shift) - channel(b, shift)) > 8) return false;
        return true;
    }

    int screenY(int pageY) const { return top_ + pageY * height_ / PageHeight; }
    // The colour at the middle of a page pixel.
    uint32_t at(int x, int y) const {
        return display_.pixel(left_ + (2 * x + 1) * width_ / (2 * PageWidth),
                              top_ + (2 * y + 1) * height_ / (2 * PageHeight));
    }
    // The brightest screen pixel of page rows y - 1 to y + 1 in the middle of column x.
    int brightestAround(int x, int y) const {
        const int sx = left_ + (2 * x + 1) * width_ / (2 * PageWidth);
        int most = 0;
        for (int sy = screenY(y - 1); sy < screenY(y + 2); ++sy)
            most = std::max(most, brightness(display_.pixel(sx, sy)));
        return most;
    }

    const VirtualDisplay& display_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// The program in a window on a display of its own, its window up and focused.
struct WindowedProgram {
    VirtualDisplay display;
    fs::path dir;
    std::unique_ptr<Program> program;
    std::string window;
    std::string problem;    // why it could not be started; empty when it runs
    bool noWindow = false;  // it started, but no window appeared

    // The sound device: by default a silent one that says nothing on standard error.
    explicit WindowedProgram(const std::string& name,
                             std::map<std::string, std::string> env = {{"SDL_AUDIODRIVER", "dummy"}})
        : dir(programDir(name)) {
        if (!onPath("xdotool")) {
            problem = "xdotool is not installed (make test installs it)";
            return;
        }
        if (!display.running()) {
            problem = display.problem();
            return;
        }
        env["DISPLAY"] = display.name();
        program = std::make_unique<Program>(dir, env);
        // The first window of the program's class, waited for; which one it
        // keeps is found as the tests look (findWindow).
        const std::string first = commandLine(display.name(), "timeout 30 xdotool search --sync --class khosop");
        if (first.empty()) {
            program->poll();
            noWindow = true;
            problem = "no window of class khosop appeared; the program " +
                      (program->done ? "ended with status " + std::to_string(program->status) : "is still running") +
                      "; its errors: " + readFile(dir / "err.txt");
            return;
        }
        findWindow();
    }

    // The program's window as the display has it now, focused.  SDL may put a
    // new window in place of its first one (a renderer that wants another
    // kind, as OpenGL does), so the first one found may be gone: the window
    // looked at is the newest one shown, found again each time.
    void findWindow() {
        std::istringstream shown(commandOutput(display.name(), "xdotool search --onlyvisible --class khosop"));
        std::string newest;  // listed last: the windows come bottom to top
        for (std::string line; std::getline(shown, line);)
            if (!line.empty()) newest = line;
        if (newest.empty() || newest == window) return;
        window = newest;
        commandLine(display.name(), "timeout 30 xdotool windowfocus --sync " + window);
    }

    void press(const std::string& key) { commandLine(display.name(), "xdotool key --clearmodifiers " + key); }

    // What the window shows now.
    Screen shows() {
        findWindow();
        std::istringstream geometry(commandOutput(display.name(), "xdotool getwindowgeometry --shell " + window));
        std::map<std::string, int> g;
        for (std::string line; std::getline(geometry, line);)
            if (auto eq = line.find('='); eq != std::string::npos)
                g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        return ShownPage(display, g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]).screen();
    }

    // Waits until the window shows `want`; false when the program ends first
    // or it does not come within a minute (a guard against a hang, not a timing).
    bool waitFor(Screen want) {
        if (!display.screenReadable()) return false;
        for (const auto giveUp = Clock::now() + std::chrono::seconds(60); Clock::now() < giveUp;) {
            if (shows() == want) return true;
            if (program->poll()) return false;
            program->awaitEnd(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string whyNot(Screen want) {
        if (!display.screenReadable()) return "the virtual display's screen cannot be read";
        return std::string("waiting for ") + nameOf(want) + ", the window shows " + nameOf(shows()) +
               (program->poll() ? "; the program ended with status " + std::to_string(program->status) : "") +
               "; its errors: " + readFile(dir / "err.txt");
    }
};

}  // namespace

// Esc stops the opening tune, Esc at the menu asks whether to leave, Esc
// there leaves, and a key ends the closing pause.
TEST(WindowHost, ProgramInAWindowLeavesWithEscapeAndStatusZero) {
    // A sound device that needs no sound server: the samples go to a file.
    WindowedProgram run("window_run", {});
    if (run.noWindow) FAIL() << run.problem;
    if (!run.problem.empty()) GTEST_SKIP() << run.problem;

    int sent = 0;
    ASSERT_TRUE(run.waitFor(Screen::Tune)) << run.whyNot(Screen::Tune);
    for (Screen next : {Screen::Menu, Screen::Confirmation}) {
        run.press("Escape");
        ++sent;
        ASSERT_TRUE(run.waitFor(next)) << run.whyNot(next);
    }
    run.press("Escape");
    ++sent;
    // The closing screen also ends by itself after a few seconds.
    if (run.waitFor(Screen::Closing)) {
        run.press("Escape");
        ++sent;
    }
    RecordProperty("escapes", sent);
    ASSERT_TRUE(run.program->waitForEnd(std::chrono::seconds(60)))
        << "still running after " << sent << " presses of Esc";
    EXPECT_GE(sent, 2);
    EXPECT_EQ(run.program->status, 0) << readFile(run.dir / "err.txt") << readFile(run.dir / "out.txt");
}

// A signal to end it ends it as closing the window does, with status 0,
// whether it plays the opening tune or waits at the menu.
struct SignalCase {
    const char* name;
    int signal;
    Screen at;  // Tune or Menu
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class WindowHostSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(WindowHostSignal, EndsItAsClosingTheWindowDoes) {
    const SignalCase& c = GetParam();
    WindowedProgram run(std::string("window_signal_") + c.name);
    if (run.noWindow) FAIL() << run.problem;
    if (!run.problem.empty()) GTEST_SKIP() << run.problem;
    ASSERT_TRUE(run.waitFor(Screen::Tune)) << run.whyNot(Screen::Tune);
    if (c.at == Screen::Menu) {
        run.press("space");  // stops the tune, and does nothing more
        ASSERT_TRUE(run.waitFor(Screen::Menu)) << run.whyNot(Screen::Menu);
    }
    ASSERT_FALSE(run.program->poll()) << readFile(run.dir / "err.txt");
    kill(run.program->pid, c.signal);
    ASSERT_TRUE(run.program->waitForEnd(std::chrono::seconds(60))) << "still running after the signal";
    EXPECT_EQ(run.program->status, 0) << readFile(run.dir / "err.txt");
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowHostSignal,
                         testing::Values(SignalCase{"SigtermDuringTheTune", SIGTERM, Screen::Tune},
                                         SignalCase{"SigtermAtTheMenu", SIGTERM, Screen::Menu},
                                         SignalCase{"SigintDuringTheTune", SIGINT, Screen::Tune},
                                         SignalCase{"SigintAtTheMenu", SIGINT, Screen::Menu}),
                         [](const testing::TestParamInfo<SignalCase>& i) { return std::string(i.param.name); });

// No sound card: ALSA finds no device to open and the program runs silent,
// saying nothing of it on standard error.
TEST(WindowHost, WithoutASoundCardItRunsSilentAndQuiet) {
    WindowedProgram run("window_no_sound", {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CARD", "khosop-no-such-card"}});
    if (run.noWindow) FAIL() << run.problem;
    if (!run.problem.empty()) GTEST_SKIP() << run.problem;
    ASSERT_TRUE(run.waitFor(Screen::Tune)) << run.whyNot(Screen::Tune);
    run.press("space");  // stops the tune, and does nothing more
    ASSERT_TRUE(run.waitFor(Screen::Menu)) << run.whyNot(Screen::Menu);
    kill(run.program->pid, SIGTERM);
    ASSERT_TRUE(run.program->waitForEnd(std::chrono::seconds(60))) << "still running after the signal";
    EXPECT_EQ(run.program->status, 0);
    EXPECT_EQ(readFile(run.dir / "err.txt"), "");
}

// A virtual display offers no graphics processor: the window is drawn
// without OpenGL, whose driver (on the processor, a thread a core) would
// otherwise stay loaded for the whole run.
TEST(WindowHost, OnAVirtualDisplayItDrawsWithoutLoadingOpenGL) {
    WindowedProgram run("window_no_opengl");
    if (run.noWindow) FAIL() << run.problem;
    if (!run.problem.empty()) GTEST_SKIP() << run.problem;
    ASSERT_TRUE(run.waitFor(Screen::Tune)) << run.whyNot(Screen::Tune);
    const std::string maps = readFile("/proc/" + std::to_string(run.program->pid) + "/maps");
    ASSERT_NE(maps.find("libSDL2"), std::string::npos) << "the window host's libraries are not in its map";
    for (const char* driver : {"libGL.so", "libGLX", "libEGL", "_dri.so", "libgallium"})
        EXPECT_EQ(maps.find(driver), std::string::npos) << driver << " is loaded";
}

// The X server goes away: one line, status 1, and no waiting on the dead connection.
TEST(WindowHost, ALostDisplayEndsItWithOneLineAndStatusOne) {
    WindowedProgram run("window_lost_display");
    if (run.noWindow) FAIL() << run.problem;
    if (!run.problem.empty()) GTEST_SKIP() << run.problem;
    run.display.stop();
    ASSERT_TRUE(run.program->waitForEnd(std::chrono::seconds(60))) << "still running without its display";
    EXPECT_EQ(run.program->status, 1);
    const std::string err = readFile(run.dir / "err.txt");
    EXPECT_NE(err.find("display"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

// A display that goes away at the earliest moment: a TCP display in front
// of the virtual one that passes each connection's setup through and then
// closes it, so that the first request after the setup finds it lost.
class CutAfterSetup {
public:
    explicit CutAfterSetup(const std::string& display) : server_("/tmp/.X11-unix/X" + display.substr(1)) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        for (int number = 40; number < 100 && name_.empty(); ++number) {
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_port = htons(static_cast<uint16_t>(6000 + number));
            at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(listen_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(listen_, 4) == 0)
                name_ = "127.0.0.1:" + std::to_string(number);
        }
        if (!name_.empty()) relay_ = std::thread([this] { relay(); });
    }
    CutAfterSetup(const CutAfterSetup&) = delete;
    CutAfterSetup& operator=(const CutAfterSetup&) = delete;
    ~CutAfterSetup() {
        stop_ = true;
        if (relay_.joinable()) relay_.join();
        close(listen_);
    }
    const std::string& name() const { return name_; }

private:
    void relay() {
        while (!stop_) {
            pollfd waiting{listen_, POLLIN, 0};
            if (::poll(&waiting, 1, 100) <= 0) continue;
            const int client = accept(listen_, nullptr, nullptr);
            if (client < 0) continue;
            const int server = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un to{};
            to.sun_family = AF_UNIX;
            server_.copy(to.sun_path, sizeof to.sun_path - 1);
            if (connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) passSetup(client, server);
            close(server);
            close(client);
        }
    }

    // The client's bytes go on as they come; the server's up to the end of
    // its setup reply (8 bytes, then 4 for each unit that its bytes 6 and 7 name).
    void passSetup(int client, int server) {
        std::string reply;
        std::size_t whole = 0;
        while (!stop_ && (whole == 0 || reply.size() < whole)) {
            pollfd both[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(both, 2, 100) <= 0) continue;
            char bytes[4096];
            if ((both[0].revents & (POLLIN | POLLHUP)) != 0) {
                const ssize_t n = read(client, bytes, sizeof bytes);
                if (n <= 0 || write(server, bytes, static_cast<std::size_t>(n)) != n) return;
            }
            if ((both[1].revents & (POLLIN | POLLHUP)) != 0) {
                const std::size_t room = whole == 0 ? 8 - reply.size() : whole - reply.size();
                const ssize_t n = read(server, bytes, std::min(room, sizeof bytes));
                if (n <= 0 || write(client, bytes, static_cast<std::size_t>(n)) != n) return;
                reply.append(bytes, static_cast<std::size_t>(n));
                if (whole == 0 && reply.size() == 8)
                    whole = 8 + 4 * (static_cast<uint8_t>(reply[6]) | static_cast<uint8_t>(reply[7]) << 8);
            }
        }
    }

    std::string server_;
    std::string name_;
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::thread relay_;
};

TEST(WindowHost, ADisplayLostRightAfterItsSetupEndsItWithTheProgramsOwnLine) {
    VirtualDisplay display;
    if (!display.running()) GTEST_SKIP() << display.problem();
    CutAfterSetup cut(display.name());
    if (cut.name().empty()) GTEST_SKIP() << "no free TCP display number";
    fs::path dir = programDir("window_lost_at_setup");
    Program program(dir, {{"DISPLAY", cut.name()}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    ASSERT_TRUE(program.waitForEnd(std::chrono::seconds(60))) << "still running without its display";
    EXPECT_EQ(program.status, 1);
    const std::string err = readFile(dir / "err.txt");
    EXPECT_EQ(err.rfind("khosop: ", 0), 0u) << err;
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

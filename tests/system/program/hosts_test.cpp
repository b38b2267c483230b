// Only what opens a window loads SDL: the program's window host is a module
// it loads for KHOSOP_HOST=window alone, and the tools link no host at all.
// What a process loads is read from the dynamic loader's own account of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// The shared objects the loader opened for a run, as LD_DEBUG=files names them.
std::vector<std::string> loaded(const std::string& debugOutput) {
    std::vector<std::string> files;
    const std::string mark = "file=";
    for (std::size_t at = debugOutput.find(mark); at != std::string::npos; at = debugOutput.find(mark, at)) {
        at += mark.size();
        std::size_t end = debugOutput.find_first_of(" ;\n", at);
        files.push_back(debugOutput.substr(at, end - at));
    }
    return files;
}

bool loadedAny(const std::vector<std::string>& files, const std::string& part) {
    for (const std::string& f : files)
        if (f.find(part) != std::string::npos) return true;
    return false;
}

TEST(Hosts, OnlyARunWithAWindowLoadsSdl) {
    const fs::path dir = scratchDir("hosts");
    copyDemoFiles(dir);
    const std::string build = KHOSOP_BUILD_DIR;
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int status;
        bool sdl;
    } cases[] = {
        {"a headless run",
         KHOSOP_BINARY,
         {},
         {{"KHOSOP_HOST", "headless"}, {"KHOSOP_KEYS", "wait:12000 Esc Esc"}},
         0,
         false},
        // The window host itself says there is no display: its module, and SDL with it, was loaded.
        {"a window without a display", KHOSOP_BINARY, {}, {{"KHOSOP_HOST", "window"}}, 1, true},
        {"the teacher's tool", build + "/khosop-tst", {"check", (dir / "TEST1.TST").string()}, {}, 0, false},
        {"the icon maker",
         build + "/khosop-icon",
         {(dir / "TITLE2.FIG").string(), (dir / "icons").string()},
         {},
         0,
         false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.env["LD_DEBUG"] = "files";
        RunResult r = runProcess(c.program, dir, c.args, c.env, noDisplay);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        const std::vector<std::string> files = loaded(r.err);
        ASSERT_FALSE(files.empty()) << "the loader said nothing: " << r.err;
        EXPECT_TRUE(loadedAny(files, "libstdc++"));  // the account is complete enough to tell
        EXPECT_EQ(loadedAny(files, "libSDL2"), c.sdl);
        EXPECT_EQ(loadedAny(files, "khosop-window.so"), c.sdl);
        if (c.sdl) {
            EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
        }
    }
}

}  // namespace

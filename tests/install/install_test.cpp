// The installed program: `cmake --install` into a scratch prefix, then the
// installed khosop run headless from an empty folder, the installed
// khosop-tst, the desktop launcher's folder of tests and the desktop files.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <map>
#include <set>

#include "support/png_read.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Every file below dir with its size and contents, to see that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (auto& e : fs::recursive_directory_iterator(dir))
        files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? readFile(e.path()) : "<dir>";
    return files;
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Rgba readRgba(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgba r;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return r;
    image.format = PNG_FORMAT_RGBA;
    r.pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, r.pixels.data(), 0, nullptr) == 0) return {};
    r.width = static_cast<int>(image.width);
    r.height = static_cast<int>(image.height);
    return r;
}

// Keys that visit the menu, the help's first page, a test run of TEST1.TST
// (to its report, or to the notice of an empty test) and the leave
// confirmation, then leave; each screen kept as a picture in shots.
std::string tourOfTheProgram(const fs::path& shots) {
    auto shot = [&](const char* name) { return " shot:" + (shots / name).string(); };
    return "wait:12000" + shot("menu.png") + " F1" + shot("help.png") + " Esc Enter" + shot("question.png") +
           " Ctrl-C y" + shot("report.png") + " Enter Esc" + shot("leave.png") + " Esc";
}

const char* const TourShots[] = {"menu.png", "help.png", "question.png", "report.png", "leave.png"};

class Installed : public ::testing::Test {
protected:
    fs::path prefix;
    fs::path data() const { return prefix / "share" / "khosop"; }

    void SetUp() override {
        prefix = scratchDir("prefix");
        RunResult r = runProcess(KHOSOP_CMAKE, KHOSOP_BUILD_DIR, {"--install", ".", "--prefix", prefix.string()}, {});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
    }

    RunResult runInstalled(const fs::path& program, const fs::path& dir, std::map<std::string, std::string> env,
                           const std::vector<std::string>& unset = {}) {
        env["KHOSOP_HOST"] = "headless";
        return runProcess(program.string(), dir, {}, env, unset);
    }

    // The installed program's tour in dir shows the built program's screens in builtDir.
    void expectTourAsBuilt(const fs::path& dir, const fs::path& builtDir) {
        fs::path shots = scratchDir("shots"), builtShots = scratchDir("built_shots");
        RunResult installed = runInstalled(prefix / "bin" / "khosop", dir, {{"KHOSOP_KEYS", tourOfTheProgram(shots)}});
        EXPECT_EQ(installed.status, 0) << installed.out << installed.err;
        RunResult built = runKhosop(builtDir, {{"KHOSOP_KEYS", tourOfTheProgram(builtShots)}});
        ASSERT_EQ(built.status, 0) << built.out << built.err;
        for (const char* name : TourShots) {
            SCOPED_TRACE(name);
            Png a = readPng(shots / name), b = readPng(builtShots / name);
            EXPECT_EQ(a.indices, b.indices);
            EXPECT_EQ(a.palette, b.palette);
        }
    }
};

TEST_F(Installed, LaysOutItsFilesUnderThePrefix) {
    const std::string id = KHOSOP_APP_ID;
    for (const char* f : {"bin/khosop", "bin/khosop-tst", "libexec/khosop/khosop-desktop"})
        EXPECT_EQ(access((prefix / f).c_str(), X_OK), 0) << f;
    const std::vector<std::string> files = {"share/khosop/HELP.TXT",
                                            "share/khosop/TITLE2.FIG",
                                            "share/khosop/tests/TEST1.TST",
                                            "share/man/man1/khosop.1.gz",
                                            "share/man/man1/khosop-tst.1.gz",
                                            "share/doc/khosop/copyright",
                                            "share/doc/khosop/changelog.gz",
                                            "share/applications/" + id + ".desktop",
                                            "share/metainfo/" + id + ".metainfo.xml",
                                            "share/icons/hicolor/scalable/apps/" + id + ".svg"};
    for (const std::string& f : files) EXPECT_TRUE(fs::is_regular_file(prefix / f)) << f;
    // The data folder holds only what the program reads there; the samples lie below it.
    EXPECT_EQ(namesIn(data()), (std::set<std::string>{"HELP.TXT", "TITLE2.FIG", "tests"}));
    EXPECT_EQ(readFile(prefix / "share/doc/khosop/copyright"), readFile(fs::path(KHOSOP_SOURCE_DIR) / "LICENSE"));
}

TEST_F(Installed, RunsFromAnEmptyFolderAfterItsPrefixMoved) {
    // Moved as a whole, as a staging prefix is: the data folder is found from the program's own place.
    fs::path moved = prefix.parent_path() / "moved";
    fs::remove_all(moved);
    fs::rename(prefix, moved);
    prefix = moved;
    const auto before = snapshot(prefix);

    // The same tour by the built program in a folder with only the title picture.
    fs::path empty = scratchDir("empty"), picture = scratchDir("picture");
    fs::copy_file(data() / "TITLE2.FIG", picture / "TITLE2.FIG");
    fs::copy_file(data() / "HELP.TXT", picture / "HELP.TXT");
    expectTourAsBuilt(empty, picture);

    // Only the default test was made, empty, in the current folder; nothing was written to the prefix.
    EXPECT_EQ(namesIn(empty), (std::set<std::string>{"TEST1.TST"}));
    EXPECT_EQ(readFile(empty / "TEST1.TST"), "");
    EXPECT_EQ(snapshot(prefix), before);
}

// The window host is a module in the library folder, found from the program's own
// place like the data folder: after the prefix moved, a window run still
// loads it (and the window host then says there is no display); without it,
// the run says what is missing and ends as a window that cannot open does.
TEST_F(Installed, FindsItsWindowHostAfterItsPrefixMoved) {
    fs::path moved = prefix.parent_path() / "moved_window";
    fs::remove_all(moved);
    fs::rename(prefix, moved);
    prefix = moved;
    const fs::path module = prefix / KHOSOP_INSTALL_LIBDIR / "khosop" / "khosop-window.so";
    ASSERT_TRUE(fs::is_regular_file(module));
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    const fs::path dir = scratchDir("window");
    const std::map<std::string, std::string> window = {{"KHOSOP_HOST", "window"}, {"LD_DEBUG", "files"}};

    RunResult found = runProcess((prefix / "bin" / "khosop").string(), dir, {}, window, noDisplay);
    EXPECT_EQ(found.status, 1) << found.err;
    EXPECT_NE(found.err.find("file=" + fs::canonical(module).string()), std::string::npos) << found.err;
    EXPECT_NE(found.err.find("khosop: no display"), std::string::npos) << found.err;

    fs::remove(module);
    RunResult missing =
        runProcess((prefix / "bin" / "khosop").string(), dir, {}, {{"KHOSOP_HOST", "window"}}, noDisplay);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot load the window host"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find(module.string()), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("KHOSOP_HOST=headless"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.out, "");
}

TEST_F(Installed, TakesATestCopiedFromTheSamplesAsTheDemoDoes) {
    fs::path dir = scratchDir("sample"), demo = scratchDir("demo");
    fs::copy_file(data() / "tests" / "TEST1.TST", dir / "TEST1.TST");
    copyDemoFiles(demo);
    expectTourAsBuilt(dir, demo);
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"TEST1.TST"}));
}

TEST_F(Installed, ToolChecksTheSamplesAndTheHelp) {
    std::vector<std::string> args = {"check", (data() / "HELP.TXT").string()};
    for (auto& e : fs::directory_iterator(data() / "tests")) args.push_back(e.path().string());
    ASSERT_EQ(args.size(), 6u);
    RunResult r = runProcess((prefix / "bin" / "khosop-tst").string(), scratchDir("tool"), args, {},
                             {"LC_ALL", "LC_MESSAGES", "LANG"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("9 help pages"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("14 questions"), std::string::npos) << r.out;
}

TEST_F(Installed, DesktopLauncherKeepsTheUsersTestsInTheirDataFolder) {
    fs::path home = scratchDir("home"), start = scratchDir("start");
    fs::path launcher = prefix / "libexec" / "khosop" / "khosop-desktop";
    std::map<std::string, std::string> env = {{"HOME", home.string()}, {"KHOSOP_KEYS", "wait:12000 Esc Esc"}};

    RunResult first = runInstalled(launcher, start, env, {"XDG_DATA_HOME"});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    fs::path folder = home / ".local" / "share" / "khosop";
    EXPECT_EQ(namesIn(home), (std::set<std::string>{".local"}));
    EXPECT_EQ(namesIn(home / ".local" / "share"), (std::set<std::string>{"khosop"}));
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"ENGLISH.TST", "MATH.TST", "SCIENCE.TST", "TEST1.TST"}));
    EXPECT_EQ(readFile(folder / "MATH.TST"), readFile(data() / "tests" / "MATH.TST"));
    EXPECT_TRUE(namesIn(start).empty());

    // Later starts keep the folder as the user left it.
    fs::remove(folder / "MATH.TST");
    writeFile(folder / "MINE.TST", "own");
    RunResult again = runInstalled(launcher, start, env, {"XDG_DATA_HOME"});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"ENGLISH.TST", "MINE.TST", "SCIENCE.TST", "TEST1.TST"}));

    // XDG_DATA_HOME, when set to a full path, is the place.
    fs::path xdg = scratchDir("xdg");
    env["XDG_DATA_HOME"] = xdg.string();
    RunResult elsewhere = runInstalled(launcher, start, env);
    ASSERT_EQ(elsewhere.status, 0) << elsewhere.out << elsewhere.err;
    EXPECT_EQ(namesIn(xdg / "khosop").count("TEST1.TST"), 1u);
    EXPECT_EQ(namesIn(xdg).size(), 1u);
}

// A HOME that is no full path (relative, or one that begins with -) would put
// the folder below wherever the menu started it: the launcher refuses it and
// makes nothing.
TEST_F(Installed, DesktopLauncherRefusesAHomeThatIsNoFullPath) {
    fs::path start = scratchDir("start-home");
    fs::path launcher = prefix / "libexec" / "khosop" / "khosop-desktop";
    for (const char* home : {"relative/home", "-home", ""}) {
        RunResult run =
            runInstalled(launcher, start, {{"HOME", home}, {"KHOSOP_KEYS", "wait:12000 Esc Esc"}}, {"XDG_DATA_HOME"});
        EXPECT_EQ(run.status, 1) << home << ": " << run.out << run.err;
        EXPECT_NE(run.err.find("HOME must be a full path"), std::string::npos) << home << ": " << run.err;
        EXPECT_TRUE(namesIn(start).empty()) << home;
    }
}

TEST_F(Installed, DesktopEntryMetadataAndIconsAreValid) {
    const std::string id = KHOSOP_APP_ID;
    RunResult desktop = runProcess("/usr/bin/desktop-file-validate", prefix,
                                   {(prefix / "share/applications" / (id + ".desktop")).string()}, {});
    EXPECT_EQ(desktop.status, 0) << desktop.out << desktop.err;
    EXPECT_EQ(desktop.out + desktop.err, "");
    RunResult meta =
        runProcess("/usr/bin/appstreamcli", prefix,
                   {"validate", "--no-net", (prefix / "share/metainfo" / (id + ".metainfo.xml")).string()}, {});
    EXPECT_EQ(meta.status, 0) << meta.out << meta.err;

    // Each size is the same picture: 256 is 128 with every pixel doubled; none is blank.
    std::map<int, Rgba> icons;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        std::string dir = std::to_string(size) + "x" + std::to_string(size);
        Rgba icon = readRgba(prefix / "share/icons/hicolor" / dir / "apps" / (id + ".png"));
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
        int opaque = 0;
        for (std::size_t i = 3; i < icon.pixels.size(); i += 4) opaque += icon.pixels[i] == 255;
        EXPECT_GT(opaque, size * size / 8);  // the sheet covers about half the square
        icons[size] = icon;
    }
    const Rgba &big = icons[256], &base = icons[128];
    ASSERT_EQ(big.pixels.size(), 4u * 256 * 256);
    int differing = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            for (int c = 0; c < 4; ++c)
                differing += big.pixels[static_cast<size_t>((y * 256 + x) * 4 + c)] !=
                             base.pixels[static_cast<size_t>((y / 2 * 128 + x / 2) * 4 + c)];
    EXPECT_EQ(differing, 0);
}

}  // namespace

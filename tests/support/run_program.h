// Runs the real program in a directory with the headless host, for whole-run tests.
#pragma once

#include <filesystem>
#include <map>

#include <string>
#include <string_view>
#include <vector>
#include "support/png_read.h"

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program in `dir` with these variables removed, then `env` set.
RunResult runProcess(const std::string& program, const std::filesystem::path& dir, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, const std::vector<std::string>& unset = {});

// Runs build/khosop in `dir` with KHOSOP_HOST=headless and the given variables;
// KHOSOP_RESULTS is not passed on, and XDG_STATE_HOME is dir/.state unless given.
RunResult runKhosop(const std::filesystem::path& dir, const std::map<std::string, std::string>& env,
                    const std::vector<std::string>& args = {});

// A run whose screenshot is read back, with pixels in layout coordinates
// (the layout stands from x 40 on the monochrome adapter's screen).
struct Shot {
    RunResult run;
    Png png;
    bool hercules = false;
    uint8_t at(int x, int y) const { return png.at(x + (hercules ? 40 : 0), y); }
};
Shot shoot(const std::filesystem::path& dir, const std::string& keys, bool hercules = false,
           std::map<std::string, std::string> env = {});

// A fresh scratch directory under the build tree, removed and made anew.
std::filesystem::path scratchDir(const std::string& name);

// One question of a test file: its text, a blank line, options A. one,
// B. two, ... up to nine lines, and the key line.
std::string questionRecord(std::string_view text, int options, std::string_view key);

// Writes bytes to a file.
void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string readFile(const std::filesystem::path& path);

// A title picture of the right size: signature, 112 blank rows of 134 bytes.
std::string blankTitlePicture();

// Copies the demo's data files (TITLE2.FIG, HELP.TXT, *.TST) into dir.
void copyDemoFiles(const std::filesystem::path& dir);

// Runs build/khosop-tst as a teacher would, and builds small test files.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

// The tool with these arguments, the locale variables cleared and then `env` set.
ToolResult runTst(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});

// The lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text);

// One record of a test file in CR LF lines: the question, its option lines,
// blank lines up to nine, then the key line.
std::string record(const std::string& question,
                   const std::vector<std::string>& options = {"A. one", "B. two", "C. three"},
                   const std::string& key = "B");

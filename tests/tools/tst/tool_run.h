// Runs build/khosop-tst as a teacher would, and builds small test files.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fault.h"
#include "import.h"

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

// What a converter made of `bytes` (in English), with the warnings it noted.
struct Reading {
    bool ok = false;
    std::string codes;
    tst::Fault fault;
    std::vector<tst::Fault> warnings;
};
Reading readWith(tst::Converter convert, const std::string& bytes);

// The records the aiken reader makes of an Aiken text (which must convert).
std::string aikenCodes(const std::string& aiken);

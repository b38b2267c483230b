/*
 * Gives the tests their helpers for running the tool as a process and for calling a converter
 * directly. The two ways meet in plain strings: captured output is split into lines, and small
 * records are put together as bytes to feed in. Direct readings go through a warning list that
 * outlives one call, so it is emptied around each of them.
 */
#include "tool_run.h"

#include <gtest/gtest.h>

#include "aiken.h"
#include "interchange.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

ToolResult runTst(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    static const std::string tool = std::string(KHOSOP_BUILD_DIR) + "/khosop-tst";
    // Paths are given whole, so the tool runs where the tests keep their scratch files.
    RunResult run =
        runProcess(tool, fs::path(KHOSOP_BUILD_DIR) / "scratch", args, env, {"LC_ALL", "LC_MESSAGES", "LANG"});
    ToolResult r;
    r.status = run.status;
    r.out = run.out;
    r.err = run.err;
    return r;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    // A line end at the very end adds no empty line, while empty lines between others are kept:
    // "a\r\n\r\nb" gives "a", "" and "b".
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

std::string record(const std::string& question, const std::vector<std::string>& options, const std::string& key) {
    std::vector<std::string> lines{question};
    lines.insert(lines.end(), options.begin(), options.end());
    while (lines.size() < 9) lines.emplace_back();
    lines.push_back(key);
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

Reading readWith(tst::Converter convert, const std::string& bytes) {
    Reading r;
    // Warnings left by an earlier conversion must not count for this one; the copy below has to be
    // taken before the second clearing.
    tst::importWarnings().clear();
    r.ok = convert(bytes, r.codes, r.fault, tst::Language::English);
    r.warnings = tst::importWarnings();
    tst::importWarnings().clear();
    return r;
}

std::string aikenCodes(const std::string& aiken) {
    std::string codes;
    tst::Fault fault;
    EXPECT_TRUE(tst::convertAiken(aiken, codes, fault, tst::Language::English)) << aiken;
    return codes;
}

/*
 * Runs the tool in a child process and collects its exit status and output, and makes and splits
 * the small texts the tests compare. Output goes through two scratch files, which the parent reads
 * after the child has ended and then removes.
 */
#include "tool_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/run_program.h"

namespace fs = std::filesystem;

ToolResult runTst(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    static const std::string tool = std::string(KHOSOP_BUILD_DIR) + "/khosop-tst";
    fs::path dir = fs::path(KHOSOP_BUILD_DIR) / "scratch";
    fs::create_directories(dir);
    // The process number keeps test programs running side by side from writing over each other's
    // output.
    fs::path outFile = dir / ("tst." + std::to_string(getpid()) + ".out");
    fs::path errFile = dir / ("tst." + std::to_string(getpid()) + ".err");
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        // Cleared before the caller's variables are set, so a locale passed in env still takes
        // effect.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("LANG");
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(tool.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        // Reached only if the tool could not be started; _exit ends the child without running the
        // test program's exit handlers or flushing its copied buffers.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ToolResult r;
    // A tool ended by a signal gives 128 plus its number, such as 139 for signal 11.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return r;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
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

// The program reaches the machine only through the two stand-in layers,
// dos.h and graph.h.  The compiler holds it to that: every program source
// is compiled with cmake/program_rules.h in front, which poisons the names
// of everything else; the table below proves that each kind of use fails to
// compile with the program's own flags, and the build proves that the real
// sources compile.  What the compiler cannot refuse by name is looked for in
// the sources: includes of the headers that the rules include themselves
// (so that their declarations compile), and calls of the POSIX file
// functions whose names are also dos.h's (dos::close).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// The command that compiles one of the program's sources, as the build
// runs it (compile_commands.json), with `file` checked in its place.
struct ProgramCompile {
    std::string directory, command;  // command up to its "-o OUTPUT -c SOURCE"
    std::string problem;

    ProgramCompile() {
        const std::string json = readFile(fs::path(KHOSOP_BUILD_DIR) / "compile_commands.json");
        const std::regex entry(
            R"re("directory":\s*"([^"]*)",\s*"command":\s*"((?:[^"\\]|\\.)*)",\s*"file":\s*"([^"]*)")re");
        for (std::sregex_iterator it(json.begin(), json.end(), entry), end; it != end; ++it) {
            if ((*it)[3].str() != KHOSOP_SOURCE_DIR "/src/testrun/report.cpp") continue;
            directory = (*it)[1].str();
            const std::string escaped = (*it)[2].str();
            for (std::size_t i = 0; i < escaped.size(); ++i) command += escaped[i] == '\\' ? escaped[++i] : escaped[i];
            const std::size_t output = command.rfind(" -o ");
            if (output == std::string::npos || command.find("program_rules.h") == std::string::npos) {
                problem = "the program is not compiled with its rules: " + command;
                return;
            }
            command.erase(output);
            return;
        }
        problem = "no compile command of src/testrun/report.cpp in compile_commands.json";
    }

    // Checks `source` as a program source; the compiler's status and its messages.
    int check(const std::string& name, const std::string& source, std::string& messages) const {
        const fs::path file = scratchDir("layering_" + name) / (name + ".cpp");
        writeFile(file, source);
        const std::string full = "cd '" + directory + "' && " + command + " -fsyntax-only '" + file.string() + "' 2>&1";
        FILE* pipe = popen(full.c_str(), "r");
        if (pipe == nullptr) return -1;
        for (int c; (c = std::fgetc(pipe)) != EOF;) messages += static_cast<char>(c);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

const ProgramCompile& programCompile() {
    static const ProgramCompile compile;
    return compile;
}

constexpr const char* Poisoned = "poisoned";
constexpr const char* NotFound = "No such file|file not found";

struct Forbidden {
    const char* name;
    const char* source;
    const char* why;  // what the compiler says, a regular expression
};
void PrintTo(const Forbidden& f, std::ostream* os) { *os << f.name; }

const Forbidden forbidden[] = {
    // The environment and the end of the process.
    {"std_getenv", "#include <cstdlib>\nbool f() { return std::getenv(\"HOME\") != nullptr; }\n", Poisoned},
    {"getenv", "#include <stdlib.h>\nbool f() { return getenv(\"HOME\") != nullptr; }\n", Poisoned},
    {"std_exit", "#include <cstdlib>\nvoid f() { std::exit(1); }\n", Poisoned},
    {"exit", "#include <stdlib.h>\nvoid f() { exit(1); }\n", Poisoned},
    {"std_abort", "#include <cstdlib>\nvoid f() { std::abort(); }\n", Poisoned},
    {"std_system", "#include <cstdlib>\nint f() { return std::system(\"ls\"); }\n", Poisoned},
    {"posix_exit", "#include <unistd.h>\nvoid f() { ::_exit(1); }\n", Poisoned},
    // Files and the console.
    {"std_fopen", "#include <cstdio>\nbool f() { return std::fopen(\"A\", \"rb\") != nullptr; }\n", Poisoned},
    {"fopen", "#include <stdio.h>\nbool f() { return ::fopen(\"A\", \"rb\") != nullptr; }\n", Poisoned},
    {"std_printf", "#include <cstdio>\nvoid f() { std::printf(\"x\"); }\n", Poisoned},
    {"puts", "#include <stdio.h>\nvoid f() { puts(\"x\"); }\n", Poisoned},
    {"iostream", "#include <iostream>\n", Poisoned},
    {"ifstream", "#include <fstream>\nvoid f() { std::ifstream in(\"A\"); }\n", Poisoned},
    {"filesystem", "#include <filesystem>\n", Poisoned},
    // Time, waiting, threads and signals.
    {"std_time", "#include <ctime>\nlong f() { return static_cast<long>(std::time(nullptr)); }\n",
     "time_of_day_only_through_dos_h"},
    {"time", "#include <time.h>\nlong f() { return static_cast<long>(::time(nullptr)); }\n",
     "time_of_day_only_through_dos_h"},
    {"steady_clock", "#include <chrono>\nauto f() { return std::chrono::steady_clock::now(); }\n", Poisoned},
    {"this_thread", "#include <thread>\nvoid f() { std::this_thread::yield(); }\n", Poisoned},
    {"raise", "#include <csignal>\nvoid f() { std::raise(SIGINT); }\n", Poisoned},
    // POSIX: its headers, or the calls of those the rules take in first.
    {"isatty", "#include <unistd.h>\nbool f() { return ::isatty(0) != 0; }\n", Poisoned},
    {"dirent_h", "#include <dirent.h>\n", Poisoned},
    {"sys_stat_h", "#include <sys/stat.h>\n", Poisoned},
    {"sys_mman_h", "#include <sys/mman.h>\n", Poisoned},
    {"termios_h", "#include <termios.h>\n", Poisoned},
    {"poll_h", "#include <poll.h>\n", Poisoned},
    {"dlfcn_h", "#include <dlfcn.h>\n", Poisoned},
    // SDL, libpng and the platform's hosts.
    {"SDL_h", "#include <SDL.h>\n", NotFound},
    {"SDL2_SDL_h", "#include <SDL2/SDL.h>\n", Poisoned},
    {"png_h", "#include <png.h>\n", Poisoned},
    {"host_h", "#include \"host.h\"\n", NotFound},
    {"host_h_by_its_path", "#include \"" KHOSOP_SOURCE_DIR "/platform/host/host.h\"\n", Poisoned},
};

class ForbiddenInTheProgram : public testing::TestWithParam<Forbidden> {};

}  // namespace

TEST_P(ForbiddenInTheProgram, IsACompileError) {
    const ProgramCompile& compile = programCompile();
    ASSERT_TRUE(compile.problem.empty()) << compile.problem;
    const Forbidden& f = GetParam();
    std::string messages;
    EXPECT_NE(compile.check(f.name, f.source, messages), 0) << f.source << "compiled";
    EXPECT_TRUE(std::regex_search(messages, std::regex(f.why))) << "expected \"" << f.why << "\":\n" << messages;
}

INSTANTIATE_TEST_SUITE_P(Uses, ForbiddenInTheProgram, testing::ValuesIn(forbidden),
                         [](const testing::TestParamInfo<Forbidden>& i) { return std::string(i.param.name); });

// The rules leave the stand-in layers, the rest of the standard library and
// a member named time alone.
TEST(Layering, TheProgramsOwnKindOfSourceCompiles) {
    const ProgramCompile& compile = programCompile();
    ASSERT_TRUE(compile.problem.empty()) << compile.problem;
    std::string messages;
    EXPECT_EQ(compile.check("allowed",
                            "#include <algorithm>\n#include <cstdio>\n#include <cstring>\n#include <map>\n"
                            "#include <memory>\n#include <sstream>\n#include <string>\n#include <vector>\n"
                            "#include \"dos.h\"\n#include \"graph.h\"\n"
                            "uint32_t stamp(const dos::SearchRec& found) { return found.time; }\n"
                            "void done(dos::File& file) { dos::close(file); }\n"
                            "int size(const char* s) { char b[8]; std::snprintf(b, sizeof b, \"%s\", s);\n"
                            "    return static_cast<int>(std::strlen(b)); }\n",
                            messages),
              0)
        << messages;
}

TEST(Layering, ProgramFoldersUseOnlyTheStandInLayers) {
    // The headers the rules include themselves, and those that SDL, libpng
    // and POSIX may not show by a poisoned name.
    const std::regex forbiddenInclude(
        R"(#\s*include\s*[<"](SDL[^>"]*|png\.h|unistd\.h|fcntl\.h|dirent\.h|sys/[^>"]*|termios\.h|cstdio|stdio\.h|ctime|time\.h|chrono|fstream|iostream|filesystem|thread|mutex|csignal|signal\.h|pthread\.h|sched\.h)[>"])");
    // read(), ::read(), std::... but not file.read() nor dos::close().
    const std::regex posixFileCall(R"((^|[^\w.>:])(::|std::)?\s*(read|write|open|close|lseek)\s*\()");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KHOSOP_SOURCE_DIR) / "src")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        ++files;
        while (std::getline(in, line)) {
            ++number;
            std::string code = line.substr(0, line.find("//"));
            EXPECT_FALSE(std::regex_search(code, forbiddenInclude)) << entry.path() << ":" << number << ": " << line;
            EXPECT_FALSE(std::regex_search(code, posixFileCall)) << entry.path() << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(files, 20);  // the walk found the program
}

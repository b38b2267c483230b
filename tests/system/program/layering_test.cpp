// The program reaches the machine only through the two stand-in layers: no
// file under src/ includes SDL, libpng, POSIX or the C library's screen, key,
// time, sound or file services, nor calls them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

TEST(Layering, ProgramFoldersUseOnlyTheStandInLayers) {
    const std::regex forbiddenInclude(
        R"(#\s*include\s*[<"](SDL[^>"]*|png\.h|unistd\.h|fcntl\.h|dirent\.h|sys/[^>"]*|termios\.h|cstdio|stdio\.h|ctime|time\.h|chrono|fstream|iostream|filesystem|thread|csignal)[>"])");
    const std::regex forbiddenCall(R"(\b(printf|fprintf|puts|fopen|fread|fwrite|exit|_exit|abort|time|clock|sleep|usleep|getenv|system|open|read|write)\s*\()");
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
            // Member functions of the program's own objects (x.read(), dos::open...) are fine.
            std::smatch m;
            if (std::regex_search(code, m, forbiddenCall)) {
                std::size_t at = static_cast<std::size_t>(m.position(0));
                bool qualified = at > 0 && (code[at - 1] == '.' || code[at - 1] == ':' || code[at - 1] == '>');
                bool declared = code.find("void ") != std::string::npos && code.find(';') == std::string::npos;
                EXPECT_TRUE(qualified || declared) << entry.path() << ":" << number << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 20);  // the walk found the program
}

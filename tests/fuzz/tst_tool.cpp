// khosop-tst on arbitrary bytes: check (as a test file and as the help
// khosop-tst on arbitrary bytes: check (as a test file and as the help
// text), encode, decode, aiken, import (of a CSV, an xlsx workbook, a GIFT
// quiz, a Moodle XML quiz, a QTI package or a text the sniffers judge) and
// export to one of its formats, run as the command line runs them on a file
// of this run's scratch folder.  Input: one byte (bits 0..2: the command, bit
// 3: Thai messages, bit 4: export instead, bits 5..6 its format; for an
// import, bit 5 picks the second set of names), then the file's bytes.  The
// exit status is one the manual names, and nothing but the input and a
// complete output is left in the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "authoring.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::makeScratchFolder("fuzz_tst_tool");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const fuzz::InScratchFolder here;
    const int command = data[0] & 7;
    const bool exporting = (data[0] & 16) != 0;
    setenv("LANG", (data[0] & 8) != 0 ? "th_TH.UTF-8" : "C", 1);
    static const char* const inputs[] = {"IN.TST", "HELP.TXT", "IN.txt", "IN.TST", "IN.txt"};
    static const char* const imported[] = {"IN.csv", "IN.xlsx", "IN.txt", "IN.gift", "IN.xml", "IN.zip"};
    const std::string input = exporting     ? "IN.TST"
                              : command < 5 ? inputs[command]
                                            : imported[command - 5 + 3 * ((data[0] >> 5) & 1)];
    {
        std::ofstream f(input, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    std::vector<std::string> args;
    static const char* const formats[] = {"gift", "moodle-xml", "qti", "csv"};
    if (exporting) {
        args = {"export", input, "--to", formats[(data[0] >> 5) & 3], "OUT.TST"};
    } else {
        switch (command) {
            case 0:
            case 1: args = {"check", input}; break;
            case 2: args = {"encode", input, "OUT.TST"}; break;
            case 3: args = {"decode", input}; break;
            case 4: args = {"aiken", input, "OUT.TST"}; break;
            default: args = {"import", input, "OUT.TST"}; break;
        }
    }
    std::ostringstream out, err;
    const int status = tst::runTool(args, out, err);
    require(status >= 0 && status <= 2);
    if (args.size() >= 3) require(status != 0 || fs::is_regular_file("OUT.TST"));
    for (const fs::directory_entry& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        require(name == input || name == "OUT.TST");
    }
    std::error_code ec;
    fs::remove("OUT.TST", ec);
    fs::remove(input, ec);
    return 0;
}

// A teacher's file dropped on the page, checked and encoded by khosop-tst's
// own commands, with the messages exactly as the tool prints them.  The page
// writes the dropped bytes into this instance's file system first; this runs
// in an instance of the module that never runs the program, because the
// tool's check loads the file into the program's question store.
#include <emscripten.h>

#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "authoring.h"
#include "check.h"
#include "files.h"

namespace {

std::string lastReport;

}  // namespace

// command: "check", "encode" or "aiken", or "auto" for the one the tool picks
// by the file's name and content (commandFor); input the dropped file (a
// name in the current directory, as the teacher named it); output where
// encode and aiken write, and where "auto" leaves a file that check has
// passed as it is, so that the program's file is at `output` whatever the
// command.  thai: the tool's Thai messages.  Returns the tool's exit status;
// khosop_import_report() then gives what it printed.
extern "C" EMSCRIPTEN_KEEPALIVE int khosop_import(const char* command, const char* input, const char* output,
                                                  int thai) {
    setenv("LC_ALL", thai != 0 ? "th_TH.UTF-8" : "C", 1);
    // Emscripten starts with a umask of 0777, which would give the tool's
    // results no permissions at all; a browser page has no user to ask.
    umask(022);
    std::ostringstream report;
    int status = tst::Errors;
    try {
        std::string chosen = command;
        std::string bytes;
        const bool picked = chosen == "auto";
        if (picked) {
            // A file that cannot be read is picked by its name, and the command says why.
            if (!tst::readInput(input, bytes)) bytes.clear();
            chosen = tst::commandFor(input, bytes);
        }
        std::vector<std::string> args{chosen, input};
        if (chosen != "check") args.emplace_back(output);
        status = tst::runTool(args, report, report);
        if (picked && chosen == "check" && status < tst::Errors && !tst::sameFile(input, output) &&
            !tst::replaceFile(output, bytes)) {
            report << output << ": internal error\n";
            status = tst::Errors;
        }
    } catch (...) {
        report << input << ": internal error\n";
        status = tst::Errors;
    }
    lastReport = report.str();
    return status;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* khosop_import_report() { return lastReport.c_str(); }

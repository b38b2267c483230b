// A teacher's file dropped on the page, checked and encoded by khosop-tst's
// own commands, with the messages exactly as the tool prints them.  The page
// writes the dropped bytes into this instance's file system first; this runs
// in an instance of the module that never runs the program, because the
// tool's check loads the file into the program's question store.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sstream>
#include <string>
#include <vector>

#include "authoring.h"
#include "check.h"

namespace {

std::string lastReport;

}  // namespace

// command: "check", "encode" or "aiken"; input the dropped file (a name in
// the current directory, as the teacher named it); output where encode and
// aiken write.  thai: the tool's Thai messages.  Returns the tool's exit
// status; khosop_import_report() then gives what it printed.
extern "C" EMSCRIPTEN_KEEPALIVE int khosop_import(const char* command, const char* input, const char* output,
                                                  int thai) {
    setenv("LC_ALL", thai != 0 ? "th_TH.UTF-8" : "C", 1);
    // Emscripten starts with a umask of 0777, which would give the tool's
    // results no permissions at all; a browser page has no user to ask.
    umask(022);
    std::vector<std::string> args{command, input};
    if (std::string(command) != "check") args.emplace_back(output);
    std::ostringstream report;
    int status = tst::Errors;
    try {
        status = tst::runTool(args, report, report);
    } catch (...) {
        report << input << ": internal error\n";
        status = tst::Errors;
    }
    lastReport = report.str();
    return status;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* khosop_import_report() { return lastReport.c_str(); }

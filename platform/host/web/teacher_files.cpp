// A teacher's file dropped on the page, checked and encoded by khosop-tst's
// own commands, with the messages exactly as the tool prints them; and the
// teacher's report over the class records kept in the browser, made by the
// tool's results command.  The page writes the dropped bytes into this
// instance's file system first (and mounts the records there); this runs
// in an instance of the module that never runs the program, because the
// tool's check loads the file into the program's question store.
#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#if KHOSOP_TST_XML
#include <libxml/encoding.h>
#endif
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "authoring.h"
#include "check.h"
#include "files.h"
#include "records.h"
#include "sha256.h"

namespace {

std::string lastReport;

#if KHOSOP_TST_XML
// Windows-874, which a Moodle quiz may declare: the C library's iconv here
// knows TIS-620 but not this code page (TIS-620 with the euro, the
// ellipsis, quotes, the bullet and dashes at 0x80..0x97, and a no-break
// space), which the native tool's iconv reads.  0: no character.
char32_t fromWindows874(unsigned char b) {
    constexpr char32_t low[24] = {0x20AC, 0, 0, 0, 0, 0x2026, 0,      0,      0,      0,      0,      0,
                                  0,      0, 0, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014};
    if (b < 0x80) return b;
    if (b < 0x80 + 24) return low[b - 0x80];
    if (b == 0xA0) return 0xA0;
    if ((b >= 0xA1 && b <= 0xDA) || (b >= 0xDF && b <= 0xFB)) return 0x0E00 + (b - 0xA0);
    return 0;
}

// libxml2's input converter: as many whole characters as fit in `out`, in
// UTF-8; -2 at a byte the code page does not have.
int windows874ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    int i = 0;
    int o = 0;
    int status = 0;
    for (; i < *inlen; ++i) {
        const char32_t u = fromWindows874(in[i]);
        if (u == 0 && in[i] != 0) {
            status = -2;
            break;
        }
        const int n = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (o + n > *outlen) break;
        if (n == 1) {
            out[o] = static_cast<unsigned char>(u);
        } else if (n == 2) {
            out[o] = static_cast<unsigned char>(0xC0 | (u >> 6));
            out[o + 1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            out[o] = static_cast<unsigned char>(0xE0 | (u >> 12));
            out[o + 1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            out[o + 2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
        o += n;
    }
    *inlen = i;
    *outlen = o;
    return status != 0 ? status : o;
}

bool addWindows874() {
    xmlNewCharEncodingHandler("WINDOWS-874", windows874ToUtf8, nullptr);
    xmlAddEncodingAlias("WINDOWS-874", "CP874");
    return true;
}
#endif

void useToolSettings(int thai) {
#if KHOSOP_TST_XML
    static const bool windows874 = addWindows874();
    (void)windows874;
#endif
    setenv("LC_ALL", thai != 0 ? "th_TH.UTF-8" : "C", 1);
    // Emscripten starts with a umask of 0777, which would give the tool's
    // results no permissions at all; a browser page has no user to ask.
    umask(022);
}

// The test_sha256 of every whole record among the files of `folder` (the
// names the tool reads there: *.csv, not the hidden ones).
std::set<std::string> testsOfRecords(const std::string& folder) {
    std::set<std::string> found;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return found;
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.size() < 5 || name[0] == '.') continue;
        std::string end = name.substr(name.size() - 4);
        for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (end == ".csv") names.push_back(std::move(name));
    }
    closedir(dir);
    std::string bytes;
    for (const std::string& name : names) {
        tst::Attempt attempt;
        tst::RecordProblem problem;
        if (tst::readInput(folder + "/" + name, bytes) && tst::readRecord(bytes, attempt, problem))
            found.emplace(attempt.testSha256());
    }
    return found;
}

}  // namespace

// command: "check", "encode", "aiken" or "import", or "auto" for the one the tool picks
// by the file's name and content (commandFor); input the dropped file (a
// name in the current directory, as the teacher named it); output where
// the converters write, and where "auto" leaves a file that check has
// passed as it is, so that the program's file is at `output` whatever the
// command.  thai: the tool's Thai messages.  Returns the tool's exit status;
// khosop_import_report() then gives what it printed.
extern "C" EMSCRIPTEN_KEEPALIVE int khosop_import(const char* command, const char* input, const char* output,
                                                  int thai) {
    useToolSettings(thai);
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

// The teacher's report over the records in `folder`: `khosop-tst results
// --html OUTPUT FOLDER`.  tests: the test files the page knows, one path a
// line; each whose SHA-256 a record names is given with --test, so that
// the report shows its questions as the program draws them (the tool calls
// a test that no record names an error, so the others are left out; the
// same test under two names is given once).  Returns the tool's exit
// status; khosop_import_report() then gives its messages (what it writes
// on the terminal is not kept: the page is the report).
extern "C" EMSCRIPTEN_KEEPALIVE int khosop_results_page(const char* folder, const char* tests, const char* output,
                                                        int thai) {
    useToolSettings(thai);
    std::ostringstream summary, messages;
    int status = tst::Errors;
    try {
        const std::set<std::string> named = testsOfRecords(folder);
        std::vector<std::string> args{"results"};
        std::set<std::string> given;
        std::istringstream paths{std::string(tests)};
        std::string bytes;
        for (std::string path; std::getline(paths, path);) {
            if (path.empty() || !tst::readInput(path, bytes)) continue;
            const std::string sha = tst::hexOf(tst::sha256(bytes));
            if (named.count(sha) == 0 || !given.insert(sha).second) continue;
            args.insert(args.end(), {"--test", path});
        }
        args.insert(args.end(), {"--html", output, "--", folder});
        status = tst::runTool(args, summary, messages);
    } catch (...) {
        messages << output << ": internal error\n";
        status = tst::Errors;
    }
    lastReport = messages.str();
    return status;
}

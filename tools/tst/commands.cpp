/*
 * Runs one command line: runCommand looks the first word up in a table and calls that row's
 * function with the words after it. The argument count is checked before the call, so the
 * functions index their arguments without checking again. Each reads its input whole, converts it
 * in memory and only then writes, and its result is the exit status. Messages go to err, which
 * leaves out to the decoded text alone.
 */
#include "commands.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "encoding.h"

namespace tst {

namespace {

bool readWhole(const std::string& path, std::string& bytes, std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << path << ": error: cannot be opened for reading\n";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

bool writeWhole(const std::string& path, const std::string& bytes, std::ostream& err) {
    {
        // The flush belongs to the test because a small write may only reach the stream's buffer;
        // a full disk would show after success was reported. The inner block closes the file
        // before the removal below.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (out && out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && out.flush()) return true;
    }
    std::remove(path.c_str());  // never leave half a file behind
    err << path << ": error: cannot be written\n";
    return false;
}

int encodeCommand(const std::vector<std::string>& a, std::ostream&, std::ostream& err) {
    std::string text;
    if (!readWhole(a[0], text, err)) return FileTrouble;
    std::string codes;
    EncodeFault fault;
    // Conversion finishes before the output is opened, so a refused text leaves a[1] untouched.
    if (!encodeText(text, codes, fault)) {
        err << a[0] << ':' << fault.line << ':' << fault.column << ": " << faultMessage(fault) << '\n';
        return Refused;
    }
    return writeWhole(a[1], codes, err) ? Done : FileTrouble;
}

int decodeCommand(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    std::string codes;
    if (!readWhole(a[0], codes, err)) return FileTrouble;
    std::size_t unknown = 0;
    out << decodeText(codes, unknown);
    // Unknown bytes bring a warning only; the status stays Done.
    if (unknown > 0)
        err << a[0] << ": warning: " << unknown << " byte(s) stand for no character; shown as U+FFFD\n";
    return Done;
}

struct Command {
    const char* name;
    const char* arguments;
    const char* purpose;
    // Counted without the command's own name: 2 for encode IN.txt OUT.TST.
    std::size_t argumentCount;
    int (*run)(const std::vector<std::string>&, std::ostream&, std::ostream&);
};

const Command commands[] = {
    {"encode", "IN.txt OUT.TST", "UTF-8 text to the font's code with CR LF line ends", 2, encodeCommand},
    {"decode", "FILE.TST", "the font's code to UTF-8 on standard output", 1, decodeCommand},
};

void usage(std::ostream& err) {
    err << "usage:\n";
    for (const Command& c : commands)
        err << "  khosop-tst " << c.name << ' ' << c.arguments << "\n      " << c.purpose << '\n';
}

}  // namespace

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty())
        for (const Command& c : commands)
            if (args[0] == c.name) {
                // A wrong count leaves the loop and ends in the usage text, just like an unknown
                // name.
                if (args.size() - 1 != c.argumentCount) break;
                return c.run(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
            }
    usage(err);
    return Refused;
}

}  // namespace tst

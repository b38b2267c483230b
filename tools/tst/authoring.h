// The whole command line of khosop-tst: check, encode, decode, aiken,
// import, preview, results and --help, with the exit statuses and languages of check.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "messages.h"

namespace tst {

// args without the program name.  Returns the exit status.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// What a command's handler is given: where to print, and in which language.
struct Context;

// One command of the command line.  runTool runs them, the usage text lists
// them in this order, and the manual's synopsis names the same.
struct Command {
    std::string_view name;
    Msg arguments;  // as the usage shows them ("IN.txt OUT.TST")
    Msg summary;    // the usage's lines about the command
    // The exit status, or -1 for arguments the command does not take.
    int (*run)(const std::vector<std::string>& arguments, const Context& context);
};
std::span<const Command> commands();

// The text of --help.
std::string usageText(Language language);

// The command that makes, from a teacher's file, one the program can use:
// "check" for a test file as it is (NAME.TST), "aiken" for an Aiken quiz
// (a line that begins with ANSWER:), "import" for a file of another format
// import's sniffers know (a spreadsheet, an exam paper with its key),
// "encode" for any other text.
std::string_view commandFor(std::string_view fileName, std::string_view bytes);

}  // namespace tst

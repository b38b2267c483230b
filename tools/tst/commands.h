// The commands of khosop-tst.  Each is one row of the table in commands.cpp:
// a name, its arguments for the usage text, and the function that runs it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tst {

// Exit statuses.
inline constexpr int Done = 0;
inline constexpr int FileTrouble = 1;  // a file could not be read or written
inline constexpr int Refused = 2;      // bad usage, or an input the program cannot take

// args without the program name: the command, then its arguments.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tst

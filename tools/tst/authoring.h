// The whole command line of khosop-tst: check, encode, aiken, preview and
// --help here; decode goes on to the table of commands.cpp.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tst {

// args without the program name.  Returns the exit status.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tst

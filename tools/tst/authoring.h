// The whole command line of khosop-tst: check, encode, decode, aiken,
// preview and --help, with the exit statuses and languages of check.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tst {

// args without the program name.  Returns the exit status.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tst

// results: the teacher's report over a folder of class records: each
// learner's score, the class's figures, and for each question how hard it
// was, whether it told strong learners from weak ones, and what to look at.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tst {

// khosop-tst results [--test FILE.TST]... [--csv OUT] [--html OUT] PATH...
// args without the command's name.  Returns the exit status: 0 every file a
// record, 1 records skipped, duplicates or other warnings, 2 a file or folder
// that cannot be read, a test file that matches no records, an output that
// cannot be written; -1 for wrong arguments (the caller says so, with the usage).
int runResults(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tst

// What a build's main does: the host KHOSOP_HOST names, then the program on it.
#pragma once

#include "host.h"

namespace host {

// KHOSOP_HOST "window" (also when unset) takes the host makeWindow makes,
// "headless" the headless host; any other value stops here with status 2
// and one line on standard error.  The rest is dos::runProgram's.
int runChosen(int argc, char** argv, void (*program)(), Maker makeWindow);

}  // namespace host

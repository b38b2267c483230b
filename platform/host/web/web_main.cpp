// The browser build's main: the page's screen in the window host's place.
// The pages that are published run the program on it alone; the build's own
// check page (KHOSOP_WEB_CHECK) also takes KHOSOP_HOST=headless, so that a
// test can hold the browser's build of the program against the native one's
// screenshots without a headless host in every learner's download.
#include "shell/shell.h"

#ifdef KHOSOP_WEB_CHECK
#include "chosen_host.h"

int main(int argc, char** argv) { return host::runChosen(argc, argv, runShell, host::makeWebHost); }
#else
#include "dos/dos_internal.h"
#include "host.h"

int main(int argc, char** argv) { return dos::runProgram(argc, argv, runShell, host::makeWebHost); }
#endif

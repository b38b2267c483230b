// The browser build's main: the page's screen in the window host's place.
#include "chosen_host.h"
#include "shell/shell.h"

int main(int argc, char** argv) { return host::runChosen(argc, argv, runShell, host::makeWebHost); }

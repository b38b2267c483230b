// The program's main: the window host from its module, or the headless host.
#include "chosen_host.h"
#include "shell/shell.h"

int main(int argc, char** argv) { return host::runChosen(argc, argv, runShell, host::loadWindowHost); }

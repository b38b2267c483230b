/*
 * Runs runShell through dos::runProgram and returns its result as exit code.
 */
#include "dos.h"
#include "shell/shell.h"

int main(int argc, char** argv) { return dos::runProgram(argc, argv, runShell); }

#pragma once

#include "dos.h"

// Pages through the help text of the named file.
void showHelp(dos::File& file, const char* fileName);

#pragma once

#include "dos.h"
#include "ui/text.h"

// One attempt at the current test, from loading to the report.
void runTest(dos::File& file, TextView fileName);

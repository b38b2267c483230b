#pragma once

#include "dos.h"
#include "ui/text.h"

// The dialog that picks the current test file.
void chooseTestFile(dos::File& file, FixedString<120>& fileName);

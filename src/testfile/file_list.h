// The test files of the current directory, listed by name in five columns.
#pragma once

#include <cstdint>

inline constexpr int16_t MaxListedFiles = 44;

// Finds the files with the given extension (".TST"), sorts them and draws
// their names without the extension from (20, 177) on, in the current
// colour on the active page.  The previous listing is released first.
void listTestFiles(const char* extension);

// Gives the entries of the last listing back to the heap (at shut-down).
void releaseTestFileList();

// File tests over the DOS services.
#pragma once

#include "dos.h"

// Opens the file for reading with the failure caught, closes it again.
bool fileExists(dos::File& file);
// Opens the file for reading with the failure caught and leaves it open:
// false when it cannot be opened.  What is then read is the file that was
// found, even should another take its name meanwhile.
bool openIfThere(dos::File& file);

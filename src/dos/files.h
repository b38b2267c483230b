// File tests over the DOS services.
#pragma once

#include "dos.h"

// Opens the file for reading with the failure caught, closes it again.
bool fileExists(dos::File& file);

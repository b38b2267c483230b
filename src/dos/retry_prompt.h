// The texts of the Retry/Abort box (askRetryOrAbort is in critical_error.h).
#pragma once

#include <cstdint>

#include "ui/text.h"

// 19 cells, the last a blank; the drive letter follows, centred for 20.
extern const TextView driveLineText;
// The message for a DOS critical-error code, padded to the cells it is centred for.
TextView criticalErrorMessage(uint8_t code);
// For an error that is no disk error: 27 cells.
extern const TextView otherErrorLine;
// Above the keys: 29 cells.
extern const TextView retryQuestion;

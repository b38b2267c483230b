// DOS critical errors: the handler on vector 24h only records the error and
// tells DOS to ignore it; the program looks at the record afterwards.
#pragma once

#include <cstdint>

#include "dos.h"

struct CriticalErrorRecord {
    bool occurred;
    uint8_t kind;  // 0 disk error, 1 other error, 2 none
    char driveLetter;
    char answer;
    uint16_t savedAX;
    uint16_t savedSI;
    uint16_t savedDI;
    uint16_t savedBP;
};

extern CriticalErrorRecord criticalError;

void installCriticalErrorHandler();
void criticalErrorHandler(dos::Registers& regs);

// Shows the recorded error in a box and returns 'R' or 'A'; returns a blank
// when no critical error is recorded.
char askRetryOrAbort();

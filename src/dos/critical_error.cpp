/*
 * Holds the one shared error record: the handler fills it from the registers, and askRetryOrAbort
 * reads it later.
 */
#include "dos/critical_error.h"

CriticalErrorRecord criticalError = {};

void installCriticalErrorHandler() {
    dos::setIntVec(dos::CriticalErrorVector, criticalErrorHandler);
    criticalError.occurred = false;
    criticalError.kind = 2;
    criticalError.driveLetter = ' ';
}

void criticalErrorHandler(dos::Registers& regs) {
    criticalError.occurred = true;
    criticalError.savedAX = regs.ax;
    criticalError.savedSI = regs.si;
    criticalError.savedDI = regs.di;
    criticalError.savedBP = regs.bp;
    // Bit 15 of AX clear means a disk error, kind 0.
    criticalError.kind = (regs.ax & 0x8000) != 0 ? 1 : 0;
    regs.ax = 0;  // ignore: DOS returns from the failed call
}

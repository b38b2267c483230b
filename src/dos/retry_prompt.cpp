#include "dos/critical_error.h"

// Stand-in until the Retry/Abort box is drawn: nothing recorded means a blank.
char askRetryOrAbort() {
    if (!criticalError.occurred) {
        criticalError.kind = 2;
        criticalError.driveLetter = ' ';
        criticalError.answer = ' ';
        return ' ';
    }
    criticalError.answer = 'A';
    return 'A';
}

/*
 * Finds out whether a file can be opened by trying it and reading ioResult.
 */
#include "dos/files.h"

bool fileExists(dos::File& file) {
    dos::openRead(file, dos::Check::Caught);
    if (dos::ioResult() != 0) return false;
    dos::close(file);
    return true;
}

bool openIfThere(dos::File& file) {
    dos::openRead(file, dos::Check::Caught);
    return dos::ioResult() == 0;
}

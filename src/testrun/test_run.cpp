#include "testrun/test_run.h"

// Stand-in until the test run is built: returns at once.
void runTest(dos::File& file, TextView fileName) {
    (void)file;
    (void)fileName;
}

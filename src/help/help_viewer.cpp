#include "help/help_viewer.h"

// Stand-in until the help viewer is built: returns at once.
void showHelp(dos::File& file, const char* fileName) {
    (void)file;
    (void)fileName;
}

#include "choice/choose_file.h"

// Stand-in until the dialog is built: returns at once.
void chooseTestFile(dos::File& file, FixedString<120>& fileName) {
    (void)file;
    (void)fileName;
}

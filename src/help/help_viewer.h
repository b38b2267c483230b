#pragma once

#include "dos.h"
#include "testfile/questions.h"

// Pages through the help text of the named file.
void showHelp(dos::File& file, const char* fileName);

// Draws help page `number` as the viewer shows it: the framed screen, the
// header with the page number, the nine lines and the key legend.  Reads no key.
void drawHelpPage(const QuestionRecord& page, int16_t number);

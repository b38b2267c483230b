// Start-up, the main menu loop and shut-down, and the shell's program-wide state.
#pragma once

#include <cstdint>

#include "dos.h"
#include "ui/text.h"

inline constexpr std::size_t MaxFileName = 120;

extern FixedString<MaxFileName> testFileName;
extern dos::File testFile;
extern uint8_t* workImage;
extern uint8_t* titleImage;
extern int16_t menuItem;
extern char menuChoice;
extern bool tunePending;
extern int16_t tuneFactor;

// The whole program: start-up, the main loop, shut-down.
void runShell();

// 1 + the argument clamped to 0..6; a missing or invalid argument counts as 0.
int16_t tuneFactorFor(const char* argument);

char runMainMenu();
bool confirmLeave();
void showExitScreen();

// The closing screen's lines, top to bottom, each centred and then moved by `shift`.
struct ClosingLine {
    int16_t y;
    uint8_t colour;
    int16_t shift;
    TextView text;
};
inline constexpr int ClosingLineCount = 6;
extern const ClosingLine closingLines[ClosingLineCount];

// Display set-up, the colour rule, display pages and the BIOS key pair.
#pragma once

#include <cstdint>

extern bool monochrome;
extern int16_t currentPage;
extern uint8_t keyChar;
extern uint8_t keyScan;

void startGraphics();
void setDrawColour(uint8_t colour);
void setBlack();
void setWhite();
void clearView();
void setBackground(uint8_t colour);
void flipPage();
void readKeyPair();

// The layout viewport: the whole screen, or from x 40 on the monochrome adapter.
void setLayoutViewport();

// Key codes as the BIOS gives them.
namespace keys {
inline constexpr uint8_t Enter = 13;
inline constexpr uint8_t Esc = 27;
inline constexpr uint8_t CtrlC = 3;
inline constexpr uint8_t Backspace = 8;
inline constexpr uint8_t ScanF1 = 0x3B;
inline constexpr uint8_t ScanLeft = 0x4B;
inline constexpr uint8_t ScanRight = 0x4D;
inline constexpr uint8_t ScanHome = 0x47;
inline constexpr uint8_t ScanPgUp = 0x49;
inline constexpr uint8_t ScanEnd = 0x4F;
inline constexpr uint8_t ScanPgDn = 0x51;
}  // namespace keys

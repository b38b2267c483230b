// Screen-image files: pictures kept as the image of each screen row.
#pragma once

#include <cstdint>

#include "ui/text.h"

inline constexpr uint16_t MaxRowRecord = 326;  // one 640-pixel row in 16 colours
inline constexpr int32_t TitlePictureSize = 15050;

void showPicture(int16_t x, int16_t y, const char* fileName);
void showTitlePicture();
// 0 when TITLE2.FIG has exactly 15050 bytes, 9 otherwise.
int16_t checkTitlePicture();

// The learner's name, asked for at the start of an attempt that is recorded:
// a box over the screen with one field, typed in Thai (Kedmanee) or English.
#pragma once

#include <cstdint>

#include "ui/text.h"

// The field's width in cells: a name is at most what the field shows.
inline constexpr int16_t NameCells = 40;
// Room for every letter of a full field with its vowel and tone marks.
inline constexpr std::size_t NameCodes = 160;
using LearnerName = FixedString<NameCodes>;

// The field in the box: the name is drawn from (NameFieldX, NameFieldY) on
// colour 0 inside the frame (NameFieldLeft, NameFieldTop)-(NameFieldRight,
// NameFieldBottom), with room for the caret after the last cell.
inline constexpr int16_t NameFieldX = 156, NameFieldY = 152;
inline constexpr int16_t NameFieldLeft = 150, NameFieldTop = 135;
inline constexpr int16_t NameFieldRight = NameFieldX + 8 * (NameCells + 1) + 5, NameFieldBottom = 173;
// Below it, in red: why the last key did nothing (from x 124), and the name
// of the layout that is on.
inline constexpr int16_t NameMessageY = 189;
inline constexpr int16_t NameLayoutX = 394, NameLayoutY = 215;

// Why a code may not come next in a name.
enum class NameRefusal : uint8_t {
    None,
    NotInNames,         // names take Thai and Latin letters, digits, blank, "." and "-"
    MarkWithoutLetter,  // a vowel or tone mark goes over a letter that can carry it
    FieldFull,
};
NameRefusal nameRefusal(TextView name, uint8_t code);

// Not blank: holds something other than blanks.
bool hasName(TextView name);

// Draws the box over the screen and reads the name; false when Esc leaves
// it.  Enter takes a name that is not blank.
bool askLearnerName(LearnerName& name);

// Names of the characters an author is likely to type, for messages.
#pragma once

namespace tst {

// The character's Unicode name, or "" when the list does not hold it.
const char* unicodeName(char32_t c);

}  // namespace tst

/*
 * Wraps C strings as views without copying them and turns numbers into decimal texts.
 */
#include "ui/text.h"

#include <cstring>

TextView::TextView(const char* ascii)
    : codes(reinterpret_cast<const uint8_t*>(ascii)), length(static_cast<uint16_t>(std::strlen(ascii))) {}

FixedString<12> decimal(long value) {
    FixedString<12> s;
    s.appendNumber(value);
    return s;
}

// The line editor on arbitrary keys.  Input: the start x, y and right bound
// as three 16-bit little-endian signed numbers, then key pairs (character,
// scan code).  Whatever is typed, the text holds only letters and digits and
// never more than it may.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "choice/line_editor.h"
#include "fuzz/fuzz_support.h"
#include "graph.h"
#include "ui/display.h"

namespace {

fuzz::KeyHost* keyHost = nullptr;

int16_t number16(const uint8_t* at) { return static_cast<int16_t>(at[0] | (at[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    keyHost = &fuzz::installKeyHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    const bool hercules = (data[0] & 1) != 0;
    const int16_t startX = number16(data + 1), y = number16(data + 3), rightBound = number16(data + 5);
    keyHost->load(data + 7, size - 7);

    graph::setInstalledAdapter(hercules ? graph::Adapter::Hercules : graph::Adapter::Vga);
    startGraphics();
    setLayoutViewport();
    setDrawColour(15);
    FixedString<MaxLineLength> text;
    try {
        editLine(startX, y, rightBound, text);
        if (text.length > MaxLineLength) std::abort();
        for (uint16_t i = 0; i < text.length; ++i) {
            uint8_t c = text[i];
            bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            if (!letterOrDigit) std::abort();
        }
    } catch (const fuzz::KeysRanOut&) {
    }
    graph::CloseGraph();
    return 0;
}

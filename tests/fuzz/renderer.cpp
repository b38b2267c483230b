// The text renderer on arbitrary texts: every code of the font, marks and
// underline switches in any order, at any place of the screen, on both
// adapters.  Input: one byte (bit 0: the monochrome adapter, bits 1..4: the
// colour), x and y as 16-bit little-endian signed numbers, then the codes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "graph.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::installKeyHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const bool hercules = (data[0] & 1) != 0;
    const auto x = static_cast<int16_t>(data[1] | (data[2] << 8));
    const auto y = static_cast<int16_t>(data[3] | (data[4] << 8));
    const auto length = static_cast<uint16_t>(size - 5 > 65535 ? 65535 : size - 5);
    const TextView text(data + 5, length);

    graph::setInstalledAdapter(hercules ? graph::Adapter::Hercules : graph::Adapter::Vga);
    startGraphics();
    setLayoutViewport();
    setDrawColour(static_cast<uint8_t>(data[0] >> 1 & 15));
    drawText(x, y, text);
    (void)textCentreX(text);
    // The same codes one by one, as the line editor draws them.
    int16_t px = x, py = y;
    uint8_t previous = 0;
    for (uint16_t i = 0; i < length && i < 256; ++i) {
        drawGlyph(text[i], previous, px, py);
        previous = text[i];
    }
    graph::CloseGraph();
    return 0;
}

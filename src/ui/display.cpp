/*
 * Wraps the BGI graphics calls and the BIOS keyboard. startGraphics settles the monochrome flag
 * that setDrawColour and setLayoutViewport go by, so it comes before them.
 */
#include "ui/display.h"

#include "dos.h"
#include "graph.h"

bool monochrome = false;
int16_t currentPage = 0;
uint8_t keyChar = 0;
uint8_t keyScan = 0;

void startGraphics() {
    monochrome = false;
    int16_t driver = graph::Detect;
    int16_t mode = 0;
    graph::DetectGraph(driver, mode);
    if (driver == graph::HercMono) {
        monochrome = true;
    } else {
        // EGA, CGA or nothing at all: the VGA driver's 640 x 350 mode.
        driver = graph::VGA;
        mode = graph::VGAMed;
    }
    graph::RegisterBGIdriver(driver);
    graph::InitGraph(driver, mode, "");
    graph::SetFillStyle(graph::SolidFill, graph::GetColor());
}

void setDrawColour(uint8_t colour) {
    // Colour 0 is kept so that black text still shows on a white bar; any other colour, say 7,
    // becomes 15 on the monochrome adapter.
    if (colour != 0 && monochrome) colour = 15;
    graph::SetColor(colour);
}

void setBlack() { setDrawColour(0); }
void setWhite() { setDrawColour(15); }
void clearView() { graph::ClearViewPort(); }
void setBackground(uint8_t colour) { graph::SetBkColor(colour); }

void flipPage() {
    ++currentPage;
    if (currentPage > 1) currentPage = 0;
}

void readKeyPair() { dos::biosReadKey(keyChar, keyScan); }

void setLayoutViewport() {
    graph::SetViewPort(0, 0, graph::GetMaxX(), graph::GetMaxY(), true);
    // The 640-pixel layout sits centred on the 720-pixel Hercules screen: 40 + 640 + 40.
    if (monochrome) graph::SetViewPort(40, 0, graph::GetMaxX(), graph::GetMaxY(), true);
}

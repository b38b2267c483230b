// The module's side: its entry point, and the graphics calls of the window
// host passed on to the program that loaded it.
#include "window/module.h"

namespace {

host::window::ProgramSide program;

}  // namespace

namespace graph {

ScreenView visibleScreen() { return program.visibleScreen(); }
Rgb paletteColour(uint8_t colour) { return program.paletteColour(colour); }

}  // namespace graph

extern "C" __attribute__((visibility("default"))) host::Host* khosop_window_host(
    const host::window::ProgramSide& side) {
    if (side.interface != host::window::ModuleInterface || side.visibleScreen == nullptr ||
        side.paletteColour == nullptr)
        throw host::SettingError{
            "khosop: the window host module belongs to another build of khosop; set "
            "KHOSOP_HOST=headless to run without a window",
            1};
    program = side;
    return host::makeWindowHost().release();
}

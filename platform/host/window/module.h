// The window host as a module of its own (khosop-window.so), the one part of
// the program that links SDL2: the program loads it only for a window, so
// that a run without one never maps SDL and the libraries SDL brings.
#pragma once

#include "graph.h"
#include "host.h"

#include <cstdint>

namespace host::window {

// Raised whenever what the two sides hand each other changes.
inline constexpr uint32_t ModuleInterface = 1;

// What the module takes from the program that loads it.  The graphics
// stand-in's pages live in the program; the module holds no copy of it.
struct ProgramSide {
    uint32_t interface = ModuleInterface;
    graph::ScreenView (*visibleScreen)() = nullptr;
    graph::Rgb (*paletteColour)(uint8_t colour) = nullptr;
};

// The module's one entry point: a window host that the caller then owns, or
// a SettingError thrown (status 1) when the window cannot open.
using ModuleEntry = Host* (*)(const ProgramSide& program);
inline constexpr const char* ModuleEntryName = "khosop_window_host";
inline constexpr const char* ModuleFileName = "khosop-window.so";

}  // namespace host::window

// Screenshots: the visible page as a PNG with a colour palette, each pixel's
// value its colour number, so that tests can read colour numbers back.
#pragma once

#include <string>

#include "graph.h"

namespace host {

// Writes view (width x height colour numbers) as a 4-bit palette PNG: the 16
// default colours, entry 0 being the background colour in force (black on the
// monochrome adapter, whose pixels are written as 0 or 15).  On failure
// returns false and says why in error; a half-written file may remain.
bool writeScreenPng(const std::string& path, const graph::ScreenView& view, std::string& error);

}  // namespace host

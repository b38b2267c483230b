// Screenshots without libpng (the browser build has none): the same 4-bit
// palette PNG as png_writer.cpp, written by png_stored.cpp.
#include "png_stored.h"
#include "png_writer.h"

namespace host {

bool writeScreenPng(const std::string& path, const graph::ScreenView& view, std::string& error) {
    return writeScreenPngStored(path, view, error);
}

}  // namespace host

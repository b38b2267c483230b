// The window host, loaded from its module on first use.  The module is found
// from the program's own place, as the data folder is: where an installation
// puts it (KHOSOP_WINDOW_FROM_BIN from the program's folder, so that a prefix
// moved as a whole still works), else beside the program (the build tree).
#include "dos/dos_internal.h"
#include "graph.h"
#include "host.h"
#include "window/module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#ifndef KHOSOP_WINDOW_FROM_BIN
#define KHOSOP_WINDOW_FROM_BIN "../lib/khosop/khosop-window.so"
#endif

namespace fs = std::filesystem;

namespace host {

namespace {

constexpr int NoWindowStatus = 1;

[[noreturn]] void cannotLoad(const std::string& why) {
    throw SettingError{"khosop: cannot load the window host: " + why + "; set KHOSOP_HOST=headless to run without one",
                       NoWindowStatus};
}

// The module's entry point; loaded once, and kept to the end of the process
// (the host it makes and the module's own threads live in it).
window::ModuleEntry moduleEntry() {
    static window::ModuleEntry entry = nullptr;
    if (entry != nullptr) return entry;
    const fs::path bin = dos::internal::executableFolder();
    if (bin.empty()) cannotLoad("the program's own folder is unknown");
    const fs::path installed = (bin / KHOSOP_WINDOW_FROM_BIN).lexically_normal();
    const fs::path beside = bin / window::ModuleFileName;
    std::error_code ec;
    const fs::path& path = fs::is_regular_file(installed, ec) || !fs::is_regular_file(beside, ec) ? installed : beside;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        cannotLoad(why != nullptr ? why : path.string());
    }
    auto found = reinterpret_cast<window::ModuleEntry>(dlsym(module, window::ModuleEntryName));
    if (found == nullptr) cannotLoad(path.string() + " has no " + window::ModuleEntryName);
    entry = found;
    return entry;
}

}  // namespace

std::unique_ptr<Host> loadWindowHost() {
    window::ModuleEntry entry = moduleEntry();
    window::ProgramSide side;
    side.visibleScreen = graph::visibleScreen;
    side.paletteColour = graph::paletteColour;
    return std::unique_ptr<Host>(entry(side));
}

}  // namespace host

/*
 * Checks the host name before handing one of two maker functions to the program runner, so a
 * misspelt name never falls through to the window host.
 */
#include "chosen_host.h"

#include "dos/dos_internal.h"

#include <string>

namespace host {

int runChosen(int argc, char** argv, void (*program)(), Maker makeWindow) {
    const std::string name = dos::internal::setting("KHOSOP_HOST", "window");
    if (name != "window" && name != "headless") {
        dos::internal::reportBadSetting("KHOSOP_HOST", name, "window or headless");
        return 2;
    }
    return dos::runProgram(argc, argv, program, name == "headless" ? makeHeadlessHost : makeWindow);
}

}  // namespace host

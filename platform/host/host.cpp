// The one host the DOS stand-in talks to.
#include "host.h"

#include <stdexcept>
#include <utility>

namespace host {

namespace {

std::unique_ptr<Host>& slot() {
    static std::unique_ptr<Host> installedHost;
    return installedHost;
}

}  // namespace

Host& current() {
    // A call without a host is a mistake of the caller, not something to paper over.
    if (!slot()) throw std::logic_error("khosop: no host installed");
    return *slot();
}

bool installed() { return slot() != nullptr; }

void install(std::unique_ptr<Host> host) {
    // The old host goes first, so two never hold the speaker or the window at once.
    slot().reset();
    slot() = std::move(host);
}

void uninstall() { slot().reset(); }

}  // namespace host

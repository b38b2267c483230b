#include "window/event_socket.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace host::window {

int eventSocket(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads this version before it fills the structure, so it must be set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Made before it is needed: the handler only writes it out.
char lostMessage[256];
int lostLength = 0;

int lostDisplay(Display*) {
    // Only write and _exit are used, so no stdio buffers are flushed and no exit handlers run.
    if (write(STDERR_FILENO, lostMessage, static_cast<std::size_t>(lostLength)) < 0) {
    }
    _exit(1);
}

}  // namespace
#endif

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Names the display in the handler's line and sets the handler in Xlib,
// loading the library first when `load` (SDL later finds it loaded).
void setLostDisplayHandler(const char* name, bool load) {
    lostLength = std::snprintf(lostMessage, sizeof lostMessage, "khosop: the connection to the display %s was lost\n",
                               name != nullptr ? name : "");
    if (lostLength < 0 || lostLength >= static_cast<int>(sizeof lostMessage)) {
        lostLength = std::snprintf(lostMessage, sizeof lostMessage, "khosop: the connection to the display was lost\n");
    }
    // SDL loads Xlib itself; the handler is set in that same library.
    using IoErrorHandler = int (*)(Display*);
    using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
    void* xlib = dlopen("libX11.so.6", load ? RTLD_NOW : RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (set != nullptr) set(lostDisplay);
    // Loaded here, it stays loaded for SDL (and the handler with it).
    if (!load) dlclose(xlib);
}

}  // namespace
#endif

void endOnLostDisplayFromTheStart() {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') setLostDisplayHandler(display, true);
#endif
}

void endOnLostDisplay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    setLostDisplayHandler(DisplayString(info.info.x11.display), false);
#else
    (void)window;
#endif
}

bool displayOffersDirectRendering(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return true;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(dlsym(xlib, "XQueryExtension"));
    bool direct = true;
    if (query != nullptr) {
        int opcode = 0, event = 0, error = 0;
        direct = query(info.info.x11.display, "DRI3", &opcode, &event, &error) != 0 ||
                 query(info.info.x11.display, "DRI2", &opcode, &event, &error) != 0;
    }
    dlclose(xlib);
    return direct;
#else
    (void)window;
    return true;
#endif
}

}  // namespace host::window

// Where the window system's events arrive, so that an idle poll can sleep
// on it directly instead of going through SDL's event wait.
#pragma once

struct SDL_Window;

namespace host::window {

// The socket of the window's display connection (X11), or -1 when there is
// none to wait on (other video drivers).
int eventSocket(SDL_Window* window);

}  // namespace host::window

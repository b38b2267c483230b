// The window's display connection: where the window system's events arrive,
// so that an idle poll can sleep on it directly instead of going through
// SDL's event wait, and what happens when it is lost.
#pragma once

struct SDL_Window;

namespace host::window {

// The socket of the window's display connection (X11), or -1 when there is
// none to wait on (other video drivers).
int eventSocket(SDL_Window* window);

// When the X server goes away, Xlib's own handler calls exit(), whose
// clean-up waits on the dead connection; this one says so in one line on
// standard error and ends the process with status 1 at once, touching the
// connection no more.  Nothing happens on other video drivers.
// The first is called before SDL opens the display named in DISPLAY, so that
// no call to it, not even while the window and renderer are made, finds
// Xlib's handler; the second names the display the window actually has.
void endOnLostDisplayFromTheStart();
void endOnLostDisplay(SDL_Window* window);

// Whether the X server lets its clients draw with a graphics processor of
// this machine (it offers DRI3 or DRI2; a virtual one like Xvfb does not),
// asked without making an OpenGL context.  True where it cannot tell (other
// video drivers).
bool displayOffersDirectRendering(SDL_Window* window);

}  // namespace host::window

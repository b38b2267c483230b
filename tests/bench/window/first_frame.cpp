// How long a program takes from its start to its first frame on the X
// display in DISPLAY (a virtual one with a black root window, Xvfb -br):
// starts the program and reads the pixel at the middle of the screen, where
// both khosop and one_frame centre their windows, until it is no longer
// black.  Prints the milliseconds on standard output, then ends the program
// (SIGTERM) and waits for it.
//
//   bench_first_frame PROGRAM [ARGUMENTS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

bool middleShown(Display* display, Window root, int x, int y) {
    XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const int x = DisplayWidth(display, DefaultScreen(display)) / 2;
    const int y = DisplayHeight(display, DefaultScreen(display)) / 2;
    if (middleShown(display, root, x, y)) {
        std::fprintf(stderr, "%s: the screen is not black before the start (run Xvfb with -br)\n", argv[0]);
        return 2;
    }
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    if (pid < 0) return 2;
    int status = 0;
    bool shown = false;
    // A guard against a program that never shows anything, not a timing.
    while (Clock::now() - start < std::chrono::seconds(30)) {
        if (middleShown(display, root, x, y)) {
            shown = true;
            break;
        }
        if (waitpid(pid, &status, WNOHANG) == pid) break;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    XCloseDisplay(display);
    if (!shown) {
        std::fprintf(stderr, "%s: %s showed nothing\n", argv[0], argv[1]);
        return 1;
    }
    std::printf("%.2f\n", ms);
    return 0;
}

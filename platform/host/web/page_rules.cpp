// The program's rules that the page applies itself: which names a teacher's
// file may have to be one of the program's tests, and the 4:3 picture the
// window host shows.  The page calls these (rules.js) rather than keeping
// copies of its own, so that the two cannot drift apart.
#include <emscripten.h>

#include <string_view>

#include "dos_internal.h"
#include "host.h"
#include "window/picture.h"

// 1 when name (upper case, e.g. "TEST1.TST") is one the page may give the
// program for a test file: an 8.3 name as DOS holds it and the program's
// file list shows it, ending in .TST, whose name part the choice dialog can
// take as typed: letters and digits only (its line editor types no other),
// and at least two of them (it does not look up a shorter name).
extern "C" EMSCRIPTEN_KEEPALIVE int khosop_test_name_fits(const char* name) {
    constexpr std::string_view Extension = ".TST";
    constexpr std::size_t ShortestTyped = 2;
    const std::string_view n(name);
    if (!dos::internal::fitsDosName(n) || n.size() < Extension.size() + ShortestTyped ||
        n.substr(n.size() - Extension.size()) != Extension)
        return 0;
    for (const char c : n.substr(0, n.size() - Extension.size())) {
        const bool typed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!typed) return 0;
    }
    return 1;
}

// 1 when text is a start time for the clock as KHOSOP_TIME takes it.
extern "C" EMSCRIPTEN_KEEPALIVE int khosop_start_time_fits(const char* text) {
    return host::startTimeFits(text) ? 1 : 0;
}

// The picture for an area of width x height device pixels and a page of
// pageWidth x pageHeight, as the window host makes it: the largest 4:3 box
// that fits, and the whole-number enlargements of the page (at most
// maxTexture pixels on a side) that the browser then shrinks smoothly into
// it.  Returns the box's width and height and the enlargements across and
// down, until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const int* khosop_fit_picture(int width, int height, int pageWidth, int pageHeight,
                                                              int maxTexture) {
    static int fit[4];
    const host::window::Box box = host::window::fitPicture(width, height);
    const host::window::Scale scale = host::window::prescale(pageWidth, pageHeight, box, maxTexture);
    fit[0] = box.w;
    fit[1] = box.h;
    fit[2] = scale.x;
    fit[3] = scale.y;
    return fit;
}

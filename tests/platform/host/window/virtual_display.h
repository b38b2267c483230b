// An Xvfb server of our own for tests that need a real display.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <string>

// True when the program can be found on PATH.
bool onPath(const char* program);

class VirtualDisplay {
public:
    VirtualDisplay();  // starts Xvfb and waits until it takes connections
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // ":N"
    const std::string& problem() const { return problem_; }
    // Ends the server, as a display that goes away does.
    void stop();

    // The screen as the server holds it now, 0x00RRGGBB; 0 off the screen
    // or when the server is gone.
    uint32_t pixel(int x, int y) const;
    bool screenReadable() const { return pixels_ != nullptr; }

private:
    void mapScreen();
    void unmapScreen();

    pid_t pid_ = -1;
    std::string name_;
    std::string problem_;
    std::string screenDir_;  // where Xvfb keeps its screen as a file (-fbdir)
    // That file, mapped: an XWD header, then the pixels as the server writes them.
    void* map_ = nullptr;
    std::size_t mapSize_ = 0;
    const uint8_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0;
    std::size_t bytesPerLine_ = 0;
    uint32_t redMask_ = 0, greenMask_ = 0, blueMask_ = 0;
};

// An Xvfb server of our own for tests that need a real display.
#pragma once

#include <string>
#include <sys/types.h>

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

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string problem_;
};

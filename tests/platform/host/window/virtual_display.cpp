#include "platform/host/window/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <sstream>

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

VirtualDisplay::VirtualDisplay() {
    if (!onPath("Xvfb")) {
        problem_ = "Xvfb is not installed (make test installs it)";
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/khosop-xvfb-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
        problem_ = "no directory for the screen in " + dir;
        return;
    }
    screenDir_ = dir;
    int fds[2];
    if (pipe(fds) != 0) {
        problem_ = "pipe failed";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // -displayfd: Xvfb picks a free display number and writes it when it is ready.
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-fbdir",
               screenDir_.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    // A minute: only a guard against a server that hangs, since a display
    // that is not there skips the tests that need it; a busy machine may
    // take many seconds to start one.
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 60000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) problem_ = "Xvfb did not start";
    else name_ = ":" + number;
    if (running()) mapScreen();
}

VirtualDisplay::~VirtualDisplay() {
    stop();
    if (!screenDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(screenDir_, ignored);
    }
}

void VirtualDisplay::stop() {
    unmapScreen();
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

namespace {

// The XWD header's fields are 32-bit numbers, most significant byte first.
uint32_t field(const uint8_t* header, int index) {
    const uint8_t* b = header + 4 * index;
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

uint32_t channel(uint32_t value, uint32_t mask) {
    return mask == 0 ? 0 : (value & mask) >> std::countr_zero(mask) & 0xFF;
}

}  // namespace

// Only the 32-bit true-colour screen the server is started with is read.
void VirtualDisplay::mapScreen() {
    const int fd = open((screenDir_ + "/Xvfb_screen0").c_str(), O_RDONLY);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size >= 100) {
        mapSize_ = static_cast<std::size_t>(st.st_size);
        map_ = mmap(nullptr, mapSize_, PROT_READ, MAP_SHARED, fd, 0);
        if (map_ == MAP_FAILED) map_ = nullptr;
    }
    close(fd);
    if (map_ == nullptr) return;
    const auto* header = static_cast<const uint8_t*>(map_);
    const uint32_t headerSize = field(header, 0), pixmapFormat = field(header, 2), byteOrder = field(header, 7),
                   bitsPerPixel = field(header, 11), colours = field(header, 19);
    const std::size_t start = std::size_t{headerSize} + std::size_t{colours} * 12;  // each colour: 12 bytes
    width_ = static_cast<int>(field(header, 4));
    height_ = static_cast<int>(field(header, 5));
    bytesPerLine_ = field(header, 12);
    redMask_ = field(header, 14);
    greenMask_ = field(header, 15);
    blueMask_ = field(header, 16);
    if (pixmapFormat != 2 || bitsPerPixel != 32 || byteOrder != 0 ||
        start + bytesPerLine_ * static_cast<std::size_t>(height_) > mapSize_) {
        unmapScreen();
        return;
    }
    pixels_ = header + start;
}

void VirtualDisplay::unmapScreen() {
    if (map_ != nullptr) munmap(map_, mapSize_);
    map_ = nullptr;
    pixels_ = nullptr;
    width_ = height_ = 0;
}

uint32_t VirtualDisplay::pixel(int x, int y) const {
    if (pixels_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = pixels_ + static_cast<std::size_t>(y) * bytesPerLine_ + static_cast<std::size_t>(x) * 4;
    const uint32_t value = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    return channel(value, redMask_) << 16 | channel(value, greenMask_) << 8 | channel(value, blueMask_);
}

// SDL's D-Bus connection stays with libdbus until the process ends; that is
// not ours to free, so the leak checker of sanitizer builds passes over it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

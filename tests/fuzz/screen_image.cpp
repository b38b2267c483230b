// The screen-image reader on arbitrary files.  Input: one byte whose lowest
// bit picks the adapter (1: Hercules), the corner x and y as two 16-bit
// little-endian signed numbers, then the bytes of the file.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "dos.h"
#include "fuzz/fuzz_support.h"
#include "graph.h"
#include "host.h"
#include "ui/display.h"
#include "ui/screen_image.h"

namespace {

class QuietHost : public host::Host {
public:
    bool keyWaiting() override { return false; }
    host::KeyStroke readKey() override { std::abort(); }  // the reader never asks for a key
    void waitMs(uint32_t) override {}
    host::LocalTime now() override { return {}; }
    void tone(uint32_t) override {}
};

std::string picturePath;

// A run-time error ends the program with the picture still open; in this
// loop the program goes on, so give its handle back as DOS would at the end.
void closePictureHandles() {
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) return;
    while (dirent* e = readdir(fds)) {
        int fd = std::atoi(e->d_name);
        if (fd <= 2 || fd == dirfd(fds)) continue;
        char target[4096];
        std::string link = std::string("/proc/self/fd/") + e->d_name;
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (picturePath == target) close(fd);
    }
    closedir(fds);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::makeScratchFolder("fuzz_screen_image");
    picturePath = (fuzz::scratchFolder() / "P.FIG").string();
    // The not-found message and the run-time error reports go to standard output.
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    host::install(std::make_unique<QuietHost>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const fuzz::InScratchFolder here;
    bool hercules = (data[0] & 1) != 0;
    auto x = static_cast<int16_t>(data[1] | (data[2] << 8));
    auto y = static_cast<int16_t>(data[3] | (data[4] << 8));
    {
        std::ofstream f(picturePath, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data + 5), static_cast<std::streamsize>(size - 5));
    }
    graph::setInstalledAdapter(hercules ? graph::Adapter::Hercules : graph::Adapter::Vga);
    startGraphics();
    setLayoutViewport();
    clearView();
    try {
        showPicture(x, y, "P.FIG");
    } catch (const dos::ProgramExit&) {
        closePictureHandles();
    }
    return 0;
}

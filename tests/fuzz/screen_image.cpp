// The screen-image reader on arbitrary files, also on one that changes
// between two reads.  Input: one byte whose lowest bit picks the adapter (1:
// Hercules), the corner x and y as two 16-bit little-endian signed numbers,
// the length N of the file as first opened (16-bit little-endian), its N
// bytes, then the bytes that take its place before each later open.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "dos.h"
#include "fuzz/fuzz_support.h"
#include "graph.h"
#include "host.h"
#include "ui/display.h"
#include "ui/screen_image.h"

namespace {

std::string picturePath;
std::string laterBytes;  // the file's bytes from its second open on
int opens = 0;

void writePicture(const char* bytes, std::size_t size) {
    std::ofstream f(picturePath, std::ios::binary | std::ios::trunc);
    f.write(bytes, static_cast<std::streamsize>(size));
}

class QuietHost : public host::Host {
public:
    // Called at every open, just before it: the moment another program may
    // put other bytes under the name.
    std::optional<host::Fault> takeFault(host::FileOperation op, const char*) override {
        if (op == host::FileOperation::Open && ++opens == 2) writePicture(laterBytes.data(), laterBytes.size());
        return std::nullopt;
    }
    bool keyWaiting() override { return false; }
    host::KeyStroke readKey() override { std::abort(); }  // the reader never asks for a key
    void waitMs(uint32_t) override {}
    host::LocalTime now() override { return {}; }
    void tone(uint32_t) override {}
};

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
    if (size < 7) return 0;
    const fuzz::InScratchFolder here;
    bool hercules = (data[0] & 1) != 0;
    auto x = static_cast<int16_t>(data[1] | (data[2] << 8));
    auto y = static_cast<int16_t>(data[3] | (data[4] << 8));
    const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(data[5] | (data[6] << 8)), size - 7);
    const char* bytes = reinterpret_cast<const char*>(data + 7);
    writePicture(bytes, first);
    laterBytes.assign(bytes + first, size - 7 - first);
    opens = 0;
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

// What the fuzz targets share: a host whose keys come from the input, and a
// scratch folder of the run's own that is removed when the run ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "host.h"

namespace fuzz {

// Thrown when the input has no key left, to end the code under test.
struct KeysRanOut {};

class KeyHost : public host::Host {
public:
    std::deque<host::KeyStroke> keys;
    uint64_t clockMs = 0;

    void load(const uint8_t* data, std::size_t size) {
        keys.clear();
        idlePolls_ = 0;
        for (std::size_t i = 0; i + 1 < size; i += 2) keys.push_back({data[i], data[i + 1]});
    }
    // A loop that only polls, with no key left, ends as a read would.
    bool keyWaiting() override {
        if (!keys.empty()) return true;
        ++clockMs;
        if (++idlePolls_ > 10000) throw KeysRanOut{};
        return false;
    }
    host::KeyStroke readKey() override {
        if (keys.empty()) throw KeysRanOut{};
        host::KeyStroke k = keys.front();
        keys.pop_front();
        return k;
    }
    void waitMs(uint32_t ms) override { clockMs += ms; }
    host::LocalTime now() override {
        host::LocalTime t;
        uint64_t s = clockMs / 1000;
        t.hour = static_cast<uint8_t>(s / 3600 % 24);
        t.minute = static_cast<uint8_t>(s / 60 % 60);
        t.second = static_cast<uint8_t>(s % 60);
        t.hundredths = static_cast<uint8_t>(clockMs % 1000 / 10);
        return t;
    }
    void tone(uint32_t) override {}

private:
    uint64_t idlePolls_ = 0;
};

inline KeyHost& installKeyHost() {
    auto h = std::make_unique<KeyHost>();
    KeyHost& ref = *h;
    host::install(std::move(h));
    return ref;
}

// A folder made for this run (in memory where the system has /dev/shm),
// named after the process and removed when the run ends.  A run that died
// (a crash, a signal) cannot remove its own; the next run of the same
// target removes the folders of processes that are gone.  The code under
// test works in the folder while an InScratchFolder stands, so libFuzzer's
// own relative paths keep their meaning.
inline std::filesystem::path& scratchFolder() {
    static std::filesystem::path folder;
    return folder;
}

inline void removeScratchFolder() {
    std::filesystem::path& folder = scratchFolder();
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    folder.clear();
}

inline void makeScratchFolder(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                            : fs::temp_directory_path();
    const std::string prefix = name + ".";
    for (const fs::directory_entry& e : fs::directory_iterator(base, ec)) {
        const std::string entry = e.path().filename().string();
        if (entry.rfind(prefix, 0) != 0) continue;
        const long pid = std::strtol(entry.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
    }
    const fs::path folder = base / (prefix + std::to_string(getpid()));
    fs::remove_all(folder, ec);
    if (!fs::create_directory(folder, ec)) std::abort();
    scratchFolder() = folder;
    // libFuzzer's own death callback writes the crashing input; it stays the only one.
    std::atexit(removeScratchFolder);
}

class InScratchFolder {
public:
    InScratchFolder() : back_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (back_ < 0 || chdir(scratchFolder().c_str()) != 0) std::abort();
    }
    ~InScratchFolder() {
        if (fchdir(back_) != 0) std::abort();
        close(back_);
    }
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    int back_;
};

}  // namespace fuzz

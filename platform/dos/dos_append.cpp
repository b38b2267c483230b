// The data folder of an installed program, searched for files the current
// folder lacks, as DOS's APPEND let a program find its data elsewhere.
#include "dos_internal.h"

#include <optional>
#include <system_error>

#ifndef KHOSOP_DATA_FROM_BIN
#define KHOSOP_DATA_FROM_BIN "../share/khosop"
#endif

namespace fs = std::filesystem;

namespace dos::internal {

namespace {

std::optional<fs::path> dataFolder;

// A name without drive or folder: only such names are appended.
bool plainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace

fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path dataDirectory() {
    if (!dataFolder) {
        dataFolder = fs::path();
        fs::path bin = executableFolder();
        std::error_code ec;
        if (!bin.empty()) {
            fs::path data = (bin / KHOSOP_DATA_FROM_BIN).lexically_normal();
            if (fs::is_directory(data, ec)) *dataFolder = data;
        }
    }
    return *dataFolder;
}

void setDataDirectory(const fs::path& dir) { dataFolder = dir; }

HostName readPath(std::string_view dosName) {
    HostName here = hostPath(dosName);
    if (here.error != 0 || !plainName(dosName)) return here;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(here.path, ec))) return here;
    fs::path data = dataDirectory();
    if (data.empty()) return here;
    HostName there = hostPath((data / std::string(dosName)).string());
    if (there.error == 0 && fs::is_regular_file(there.path, ec)) return there;
    return here;
}

}  // namespace dos::internal

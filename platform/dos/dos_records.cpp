// Where the records of attempts go, where they wait when they cannot go
// there yet, and the machine's name for them.
#include "dos.h"
#include "dos_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace dos {

namespace {

ResultsPlace placeOf(const fs::path& path, bool followLink) {
    struct stat st {};
    int got = followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (got != 0) return ResultsPlace::Missing;
    return S_ISDIR(st.st_mode) ? ResultsPlace::Folder : ResultsPlace::NotAFolder;
}

bool copyName(const std::string& name, char (&out)[MaxFolderPath + 1]) {
    if (name.size() > MaxFolderPath) return false;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return true;
}

}  // namespace

namespace internal {

ResultsPlace resultsFolder(fs::path& folder) {
    folder.clear();
    const char* named = std::getenv("KHOSOP_RESULTS");
    if (named != nullptr && *named != '\0') {
        std::error_code ec;
        fs::path path = fs::absolute(named, ec);
        if (ec) return ResultsPlace::Missing;
        ResultsPlace place = placeOf(path, true);
        if (place == ResultsPlace::Folder) folder = path;
        return place == ResultsPlace::NotAFolder ? ResultsPlace::NamedNotAFolder : place;
    }
    HostName results = hostPath("RESULTS");
    if (results.error != 0) return ResultsPlace::Off;
    ResultsPlace place = placeOf(results.path, false);
    if (place == ResultsPlace::Missing) return ResultsPlace::Off;
    if (place == ResultsPlace::Folder) folder = results.path;
    return place;
}

}  // namespace internal

ResultsPlace resultsPlace(char (&folder)[MaxFolderPath + 1]) {
    folder[0] = '\0';
    fs::path path;
    ResultsPlace place = internal::resultsFolder(path);
    if (place != ResultsPlace::Folder) return place;
    // RESULTS by its DOS name, as the program's other files are named, so
    // that a planned fault can name it so; KHOSOP_RESULTS as the host path.
    const char* named = std::getenv("KHOSOP_RESULTS");
    std::string name = named != nullptr && *named != '\0' ? path.string() : std::string("RESULTS");
    if (!copyName(name, folder)) return ResultsPlace::Missing;
    return place;
}

int pendingFolder(char (&folder)[MaxFolderPath + 1], bool make) {
    folder[0] = '\0';
    fs::path pending;
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // In the browser the files that outlive the page are the store's.  A
    // relative XDG_STATE_HOME is to be ignored, as the XDG base directory
    // rules say.
    if (*storeFolder() != '\0') {
        pending = fs::path(storeFolder()) / "pending";
    } else if (xdg != nullptr && xdg[0] == '/') {
        pending = fs::path(xdg) / "khosop" / "pending";
    } else if (home != nullptr && home[0] == '/') {
        pending = fs::path(home) / ".local" / "state" / "khosop" / "pending";
    } else {
        return PathNotFound;
    }
    if (make) {
        std::error_code ec;
        fs::create_directories(pending, ec);
        if (ec) return internal::mapErrno(ec.value(), internal::IoKind::Create).code;
    }
    return copyName(pending.string(), folder) ? 0 : PathNotFound;
}

void stationName(char (&name)[256]) {
    std::memset(name, 0, sizeof name);
    // The page names its station (?station=, or an id the browser keeps).
    const char* given = std::getenv("KHOSOP_STATION");
    if (given != nullptr && *given != '\0') {
        std::strncpy(name, given, sizeof name - 1);
        return;
    }
    if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    name[sizeof name - 1] = '\0';
}

uint32_t randomNumber() {
    static std::random_device device;
    return device();
}

}  // namespace dos

// Where the records of attempts go, and the machine's name for them.
#include "dos.h"
#include "dos_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>

namespace dos {

namespace {

ResultsPlace placeOf(const std::filesystem::path& path, bool followLink, std::filesystem::path& folder) {
    struct stat st {};
    int got = followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (got != 0) return ResultsPlace::Missing;
    if (!S_ISDIR(st.st_mode)) return ResultsPlace::NotAFolder;
    folder = path;
    return ResultsPlace::Folder;
}

}  // namespace

namespace internal {

ResultsPlace resultsFolder(std::filesystem::path& folder) {
    folder.clear();
    const char* named = std::getenv("KHOSOP_RESULTS");
    if (named != nullptr && *named != '\0') return placeOf(named, true, folder);
    HostName results = hostPath("RESULTS");
    if (results.error != 0) return ResultsPlace::Off;
    ResultsPlace place = placeOf(results.path, false, folder);
    return place == ResultsPlace::Missing ? ResultsPlace::Off : place;
}

}  // namespace internal

ResultsPlace resultsPlace() {
    std::filesystem::path folder;
    return internal::resultsFolder(folder);
}

void stationName(char (&name)[256]) {
    std::memset(name, 0, sizeof name);
    if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    name[sizeof name - 1] = '\0';
}

uint32_t randomNumber() {
    static std::random_device device;
    return device();
}

}  // namespace dos

// Directory search as DOS does it: 8.3 names in upper case, wild cards and
// the attribute mask, in the byte order of the DOS names, so that a listing
// is the same on every host and file system.
#include "dos.h"
#include "dos_internal.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace dos {

namespace {

int lastSearchError = 0;

constexpr int NoMoreFiles = 18;

struct SearchState {
    std::vector<std::string> entries;  // the directory's names, sorted
    std::size_t next = 0;
    std::filesystem::path directory;
    std::string pattern;
    uint8_t mask = 0;
};

void endSearch(SearchRec& rec) {
    auto* state = static_cast<SearchState*>(rec.state);
    if (state == nullptr) return;
    delete state;
    rec.state = nullptr;
}

// The next entry that fits the name form, the pattern and the mask; false
// (and the search ended) when there is none.
bool nextMatch(SearchRec& rec) {
    auto* state = static_cast<SearchState*>(rec.state);
    if (state == nullptr) return false;
    while (state->next < state->entries.size()) {
        const std::string& name = state->entries[state->next++];
        bool hidden = name[0] == '.';
        std::string_view dosForm = hidden ? std::string_view(name).substr(1) : std::string_view(name);
        if (name.size() >= sizeof rec.name || !internal::fitsDosName(dosForm)) continue;
        if (!internal::matchesPattern(dosForm, state->pattern)) continue;

        struct stat st {};
        if (stat((state->directory / name).c_str(), &st) != 0) continue;
        bool directory = S_ISDIR(st.st_mode);
        if (!directory && !S_ISREG(st.st_mode)) continue;
        uint8_t attr = directory ? Directory : Archive;
        if (hidden) attr |= Hidden;
        if ((st.st_mode & 0222) == 0) attr |= ReadOnly;
        // Hidden, system and directory entries only when the mask asks.
        if ((attr & ~state->mask & (Hidden | SysFile | Directory)) != 0) continue;

        rec.attr = attr;
        rec.time = internal::packDosTime(st.st_mtime);
        rec.size = directory ? 0 : static_cast<uint32_t>(st.st_size);
        std::string shown = internal::upperCase(name);
        std::memcpy(rec.name, shown.c_str(), shown.size() + 1);
        return true;
    }
    endSearch(rec);
    return false;
}

}  // namespace

void findFirst(const char* pattern, uint8_t attr, SearchRec& rec) {
    endSearch(rec);
    std::string_view whole = pattern;
    std::size_t cut = whole.find_last_of("\\/:");
    std::size_t nameAt = cut == std::string_view::npos ? 0 : cut + 1;
    std::string dirPart(whole.substr(0, nameAt));
    internal::HostName where = internal::hostPath(dirPart);
    if (where.error != 0) {
        lastSearchError = PathNotFound;
        return;
    }
    if (where.path.empty()) where.path = ".";
    // Only the volume label would answer a mask of exactly VolumeId; there is none.
    DIR* dir = attr == VolumeId ? nullptr : opendir(where.path.c_str());
    if (dir == nullptr) {
        lastSearchError = attr == VolumeId ? NoMoreFiles : PathNotFound;
        return;
    }
    // The whole directory is read at once and sorted by the name as DOS shows
    // it (ties, names differing only in case, by the host's bytes).
    std::vector<std::string> entries;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") entries.push_back(std::move(name));
    }
    closedir(dir);
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(entries.size());
    for (std::string& name : entries) keyed.emplace_back(internal::upperCase(name), std::move(name));
    std::sort(keyed.begin(), keyed.end());
    entries.clear();
    for (auto& [shown, name] : keyed) entries.push_back(std::move(name));
    rec.state = new SearchState{std::move(entries), 0, where.path, std::string(whole.substr(nameAt)), attr};
    lastSearchError = nextMatch(rec) ? 0 : NoMoreFiles;
}

void findNext(SearchRec& rec) { lastSearchError = nextMatch(rec) ? 0 : NoMoreFiles; }

void findClose(SearchRec& rec) { endSearch(rec); }

int dosError() { return lastSearchError; }

namespace internal {

void resetSearch() { lastSearchError = 0; }

}  // namespace internal

}  // namespace dos

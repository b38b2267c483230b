// Drive C, DOS names on the host, path expansion and split, 8.3 names.
#include "dos.h"
#include "dos_internal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace dos {

namespace {

// Drive C's root as a host path. Empty means not yet known, and startDirectory then fills it in.
fs::path start;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Only a to z change, whatever the locale; bytes of accented letters pass through as they are.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool hasDrive(std::string_view s) {
    return s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// Empty parts are dropped, so "\A\\B\" gives A and B; a caller to whom a leading or trailing
// separator matters has to look at the string itself.
std::vector<std::string> splitParts(std::string_view s) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : s) {
        if (isSeparator(c)) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// The entry of dir whose name equals part without regard to case, if any.
std::optional<std::string> findIgnoringCase(const fs::path& dir, const std::string& part) {
    std::string wanted = internal::upperCase(part);
    std::error_code ec;
    // A folder that cannot be read sets ec and ends the loop, which counts as no match.
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (internal::upperCase(name) == wanted) return name;
    }
    return std::nullopt;
}

// The current directory as the parts of a path on drive C.
std::vector<std::string> currentDirectoryParts() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return {};
    // Worked out on the text alone: from /home/a to /home/a/data/x gives DATA and X. In the root
    // itself the result is ".", which leaves no parts.
    fs::path rel = cwd.lexically_relative(internal::startDirectory());
    std::vector<std::string> parts;
    for (const fs::path& p : rel) {
        std::string s = p.string();
        if (s == "..") return {};  // outside drive C: show its root
        if (!s.empty() && s != ".") parts.push_back(internal::upperCase(s));
    }
    return parts;
}

template <std::size_t N>
void copyOut(std::string_view s, char (&out)[N]) {
    std::size_t n = std::min(s.size(), N - 1);
    if (n > 0) std::memcpy(out, s.data(), n);  // an empty view may have no data at all
    out[n] = '\0';
}

// A name or a pattern in the form of a directory entry: 8 characters of
// name and 3 of extension, blank-padded; "*" fills its field with "?".
std::array<char, 11> entryForm(std::string_view s) {
    std::array<char, 11> form;
    form.fill(' ');
    std::size_t dot = s.find('.');
    auto field = [&](std::string_view part, std::size_t at, std::size_t width) {
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                std::fill(form.begin() + static_cast<long>(at + i), form.begin() + static_cast<long>(at + width), '?');
                return;
            }
            form[at + i] = upper(part[i]);
        }
    };
    field(s.substr(0, dot), 0, 8);
    if (dot != std::string_view::npos) field(s.substr(dot + 1), 8, 3);
    return form;
}

}  // namespace

namespace internal {

// The current directory is read once and kept, so a later change of directory does not move drive
// C's root. If it cannot be read, start stays empty and the next call tries again.
fs::path startDirectory() {
    if (start.empty()) {
        std::error_code ec;
        start = fs::current_path(ec);
    }
    return start;
}

void setStartDirectory(const fs::path& dir) { start = dir; }

std::string upperCase(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = upper(c);
    return s;
}

bool fitsDosName(std::string_view name) {
    static constexpr std::string_view forbidden = "\"*+,/:;<=>?[\\]|";
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || forbidden.find(c) != std::string_view::npos) return false;
    }
    // A dot is no forbidden character above, so the split decides: ".", ".." and ".X" fail for an
    // empty base, "A." for an empty extension, "A.B.C" for its second dot.
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    if (base.empty() || base.size() > 8) return false;
    if (dot == std::string_view::npos) return true;
    std::string_view ext = name.substr(dot + 1);
    return !ext.empty() && ext.size() <= 3 && ext.find('.') == std::string_view::npos;
}

// Both sides are compared as padded entries, so "?" also matches the blank after a short name:
// "A?.TXT" finds A.TXT. "*" without a dot leaves the extension blank and finds only names that
// have none.
bool matchesPattern(std::string_view name, std::string_view pattern) {
    std::array<char, 11> n = entryForm(name), p = entryForm(pattern);
    for (std::size_t i = 0; i < n.size(); ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

uint32_t packDosTime(std::time_t when) {
    std::tm t{};
    if (localtime_r(&when, &t) == nullptr || t.tm_year < 80) return (1u << 5 | 1u) << 16;  // 1980-01-01
    // The year has seven bits counted from 1980, so 127, the year 2107, is the highest that fits.
    if (t.tm_year > 207) {  // the last time DOS can store
        t.tm_year = 207;
        t.tm_mon = 11;
        t.tm_mday = 31;
        t.tm_hour = 23;
        t.tm_min = 59;
        t.tm_sec = 58;
    }
    auto u = [](int v) { return static_cast<uint32_t>(v); };
    // Date in the high half, time in the low, so later local times compare greater. 2024-03-05
    // 14:30:10 gives 44, 3, 5 for a date of 0x5865 and 14, 30, 5 for a time of 0x73C5; seconds are
    // stored halved.
    uint32_t date = u(t.tm_year - 80) << 9 | u(t.tm_mon + 1) << 5 | u(t.tm_mday);
    uint32_t time = u(t.tm_hour) << 11 | u(t.tm_min) << 5 | u(t.tm_sec / 2);
    return date << 16 | time;
}

// Walks the name part by part, matching each to what is on the disk. Without a root the path stays
// relative to the host's current directory, and "" or "C:" gives an empty path with no error,
// which the caller must handle.
HostName hostPath(std::string_view dosName) {
    HostName result;
    std::string_view rest = dosName;
    fs::path cur;
    bool onDriveC = false;  // ".." stops at the root of drive C
    // A leading "/" means a host path from the host's own root, while "\" or "C:/" starts at drive
    // C's.
    if (!rest.empty() && rest[0] == '/') {
        cur = "/";
    } else {
        if (hasDrive(rest)) {
            if (upper(rest[0]) != 'C') {
                result.error = 15;
                return result;
            }
            rest.remove_prefix(2);
        }
        if (!rest.empty() && isSeparator(rest[0])) {
            cur = startDirectory();
            onDriveC = true;
        }
    }
    std::vector<std::string> parts = splitParts(rest);
    int depth = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        bool last = i + 1 == parts.size();
        if (part == ".") continue;
        // depth counts the parts below drive C's root, so "\A\..\..\B" ends as B in the root.
        // Elsewhere ".." is kept as a part for the host to resolve.
        if (part == ".." && onDriveC) {
            if (depth > 0) {
                cur = cur.parent_path();
                --depth;
            }
            continue;
        }
        std::error_code ec;
        fs::path candidate = cur / part;
        // The exact spelling wins over one that differs in case. symlink_status does not follow
        // links, so a dangling link counts as present. With no match the part stays as typed,
        // which lets a file yet to be created be named.
        if (part != ".." && !fs::exists(fs::symlink_status(candidate, ec))) {
            if (auto match = findIgnoringCase(cur, part)) candidate = cur / *match;
        }
        // Only the last part may be missing or be something other than a folder.
        if (!last && !fs::is_directory(candidate, ec)) {
            result.error = PathNotFound;
            return result;
        }
        cur = candidate;
        ++depth;
    }
    result.path = cur;
    return result;
}

}  // namespace internal

// Works on the text and the current directory without checking that the name exists. In C:\DATA,
// "x\..\y.txt" gives "C:\DATA\Y.TXT". No current directory is known for other drives, so their
// names start at the root.
void fExpand(const char* name, char (&out)[MaxPath + 1]) {
    std::string_view rest = name;
    char drive = 'C';
    if (hasDrive(rest)) {
        drive = upper(rest[0]);
        rest.remove_prefix(2);
    }
    std::vector<std::string> parts;
    if ((rest.empty() || !isSeparator(rest[0])) && drive == 'C') parts = currentDirectoryParts();
    // An empty name counts as ending in a separator: in C:\DATA it gives "C:\DATA\". The root has
    // its backslash already and gets no second one.
    bool trailing = rest.empty() || isSeparator(rest.back());
    for (const std::string& part : splitParts(rest)) {
        if (part == ".") {
        } else if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.push_back(internal::upperCase(part));
        }
    }
    std::string full = std::string(1, drive) + ":\\";
    for (std::size_t i = 0; i < parts.size(); ++i) full += (i > 0 ? "\\" : "") + parts[i];
    if (trailing && !parts.empty()) full += '\\';
    copyOut(full, out);
}

// The directory keeps its final "\" or ":" and the extension its dot, so the three joined give the
// path back if nothing was cut to fit: "C:\DATA\Y.TXT" splits into "C:\DATA\", "Y" and ".TXT". A
// "/" does not divide here.
void fSplit(const char* path, char (&dir)[MaxPath + 1], char (&name)[9], char (&ext)[5]) {
    std::string_view p = path;
    std::size_t cut = p.find_last_of("\\:");
    std::size_t nameAt = cut == std::string_view::npos ? 0 : cut + 1;
    copyOut(p.substr(0, nameAt), dir);
    std::string_view rest = p.substr(nameAt);
    // The last dot counts here, unlike in entryForm: "A.B.C" gives "A.B" and ".C".
    std::size_t dot = rest.rfind('.');
    copyOut(rest.substr(0, dot), name);
    copyOut(dot == std::string_view::npos ? std::string_view() : rest.substr(dot), ext);
}

}  // namespace dos

/*
 * Finds the current directory's files with a given extension, sorts them by name and draws them in
 * columns. Each file becomes one packed heap block, and entries with entryCount is the table the
 * steps share. A listing builds its mask, frees the previous blocks, gathers, sorts and then draws
 * from the table. The blocks stay allocated after drawing, until the next listing or
 * releaseTestFileList.
 */
#include "testfile/file_list.h"

#include <cstring>

#include "dos.h"
#include "ui/font.h"
#include "ui/text.h"

namespace {

// One found file as the directory search reports it, in a heap block of
// exactly name length + 10 bytes: attribute, time stamp, size, then the
// name with its length in front.
constexpr std::size_t AttrAt = 0;
constexpr std::size_t TimeAt = 1;
constexpr std::size_t SizeAt = 5;
constexpr std::size_t NameAt = 9;
constexpr std::size_t EntryOverhead = 10;

constexpr uint8_t SearchAttributes = dos::ReadOnly | dos::Directory | dos::Archive;  // 0x31

uint8_t* entries[MaxListedFiles] = {};
int16_t entryCount = 0;

// Must give the size makeEntry asked for, because freeMem needs it again: a 5-character name makes
// 15 bytes.
std::size_t entrySize(const uint8_t* entry) { return entry[NameAt] + EntryOverhead; }

TextView entryName(const uint8_t* entry) { return TextView(entry + NameAt + 1, entry[NameAt]); }

void putLong(uint8_t* at, uint32_t value) {
    // Low byte first, stored singly because offsets 1 and 5 are not aligned for a 32-bit store.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint8_t* makeEntry(const dos::SearchRec& found) {
    std::size_t length = std::strlen(found.name);
    if (length > 12) length = 12;
    auto* entry = static_cast<uint8_t*>(dos::getMem(length + EntryOverhead));
    entry[AttrAt] = found.attr;
    putLong(entry + TimeAt, found.time);
    putLong(entry + SizeAt, found.size);
    entry[NameAt] = static_cast<uint8_t>(length);
    std::memcpy(entry + NameAt + 1, found.name, length);
    return entry;
}

// Byte order, a name before every longer name it begins.
bool nameBefore(TextView a, TextView b) {
    uint16_t n = a.length < b.length ? a.length : b.length;
    for (uint16_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i];
    return a.length < b.length;
}

// Quicksort over left..right, both included, with left <= right. The strict comparison stops both
// scans at the pivot, so they need no bounds check; the pivot is kept as a pointer to its block,
// which swaps in the table do not disturb.
void sortEntries(int left, int right) {
    int i = left, j = right;
    const uint8_t* pivot = entries[(left + right) / 2];
    do {
        while (nameBefore(entryName(entries[i]), entryName(pivot))) ++i;
        while (nameBefore(entryName(pivot), entryName(entries[j]))) --j;
        if (i <= j) {
            uint8_t* kept = entries[i];
            entries[i] = entries[j];
            entries[j] = kept;
            ++i;
            --j;
        }
    } while (i <= j);
    if (left < j) sortEntries(left, j);
    if (i < right) sortEntries(i, right);
}

void buildMask(const char* extension, char (&mask)[dos::MaxPath + 1]) {
    char full[dos::MaxPath + 1];
    char dir[dos::MaxPath + 1];
    char name[9];
    char ext[5];
    dos::fExpand("", full);
    dos::fSplit(full, dir, name, ext);
    std::strcpy(name, "*");
    std::strncpy(ext, extension, 4);
    ext[4] = '\0';
    FixedString<dos::MaxPath> joined(dir);
    joined.append(name);
    joined.append(ext);
    std::memcpy(mask, joined.codes, joined.length);
    mask[joined.length] = '\0';
}

void gatherEntries(const char* mask) {
    dos::SearchRec found;
    dos::findFirst(mask, SearchAttributes, found);
    // Files past the 44th are left out. The cut follows search order, because sorting comes later.
    while (dos::dosError() == 0 && entryCount < MaxListedFiles) {
        entries[entryCount++] = makeEntry(found);
        dos::findNext(found);
    }
    dos::findClose(found);
}

// The name without its extension; a name whose first full stop is its
// first character is taken whole.  At most 8 characters.
TextView shownPart(const uint8_t* entry) {
    TextView name = entryName(entry);
    uint16_t stop = 0;
    while (stop < name.length && name[stop] != '.') ++stop;
    // A.TST gives stop 1 and shows A; .TST gives stop 0 and is shown whole.
    uint16_t length = stop >= 1 && stop < name.length ? stop : name.length;
    if (length > 8) length = 8;
    return TextView(name.codes, length);
}

}  // namespace

void releaseTestFileList() {
    for (int16_t i = 0; i < entryCount; ++i) {
        dos::freeMem(entries[i], entrySize(entries[i]));
        entries[i] = nullptr;
    }
    entryCount = 0;
}

void listTestFiles(const char* extension) {
    char mask[dos::MaxPath + 1];
    buildMask(extension, mask);
    releaseTestFileList();
    gatherEntries(mask);
    if (entryCount > 0) sortEntries(0, entryCount - 1);

    // Starts one step of 126 left of the first column, so columns fall at 20, 146, 272, 398 and
    // 524; the next would be 650 and wraps. Entry 44 lands in the ninth row, at y 297.
    int16_t x = -106, y = 177;
    for (int16_t i = 0; i < entryCount; ++i) {
        x = static_cast<int16_t>(x + 126);
        if (x > 540) {
            x = 20;
            y = static_cast<int16_t>(y + 15);
        }
        drawText(x, y, shownPart(entries[i]));
    }
}

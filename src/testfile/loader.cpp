#include "testfile/questions.h"

#include <algorithm>
#include <array>
#include <cstring>

QuestionRecord questions[MaxQuestions + 1];
int16_t answerKeys[MaxQuestions + 1];
int16_t questionCount = 0;
bool testFileEmpty = false;

namespace {

constexpr uint8_t LineFeed = 10;

// The file's bytes through the DOS stand-in's buffered reading, a buffer at
// a time, each fed whole to the fingerprint when there is one.
struct FileBytes {
    dos::File& file;
    Sha256* wholeFile = nullptr;
    // The next bytes in [from, to); false at the end.  Never an empty piece.
    bool more(const uint8_t*& from, const uint8_t*& to) {
        const std::size_t n = dos::readBuffered(file, from, dos::Check::Report);
        if (n == 0) return false;
        to = from + n;
        if (wholeFile != nullptr) sha256Add(*wholeFile, from, n);
        return true;
    }
};

// Bytes already in memory: one piece.
struct MemoryBytes {
    const uint8_t* bytes;
    std::size_t size;
    bool given = false;
    bool more(const uint8_t*& from, const uint8_t*& to) {
        if (given || size == 0) return false;
        given = true;
        from = bytes;
        to = bytes + size;
        return true;
    }
};

// What a byte is to a line: stored as it is, skipped, or one of the three
// that take a look of their own (line feed, Ctrl-Z, the no-break space).
enum class ByteKind : uint8_t { Stored, Skipped, Own };
constexpr auto byteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<uint8_t>(b);
        kinds[c] = c == LineFeed || c == EndOfText || c == NoBreakSpace ? ByteKind::Own
                   : isSkippedByte(c)                                   ? ByteKind::Skipped
                                                                        : ByteKind::Stored;
    }
    return kinds;
}();

// Where the run of stored bytes that begins at p ends, stop at the most.
const uint8_t* storedRunEnd(const uint8_t* p, const uint8_t* stop) {
#ifdef __SSE2__
    // Sixteen at a time: a byte is not stored when b - 1 is 0..25 (but b is
    // 19), or b is 141 or 160.
    using Bytes = uint8_t __attribute__((vector_size(16)));
    using Halves = uint64_t __attribute__((vector_size(16)));
    while (stop - p >= 16) {
        Bytes b;
        std::memcpy(&b, p, sizeof b);
        const Bytes t = b - 1;
        const auto mask = ((t <= 25) & (b != 19)) | (b == 141) | (b == 160);
        Halves notStored;
        std::memcpy(&notStored, &mask, sizeof notStored);
        if ((notStored[0] | notStored[1]) != 0) {
            const int first = notStored[0] != 0 ? __builtin_ctzll(notStored[0]) : 64 + __builtin_ctzll(notStored[1]);
            return p + first / 8;
        }
        p += 16;
    }
#endif
    while (p < stop && byteKinds[*p] == ByteKind::Stored) ++p;
    return p;
}

// The file read with one byte of look-ahead, so that the end of the file (its
// physical end or a Ctrl-Z) is known before a line is begun: the next piece
// is asked for as soon as the last byte of one is taken.  Runs of stored or
// skipped bytes are taken together, as they would be one by one.
template <class Source>
struct Reader {
    Source& source;
    const uint8_t* at = nullptr;  // the look-ahead byte, unless ended
    const uint8_t* end = nullptr;
    bool ended = false;
    std::size_t taken = 0;  // bytes read into lines (or skipped) so far

    explicit Reader(Source& s) : source(s) {
        ended = !source.more(at, end);
        if (!ended && *at == EndOfText) ended = true;
    }

    // Takes n bytes (at most those left in this piece) and looks at the next.
    void take(std::size_t n) {
        at += n;
        taken += n;
        if (at == end && !source.more(at, end)) {
            ended = true;
            return;
        }
        if (*at == EndOfText) ended = true;
    }

    bool atEnd() const { return ended; }

    // One logical line: up to a line feed, 120 stored characters or the end.
    void readLine(FixedString<MaxLineLength>& line) {
        line.clear();
        while (!ended) {
            const uint8_t* p = at;
            switch (byteKinds[*p]) {
                case ByteKind::Stored: {
                    const auto room = static_cast<std::size_t>(MaxLineLength - line.length);
                    p = storedRunEnd(p, p + std::min(room, static_cast<std::size_t>(end - p)));
                    const auto n = static_cast<std::size_t>(p - at);
                    std::memcpy(line.codes + line.length, at, n);
                    line.length = static_cast<uint16_t>(line.length + n);
                    take(n);
                    if (line.length == MaxLineLength) return;
                    break;
                }
                case ByteKind::Skipped:
                    while (p < end && byteKinds[*p] == ByteKind::Skipped) ++p;
                    take(static_cast<std::size_t>(p - at));
                    break;
                case ByteKind::Own: {
                    // A line feed or the no-break space: a Ctrl-Z has ended the text.
                    const uint8_t b = *p;
                    take(1);
                    if (b == LineFeed) return;
                    line.push(' ');
                    if (line.length == MaxLineLength) return;
                    break;
                }
            }
        }
    }
};

void clearRecord(QuestionRecord& record) {
    for (auto& line : record.lines) line.clear();
    record.keyField.clear();
}

int16_t keyOf(const QuestionRecord& record) {
    int16_t key = record.keyField.empty() ? int16_t{0} : classifyKey(record.keyField[0]);
    return key == 0 ? NoKey : key;
}

void notePlace(LoadPlaces* places, std::size_t start, std::size_t end, const FixedString<MaxLineLength>& line,
               int16_t i, int16_t k) {
    if (places == nullptr) return;
    places->lines[places->lineCount++] = {start, end, static_cast<uint8_t>(line.length)};
    places->end = end;
    if (k == LinesPerQuestion + 1) places->keyLines[i] = line;
}

// Fills the store from the source; returns questionCount.
template <class Source>
int16_t load(Source& source, LoadPlaces* places) {
    Reader<Source> reader(source);
    FixedString<MaxLineLength> line;
    if (places != nullptr) {
        places->lineCount = 0;
        places->end = 0;
    }

    int16_t i = 1;
    int16_t k = 1;
    clearRecord(questions[i]);
    for (;;) {
        const std::size_t start = reader.taken;
        QuestionRecord& record = questions[i];
        // A text line is read where it is kept; the key line is kept apart.
        FixedString<MaxLineLength>& into = k <= LinesPerQuestion ? record.lines[k] : line;
        reader.readLine(into);
        notePlace(places, start, reader.taken, into, i, k);
        if (into.empty()) {
            if (k == 1) {
                // No record may begin with an empty line: the file holds no test.
                testFileEmpty = true;
                questionCount = 0;
                return 0;
            }
            into.push(' ');
        }
        if (k > LinesPerQuestion) record.keyField.assign(line);  // keeps the first character only
        ++k;

        if (k > LinesPerQuestion + 1 || reader.atEnd()) {
            answerKeys[i] = keyOf(record);
            if (reader.atEnd() || i == MaxQuestions) break;
            ++i;
            clearRecord(questions[i]);
            k = 1;
        }
    }
    questionCount = i;
    return questionCount;
}

}  // namespace

int16_t classifyKey(uint8_t c) {
    switch (c) {
        case '1':
        case 'A':
        case 'a':
        case 161: return 1;
        case '2':
        case 'B':
        case 'b':
        case 162: return 2;
        case '3':
        case 'C':
        case 'c':
        case 163: return 3;
        case '4':
        case 'D':
        case 'd':
        case 165: return 4;
        case '5':
        case 'E':
        case 'e':
        case 166: return 5;
        default: return 0;
    }
}

bool isOptionLine(TextView line) { return line.length >= 2 && classifyKey(line[0]) != 0 && line[1] == '.'; }

int16_t loadTestFile(dos::File& file, LoadPlaces* places, Sha256* wholeFile) {
    dos::openRead(file, dos::Check::Report);
    return loadOpenTestFile(file, places, wholeFile);
}

int16_t loadOpenTestFile(dos::File& file, LoadPlaces* places, Sha256* wholeFile) {
    FileBytes source{file, wholeFile};
    int16_t count = load(source, places);
    // The bytes the test does not take, for the fingerprint.
    const uint8_t* from = nullptr;
    const uint8_t* to = nullptr;
    if (wholeFile != nullptr)
        while (source.more(from, to)) {
        }
    dos::close(file);
    return count;
}

int16_t loadTestBytes(const uint8_t* bytes, std::size_t size, LoadPlaces* places) {
    MemoryBytes source{bytes, size};
    return load(source, places);
}

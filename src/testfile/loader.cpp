#include "testfile/questions.h"

QuestionRecord questions[MaxQuestions + 1];
int16_t answerKeys[MaxQuestions + 1];
int16_t questionCount = 0;
bool testFileEmpty = false;

namespace {

constexpr uint8_t LineFeed = 10;

// The file's bytes through the DOS stand-in's buffered reading, each fed to
// the fingerprint when there is one.
struct FileBytes {
    dos::File& file;
    Sha256* wholeFile = nullptr;
    bool take(uint8_t& b) {
        if (!dos::readByte(file, b, dos::Check::Report)) return false;
        if (wholeFile != nullptr) sha256Add(*wholeFile, &b, 1);
        return true;
    }
};

// Bytes already in memory.
struct MemoryBytes {
    const uint8_t* bytes;
    std::size_t size;
    std::size_t at = 0;
    bool take(uint8_t& b) {
        if (at >= size) return false;
        b = bytes[at++];
        return true;
    }
};

// The file read byte by byte with one byte of look-ahead, so that the end of
// the file (its physical end or a Ctrl-Z) is known before a line is begun.
template <class Source>
struct Reader {
    Source& source;
    uint8_t next = 0;
    bool ended = false;
    std::size_t taken = 0;  // bytes read into lines (or skipped) so far

    explicit Reader(Source& s) : source(s) { advance(); }

    void advance() {
        if (ended) return;
        if (!source.take(next) || next == EndOfText) ended = true;
    }

    bool atEnd() const { return ended; }

    // One logical line: up to a line feed, 120 stored characters or the end.
    void readLine(FixedString<MaxLineLength>& line) {
        line.clear();
        while (!ended) {
            uint8_t b = next;
            advance();
            ++taken;
            if (b == LineFeed) return;
            if (isSkippedByte(b)) continue;
            line.push(b == NoBreakSpace ? uint8_t{' '} : b);
            if (line.length == MaxLineLength) return;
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
        reader.readLine(line);
        notePlace(places, start, reader.taken, line, i, k);
        if (line.empty()) {
            if (k == 1) {
                // No record may begin with an empty line: the file holds no test.
                testFileEmpty = true;
                questionCount = 0;
                return 0;
            }
            line.push(' ');
        }
        QuestionRecord& record = questions[i];
        if (k <= LinesPerQuestion) record.lines[k] = line;
        else record.keyField.assign(line);  // keeps the first character only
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
    uint8_t rest = 0;
    if (wholeFile != nullptr)
        while (source.take(rest)) {
        }
    dos::close(file);
    return count;
}

int16_t loadTestBytes(const uint8_t* bytes, std::size_t size, LoadPlaces* places) {
    MemoryBytes source{bytes, size};
    return load(source, places);
}

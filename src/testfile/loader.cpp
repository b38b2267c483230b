#include "testfile/questions.h"

QuestionRecord questions[MaxQuestions + 1];
int16_t answerKeys[MaxQuestions + 1];
int16_t questionCount = 0;
bool testFileEmpty = false;

namespace {

constexpr uint8_t LineFeed = 10;
constexpr uint8_t CtrlZ = 26;
constexpr uint8_t NoBreakSpace = 160;

// Control bytes the text never holds.  0 and 19 (the font's underline
// switch) are kept.
bool isSkipped(uint8_t b) { return (b >= 1 && b <= 18) || (b >= 20 && b <= 26) || b == 141; }

// The file read byte by byte with one byte of look-ahead, so that the end of
// the file (its physical end or a Ctrl-Z) is known before a line is begun.
struct Reader {
    dos::File& file;
    Sha256* wholeFile;
    uint8_t next = 0;
    bool ended = false;

    Reader(dos::File& f, Sha256* hash) : file(f), wholeFile(hash) { advance(); }

    bool readFed(uint8_t& byte) {
        if (!dos::readByte(file, byte, dos::Check::Report)) return false;
        if (wholeFile != nullptr) sha256Add(*wholeFile, &byte, 1);
        return true;
    }

    void advance() {
        if (ended) return;
        if (!readFed(next) || next == CtrlZ) ended = true;
    }

    // The bytes the test does not take, for the fingerprint.
    void feedRest() {
        if (wholeFile == nullptr) return;
        uint8_t byte = 0;
        while (readFed(byte)) {
        }
    }

    bool atEnd() const { return ended; }

    // One logical line: up to a line feed, 120 stored characters or the end.
    void readLine(FixedString<MaxLineLength>& line) {
        line.clear();
        while (!ended) {
            uint8_t b = next;
            advance();
            if (b == LineFeed) return;
            if (isSkipped(b)) continue;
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

}  // namespace

int16_t classifyKey(uint8_t c) {
    switch (c) {
        case '1': case 'A': case 'a': case 161: return 1;
        case '2': case 'B': case 'b': case 162: return 2;
        case '3': case 'C': case 'c': case 163: return 3;
        case '4': case 'D': case 'd': case 165: return 4;
        case '5': case 'E': case 'e': case 166: return 5;
        default: return 0;
    }
}

bool isOptionLine(TextView line) { return line.length >= 2 && classifyKey(line[0]) != 0 && line[1] == '.'; }

int16_t loadTestFile(dos::File& file, Sha256* wholeFile) {
    dos::openRead(file, dos::Check::Report);
    Reader reader(file, wholeFile);
    FixedString<MaxLineLength> line;

    int16_t i = 1;
    int16_t k = 1;
    clearRecord(questions[i]);
    for (;;) {
        reader.readLine(line);
        if (line.empty()) {
            if (k == 1) {
                // No record may begin with an empty line: the file holds no test.
                dos::close(file);
                testFileEmpty = true;
                questionCount = 0;
                return 0;
            }
            line.push(' ');
        }
        QuestionRecord& record = questions[i];
        if (k <= LinesPerQuestion)
            record.lines[k] = line;
        else
            record.keyField.assign(line);  // keeps the first character only
        ++k;

        if (k > LinesPerQuestion + 1 || reader.atEnd()) {
            answerKeys[i] = keyOf(record);
            if (reader.atEnd() || i == MaxQuestions) break;
            ++i;
            clearRecord(questions[i]);
            k = 1;
        }
    }
    reader.feedRest();
    dos::close(file);
    questionCount = i;
    return questionCount;
}

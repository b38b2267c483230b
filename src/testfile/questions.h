// The test file format, its loader and the in-memory test.  One store holds
// one test (or the help text) at a time; each load overwrites it from
// question 1 on.
//
// Indexing: the tables are numbered as the test is, from 1.  questions[i]
// and answerKeys[i] hold question i (1..questionCount); element 0 is never
// used.  In a record, lines[k] is text line k (1..LinesPerQuestion);
// lines[0] is never used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos.h"
#include "testfile/sha256.h"
#include "ui/text.h"

inline constexpr int16_t MaxQuestions = 50;
inline constexpr int16_t LinesPerQuestion = 9;
inline constexpr std::size_t MaxLineLength = 120;

struct QuestionRecord {
    FixedString<MaxLineLength> lines[LinesPerQuestion + 1];  // [1..9]; [0] unused
    FixedString<1> keyField;                                 // first character of the key line
};

// The key of a question whose key line names no answer: no choice 1..5 and
// no unanswered question (0) can equal it.
inline constexpr int16_t NoKey = -1;

extern QuestionRecord questions[MaxQuestions + 1];  // [1..50]; [0] unused
extern int16_t answerKeys[MaxQuestions + 1];        // [1..50]: 1..5 or NoKey; [0] unused
extern int16_t questionCount;                       // 0..50; 0 only with testFileEmpty
extern bool testFileEmpty;                          // the caller clears it before each load

// Bytes of a test file that are never stored, wherever they stand: 1..18
// and 20..26 (tabs, line ends and Ctrl-Z among them) and 141.  0 and 19
// (the font's underline switch) are kept.
constexpr bool isSkippedByte(uint8_t b) { return (b >= 1 && b <= 18) || (b >= 20 && b <= 26) || b == 141; }
// Ctrl-Z ends the file's text: nothing after it is read.
inline constexpr uint8_t EndOfText = 26;
// Stored as a blank.
inline constexpr uint8_t NoBreakSpace = 160;

// Where one logical line of a load came from in the file.
struct LinePlace {
    std::size_t start = 0;  // its bytes are [start, end), the line feed that ended it included
    std::size_t end = 0;
    uint8_t length = 0;  // characters stored, before an empty line becomes one blank;
                         // MaxLineLength when the line ended because it was full
};

// The most logical lines a load reads: 10 for each of 50 records (a file
// refused by an empty line has fewer than 50 records before it).
inline constexpr int16_t MaxLoadedLines = MaxQuestions * (LinesPerQuestion + 1);

// Where a load found its lines, for a reader that tells what it found by the
// file's own lines (the teacher's tool); the program loads without one.
// Filled as the loader reads: logical line j (from 0) is line j % 10 + 1 of
// record j / 10 + 1, and on a refused file the last one is the empty line
// that refused it (the records before it are in the store all the same).
struct LoadPlaces {
    LinePlace lines[MaxLoadedLines];
    int16_t lineCount = 0;
    FixedString<MaxLineLength> keyLines[MaxQuestions + 1];  // [1..50]: each key line whole; [0] unused
    std::size_t end = 0;                                    // the bytes the loader read: where it stopped
};

// Reads the whole file (already assigned; the caller has tested that it
// exists) into the store and returns questionCount.  A file that holds no
// question sets testFileEmpty and gives 0.  The file is closed on return.
// With `places`, also notes where each line came from.  With wholeFile
// (started by the caller), every byte of the file is fed to it, up to the
// file's end also past what the test takes (a Ctrl-Z, the 50th question),
// so that it fingerprints the file as it was loaded.
int16_t loadTestFile(dos::File& file, LoadPlaces* places = nullptr, Sha256* wholeFile = nullptr);
// The same for a file already open for reading (the one that was found
// there, whatever takes its name meanwhile); it is closed at the end.
int16_t loadOpenTestFile(dos::File& file, LoadPlaces* places = nullptr, Sha256* wholeFile = nullptr);

// The same load from bytes in memory (a file's whole contents), for the
// teacher's tool.  The caller clears testFileEmpty first, as for a file.
int16_t loadTestBytes(const uint8_t* bytes, std::size_t size, LoadPlaces* places = nullptr);

// The answer number an option marker or key character stands for: 1..5
// ("1" "A" "a" 161, "2" "B" "b" 162, "3" "C" "c" 163, "4" "D" "d" 165,
// "5" "E" "e" 166), 0 for any other character.
int16_t classifyKey(uint8_t c);

// A text line that is an answer option: a marker and "." as its first two characters.
bool isOptionLine(TextView line);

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

// Reads the whole file (already assigned; the caller has tested that it
// exists) into the store and returns questionCount.  A file that holds no
// question sets testFileEmpty and gives 0.  The file is closed on return.
// With wholeFile (started by the caller), every byte of the file is fed to
// it, up to the file's end also past what the test takes (a Ctrl-Z, the
// 50th question), so that it fingerprints the file as it was loaded.
int16_t loadTestFile(dos::File& file, Sha256* wholeFile = nullptr);

// The answer number an option marker or key character stands for: 1..5
// ("1" "A" "a" 161, "2" "B" "b" 162, "3" "C" "c" 163, "4" "D" "d" 165,
// "5" "E" "e" 166), 0 for any other character.
int16_t classifyKey(uint8_t c);

// A text line that is an answer option: a marker and "." as its first two characters.
bool isOptionLine(TextView line);

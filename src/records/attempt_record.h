// The record of one attempt: a CSV file of a header row and one data row
// (RFC 4180, CRLF, UTF-8 with a byte-order mark), named so that records of
// many stations can share one folder.  The columns and the name are read by
// the teacher's report and by spreadsheets: they do not change without a
// new format version.
#pragma once

#include <cstdint>

#include "testfile/questions.h"
#include "testfile/sha256.h"
#include "ui/text.h"

// A local date and time of the machine's clock with its zone's offset.
struct LocalMoment {
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int16_t utcOffset = 0;  // minutes east of UTC
};

// The date and time now, read so that they belong to the same day.
LocalMoment readLocalMoment();
// Seconds since midnight of the moment's day.
double secondsOfDay(const LocalMoment& moment);
// Whole seconds from a to b, by the instants they stand for: across
// midnight, and across a change of the clocks.
long secondsBetween(const LocalMoment& a, const LocalMoment& b);

struct AttemptRecord {
    TextView test;  // the test file's name as the header bar shows it
    uint8_t testSha256[Sha256Bytes] = {};
    int16_t questions = 0;     // N
    TextView learner;          // in the font's code
    FixedString<255> station;  // the machine's host name, as the platform gives it
    LocalMoment started, finished;
    int16_t right = 0, percent = 0, grade = 0;
    int16_t answers[MaxQuestions + 1] = {};  // [1..N]: 1..5, 0 for none
    int16_t keys[MaxQuestions + 1] = {};     // [1..N]: 1..5, or NoKey
    double seconds[MaxQuestions + 1] = {};   // [1..N]: summed over the question's visits
};

inline constexpr std::size_t RecordBytes = 16384;
using RecordText = FixedString<RecordBytes>;
// The file's bytes.
void formatRecord(const AttemptRecord& record, RecordText& csv);

// TESTNAME_YYYYMMDD-HHMMSS_STATION_XXXXXX.csv: the test file's name without
// .TST (at most 40 characters), the start, the station (UTF-8) cut to 15
// characters, letters, digits and "-" (in both, each other character
// becomes "-"), and the low 24 bits of `random` in hex.
inline constexpr std::size_t RecordNameLength = 96;
using RecordName = FixedString<RecordNameLength>;
void recordName(const AttemptRecord& record, uint32_t random, RecordName& name);

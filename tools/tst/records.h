// One class record, the file the program writes for each attempt when
// recording is on: CSV (RFC 4180, UTF-8 after a byte-order mark), a header
// row and one data row.  Reading takes the file's bytes and gives the
// attempt, or the reason it is not one, with no knowledge of files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messages.h"

namespace tst {

inline constexpr std::string_view RecordFormat = "khosop-attempt/1";
// format, test, test_sha256, questions, learner, station, started, finished,
// seconds, right, percent, grade; then a1..aN, k1..kN, s1..sN.
inline constexpr int FixedColumns = 12;
inline constexpr int MostQuestions = 50;

// Why a file is not a record, as a message with its arguments.
struct RecordProblem {
    Msg msg = Msg::Error;
    std::string args[4];
    // For a value that is not what its column holds: what it should be, in
    // place of the third argument.
    bool hasDetail = false;
    Msg detail = Msg::Error;
    std::string detailArgs[2];
    std::string text(Language language) const;
};

struct Attempt {
    std::vector<std::string> fields;  // the data row as read, FixedColumns + 3 N
    int questions = 0;                // N
    std::string_view test() const { return fields[1]; }
    std::string_view testSha256() const { return fields[2]; }
    std::string_view learner() const { return fields[4]; }
    std::string_view station() const { return fields[5]; }
    std::string_view started() const { return fields[6]; }
    std::string_view finishedText() const { return fields[7]; }
    long seconds = 0;
    int right = 0;
    int percent = 0;
    int grade = 0;
    int64_t finished = 0;          // seconds since 1970-01-01 UTC, for ordering attempts of several time zones
    std::vector<uint8_t> answers;  // [q - 1]: 0 blank, 1..5
    std::vector<uint8_t> keys;     // [q - 1]: 1..5
};

// Parses and validates one record.  On failure `problem` says why, naming
// the first fault found.
bool readRecord(std::string_view bytes, Attempt& attempt, RecordProblem& problem);

// The header row of a record of n questions, for writing records and the
// combined table.
std::vector<std::string> recordColumns(int n);

// One CSV row as records write it: fields quoted when they hold , " CR or
// LF, quotes doubled, CR LF at the end.
void appendCsvRow(std::string& out, const std::vector<std::string>& fields);
void appendCsvField(std::string& out, std::string_view field);

// "2024-03-05T09:05:07+07:00" as seconds since 1970 UTC; false when it is
// not of that form or names no real time.
bool parseRecordTime(std::string_view text, int64_t& seconds);

// Valid UTF-8 (no overlong forms, no surrogates); the offset of the first bad byte otherwise.
bool validUtf8(std::string_view s, std::size_t* badAt = nullptr);

}  // namespace tst

// The record of an attempt byte for byte, its file name, and the seconds
// between two local times.
#include <gtest/gtest.h>

#include <string>

#include "records/attempt_record.h"
#include "records/records_test_keys.h"

namespace {

// The view's length decides where the text ends, so the codes need no terminator.
std::string asString(TextView t) { return {reinterpret_cast<const char*>(t.codes), t.length}; }

// The offset is in minutes: the default of 420 is written as +07:00 in the file.
LocalMoment at(uint16_t y, uint8_t mo, uint8_t d, uint8_t h, uint8_t mi, uint8_t s, int16_t offset = 420) {
    LocalMoment m;
    m.year = y;
    m.month = mo;
    m.day = d;
    m.hour = h;
    m.minute = mi;
    m.second = s;
    m.utcOffset = offset;
    return m;
}

struct Sample {
    // A member beside the record, so that the bytes behind record.learner live as long as the
    // record does.
    std::string learner = codesOf("สมชาย ใจดี");
    AttemptRecord record;
    Sample() {
        record.test = "TEST1.TST";
        // Gives 01, 09, 11 and so on up to f9: no two bytes are alike, so a wrong order shows, and
        // the first two show a dropped leading zero.
        for (int i = 0; i < 32; ++i) record.testSha256[i] = static_cast<uint8_t>(i * 8 + 1);
        record.questions = 3;
        record.learner =
            TextView(reinterpret_cast<const uint8_t*>(learner.data()), static_cast<uint16_t>(learner.size()));
        record.station = "lab-pc-07";
        record.started = at(2024, 3, 5, 9, 5, 9);
        record.finished = at(2024, 3, 5, 9, 7, 1);
        record.right = 2;
        record.percent = 67;
        record.grade = 4;
        // Questions count from 1, so entry 0 is only filler. NoKey for question 2 must come out as
        // an empty field, hence 2,,3 in the expected row.
        const int16_t answers[] = {0, 2, 0, 3}, keys[] = {0, 2, NoKey, 3};
        // In tenths these become 12.3, 0.0 and 100.0. 12.25 is an exact tie in binary, so rounding
        // ties to even would give 12.2 instead.
        const double seconds[] = {0, 12.25, 0.04, 99.96};
        for (int q = 1; q <= 3; ++q) {
            record.answers[q] = answers[q];
            record.keys[q] = keys[q];
            record.seconds[q] = seconds[q];
        }
    }
};

std::string csvOf(const AttemptRecord& r) {
    RecordText csv;
    formatRecord(r, csv);
    return asString(csv);
}

}  // namespace

TEST(AttemptRecord, TheFileByteForByte) {
    Sample s;
    // The sample sets no total: 112 is the time from 09:05:09 to 09:07:01. The literal breaks off
    // after \xBF because the hex escape would otherwise swallow the f of "format".
    EXPECT_EQ(csvOf(s.record),
              "\xEF\xBB\xBF"
              "format,test,test_sha256,questions,learner,station,started,finished,seconds,right,percent,grade,"
              "a1,a2,a3,k1,k2,k3,s1,s2,s3\r\n"
              "khosop-attempt/1,TEST1.TST,"
              "0109111921293139414951596169717981899199a1a9b1b9c1c9d1d9e1e9f1f9,3,"
              "\xE0\xB8\xAA\xE0\xB8\xA1\xE0\xB8\x8A\xE0\xB8\xB2\xE0\xB8\xA2 "
              "\xE0\xB9\x83\xE0\xB8\x88\xE0\xB8\x94\xE0\xB8\xB5,"
              "lab-pc-07,2024-03-05T09:05:09+07:00,2024-03-05T09:07:01+07:00,112,2,67,4,"
              "2,0,3,2,,3,12.3,0.0,100.0\r\n");
}

TEST(AttemptRecord, FieldsAreQuotedWhereCsvWantsIt) {
    Sample s;
    s.record.station = "room \"B\", row 2";
    // -210 minutes must give -03:30, with one sign for hours and minutes together. The two times
    // are 5 seconds apart across the year's end.
    s.record.started = at(2024, 12, 31, 23, 59, 58, -210);
    s.record.finished = at(2025, 1, 1, 0, 0, 3, -210);
    std::string csv = csvOf(s.record);
    EXPECT_NE(csv.find(",\"room \"\"B\"\", row 2\",2024-12-31T23:59:58-03:30,2025-01-01T00:00:03-03:30,5,"),
              std::string::npos)
        << csv;
    // Every line ends in CR LF, and there are exactly two.
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
    std::size_t ends = 0;
    for (std::size_t at = csv.find('\n'); at != std::string::npos; at = csv.find('\n', at + 1)) {
        EXPECT_EQ(csv[at - 1], '\r');
        ++ends;
    }
    EXPECT_EQ(ends, 2u);
}

TEST(AttemptRecord, FiftyQuestions) {
    Sample s;
    s.record.questions = MaxQuestions;
    for (int q = 1; q <= MaxQuestions; ++q) {
        s.record.answers[q] = static_cast<int16_t>(q % 6);
        s.record.keys[q] = static_cast<int16_t>(q % 5 + 1);
        s.record.seconds[q] = 3599.94;
    }
    std::string csv = csvOf(s.record);
    // The header starts after the three bytes of the byte order mark, so they come off the length
    // as well.
    std::string header = csv.substr(3, csv.find("\r\n") - 3);
    EXPECT_NE(header.find(",a50,k1,"), std::string::npos);
    EXPECT_EQ(header.substr(header.size() - 8), ",s49,s50");
    std::string row = csv.substr(csv.find("\r\n") + 2);
    // One field more than there are commas, which holds only while no text field of the sample
    // contains a comma. With 50 questions the row has 12 + 150 = 162 fields.
    std::size_t fields = 1;
    for (char c : row) fields += c == ',';
    EXPECT_EQ(fields, 12u + 3u * MaxQuestions);
    EXPECT_EQ(row.substr(row.size() - 16), ",3599.9,3599.9\r\n");
}

// The offsets have to enter the difference. When the clocks go back, 02:59 at +120 is 00:59 UTC
// and 02:01 at +60 is 01:01 UTC, so 120 seconds pass although the wall clock shows an earlier
// time.
TEST(AttemptRecord, SecondsBetweenTwoLocalTimes) {
    struct Case {
        const char* name;
        LocalMoment from, to;
        long seconds;
    } cases[] = {
        {"same minute", at(2024, 3, 5, 9, 5, 7), at(2024, 3, 5, 9, 5, 52), 45},
        {"across midnight", at(2024, 3, 5, 23, 59, 30), at(2024, 3, 6, 0, 1, 5), 95},
        {"across a leap day", at(2024, 2, 28, 23, 0, 0), at(2024, 3, 1, 1, 0, 0), 26 * 3600},
        {"across the year", at(2023, 12, 31, 23, 59, 59), at(2024, 1, 1, 0, 0, 0), 1},
        // The clocks go forward an hour at 02:00: 01:59 to 03:01 is 2 minutes.
        {"clocks forward", at(2024, 3, 31, 1, 59, 0, 60), at(2024, 3, 31, 3, 1, 0, 120), 120},
        {"clocks back", at(2024, 10, 27, 2, 59, 0, 120), at(2024, 10, 27, 2, 1, 0, 60), 120},
    };
    for (const Case& c : cases) EXPECT_EQ(secondsBetween(c.from, c.to), c.seconds) << c.name;
}

TEST(AttemptRecord, FileName) {
    // The extension goes in either case, and a name without one stays whole. The station is cut to
    // 15 characters, with a dash for each one that does not fit a file name; an empty station
    // leaves two underscores together. Only the low 24 bits of the random number count, so
    // 0xff123456 gives 123456.
    struct Case {
        const char* test;
        const char* station;
        uint32_t random;
        const char* name;
    } cases[] = {
        {"TEST1.TST", "lab-pc-07", 0x0abcde, "TEST1_20240305-090509_lab-pc-07_0abcde.csv"},
        {"PHYSICS.TST", "Lab PC#7.school.example.org", 0xff123456,
         "PHYSICS_20240305-090509_Lab-PC-7-school_123456.csv"},
        {"math.tst", "", 0, "math_20240305-090509__000000.csv"},
        {"QUIZ", "r\xC3\xA4um-1", 0xfffffff, "QUIZ_20240305-090509_r-um-1_ffffff.csv"},
        // Each character counts once, a Thai mark too.
        {"TEST1.TST", "\xE0\xB8\xAB\xE0\xB9\x89\xE0\xB8\xAD\xE0\xB8\x87 3 PC-0123456789", 1,
         "TEST1_20240305-090509_-----3-PC-01234_000001.csv"},
    };
    for (const Case& c : cases) {
        Sample s;
        s.record.test = c.test;
        s.record.station = c.station;
        RecordName name;
        recordName(s.record, c.random, name);
        EXPECT_EQ(asString(name), c.name);
    }
}

// The loader read against files written byte by byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "dos.h"
#include "host.h"
#include "testfile/questions.h"

using namespace std::string_literals;

namespace {

// File operations need a host (fault injection); this one injects nothing.
class QuietHost : public host::Host {
public:
    bool keyWaiting() override { return false; }
    host::KeyStroke readKey() override { return {}; }
    void waitMs(uint32_t) override {}
    host::LocalTime now() override { return {}; }
    void tone(uint32_t) override {}
};

// Both ends are included, so lines("Q1", 2, 3) gives "Q1L2" and "Q1L3", each followed by eol; a
// from above to gives an empty string.
std::string lines(const std::string& prefix, int from, int to, const std::string& eol = "\r\n") {
    std::string s;
    for (int k = from; k <= to; ++k) s += prefix + "L" + std::to_string(k) + eol;
    return s;
}

// Nine text lines "Q<n>L<k>" and the key line.
std::string record(int n, const std::string& key, const std::string& eol = "\r\n") {
    // The key goes in as given, so it may hold more than one character. With a one-digit n and CR
    // LF, a text line takes 6 bytes and the nine of them 54.
    return lines("Q" + std::to_string(n), 1, 9, eol) + key + eol;
}

// The string is built from the stored length, not up to a terminator, so a zero byte inside a line
// survives the comparison.
std::string text(const FixedString<MaxLineLength>& line) {
    return {reinterpret_cast<const char*>(line.codes), line.length};
}

// Line k of question q; k = 10 is the key field.
std::string lineOf(int q, int k) {
    // Questions and their lines both count from 1 here, as the loops over the store do.
    const QuestionRecord& r = questions[q];
    if (k == 10) return {reinterpret_cast<const char*>(r.keyField.codes), r.keyField.length};
    return text(r.lines[k]);
}

struct LineIs {
    int q, k;
    std::string text;
};
struct KeyIs {
    int q;
    int16_t key;
};
// count is both the expected return value and the expected questionCount. lines and keys name just
// the places worth checking; an empty list checks none.
struct LoadCase {
    const char* name;
    std::string bytes;
    int16_t count;  // 0: refused as empty
    std::vector<LineIs> lines;
    std::vector<KeyIs> keys;
};

// The records are numbered from 1, so the text of question n names n and a shifted record shows up
// in the comparison.
std::string many(int records) {
    std::string s;
    for (int n = 1; n <= records; ++n) s += record(n, "1");
    return s;
}

const std::string x120(120, 'x');
// The tail has its own letter, so a split after 120 characters shows: the first line is all x and
// the continuation is all y.
const std::string x130 = std::string(120, 'x') + std::string(10, 'y');

// Literals are broken after a hex escape where the next letter is itself a hex digit: "\x01b"
// would be read as one escape. The s suffix keeps the zero byte, which would otherwise end the
// text when it becomes a std::string.
std::vector<LoadCase> cases() {
    return {
        {"empty file", "", 0, {}, {}},
        {"CR LF only", "\r\n", 0, {}, {}},
        {"only skipped bytes on the first line", "\t\r\n" + record(1, "a"), 0, {}, {}},
        {"ten lines", record(1, "a"), 1, {{1, 1, "Q1L1"}, {1, 9, "Q1L9"}, {1, 10, "a"}}, {{1, 1}}},
        {"ten lines without a last line end",
         record(1, "E").substr(0, record(1, "E").size() - 2),
         1,
         {{1, 10, "E"}},
         {{1, 5}}},
        {"twenty lines", record(1, "B") + record(2, "3"), 2, {{2, 1, "Q2L1"}, {2, 9, "Q2L9"}}, {{1, 2}, {2, 3}}},
        {"fifteen lines",
         record(1, "d") + lines("Q2", 1, 5),
         2,
         {{2, 5, "Q2L5"}, {2, 6, ""}, {2, 9, ""}, {2, 10, ""}},
         {{1, 4}, {2, NoKey}}},
        {"fifty-one records", many(51), 50, {{50, 1, "Q50L1"}, {50, 10, "1"}}, {{50, 1}}},
        {"blank line after complete records", many(10) + "\r\n", 0, {}, {}},
        {"empty line inside a record is one blank",
         "Q1L1\r\n\r\n" + lines("Q1", 3, 9) + "2\r\n",
         1,
         {{1, 2, " "}, {1, 3, "Q1L3"}},
         {{1, 2}}},
        {"empty key line", lines("Q1", 1, 9) + "\r\n", 1, {{1, 10, " "}}, {{1, NoKey}}},
        {"130-character line continues as the next line",
         x130 + "\r\n" + lines("Q1", 2, 9) + "a\r\n",
         2,
         {{1, 1, x120}, {1, 2, "yyyyyyyyyy"}, {1, 3, "Q1L2"}, {1, 9, "Q1L8"}, {1, 10, "Q"}, {2, 1, "a"}},
         {{1, NoKey}}},
        {"120-character line is followed by a blank line",
         x120 + "\r\n" + lines("Q1", 2, 9) + "a\r\n",
         2,
         {{1, 1, x120}, {1, 2, " "}, {1, 3, "Q1L2"}, {1, 10, "Q"}, {2, 1, "a"}},
         {}},
        {"120-character key line refuses the file",
         lines("Q1", 1, 9) + "c" + x120.substr(1) + "\r\n" + record(2, "a"),
         0,
         {},
         {}},
        {"tabs vanish, 160 is a blank",
         "Q\t1\tL1\r\nA\xA0"
         "B\r\n" +
             lines("Q1", 3, 9) + "\xA0\r\n",
         1,
         {{1, 1, "Q1L1"}, {1, 2, "A B"}, {1, 10, " "}},
         {{1, NoKey}}},
        {"control bytes skipped, 0 19 27 255 kept",
         "a\x01"
         "b\x12"
         "c\x14"
         "d\x8D"
         "e\x00"
         "f\x13"
         "g\x1B"
         "h\xFF\r\n"s +
             lines("Q1", 2, 9) + "1\r\n",
         1,
         {{1, 1,
           "abcde\x00"
           "f\x13"
           "g\x1B"
           "h\xFF"s}},
         {{1, 1}}},
        {"nothing after Ctrl-Z", record(1, "a") + "\x1A" + record(2, "b"), 1, {}, {{1, 1}}},
        {"Ctrl-Z inside a line",
         "Q1L1\x1AQ1L1 more\r\n" + lines("Q1", 2, 9) + "a\r\n",
         1,
         {{1, 1, "Q1L1"}, {1, 2, ""}, {1, 10, ""}},
         {{1, NoKey}}},
        {"key line b with more text", record(1, "b is right"), 1, {{1, 10, "b"}}, {{1, 2}}},
        {"key line beginning with a blank", record(1, " a"), 1, {{1, 10, " "}}, {{1, NoKey}}},
        {"national markers as keys, 164 none",
         record(1, "\xA1") + record(2, "\xA5") + record(3, "\xA6") + record(4, "\xA4"),
         4,
         {},
         {{1, 1}, {2, 4}, {3, 5}, {4, NoKey}}},
        {"no key is not the key before", record(1, "c") + record(2, "?"), 2, {}, {{1, 3}, {2, NoKey}}},
        {"line feed endings", record(1, "A", "\n") + record(2, "e", "\n"), 2, {{2, 9, "Q2L9"}}, {{1, 1}, {2, 5}}},
    };
}

// Gives a test a host and a directory of its own; the store that the loader fills is global and is
// read through lineOf, answerKeys and questionCount.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::install(std::make_unique<QuietHost>());
        // The process id and the test name keep tests that run at the same time in separate
        // processes from writing over one another's TEST1.TST.
        dir =
            std::filesystem::temp_directory_path() / ("khosop-loader-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        host::uninstall();
    }

    // Writes the bytes to disk, names the file to the DOS layer and loads it without noting
    // places. A caller that passes wholeFile must have started the hash and finishes it
    // afterwards.
    int16_t load(const std::string& bytes, dos::File& file, Sha256* wholeFile = nullptr) {
        std::filesystem::path path = dir / "TEST1.TST";
        {
            // Binary mode keeps line ends and Ctrl-Z as given, and trunc drops the tail of a
            // longer file from an earlier load. The inner block closes the stream, so the bytes
            // are on disk before the loader opens the file.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        dos::assign(file, path.string().c_str());
        // The flag is global; clearing it makes sure that a refusal seen afterwards comes from
        // this load and not from the case before.
        testFileEmpty = false;
        return loadTestFile(file, nullptr, wholeFile);
    }

    std::filesystem::path dir;
};

TEST_F(LoaderTest, FilesAsTheyAreRead) {
    for (const LoadCase& c : cases()) {
        SCOPED_TRACE(c.name);
        auto file = std::make_unique<dos::File>();
        int16_t got = load(c.bytes, *file);
        EXPECT_EQ(got, c.count);
        EXPECT_EQ(questionCount, c.count);
        // A count of 0 and the empty flag go together: a refused file sets both, and a loaded one
        // has at least one question.
        EXPECT_EQ(testFileEmpty, c.count == 0);
        EXPECT_FALSE(file->isOpen) << "the file must be closed on return";
        for (const LineIs& l : c.lines) EXPECT_EQ(lineOf(l.q, l.k), l.text) << "question " << l.q << " line " << l.k;
        for (const KeyIs& k : c.keys) EXPECT_EQ(answerKeys[k.q], k.key) << "question " << k.q;
    }
}

TEST_F(LoaderTest, EachLoadStartsAfresh) {
    // A shorter test after a longer one: lines a record did not read are empty,
    // not what the earlier load left.
    auto file = std::make_unique<dos::File>();
    ASSERT_EQ(load(record(1, "a") + record(2, "b"), *file), 2);
    // The second record stops after three lines and still counts as a question, so the result is 2
    // again although its key is missing.
    ASSERT_EQ(load(record(1, "c") + lines("N", 1, 3), *file), 2);
    EXPECT_EQ(lineOf(2, 1), "NL1");
    // The first load left "Q2L4" here, and a key of 2 for the question, so both must have been
    // cleared and not just left unwritten.
    EXPECT_EQ(lineOf(2, 4), "");
    EXPECT_EQ(lineOf(2, 10), "");
    EXPECT_EQ(answerKeys[1], 3);
    EXPECT_EQ(answerKeys[2], NoKey);
}

// The fingerprint is that of every byte of the file, also of what the test
// leaves unread; the test itself loads as it does without one.
TEST_F(LoaderTest, TheFingerprintIsThatOfTheWholeFile) {
    std::string longLines;
    // The longest line has 110 + 2 + 2 = 114 characters, under the limit of 120, so no line is
    // split and ten lines make one record. Records 51 and 52 lie beyond the last question loaded.
    for (int n = 1; n <= 52; ++n) longLines += lines(std::string(110, 'x') + std::to_string(n), 1, 9) + "A\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        int16_t count;
    } cases[] = {
        {"two questions", record(1, "a") + record(2, "b"), 2},
        {"text after a Ctrl-Z", record(1, "a") + "\x1A" + record(2, "b"), 1},
        {"past the 50th question", longLines, 50},
        {"no line end at the end", record(1, "a") + "Q2L1", 2},
    };
    // Guards the case itself: the file must span more than three buffers, or the part left unread
    // might already sit in a buffer when the load ends.
    ASSERT_GT(cases[2].bytes.size(), 3 * dos::FileBufferSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = std::make_unique<dos::File>();
        Sha256 hash;
        // The caller starts the hash and finishes it; the load in between just adds bytes to it.
        sha256Start(hash);
        EXPECT_EQ(load(c.bytes, *file, &hash), c.count);
        EXPECT_FALSE(file->isOpen);
        uint8_t digest[Sha256Bytes], expected[Sha256Bytes];
        sha256Finish(hash, digest);
        Sha256 whole;
        sha256Start(whole);
        // The expected digest covers the bytes in one call, including those after a Ctrl-Z or past
        // question 50, which the store does not show.
        sha256Add(whole, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        sha256Finish(whole, expected);
        // The strings are built from pointer pairs, so a zero byte inside a digest does not cut
        // the comparison short.
        EXPECT_EQ(std::string(digest, digest + Sha256Bytes), std::string(expected, expected + Sha256Bytes));
    }
}

// What a load left in the store.
struct Loaded {
    int16_t count = 0;
    bool empty = false;
    std::vector<std::string> lines;  // of each loaded question: lines 1..9, then the key field
    std::vector<int16_t> keys;
    // Compares all four members, so one EXPECT_EQ covers the count, the flag, the texts and the
    // keys.
    bool operator==(const Loaded&) const = default;
};

// Copies the global store, so that the result of one load can still be compared after the next has
// overwritten it. After a refusal the count is 0 and both lists stay empty.
Loaded loaded() {
    Loaded l{questionCount, testFileEmpty, {}, {}};
    for (int q = 1; q <= questionCount; ++q) {
        for (int k = 1; k <= 10; ++k) l.lines.push_back(lineOf(q, k));
        l.keys.push_back(answerKeys[q]);
    }
    return l;
}

// Entries past lineCount are not compared. The counts are checked first, which keeps the index
// within the noted lines of both.
bool samePlaces(const LoadPlaces& a, const LoadPlaces& b) {
    if (a.lineCount != b.lineCount || a.end != b.end) return false;
    for (int j = 0; j < a.lineCount; ++j)
        if (a.lines[j].start != b.lines[j].start || a.lines[j].end != b.lines[j].end ||
            a.lines[j].length != b.lines[j].length)
            return false;
    return true;
}

// Needs neither a file nor a host, which is why the LoaderPlaces tests do without the fixture.
int16_t loadBytes(const std::string& bytes, LoadPlaces* places = nullptr) {
    testFileEmpty = false;
    return loadTestBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), places);
}

// The teacher's tool loads the bytes it checks; the program loads the file.
// Both readings, and the places they note, are one.
TEST_F(LoaderTest, BytesLoadAsTheFileDoes) {
    for (const LoadCase& c : cases()) {
        SCOPED_TRACE(c.name);
        auto file = std::make_unique<dos::File>();
        auto fromFile = std::make_unique<LoadPlaces>();
        auto fromBytes = std::make_unique<LoadPlaces>();
        load(c.bytes, *file);
        const Loaded byFile = loaded();
        testFileEmpty = false;
        // Reads the same file a second time, now noting places; the File still has the name that
        // load gave it.
        loadTestFile(*file, fromFile.get());
        EXPECT_EQ(loaded(), byFile) << "noting places changes nothing";
        EXPECT_EQ(loadBytes(c.bytes, fromBytes.get()), c.count);
        EXPECT_EQ(loaded(), byFile);
        EXPECT_TRUE(samePlaces(*fromFile, *fromBytes));
    }
}

// The loader as the file layout has it, a byte at a time: text up to the
// first Ctrl-Z; a line up to a line feed or its 120th stored character;
// records of nine lines and a key line; an empty first line refuses the file.
struct Reference {
    Loaded store;
    std::vector<LinePlace> places;
    std::vector<std::string> keyLines;  // of each record whose key line was read
    std::size_t end = 0;
};

Reference referenceLoad(const std::string& bytes) {
    // Without a Ctrl-Z, find returns npos, the largest size_t, and min falls back to the size of
    // the file.
    const std::size_t textEnd = std::min(bytes.find('\x1A'), bytes.size());
    Reference r;
    std::size_t at = 0;
    // Reads one line from at and leaves at just past the last byte used. For "Q\t1\r\n" it returns
    // "Q1" and moves on by 5.
    auto readLine = [&] {
        std::string line;
        while (at < textEnd) {
            const auto b = static_cast<uint8_t>(bytes[at++]);
            if (b == '\n') break;
            // A skipped byte still moves at forward, so it lies within the line's place but does
            // not count in its length.
            if (isSkippedByte(b)) continue;
            line.push_back(b == 0xA0 ? ' ' : static_cast<char>(b));
            // Stops without looking for the line end. After 120 characters and "\r\n", the next
            // call skips the CR, meets the line feed and returns an empty line.
            if (line.size() == MaxLineLength) break;
        }
        return line;
    };
    for (int q = 1; q <= MaxQuestions; ++q) {
        std::vector<std::string> record(10);
        for (int k = 1; k <= 10; ++k) {
            const std::size_t start = at;
            std::string line = readLine();
            // Noted before an empty line is turned into a blank, so the place has length 0 where
            // the store holds " ".
            r.places.push_back({start, at, static_cast<uint8_t>(line.size())});
            r.end = at;
            if (k == 10) r.keyLines.push_back(line);
            if (line.empty()) {
                if (k == 1) {
                    // Drops the questions already stored as well, while the places and key lines
                    // read so far remain for comparison.
                    r.store = {0, true, {}, {}};
                    return r;
                }
                line = " ";
            }
            record[k - 1] = k == 10 ? line.substr(0, 1) : line;
            // The lines not reached stay empty strings, unlike an empty line that was read, which
            // is stored as one blank.
            if (at == textEnd) break;
        }
        // A key line that was not reached has no character to classify; it takes the same 0 as an
        // unknown marker and ends as NoKey.
        const int16_t key = record[9].empty() ? int16_t{0} : classifyKey(static_cast<uint8_t>(record[9][0]));
        r.store.count = static_cast<int16_t>(q);
        r.store.lines.insert(r.store.lines.end(), record.begin(), record.end());
        r.store.keys.push_back(key == 0 ? NoKey : key);
        // Must come before another record is begun: a first line read at the end of the text would
        // be empty and refuse a file that ended properly.
        if (at == textEnd) break;
    }
    return r;
}

// Files of every kind of byte, around the edges of the DOS stand-in's buffer:
// long and short lines, runs of skipped bytes, a Ctrl-Z now and then.
std::vector<std::string> generatedFiles() {
    // A fixed start gives the same files on each run of a build, so a failing file can be found
    // again by its number.
    uint32_t seed = 20240305;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The multiplication wraps modulo 2^32, which is well defined for uint32_t. The low bits
        // of such a generator repeat after short periods, so the lowest eight are dropped. The
        // result is 0 to n - 1, and n must not be 0.
        return (seed >> 8) % n;
    };
    // The length is given because the list contains a zero byte, at which a plain literal would
    // end; the 9 must match next(9) below.
    const std::string oddBytes = std::string("\r\t\x13\x8D\xA0\x00\x1B\x12\x14", 9);
    const std::string ends[] = {"\r\n", "\n", "\n\r", "\r\r\n"};
    // Lengths just below, at and above one and two full lines of 120. They count raw bytes, so
    // skipped ones among them make the stored line shorter.
    const std::size_t lengths[] = {0, 1, 2, 119, 120, 121, 239, 240, 250};
    std::vector<std::string> files;
    for (int f = 0; f < 80; ++f) {
        std::string bytes;
        // About one file in four is under 200 bytes; the others may reach almost three buffers.
        // The size can be 0, and the last piece added may run past it.
        const std::size_t size = next(4) == 0 ? next(200) : next(3 * dos::FileBufferSize);
        while (bytes.size() < size) {
            if (next(40) == 0) {
                // One code from 1 to 18, repeated up to 19999 times. Line feed is among them, and
                // then the run is a row of empty lines.
                bytes += std::string(next(20000), static_cast<char>(1 + next(18)));
                continue;
            }
            const std::size_t n = next(3) == 0 ? lengths[next(9)] : 3 + next(100);
            for (std::size_t i = 0; i < n; ++i)
                bytes.push_back(next(12) == 0 ? oddBytes[next(9)]
                                              : static_cast<char>(next(3) == 0 ? 'A' + next(5) : 0xA1 + next(90)));
            bytes += ends[next(4)];
        }
        switch (next(6)) {
            // The + 1 lets the Ctrl-Z also land after the last byte, and keeps next from being
            // called with 0 for an empty file.
            case 0: bytes.insert(next(static_cast<uint32_t>(bytes.size()) + 1), 1, '\x1A'); break;
            case 1:
                // Puts the Ctrl-Z on the last byte of the first buffer or the first byte of the
                // second; the size check keeps the index inside the string.
                if (bytes.size() > dos::FileBufferSize) bytes[dos::FileBufferSize - next(2)] = '\x1A';
                break;
            default: break;
        }
        files.push_back(bytes);
    }
    return files;
}

// The loader takes its file a buffer at a time and runs of bytes at once: the
// store, the places and the key lines are those of a byte at a time.
TEST_F(LoaderTest, GeneratedFilesLoadAsReadByteByByte) {
    const std::vector<std::string> files = generatedFiles();
    for (std::size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE("file " + std::to_string(f) + " of " + std::to_string(files[f].size()) + " bytes");
        const Reference want = referenceLoad(files[f]);
        auto file = std::make_unique<dos::File>();
        auto places = std::make_unique<LoadPlaces>();
        load(files[f], *file);
        // load has written the file and read it without places; this second reading of the same
        // file notes them.
        dos::assign(*file, (dir / "TEST1.TST").string().c_str());
        testFileEmpty = false;
        EXPECT_EQ(loadTestFile(*file, places.get()), want.store.count);
        EXPECT_EQ(loaded(), want.store);
        // Must stop the test on a mismatch, as the loop below indexes the noted lines by the
        // reference's count.
        ASSERT_EQ(places->lineCount, static_cast<int16_t>(want.places.size()));
        for (std::size_t j = 0; j < want.places.size(); ++j) {
            EXPECT_EQ(places->lines[j].start, want.places[j].start) << "line " << j;
            EXPECT_EQ(places->lines[j].end, want.places[j].end) << "line " << j;
            EXPECT_EQ(places->lines[j].length, want.places[j].length) << "line " << j;
        }
        EXPECT_EQ(places->end, want.end);
        for (std::size_t q = 0; q < want.keyLines.size(); ++q)
            EXPECT_EQ(text(places->keyLines[q + 1]), want.keyLines[q]) << "question " << q + 1;
        auto fromBytes = std::make_unique<LoadPlaces>();
        EXPECT_EQ(loadBytes(files[f], fromBytes.get()), want.store.count);
        EXPECT_EQ(loaded(), want.store);
        EXPECT_TRUE(samePlaces(*places, *fromBytes));
    }
}

TEST(LoaderPlaces, WhereEachLineBeganAndWhatItHeld) {
    // start is the first byte of a line and end is one past its last, line end included, while
    // length counts stored characters: "Q1L1\r\n" at the start of a file is 0, 6, 4.
    struct Place {
        int line;  // logical line, from 0
        std::size_t start, end, length;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int16_t lineCount;
        std::size_t end;
        std::vector<Place> places;
    };
    const std::string r1 = record(1, "b is right");  // nine lines of 6 bytes, then 12
    const std::string fifty = many(50);
    // In the 130-character case the first line covers bytes 0 to 120 and the second 120 to 132,
    // its line end included. Eight lines of 6 bytes then reach 180, and "a\r\n" ends at 183, which
    // makes 11 lines. A Ctrl-Z is outside the last place: the end stays at 66.
    const Case cases[] = {
        {"a record", r1, 10, r1.size(), {{0, 0, 6, 4}, {8, 48, 54, 4}, {9, 54, 66, 10}}},
        {"line feeds alone, a tab not counted",
         "Q\t1\n" + lines("Q1", 2, 9, "\n") + "a\n",
         10,
         46,
         {{0, 0, 4, 2}, {1, 4, 9, 4}, {9, 44, 46, 1}}},
        {"130 characters: two lines",
         x130 + "\r\n" + lines("Q1", 2, 9) + "a\r\n",
         11,
         183,
         {{0, 0, 120, 120}, {1, 120, 132, 10}, {9, 174, 180, 4}, {10, 180, 183, 1}}},
        {"the empty line that refuses the file", r1 + "\r\n", 11, 68, {{10, 66, 68, 0}}},
        {"the load ends at Ctrl-Z", r1 + "\x1A" + "more", 10, 66, {{9, 54, 66, 10}}},
        {"the last line without its line end", r1.substr(0, 64), 10, 64, {{9, 54, 64, 10}}},
        {"fifty records read of fifty-one", many(51), 500, fifty.size(), {{499, fifty.size() - 3, fifty.size(), 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto places = std::make_unique<LoadPlaces>();
        loadBytes(c.bytes, places.get());
        EXPECT_EQ(places->lineCount, c.lineCount);
        EXPECT_EQ(places->end, c.end);
        for (const Place& p : c.places) {
            ASSERT_LT(p.line, places->lineCount);
            const LinePlace& got = places->lines[p.line];
            EXPECT_EQ(got.start, p.start) << "line " << p.line;
            EXPECT_EQ(got.end, p.end) << "line " << p.line;
            EXPECT_EQ(got.length, p.length) << "line " << p.line;
        }
    }
    // Key lines whole, though the store keeps only their first character.
    auto places = std::make_unique<LoadPlaces>();
    // In the second key line the tab vanishes and code 160 becomes a blank, so two blanks and the
    // x remain.
    loadBytes(r1 + record(2, " \t\xA0x"), places.get());
    EXPECT_EQ(text(places->keyLines[1]), "b is right");
    EXPECT_EQ(lineOf(1, 10), "b");
    EXPECT_EQ(text(places->keyLines[2]), "  x");
}

TEST(KeyClassification, TheTwentyMarkers) {
    const std::vector<std::pair<int16_t, std::vector<int>>> markers = {
        {1, {'1', 'A', 'a', 161}}, {2, {'2', 'B', 'b', 162}}, {3, {'3', 'C', 'c', 163}},
        {4, {'4', 'D', 'd', 165}}, {5, {'5', 'E', 'e', 166}},
    };
    // Goes through all 256 codes, so a code outside the table, such as 164 between 163 and 165,
    // must give 0.
    for (int c = 0; c < 256; ++c) {
        int16_t expected = 0;
        for (const auto& [key, chars] : markers)
            for (int m : chars)
                if (m == c) expected = key;
        EXPECT_EQ(classifyKey(static_cast<uint8_t>(c)), expected) << "code " << c;
    }
}

TEST(KeyClassification, OptionLines) {
    EXPECT_TRUE(isOptionLine("A. first"));
    EXPECT_TRUE(isOptionLine("e."));
    // A marker and a period at the very start are enough; what follows does not matter, so a
    // number such as 3.14 passes too.
    EXPECT_TRUE(isOptionLine("3.14"));
    const uint8_t national[] = {166, '.', ' '};
    EXPECT_TRUE(isOptionLine(TextView(national, 3)));
    const uint8_t notMarker[] = {164, '.', ' '};
    EXPECT_FALSE(isOptionLine(TextView(notMarker, 3)));
    EXPECT_FALSE(isOptionLine("A"));
    EXPECT_FALSE(isOptionLine("A)"));
    // Leading blanks are not skipped: the marker has to be the first character.
    EXPECT_FALSE(isOptionLine(" A."));
    EXPECT_FALSE(isOptionLine("F. sixth"));
    EXPECT_FALSE(isOptionLine(""));
}

}  // namespace

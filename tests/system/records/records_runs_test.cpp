// Records of whole runs: what a key script's attempt leaves in RESULTS, the
// station's pending folder and its records sent on at the next start, and
// nothing at all with recording off.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "system/records/record_csv.h"
#include "testfile/sha256.h"

namespace fs = std::filesystem;

namespace {

std::string question(const std::string& text, char key) { return questionRecord(text, 3, std::string_view(&key, 1)); }

std::string sha256Hex(const std::string& bytes) {
    Sha256 hash;
    sha256Start(hash);
    sha256Add(hash, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    uint8_t digest[Sha256Bytes];
    sha256Finish(hash, digest);
    std::string hex;
    for (uint8_t b : digest) {
        static const char d[] = "0123456789abcdef";
        hex += d[b >> 4];
        hex += d[b & 15];
    }
    return hex;
}

std::string hostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

// The station as the file name holds it.
std::string stationPart() {
    std::string s = hostName().substr(0, 15);
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '-';
    return s;
}

std::vector<std::string> filesIn(const fs::path& d) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(d, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The learner "สมชาย K.", typed half in Thai, half in English.
const std::string NameKeys = "` \"l,=kp\" ` Space \"K.\" Enter ";
const std::string NameUtf8 = "\xE0\xB8\xAA\xE0\xB8\xA1\xE0\xB8\x8A\xE0\xB8\xB2\xE0\xB8\xA2 K.";
// Q1 answered A after 1.5 s, Q2 B after 2 s, Q3 left after 0.5 s (and the
// confirmation's 0.1 s signal); then the report's Enter and leaving.
const std::string AttemptKeys = "wait:1500 Right Enter wait:2000 Right Right Enter wait:500 Ctrl-C y Enter Esc Esc";

class RecordRuns : public ::testing::Test {
protected:
    fs::path dir;
    std::string test = question("First", 'A') + question("Second", 'B') + question("Third", 'C');

    void prepare(const std::string& name) {
        dir = scratchDir(name);
        writeFile(dir / "TITLE2.FIG", blankTitlePicture());
        writeFile(dir / "TEST1.TST", test);
    }
    RunResult run(const std::string& keys, std::map<std::string, std::string> env = {}) {
        env["KHOSOP_KEYS"] = "Esc " + keys;
        env.emplace("TZ", "<+07>-7");
        env.emplace("KHOSOP_TIME", "2024-03-05T09:05:07");
        return runKhosop(dir, env);
    }
};

}  // namespace

TEST_F(RecordRuns, AnAttemptLeavesOneWholeRecord) {
    prepare("one_record");
    fs::create_directory(dir / "RESULTS");
    RunResult r = run("Enter " + NameKeys + AttemptKeys);
    ASSERT_EQ(r.status, 0) << r.err;
    auto names = filesIn(dir / "RESULTS");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], std::regex("TEST1_20240305-090509_" + stationPart() + "_[0-9a-f]{6}\\.csv")))
        << names[0];
    const std::string bytes = readFile(dir / "RESULTS" / names[0]);
    ReadRecord rec = readRecord(bytes);
    ASSERT_EQ(rec.error, "");
    const std::pair<const char*, std::string> expected[] = {
        {"test", "TEST1.TST"},
        {"test_sha256", sha256Hex(test)},
        {"questions", "3"},
        {"learner", NameUtf8},
        {"station", hostName()},
        {"started", "2024-03-05T09:05:09+07:00"},
        {"finished", "2024-03-05T09:05:13+07:00"},
        {"seconds", "4"},
        {"right", "2"},
        {"percent", "67"},
        {"grade", "4"},
        {"a1", "1"},
        {"a2", "2"},
        {"a3", "0"},
        {"k1", "1"},
        {"k2", "2"},
        {"k3", "3"},
        {"s1", "1.5"},
        {"s2", "2.0"},
        {"s3", "0.6"},
    };
    for (const auto& [column, value] : expected) EXPECT_EQ(rec[column], value) << column;

    // The same script gives the same record, but for the random part of its name.
    ASSERT_EQ(run("Enter " + NameKeys + AttemptKeys).status, 0);
    names = filesIn(dir / "RESULTS");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(readFile(dir / "RESULTS" / names[0]), readFile(dir / "RESULTS" / names[1]));
    EXPECT_FALSE(fs::exists(dir / ".state")) << "nothing waited at the station";
}

TEST_F(RecordRuns, TimesAcrossMidnightAndWestOfGreenwich) {
    prepare("midnight");
    fs::create_directory(dir / "RESULTS");
    RunResult r = run("Enter " + NameKeys + "wait:10000 Ctrl-C y Enter Esc Esc",
                      {{"KHOSOP_TIME", "2024-12-31T23:59:50"}, {"TZ", "<-0330>3:30"}});
    ASSERT_EQ(r.status, 0) << r.err;
    auto names = filesIn(dir / "RESULTS");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].substr(0, 22), "TEST1_20241231-235952_");
    ReadRecord rec = readRecord(readFile(dir / "RESULTS" / names[0]));
    ASSERT_EQ(rec.error, "");
    EXPECT_EQ(rec["started"], "2024-12-31T23:59:52-03:30");
    EXPECT_EQ(rec["finished"], "2025-01-01T00:00:02-03:30");
    EXPECT_EQ(rec["seconds"], "10");
    EXPECT_EQ(rec["s1"], "10.1");
}

TEST_F(RecordRuns, ARecordTheFolderRefusedWaitsAndGoesInAtTheNextStart) {
    prepare("pending");
    fs::create_directory(dir / "RESULTS");
    // A write-protected RESULTS: R tries again (and meets a drive that is not
    // ready), Enter goes on.
    RunResult r = run("Enter " + NameKeys + "Right Ctrl-C y r Enter Enter Esc Esc",
                      {{"KHOSOP_FAULTS", "write:RESULTS\\:0:2,write:RESULTS\\:2:2"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(filesIn(dir / "RESULTS").empty());
    const fs::path pending = dir / ".state" / "khosop" / "pending";
    auto waiting = filesIn(pending);
    ASSERT_EQ(waiting.size(), 1u);
    const std::string bytes = readFile(pending / waiting[0]);
    ReadRecord rec = readRecord(bytes);
    ASSERT_EQ(rec.error, "");
    EXPECT_EQ(rec["a1"], "1");

    // The next start sends it on, under its name, and only once.
    ASSERT_EQ(run("Esc Esc").status, 0);
    EXPECT_TRUE(filesIn(pending).empty());
    EXPECT_EQ(filesIn(dir / "RESULTS"), waiting);
    EXPECT_EQ(readFile(dir / "RESULTS" / waiting[0]), bytes);
    ASSERT_EQ(run("Esc Esc").status, 0);
    EXPECT_EQ(filesIn(dir / "RESULTS"), waiting);
}

// A teacher's drop folder: learners may put files into it but not list it
// (mode 1333 here, so that not even its owner may read it when the test
// does not run as root; run as root, the program runs as nobody).  The
// record goes in, and the station keeps nothing waiting.
TEST_F(RecordRuns, AFolderTheLearnerMayWriteButNotReadTakesTheRecord) {
    prepare("drop_folder");
    const fs::path results = dir / "RESULTS";
    fs::create_directory(results);
    const bool root = geteuid() == 0;
    if (root) fs::permissions(dir, fs::perms::all, fs::perm_options::add);
    fs::permissions(results, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                                 fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec |
                                 fs::perms::sticky_bit);
    std::map<std::string, std::string> env = {{"KHOSOP_HOST", "headless"},
                                              {"KHOSOP_KEYS", "Esc Enter " + NameKeys + "Right Ctrl-C y Enter Esc Esc"},
                                              {"TZ", "<+07>-7"},
                                              {"XDG_STATE_HOME", (dir / "state").string()}};
    RunResult r =
        root ? runProcess("/usr/bin/setpriv", dir, {"--reuid=65534", "--regid=65534", "--clear-groups", KHOSOP_BINARY},
                          env, {"KHOSOP_RESULTS"})
             : runProcess(KHOSOP_BINARY, dir, {}, env, {"KHOSOP_RESULTS"});
    fs::permissions(results, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    auto names = filesIn(results);
    ASSERT_EQ(names.size(), 1u);
    ReadRecord rec = readRecord(readFile(results / names[0]));
    ASSERT_EQ(rec.error, "");
    EXPECT_EQ(rec["learner"], NameUtf8);
    EXPECT_EQ(rec["a1"], "1");
    EXPECT_TRUE(filesIn(dir / "state" / "khosop" / "pending").empty());
}

// A station named by KHOSOP_STATION (as the page names it): the name in
// its column as given, quoted where CSV wants it, and cleaned in the file name.
TEST_F(RecordRuns, TheStationsGivenName) {
    prepare("station");
    fs::create_directory(dir / "RESULTS");
    RunResult r = run("Enter " + NameKeys + "Ctrl-C y Enter Esc Esc", {{"KHOSOP_STATION", "Room \"2\", PC 7"}});
    ASSERT_EQ(r.status, 0) << r.err;
    auto names = filesIn(dir / "RESULTS");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].substr(0, 37), "TEST1_20240305-090509_Room--2---PC-7_");
    const std::string bytes = readFile(dir / "RESULTS" / names[0]);
    EXPECT_NE(bytes.find(",\"Room \"\"2\"\", PC 7\","), std::string::npos);
    ReadRecord rec = readRecord(bytes);
    ASSERT_EQ(rec.error, "");
    EXPECT_EQ(rec["station"], "Room \"2\", PC 7");
}

TEST_F(RecordRuns, WithRecordingOffNoFileAppears) {
    prepare("off");
    const auto before = filesIn(dir);
    RunResult r = run("Enter Right Enter Ctrl-C y Enter Esc Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filesIn(dir), before);
}

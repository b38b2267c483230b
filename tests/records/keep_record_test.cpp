// Keeping a record at the report, in-process: into the results folder, the
// box that offers to try again or to go on when the folder does not take it,
// the station's pending folder, and the records sent on from there later.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "choice/choice_host.h"
#include "dos/critical_error.h"
#include "dos/dos_internal.h"
#include "graph.h"
#include "records/keep_record.h"
#include "records/records_test_keys.h"
#include "shell/shell.h"
#include "support/graph_fixture.h"
#include "support/run_program.h"
#include "testrun/report.h"
#include "ui/display.h"
#include "ui/font.h"

namespace fs = std::filesystem;

namespace {

// Planned critical errors for the writes into a folder: "FOLDER\" + any name.
class FolderFaultHost : public ChoiceHost {
public:
    // One planned failure, good for a single write into the folder.
    struct FolderFault {
        std::string folder;
        host::Fault fault;
    };
    std::vector<FolderFault> folderFaults;
    std::vector<std::string> writes;  // every write the service was asked for

    // Operations other than writes pass untouched. Each write is logged before the plan is
    // searched, so failed attempts are in the log too. The first matching fault is used up, which
    // lets a second try into the same folder succeed.
    std::optional<host::Fault> takeFault(host::FileOperation op, const char* name) override {
        if (op != host::FileOperation::Write) return std::nullopt;
        std::string given(name);
        writes.push_back(given);
        for (auto it = folderFaults.begin(); it != folderFaults.end(); ++it) {
            // A test for the start of the name. The added backslash keeps a folder whose name
            // merely begins the same way from matching.
            if (given.rfind(it->folder + "\\", 0) == 0) {
                // Copied out first, because erasing the entry invalidates the iterator.
                host::Fault f = it->fault;
                folderFaults.erase(it);
                return f;
            }
        }
        return std::nullopt;
    }
};

// With the error code, a folder that does not exist gives an empty list instead of an exception,
// so "no files" also covers "never made". Sorted because directory order is unspecified.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The parameter is true for the monochrome adapter and false for the colour one.
class KeepRecord : public ::testing::TestWithParam<bool> {
protected:
    // Not owned: the installed service holds the object, so the pointer is good only until
    // TearDown removes the host.
    FolderFaultHost* host = nullptr;
    // The storage behind workImage, which is why TearDown clears that pointer before the fixture
    // goes.
    std::vector<uint8_t> strip;
    fs::path dir, previous, pending;
    std::string learner = codesOf("ณัฐ");
    AttemptRecord record;

    void SetUp() override {
        if (host::installed()) host::uninstall();
        dos::internal::resetState();
        auto h = std::make_unique<FolderFaultHost>();
        // The raw pointer has to be taken before the move, which leaves h empty.
        host = h.get();
        host::install(std::move(h));
        startTestGraphics(GetParam());
        strip.resize(graph::ImageSize(0, 0, graph::GetMaxX(), 90));
        workImage = strip.data();
        dir = scratchDir(std::string("keep_") + (GetParam() ? "mono" : "colour"));
        previous = fs::current_path();
        // Both the process and the DOS layer are pointed at the scratch folder, so that a plain
        // RESULTS is looked for there.
        fs::current_path(dir);
        dos::internal::setStartDirectory(dir);
        // A value inherited from the environment would redirect the records, and the state folder
        // is moved so that pending records land inside the scratch folder.
        unsetenv("KHOSOP_RESULTS");
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        pending = dir / "state" / "khosop" / "pending";

        record.test = "TEST1.TST";
        record.questions = 2;
        record.learner =
            TextView(reinterpret_cast<const uint8_t*>(learner.data()), static_cast<uint16_t>(learner.size()));
        record.station = "lab-07";
        // The time of day stays at zero, which is where the 000000 in namePattern comes from.
        record.started.year = record.finished.year = 2024;
        record.started.month = record.finished.month = 3;
        record.started.day = record.finished.day = 5;
        record.answers[1] = 2;
        record.keys[1] = 2;
        record.keys[2] = 1;
        // The report must be on the page before a test starts: the box opens over it and has to
        // leave it whole.
        showGradeReport(2, 1, false, "5");
    }
    // The current folder and the environment belong to the whole process, so later tests would
    // inherit them if they were not put back.
    void TearDown() override {
        fs::current_path(previous);
        unsetenv("XDG_STATE_HOME");
        unsetenv("KHOSOP_RESULTS");
        workImage = nullptr;
        removeFakeHost();
    }

    // Built with formatRecord itself, so a comparison shows that the file holds the whole text,
    // not that the format is right.
    std::string csv() const {
        RecordText text;
        formatRecord(record, text);
        return {reinterpret_cast<const char*>(text.codes), text.length};
    }
    // Plans one failure per call. In the box the same code appears as dos::CriticalErrorBase plus
    // code.
    void failWrites(const std::string& folder, uint8_t code) { host->folderFaults.push_back({folder, {code, 2, 0}}); }

    // Both corners are included, and the pixels run row by row.
    static std::vector<uint8_t> region(int x1, int y1, int x2, int y2) {
        std::vector<uint8_t> v;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) v.push_back(layoutPixel(0, x, y));
        return v;
    }
    // What the rows of a centred line show between x1 and x2, against the
    // line drawn alone there on its face (this clears the page).
    static std::vector<uint8_t> lineRows(int y, int x1 = 0, int x2 = 639) { return region(x1, y - 14, x2, y + 17); }
    // Draws the expected picture on a cleared page, so whatever the program showed must be read
    // before this is called. The bar covers the same 32 rows, y - 14 to y + 17, that lineRows
    // reads back.
    static std::vector<uint8_t> lineDrawn(int y, TextView text, uint8_t colour, uint8_t face, int x1 = 0,
                                          int x2 = 639) {
        clearView();
        graph::SetFillStyle(graph::SolidFill, face);
        graph::Bar(static_cast<int16_t>(x1), static_cast<int16_t>(y - 14), static_cast<int16_t>(x2),
                   static_cast<int16_t>(y + 17));
        setDrawColour(colour);
        drawText(centreX(static_cast<int16_t>(charset::cellCount(text))), static_cast<int16_t>(y), text);
        return lineRows(y, x1, x2);
    }
    // Reads 12 pixels in from either side of the box, and reasonDrawn uses the same limits;
    // otherwise the two pictures would differ in width.
    static std::vector<uint8_t> reasonShown() { return lineRows(ReasonY, RetryBoxLeft + 12, RetryBoxRight - 12); }
    static std::vector<uint8_t> reasonDrawn(TextView reason) {
        return lineDrawn(ReasonY, reason, 11, monochrome ? 0 : 6, RetryBoxLeft + 12, RetryBoxRight - 12);
    }
    std::vector<uint8_t> keptLine() const { return lineRows(KeptLineY); }
    static std::vector<uint8_t> keptLineDrawn(RecordKept kept, uint8_t colour) {
        return lineDrawn(KeptLineY, keptLineText(kept), colour, 0);
    }
    // The six hex digits vary from one record to the next, so names are matched by pattern and not
    // compared whole.
    static const std::regex& namePattern() {
        static const std::regex pattern("TEST1_20240305-000000_lab-07_[0-9a-f]{6}\\.csv");
        return pattern;
    }
};

}  // namespace

TEST_P(KeepRecord, IntoTheResultsFolderWithItsLine) {
    fs::create_directory(dir / "RESULTS");
    EXPECT_EQ(keepAttemptRecord(record), RecordKept::InResults);
    auto names = filesIn(dir / "RESULTS");
    // An assertion that stops the test, since names[0] is read next.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], namePattern())) << names[0];
    EXPECT_EQ(readFile(dir / "RESULTS" / names[0]), csv());
    EXPECT_FALSE(fs::exists(pending)) << "the pending folder is made only when it is needed";
    EXPECT_EQ(host->count(AttentionHz), 0) << "no box";
    // Stored first because keptLineDrawn clears the page, and the order in which a call's
    // arguments are evaluated is not fixed.
    std::vector<uint8_t> line = keptLine();
    EXPECT_EQ(line, keptLineDrawn(RecordKept::InResults, 10));
}

TEST_P(KeepRecord, TheBoxSaysWhyAndRTriesAgain) {
    fs::create_directory(dir / "RESULTS");
    failWrites("RESULTS", 2);  // drive not ready
    std::vector<uint8_t> before = layoutPixels(0), inBox;
    // Keeps only the picture at the first read, when the box has just opened.
    host->onRead = [&] {
        if (inBox.empty()) inBox = reasonShown();
    };
    // A key that means nothing to the box: it is taken from the queue, and the box stays open
    // without sounding again.
    host->key('x');
    host->key('r');
    // The planned fault was used up by the first write, so the try after R goes through.
    EXPECT_EQ(keepAttemptRecord(record), RecordKept::InResults);
    EXPECT_TRUE(host->keys.empty());
    EXPECT_EQ(host->count(AttentionHz), 1);
    // Has to be read before reasonDrawn on the next line clears the page.
    std::vector<uint8_t> after = layoutPixels(0);
    EXPECT_EQ(inBox, reasonDrawn(failureReason(dos::ResultsPlace::Folder, dos::CriticalErrorBase + 2)));
    auto names = filesIn(dir / "RESULTS");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(readFile(dir / "RESULTS" / names[0]), csv());
    // The report is whole again above the line.
    for (int y = 0; y < KeptLineY - 14; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(after[static_cast<size_t>(y * 640 + x)], before[static_cast<size_t>(y * 640 + x)])
                << x << "," << y;
    // The failure the user has already dealt with must not linger for later code to find.
    EXPECT_FALSE(criticalError.occurred);
}

TEST_P(KeepRecord, EnterKeepsItAtTheStationUntilTheFolderTakesIt) {
    fs::create_directory(dir / "RESULTS");
    failWrites("RESULTS", 0);
    host->press(13, 0x1C);
    EXPECT_EQ(keepAttemptRecord(record), RecordKept::Pending);
    EXPECT_TRUE(filesIn(dir / "RESULTS").empty());
    auto names = filesIn(pending);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], namePattern())) << names[0];
    EXPECT_EQ(readFile(pending / names[0]), csv());
    std::vector<uint8_t> line = keptLine();
    EXPECT_EQ(line, keptLineDrawn(RecordKept::Pending, 14));

    // The one fault is spent, so the folder now takes the record, under the name it had while
    // pending. A second call finds nothing left to send.
    EXPECT_EQ(sendPendingRecords(), 1);
    EXPECT_TRUE(filesIn(pending).empty());
    EXPECT_EQ(filesIn(dir / "RESULTS"), names);
    EXPECT_EQ(readFile(dir / "RESULTS" / names[0]), csv());
    EXPECT_EQ(sendPendingRecords(), 0);
    EXPECT_EQ(filesIn(dir / "RESULTS"), names) << "sent once";
}

TEST_P(KeepRecord, NeitherFolderTakesIt) {
    fs::create_directory(dir / "RESULTS");
    failWrites("RESULTS", 0);
    // The station's folder is planned by its full path, as the writes there name it. Both faults
    // are needed: with the first alone the record would end up pending.
    failWrites(pending.string(), 10);
    host->press(13, 0x1C);
    EXPECT_EQ(keepAttemptRecord(record), RecordKept::Lost);
    EXPECT_TRUE(filesIn(dir / "RESULTS").empty());
    EXPECT_TRUE(filesIn(pending).empty());
    std::vector<uint8_t> line = keptLine();
    EXPECT_EQ(line, keptLineDrawn(RecordKept::Lost, 12));
}

// Each place that is no folder has its own reason in the box, and the record waits at the station.
TEST_P(KeepRecord, APlaceThatIsNoFolderIsNamed) {
    struct Case {
        const char* name;
        std::function<void()> make;
        dos::ResultsPlace place;
        int code;
    } cases[] = {
        {"RESULTS is a file", [&] { writeFile(dir / "RESULTS", "x"); }, dos::ResultsPlace::NotAFolder, 0},
        {"RESULTS is a link to a folder",
         [&] {
             fs::create_directory(dir / "real");
             fs::create_directory_symlink(dir / "real", dir / "RESULTS");
         },
         dos::ResultsPlace::NotAFolder, 0},
        {"RESULTS is a pipe", [&] { ASSERT_EQ(mkfifo((dir / "RESULTS").c_str(), 0600), 0); },
         dos::ResultsPlace::NotAFolder, 0},
        {"KHOSOP_RESULTS names nothing", [&] { setenv("KHOSOP_RESULTS", (dir / "none").c_str(), 1); },
         dos::ResultsPlace::Missing, 0},
        {"KHOSOP_RESULTS names a file",
         [&] {
             writeFile(dir / "file", "x");
             setenv("KHOSOP_RESULTS", (dir / "file").c_str(), 1);
         },
         dos::ResultsPlace::NamedNotAFolder, 0},
        {"RESULTS went away", [] {}, dos::ResultsPlace::Off, 0},
        {"a read-only folder",
         [&] {
             fs::create_directory(dir / "RESULTS");
             failWrites("RESULTS", 0);
         },
         dos::ResultsPlace::Folder, dos::CriticalErrorBase + 0},
    };
    // Reasons from earlier cases, against which each new one is compared. Cases with the same
    // place and code share a reason and are exempt, such as the file, the link and the pipe.
    std::vector<std::pair<const Case*, FailureReason>> reasons;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. For the link this removes only the link itself, not
        // the folder it leads to.
        fs::remove_all(dir / "RESULTS");
        fs::remove_all(pending);
        unsetenv("KHOSOP_RESULTS");
        c.make();
        std::vector<uint8_t> inBox;
        // Set anew for each case, because it refers to that case's own inBox.
        host->onRead = [&] { inBox = reasonShown(); };
        host->press(13, 0x1C);
        EXPECT_EQ(keepAttemptRecord(record), RecordKept::Pending);
        FailureReason reason = failureReason(c.place, c.code);
        EXPECT_EQ(inBox, reasonDrawn(reason));
        for (const auto& [other, otherReason] : reasons) {
            if (other->place != c.place || other->code != c.code) {
                EXPECT_FALSE(otherReason.view() == reason.view()) << "one reason for two causes: " << other->name;
            }
        }
        reasons.emplace_back(&c, reason);
        ASSERT_EQ(filesIn(pending).size(), 1u);
        EXPECT_EQ(readFile(pending / filesIn(pending)[0]), csv());
    }
    // The last case left KHOSOP_RESULTS unset, so without RESULTS there is no destination, and the
    // waiting record must stay where it is.
    fs::remove_all(dir / "RESULTS");
    EXPECT_EQ(sendPendingRecords(), 0) << "nowhere to send them";
    EXPECT_EQ(filesIn(pending).size(), 1u);
}

TEST_P(KeepRecord, WithRecordingOffNothingIsSent) {
    fs::create_directories(pending);
    writeFile(pending / "TEST1_20240305-000000_lab-07_abcdef.csv", csv());
    EXPECT_EQ(sendPendingRecords(), 0);
    EXPECT_EQ(filesIn(pending).size(), 1u);
    // Nothing was even attempted: a missing folder is noticed before any write.
    EXPECT_TRUE(host->writes.empty());
    // With the folder there, a fault on one record leaves it for the next time.
    writeFile(pending / "TEST1_20240305-000000_lab-07_000001.csv", csv() + "x");
    fs::create_directory(dir / "RESULTS");
    // A single fault for two waiting records: one fails and stays, the other still goes, so the
    // count is 1. Which of them fails is left open. The next call sends the remaining one.
    failWrites("RESULTS", 12);
    EXPECT_EQ(sendPendingRecords(), 1);
    EXPECT_EQ(filesIn(pending).size(), 1u);
    EXPECT_EQ(filesIn(dir / "RESULTS").size(), 1u);
    EXPECT_EQ(sendPendingRecords(), 1);
    EXPECT_TRUE(filesIn(pending).empty());
    EXPECT_EQ(filesIn(dir / "RESULTS").size(), 2u);
}

// Runs each test once per adapter, with the adapter's name in place of true or false in the test
// name.
INSTANTIATE_TEST_SUITE_P(BothAdapters, KeepRecord, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Hercules" : "Vga"; });

// The screen-image reader: what it draws and how it refuses a bad file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dos.h"
#include "graph.h"
#include "host.h"
#include "support/fake_host.h"
#include "support/graph_fixture.h"
#include "support/run_program.h"
#include "ui/screen_image.h"

namespace fs = std::filesystem;

namespace {

// Runs showPicture and checkTitlePicture on files built byte by byte, then checks the pixels on
// the screen, the printed text and the exit status. le16, rowRecord and header make the bytes, low
// byte first in each 16-bit value: a 42-byte header, then row records of one fixed size. The
// fixture gives each test its own current directory, so files are named without a path. A header
// or row size that does not hold is refused quietly, while a file that ends early ends the
// program, which exitStatusOf turns into a number.
std::string le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// A colour-adapter row record of `width` pixels all of colour `colour`.
std::string rowRecord(int width, uint8_t colour, int recordSize) {
    // Rounds up to whole bytes: 16 pixels take 2 bytes per plane, so the record holds 4 + 4 x 2 =
    // 12 bytes before the zero padding.
    int bytes = (width + 7) / 8;
    // The width is stored less one, so 8 pixels are written as 7.
    std::string r = le16(width - 1) + le16(0);
    // The planes follow one another, bit 0 of the colour first. Colour 12 is binary 1100: planes 0
    // and 1 are zero bytes, planes 2 and 3 are 0xFF.
    for (int plane = 0; plane < 4; ++plane)
        for (int b = 0; b < bytes; ++b) r += static_cast<char>((colour >> plane) & 1 ? 0xFF : 0x00);
    r.resize(static_cast<size_t>(recordSize), '\0');
    return r;
}

// The last row counts from zero, so 2 announces three rows. The length byte is passed apart from
// the signature so that a test can make the two disagree.
std::string header(int recordSize, int lastRow, std::string signature = "ZEK_*.FIG  save screen for  ZEK ",
                   int lengthByte = 32) {
    return std::string(1, static_cast<char>(lengthByte)) + signature + std::string(5, '\0') + le16(recordSize) +
           le16(lastRow);
}

// The status the program ends with inside `run`, or -1 when it goes on.
int exitStatusOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const dos::ProgramExit& e) {
        return e.status;
    }
    return -1;
}

class ScreenImage : public ::testing::Test {
protected:
    fs::path dir, previous;
    void SetUp() override {
        installFakeHost();
        startTestGraphics(false);
        // Must be read before the change of directory below, since TearDown returns to it.
        previous = fs::current_path();
        dir = scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(previous);
        removeFakeHost();
    }
    // The row records in these tests are all of colour 12, so this equals the sum of the widths of
    // the rows drawn.
    int drawn() { return countColour(0, 0, 0, 639, 347, 12); }
};

}  // namespace

TEST_F(ScreenImage, RowsArePutTopDownInCopyMode) {
    writeFile("P.FIG", header(38, 2) + rowRecord(16, 12, 38) + rowRecord(16, 12, 38) + rowRecord(8, 12, 38));
    showPicture(100, 50, "P.FIG");
    EXPECT_EQ(drawn(), 16 + 16 + 8);
    EXPECT_EQ(layoutPixel(0, 100, 50), 12);
    EXPECT_EQ(layoutPixel(0, 115, 51), 12);
    EXPECT_EQ(layoutPixel(0, 107, 52), 12);
    EXPECT_EQ(layoutPixel(0, 108, 52), 0);
}

TEST_F(ScreenImage, OneRowWhenTheLastRowIsZero) {
    writeFile("P.FIG", header(14, 0) + rowRecord(8, 12, 14));
    showPicture(0, 10, "P.FIG");
    EXPECT_EQ(drawn(), 8);
    EXPECT_EQ(layoutPixel(0, 0, 10), 12);
}

TEST_F(ScreenImage, RefusedFilesDrawNothing) {
    std::string sig = "ZEK_*.FIG  save screen for  ZEK ";
    // The signature has 32 characters; the first 31 are kept and X replaces the final blank.
    std::string lastBlank = sig.substr(0, 31) + "X";
    // In the last case the first row is good, but the second claims 640 pixels, which need 4 + 4 x
    // 80 = 324 bytes in a record of 14. Not even the good row may appear.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"wrong signature", header(14, 0, "ZEK_*.FIG  save screen for  ZEN ") + rowRecord(8, 12, 14)},
        {"last blank differs", header(14, 0, lastBlank) + rowRecord(8, 12, 14)},
        {"length byte 31", header(14, 0, sig, 31) + rowRecord(8, 12, 14)},
        {"record above 326", header(400, 0) + rowRecord(8, 12, 400)},
        {"record below 4", header(3, 0) + std::string(3, '\0')},
        {"header describes too much",
         header(14, 1) + rowRecord(8, 12, 14) + le16(639) + le16(0) + std::string(10, '\0')},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearView();
        writeFile("P.FIG", c.bytes);
        showPicture(0, 0, "P.FIG");
        EXPECT_EQ(drawn(), 0);
    }
}

TEST_F(ScreenImage, AFileThatEndsEarlyIsARunTimeError) {
    // The 42 bytes are exactly a header without rows. The last case is five bytes long: a length
    // byte of 32 and four characters.
    struct Case {
        const char* what;
        std::string bytes;
        int rowsDrawn;
    } cases[] = {{"42 bytes, one row expected", header(14, 0), 0},
                 {"second row missing", header(14, 1) + rowRecord(8, 12, 14), 1},
                 {"shorter than a signature", std::string("\x20ZEK_"), 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearView();
        writeFile("P.FIG", c.bytes);
        testing::internal::CaptureStdout();
        int status = exitStatusOf([] { showPicture(0, 0, "P.FIG"); });
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 100);
        EXPECT_EQ(out.rfind("Runtime error 100", 0), 0u) << out;
        EXPECT_EQ(drawn(), 8 * c.rowsDrawn);
    }
}

// A host whose n-th read of one file meets a critical error (drive not ready).
class FaultingHost : public FakeHost {
public:
    int readsLeft;
    explicit FaultingHost(int failingRead) : readsLeft(failingRead) {}
    std::optional<host::Fault> takeFault(host::FileOperation op, const char*) override {
        // Other operations pass without being counted. Starting from 4, the fourth read brings the
        // counter to zero and faults; later reads take it below zero and pass.
        if (op != host::FileOperation::Read || --readsLeft != 0) return std::nullopt;
        return host::Fault{2, 2, 0};
    }
};

TEST_F(ScreenImage, AFailedRowReadReportsItsOwnCodeAfterTheGoodRows) {
    writeFile("P.FIG", header(14, 2) + rowRecord(8, 12, 14) + rowRecord(8, 12, 14) + rowRecord(8, 12, 14));
    // Reads: the signature, the rest of the header, then one per row; the
    // second row's read fails.
    host::install(std::make_unique<FaultingHost>(4));
    testing::internal::CaptureStdout();
    int status = exitStatusOf([] { showPicture(0, 0, "P.FIG"); });
    std::string out = testing::internal::GetCapturedStdout();
    // The fault's code 2 is added to the base, and the message must show the same sum, 152.
    EXPECT_EQ(status, dos::CriticalErrorBase + 2);
    EXPECT_EQ(out.rfind("Runtime error 152", 0), 0u) << out;
    EXPECT_EQ(drawn(), 8);  // the row read before the failure stays
}

TEST_F(ScreenImage, AMissingFileEndsInTextModeWithItsMessage) {
    testing::internal::CaptureStdout();
    int status = exitStatusOf([] { showPicture(0, 0, "NONE.FIG"); });
    // The whole output is compared, so no run-time error line may follow, and the status stays 0.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nfile NONE.FIG not found\n\n");
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(graph::visibleScreen().graphicsOn);
}

TEST_F(ScreenImage, TitlePictureSizeCheck) {
    struct Case {
        size_t size;
        int code;
    } cases[] = {{15050, 0}, {15049, 9}, {15051, 9}, {0, 9}};
    for (auto c : cases) {
        writeFile("TITLE2.FIG", std::string(c.size, 'x'));
        EXPECT_EQ(checkTitlePicture(), c.code) << c.size;
    }
    // The loop leaves an empty file behind, which would give code 9 instead of the missing-file
    // error.
    fs::remove("TITLE2.FIG");
    testing::internal::CaptureStdout();
    int status = exitStatusOf([] { checkTitlePicture(); });
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out.rfind("Runtime error 2", 0), 0u);
}

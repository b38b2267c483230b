// Screenshots: the palette PNG of a screen, read back as colour numbers; and
// when a headless run writes them.
#include <png.h>

#include <stdexcept>
#include <vector>

#include "chosen_host.h"
#include "dos.h"
#include "graph.h"
#include "headless_fixture.h"
#include "png_stored.h"
#include "png_writer.h"
#include "support/png_read.h"

namespace fs = std::filesystem;

namespace {

// The expected colours come from the graphics library's own palette, so the tests hold no colour
// values of their own.
PngColour colour(uint8_t n) {
    graph::Rgb c = graph::paletteColour(n);
    return {c.r, c.g, c.b};
}

// The view only points at the pixels, so the vector must outlive it.
graph::ScreenView viewOf(const std::vector<uint8_t>& pixels, int width, int height, bool mono, uint8_t background) {
    return {true, mono, width, height, pixels.data(), background, 1};
}

// The two screenshot writers, libpng's and the stored one of the browser
// build, write the same pictures.
struct Writer {
    const char* name;
    // Gives false and a message in error on failure; sharing this signature lets one set of tests
    // run on both writers.
    bool (*write)(const std::string& path, const graph::ScreenView& view, std::string& error);
};
void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

class ScreenPng : public testing::TestWithParam<Writer> {
protected:
    bool write(const fs::path& file, const graph::ScreenView& view, std::string& error) {
        return GetParam().write(file.string(), view, error);
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Writers, ScreenPng,
                         testing::Values(Writer{"Libpng", host::writeScreenPng},
                                         Writer{"Stored", host::writeScreenPngStored}),
                         [](const testing::TestParamInfo<Writer>& i) { return std::string(i.param.name); });

// The file's folder carries the writer's name, so the two runs do not overwrite each other's
// picture.
TEST_P(ScreenPng, ColourNumbersAndThePaletteRoundTrip) {
    fs::path file = scratchDir(std::string("png_colour_") + GetParam().name) / "shot.png";
    const int w = 640, h = 350;
    std::vector<uint8_t> pixels(w * h);
    // As 7 and 16 have no common factor, any 16 neighbours in a row hold all 16 colours.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[y * w + x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
    std::string error;
    ASSERT_TRUE(write(file, viewOf(pixels, w, h, false, 1), error)) << error;

    Png png = readPngIndices(file);
    ASSERT_EQ(png.width, w);
    ASSERT_EQ(png.height, h);
    // Either depth will do, two pixels to a byte or one; what counts is the numbers read back.
    EXPECT_TRUE(png.bitDepth == 4 || png.bitDepth == 8) << png.bitDepth;
    EXPECT_EQ(png.indices, pixels);
    ASSERT_EQ(png.palette.size(), 16u);
    EXPECT_EQ(png.palette[0], colour(1));  // colour number 0 shows the background
    for (uint8_t i = 1; i < 16; ++i) EXPECT_EQ(png.palette[i], colour(i)) << int(i);
    // The pixel at (1,0) was given 1 * 7 % 16 = 7, so this follows a pixel through its palette
    // entry.
    EXPECT_EQ(png.colourAt(1, 0), colour(7));
}

TEST_P(ScreenPng, MonochromeScreenIsBlackAndWhite) {
    fs::path file = scratchDir(std::string("png_mono_") + GetParam().name) / "shot.png";
    const int w = 720, h = 348;
    std::vector<uint8_t> pixels(w * h, 0);
    // Marks in the last row would reveal a writer that stops short or shifts its rows.
    for (int x = 0; x < w; x += 3) pixels[(h - 1) * w + x] = 15;
    pixels[5] = 15;
    std::string error;
    // Background 3 is passed on purpose: colour 0 must come out as palette colour 0 all the same.
    ASSERT_TRUE(write(file, viewOf(pixels, w, h, true, 3), error)) << error;

    Png png = readPngIndices(file);
    ASSERT_EQ(png.width, w);
    ASSERT_EQ(png.height, h);
    EXPECT_EQ(png.indices, pixels);
    EXPECT_EQ(png.colourAt(0, 0), colour(0));  // the monochrome adapter has no background colour
    EXPECT_EQ(png.colourAt(5, 0), colour(15));
}

TEST_P(ScreenPng, FailuresAreReportedNotThrown) {
    std::vector<uint8_t> pixels(640 * 350, 0);
    std::string error;
    // The view is valid, so the missing folder alone makes the write fail.
    EXPECT_FALSE(write("/nonexistent-dir/shot.png", viewOf(pixels, 640, 350, false, 0), error));
    EXPECT_FALSE(error.empty());
}

TEST(ScreenPngReader, RefusesWhatIsNoPalettePicture) {
    fs::path dir = scratchDir("png_refused");
    writeFile(dir / "text.png", "not a picture at all");
    // libpng wants this structure zeroed and its version set before it is used.
    png_image rgb{};
    rgb.version = PNG_IMAGE_VERSION;
    rgb.width = 4;
    rgb.height = 2;
    rgb.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(4 * 2 * 3, 200);
    // The arguments ask for no conversion to 8 bits, rows packed without gaps and no colour map;
    // libpng returns 0 on failure.
    ASSERT_NE(png_image_write_to_file(&rgb, (dir / "rgb.png").c_str(), 0, bytes.data(), 0, nullptr), 0);
    // A file that does not exist, one that is no PNG, and a sound PNG without a palette.
    for (const char* name : {"missing.png", "text.png", "rgb.png"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(readPngIndices(dir / name), std::runtime_error);
    }
}

// ---- whole runs in-process, with the real graphics stand-in ----------------

namespace {

// The later checks rely on these places: row 10 from column 0 to 100 in 14, a lone pixel at
// (50,20) in 3, and background 1.
void drawCross() {
    int16_t driver = graph::Detect, mode = 0;
    graph::InitGraph(driver, mode, "");
    graph::SetBkColor(1);
    graph::SetColor(14);
    graph::Line(0, 10, 100, 10);
    graph::PutPixel(50, 20, 3);
}

// The pixel at (60,20) comes after the shot and after the script's only key, so it tells the two
// pictures apart. The endless loop leaves it to the host to end the run once the keys run out.
void crossThenPixelThenKeys() {
    drawCross();
    dos::keyPressed();  // the script's shot is taken here
    dos::readKey();
    graph::PutPixel(60, 20, 12);
    for (;;) dos::readKey();
}

void crossThenCloseGraph() {
    drawCross();
    graph::CloseGraph();
    dos::halt(3);
}

// Only asks whether a key is waiting and never reads one, so the idle limit has to end the run.
void idleForever() {
    drawCross();
    for (;;) dos::keyPressed();
}

void nothing() {}

// Returns the run's exit status. The host is picked from the environment, so the variables must be
// set before the call; argv is writable and ends in a null pointer, as main's does.
int run(void (*program)()) {
    char name[] = "khosop";
    char* argv[] = {name, nullptr};
    return host::runChosen(1, argv, program, host::loadWindowHost);
}

}  // namespace

TEST_F(HeadlessTest, ScriptShotAndTheFinalScreenshotShowThePageAtTheirMoment) {
    fs::path dir = scratchDir("headless_shots");
    fs::path early = dir / "early picture.png", last = dir / "last.png";
    // The path is quoted inside the script because the file name has a space in it.
    setEnv({{"KHOSOP_HOST", "headless"},
            {"KHOSOP_KEYS", "shot:\"" + early.string() + "\" x"},
            {"KHOSOP_SCREENSHOT", last.string()}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(crossThenPixelThenKeys), 75);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("key script ended"), std::string::npos);

    Png a = readPng(early), b = readPng(last);
    ASSERT_EQ(a.width, 640);
    ASSERT_EQ(a.height, 350);
    for (const Png* p : {&a, &b}) {
        EXPECT_EQ(p->at(0, 10), 14);
        EXPECT_EQ(p->at(100, 10), 14);
        EXPECT_EQ(p->at(50, 20), 3);
        // The line ends at column 100, so 101 still holds colour 0.
        EXPECT_EQ(p->at(101, 10), 0);
        EXPECT_EQ(p->palette[0], colour(1));
    }
    EXPECT_EQ(a.at(60, 20), 0);
    EXPECT_EQ(b.at(60, 20), 12);
}

TEST_F(HeadlessTest, ARunThatEndsItselfStillLeavesItsScreenshotEvenAfterCloseGraph) {
    fs::path last = scratchDir("headless_own_end") / "last.png";
    setEnv({{"KHOSOP_HOST", "headless"}, {"KHOSOP_SCREENSHOT", last.string()}});
    EXPECT_EQ(run(crossThenCloseGraph), 3);
    // The picture must outlast CloseGraph, which the program called before it halted with 3.
    EXPECT_EQ(readPng(last).at(50, 20), 3);
}

TEST_F(HeadlessTest, IdleRunOnTheMonochromeAdapterEndsWithABlackAndWhiteScreenshot) {
    fs::path last = scratchDir("headless_mono") / "last.png";
    setEnv({{"KHOSOP_HOST", "headless"},
            {"KHOSOP_ADAPTER", "hercules"},
            {"KHOSOP_IDLE_MS", "50"},
            {"KHOSOP_SCREENSHOT", last.string()}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(idleForever), 75);
    // Ends the capture; the text itself is not needed here.
    testing::internal::GetCapturedStderr();
    Png png = readPng(last);
    ASSERT_EQ(png.width, 720);
    ASSERT_EQ(png.height, 348);
    // Drawn in colour 3, which the monochrome adapter shows as 15.
    EXPECT_EQ(png.at(50, 20), 15);
    EXPECT_EQ(png.at(51, 20), 0);
    // The program set background 1, yet colour 0 stays palette colour 0 on this adapter.
    EXPECT_EQ(png.colourAt(51, 20), colour(0));
}

TEST_F(HeadlessTest, ARunInTextModeWritesNoScreenshot) {
    // Graphics may still be open from an earlier test in the same process, and then the run would
    // not start in text mode.
    graph::CloseGraph();
    fs::path last = scratchDir("headless_text") / "last.png";
    setEnv({{"KHOSOP_HOST", "headless"}, {"KHOSOP_SCREENSHOT", last.string()}});
    EXPECT_EQ(run(nothing), 0);
    EXPECT_FALSE(fs::exists(last));
}

TEST_F(HeadlessTest, BadSettingsStopTheRunWithStatus2) {
    setenv("KHOSOP_HOST", "headless", 1);
    // Each variable is spoiled alone and unset again at the end of its turn, so the message must
    // name the one being tried.
    for (const char* variable : {"KHOSOP_KEYS", "KHOSOP_TIME", "KHOSOP_IDLE_MS", "KHOSOP_FAULTS"}) {
        SCOPED_TRACE(variable);
        setenv(variable, "bogus", 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(nothing), 2);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(variable), std::string::npos);
        unsetenv(variable);
    }
}

// The help viewer in-process: the summary that stands during the pause, and
// which keys redraw the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_internal.h"
#include "graph.h"
#include "help/help_viewer.h"
#include "support/fake_host.h"
#include "support/graph_fixture.h"
#include "support/run_program.h"
#include "testfile/questions.h"
#include "ui/charset.h"

namespace fs = std::filesystem;

namespace {

// Keeps what the screen shows during the viewer's 2-second pause.
class SummaryHost : public FakeHost {
public:
    std::vector<uint8_t> summary;
    void waitMs(uint32_t ms) override {
        if (ms == 2000) summary = layoutPixels(0);
        FakeHost::waitMs(ms);
    }
};

std::string pages(int n) {
    std::string s;
    for (int k = 1; k <= n; ++k) {
        s += "page " + std::to_string(k) + "\n";
        for (int l = 2; l <= 9; ++l) s += "text\n";
        s += "A\n";
    }
    return s;
}

class HelpViewer : public ::testing::Test {
protected:
    fs::path previous;
    SummaryHost* host = nullptr;

    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    void TearDown() override {
        fs::current_path(previous);
        removeFakeHost();
    }

    // Runs the viewer on the given help text; true when it returned before
    // its keys ran out.
    bool view(const std::string& help, const std::vector<host::KeyStroke>& keys, bool hercules = false,
              std::function<void()> onRead = {}) {
        if (host::installed()) host::uninstall();
        dos::internal::resetState();
        auto h = std::make_unique<SummaryHost>();
        host = h.get();
        host::install(std::move(h));
        startTestGraphics(hercules);
        writeFile("HELP.TXT", help);
        host->keys.assign(keys.begin(), keys.end());
        host->onRead = std::move(onRead);
        dos::File file;
        try {
            showHelp(file, "HELP.TXT");
        } catch (const KeysRanOut&) {
            return false;
        }
        return true;
    }

    std::vector<uint8_t> summaryOf(int pageCount, bool hercules = false) {
        view(pages(pageCount), {}, hercules);
        return host->summary;
    }
};

constexpr host::KeyStroke Enter{13, 0}, Esc{27, 0}, Home{0, 71}, End{0, 79}, PgUp{0, 73}, PgDn{0, 81}, Left{0, 75},
    LetterX{'x', 0};

}  // namespace

TEST_F(HelpViewer, TheSummaryCountsThePagesUpToFifty) {
    for (bool hercules : {false, true}) {
        SCOPED_TRACE(hercules ? "hercules" : "vga");
        std::vector<uint8_t> fifty = summaryOf(50, hercules);
        ASSERT_FALSE(fifty.empty());
        EXPECT_EQ(summaryOf(51, hercules), fifty);
        EXPECT_EQ(summaryOf(70, hercules), fifty);
        EXPECT_NE(summaryOf(49, hercules), fifty);
        EXPECT_NE(summaryOf(5, hercules), summaryOf(3, hercules));
    }
}

TEST_F(HelpViewer, TheSummaryIsBlackTextOnItsPanel) {
    std::vector<uint8_t> s = summaryOf(3);
    auto at = [&](int x, int y) { return s[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)]; };
    EXPECT_EQ(at(22, 14), 7);  // the face, inside the frame (10, 5)-(220, 80)
    int black = 0, face = 0;
    for (int y = 20; y <= 70; ++y)
        for (int x = 25; x <= 205; ++x) {
            black += at(x, y) == 0;
            face += at(x, y) == 7;
        }
    EXPECT_GT(black, 50);  // the title and the sentence
    EXPECT_EQ(black + face, 51 * 181);
}

// A paging key that has nothing to do leaves the page as it stands: the
// picture is not touched until a key changes the page.
TEST_F(HelpViewer, OnlyKeysThatChangeThePageRedraw) {
    struct Case {
        const char* what;
        int pageCount;
        std::vector<host::KeyStroke> keys;
        std::vector<bool> redrawn;  // before each key read after the first: was the picture touched?
    } cases[] = {
        {"one page", 1, {PgUp, Home, End, LetterX, Left, Enter}, {false, false, false, false, false, true}},
        {"three pages",
         3,
         {Home, PgUp, End, End, PgUp, LetterX, Home, Home, PgDn},
         {false, false, true, false, true, false, true, false, true}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint64_t> seen;
        view(pages(c.pageCount), c.keys, false, [&] { seen.push_back(graph::visibleScreen().generation); });
        // One read per key, then the read that finds none.
        ASSERT_EQ(seen.size(), c.keys.size() + 1);
        for (size_t i = 0; i < c.redrawn.size(); ++i)
            EXPECT_EQ(seen[i + 1] != seen[i], c.redrawn[i]) << "after key " << i + 1;
    }
}

TEST_F(HelpViewer, EscOnAnyPageReturnsWithoutAClosingPanel) {
    for (auto keys : {std::vector{Esc}, std::vector{PgDn, Esc}, std::vector{End, Esc}}) {
        keys.push_back(Enter);  // would close a closing panel, if one were shown
        EXPECT_TRUE(view(pages(3), keys));
        EXPECT_EQ(host->keys.size(), 1u);
    }
}

// The help text the program ships: every page is read (no page refused, none
// cut short at the end), and every line it shows fits inside the frame.
TEST(ShippedHelp, EveryPageLoadsWholeAndFits) {
    installFakeHost();
    dos::File file;
    std::string path = std::string(KHOSOP_BUILD_DIR) + "/demo/HELP.TXT";
    dos::assign(file, path.c_str());
    testFileEmpty = false;
    int16_t count = loadTestFile(file);
    ASSERT_FALSE(testFileEmpty);
    EXPECT_GE(count, 5);
    EXPECT_LT(count, MaxQuestions);
    std::string bytes = readFile(path);
    size_t lineEnds = 0;
    for (char c : bytes) lineEnds += c == '\n';
    EXPECT_EQ(lineEnds, static_cast<size_t>(10 * count));
    for (int p = 1; p <= count; ++p)
        for (int k = 1; k <= LinesPerQuestion; ++k) {
            TextView line = questions[p].lines[k];
            int x = k > 1 && isOptionLine(line) ? 42 : 18;
            EXPECT_LE(x + 8 * charset::cellCount(line), 636) << "page " << p << " line " << k;
        }
    removeFakeHost();
}

// The test file list: which names a directory gives, in which order and where.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos.h"
#include "dos/dos_internal.h"
#include "graph.h"
#include "support/graph_fixture.h"
#include "testfile/file_list.h"
#include "ui/display.h"
#include "ui/font.h"

namespace fs = std::filesystem;

namespace {

struct Placed {
    std::string name;
    int16_t x, y;
};

// Drive C is a scratch directory; the listing runs in its subdirectory "work"
// (lower case on disk), so the mask carries a directory part.
class FileList : public ::testing::Test {
protected:
    fs::path root, work, previous;

    void SetUp() override {
        previous = fs::current_path();
        std::string tmpl = (fs::temp_directory_path() / "khosop-list-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = fs::canonical(tmpl);
        work = root / "work";
        fs::create_directory(work);
        fs::current_path(work);
        dos::internal::resetState();
        dos::internal::setStartDirectory(root);
        startTestGraphics(false);
    }
    void TearDown() override {
        releaseTestFileList();
        fs::current_path(previous);
        dos::internal::resetState();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void touch(const std::string& name) { std::ofstream(work / name) << "x"; }

    std::vector<uint8_t> listed() {
        clearView();
        setDrawColour(15);
        listTestFiles(".TST");
        return layoutPixels(0);
    }
    static std::vector<uint8_t> drawn(const std::vector<Placed>& names) {
        clearView();
        setDrawColour(15);
        for (const Placed& p : names) drawText(p.x, p.y, p.name.c_str());
        return layoutPixels(0);
    }
};

// The place of the n-th name (from 0) in the five columns.
Placed at(int n, const std::string& name) {
    return {name, static_cast<int16_t>(20 + 126 * (n % 5)), static_cast<int16_t>(177 + 15 * (n / 5))};
}

std::vector<Placed> inOrder(const std::vector<std::string>& names) {
    std::vector<Placed> v;
    for (std::size_t i = 0; i < names.size(); ++i) v.push_back(at(static_cast<int>(i), names[i]));
    return v;
}

}  // namespace

TEST_F(FileList, DirectoriesGiveTheirNamesSortedInFiveColumns) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> dirs;
        std::vector<Placed> expected;
    } cases[] = {
        {{"TEST1.TST", "B.TST", "A2.TST"}, {}, {{"A2", 20, 177}, {"B", 146, 177}, {"TEST1", 272, 177}}},
        {{"F.TST", "E.TST", "D.TST", "C.TST", "B.TST", "A.TST"},
         {},
         {{"A", 20, 177}, {"B", 146, 177}, {"C", 272, 177}, {"D", 398, 177}, {"E", 524, 177}, {"F", 20, 192}}},
        // Shorter prefix first, then byte order: digits before letters.
        {{"ABC.TST", "AX.TST", "AB.TST", "1X.TST"}, {}, inOrder({"1X", "AB", "ABC", "AX"})},
        // The whole name is compared, full stop included: "!" (33) sorts before "." (46).
        {{"AB.TST", "AB!.TST"}, {}, inOrder({"AB!", "AB"})},
        // Directories named like test files are listed; other extensions are not.
        {{"NOTES.TXT", "TST", "Z.TS"}, {"SUB.TST", "OTHER"}, inOrder({"SUB"})},
        // Names on disk in any case are shown as DOS shows them.
        {{"test1.tst", "Mixed.Tst", "b.TST"}, {}, inOrder({"B", "MIXED", "TEST1"})},
        // Names that DOS cannot show are not found.
        {{"LONGNAME1.TST", "a.b.tst", ".hidden.tst", "OK12345.TST"}, {}, inOrder({"OK12345"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.front());
        for (auto& f : fs::directory_iterator(work)) fs::remove_all(f.path());
        for (const auto& f : c.files) touch(f);
        for (const auto& d : c.dirs) fs::create_directory(work / d);
        std::vector<uint8_t> got = listed();
        EXPECT_EQ(got, drawn(c.expected));
    }
}

TEST_F(FileList, FiftyFilesShowTheFirstFortyFourTheSearchReturns) {
    for (int i = 0; i < 50; ++i) touch("F" + std::to_string(100 + i * 7 % 50) + ".TST");
    // The search's own order decides which 44 are kept.
    std::vector<std::string> first;
    dos::SearchRec rec;
    for (dos::findFirst("*.TST", 0x31, rec); dos::dosError() == 0 && first.size() < 44; dos::findNext(rec))
        first.push_back(std::string(rec.name).substr(0, std::string(rec.name).find('.')));
    dos::findClose(rec);
    ASSERT_EQ(first.size(), 44u);
    std::sort(first.begin(), first.end());

    std::vector<uint8_t> got = listed();
    std::vector<Placed> expected = inOrder(first);
    EXPECT_EQ(expected.back().y, 297);
    EXPECT_EQ(got, drawn(expected));
}

TEST_F(FileList, AnEmptyDirectoryLeavesTheListAreaUntouched) {
    touch("README.TXT");
    setDrawColour(7);
    graph::SetFillStyle(graph::SolidFill, 7);
    graph::Bar(4, 138, 635, 345);
    std::vector<uint8_t> before = layoutPixels(0);
    setBlack();
    listTestFiles(".TST");
    EXPECT_EQ(layoutPixels(0), before);
}

TEST_F(FileList, EachListingStartsAfresh) {
    for (int i = 0; i < 47; ++i) touch("N" + std::to_string(i) + ".TST");
    listed();
    for (auto& f : fs::directory_iterator(work)) fs::remove(f.path());
    touch("ONLY.TST");
    EXPECT_EQ(listed(), drawn({{"ONLY", 20, 177}}));
    fs::remove(work / "ONLY.TST");
    EXPECT_EQ(listed(), drawn({}));
}

TEST_F(FileList, DrawsInTheCallersColour) {
    touch("A1.TST");
    clearView();
    setDrawColour(11);
    listTestFiles(".TST");
    int lit = countColour(0, 20, 170, 60, 195, 11);
    EXPECT_GT(lit, 0);
    EXPECT_EQ(countColour(0, 0, 0, 639, 347, 11), lit);
}

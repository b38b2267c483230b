// The installed data folder: files the current folder lacks are read from it,
// as DOS's APPEND did; writes and the directory search never go there.
#include "dos_fixture.h"

namespace {

using dos::Check;

class AppendTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        write("share/HELP.TXT", "installed help");
        write("share/TITLE2.FIG", "installed picture");
        write("share/tests/TEST1.TST", "sample");
        write("TITLE2.FIG", "own picture");
        dos::internal::setDataDirectory(root / "share");
    }
    void TearDown() override {
        dos::internal::setDataDirectory({});
        DosTest::TearDown();
    }

    // The I/O result of opening name for reading, and what it read.
    std::pair<int, std::string> opened(const char* name) {
        dos::File f;
        dos::assign(f, name);
        dos::openRead(f, Check::Caught);
        int result = dos::ioResult();
        std::string s;
        uint8_t b;
        while (result == 0 && dos::readByte(f, b, Check::Caught)) s += static_cast<char>(b);
        dos::close(f);
        return {result, s};
    }
};

TEST_F(AppendTest, APlainNameTheCurrentFolderLacksIsReadFromTheDataFolder) {
    struct Case {
        const char* name;
        int result;
        const char* contents;
    } cases[] = {
        {"HELP.TXT", 0, "installed help"},  // only installed
        {"help.txt", 0, "installed help"},  // without regard to case there too
        {"TITLE2.FIG", 0, "own picture"},   // the current folder's own comes first
        {"TEST1.TST", 2, ""},               // the samples below it are never found
        {"tests", 2, ""},                   // nor its folders
        {".\\HELP.TXT", 2, ""},             // a name with a folder is only looked up there
        {"C:HELP.TXT", 2, ""},
        {"\\HELP.TXT", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [result, contents] = opened(c.name);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(contents, c.contents);
    }
}

TEST_F(AppendTest, WritesAndTheSearchStayInTheCurrentFolder) {
    std::vector<std::string> found;
    dos::SearchRec rec;
    for (dos::findFirst("*.*", dos::ReadOnly | dos::Archive, rec); dos::dosError() == 0; dos::findNext(rec))
        found.push_back(rec.name);
    EXPECT_EQ(found, (std::vector<std::string>{"TITLE2.FIG"}));

    dos::File f;
    dos::assign(f, "HELP.TXT");
    dos::create(f, Check::Report);
    dos::close(f);
    EXPECT_EQ(read("share/HELP.TXT"), "installed help");
    EXPECT_EQ(read("HELP.TXT"), "");
    EXPECT_EQ(opened("HELP.TXT"), (std::pair<int, std::string>{0, ""}));
}

TEST_F(AppendTest, WithoutADataFolderAMissingFileIsNotFound) {
    dos::internal::setDataDirectory({});
    EXPECT_EQ(opened("HELP.TXT").first, dos::FileNotFound);
    dos::File f;
    dos::assign(f, "HELP.TXT");
    testing::internal::CaptureStdout();
    EXPECT_THROW(dos::openRead(f, Check::Report), dos::ProgramExit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Runtime error 2 at reset HELP.TXT\n");
}

}  // namespace

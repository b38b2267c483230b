/*
 * Checks directory searches, path expansion and path splitting against DOS rules. A search begins
 * with findFirst and goes on with findNext while dosError is 0; 18 means that no match is left.
 * Running to the end releases rec.state, while a search stopped early needs findClose. Relative
 * paths depend on the process's current directory, so the expansion test moves it and puts it
 * back.
 */
#include "dos_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

// name -> attribute of every match, the search run to its end.
std::map<std::string, uint8_t> search(const char* pattern, uint8_t attr) {
    // The map sorts the names and folds duplicates, so neither the order of the search nor a name
    // given twice can be seen here; inOrder is for that.
    std::map<std::string, uint8_t> found;
    dos::SearchRec rec;
    for (dos::findFirst(pattern, attr, rec); dos::dosError() == 0; dos::findNext(rec)) found[rec.name] = rec.attr;
    // A search run to its end has let go of its state, so no findClose is needed.
    EXPECT_EQ(rec.state, nullptr);
    return found;
}

std::vector<std::string> names(const std::map<std::string, uint8_t>& found) {
    std::vector<std::string> v;
    for (auto& [n, a] : found) v.push_back(n);
    return v;
}

using Names = std::vector<std::string>;

// Sets up names that fit the DOS form of eight characters and a three-character extension, and
// others that break it: nine characters, two dots or a four-character extension. The latter must
// not turn up in any search. subdir.tst is a folder with a matching extension, so the attribute
// mask has to keep it out.
class SearchTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        for (const char* n : {"test1.tst", "Mixed.Tst", "LONGNAME1.TST", "a.b.tst", "noext", "toolong.tsts",
                              ".hidden.tst", ".toolongname.tst", "sub/inner.txt", "sub/Other.TXT"})
            write(n, "12345");
        std::filesystem::create_directory(root / "subdir.tst");
    }
};

// Plain files match even with a mask of 0, while folders and hidden files need their own bit. A
// lone * stands for names without an extension, so it gives NOEXT and SUB but not TEST1.TST, which
// *.* does find.
TEST_F(SearchTest, OnlyDosNamesInUpperCaseWithTheMaskOfDos) {
    const uint8_t plain = dos::ReadOnly | dos::Archive;
    const uint8_t withDirs = plain | dos::Directory;  // the mask the program uses
    struct Case {
        const char* pattern;
        uint8_t attr;
        Names expected;
    } cases[] = {
        {"*.TST", plain, {"MIXED.TST", "TEST1.TST"}},
        {"*.tst", withDirs, {"MIXED.TST", "SUBDIR.TST", "TEST1.TST"}},
        {"*.TST", plain | dos::Hidden, {".HIDDEN.TST", "MIXED.TST", "TEST1.TST"}},
        {"*.*", withDirs, {"MIXED.TST", "NOEXT", "SUB", "SUBDIR.TST", "TEST1.TST"}},
        {"*", withDirs, {"NOEXT", "SUB"}},
        {"TEST?.TST", plain, {"TEST1.TST"}},
        {"test1.tst", plain, {"TEST1.TST"}},
        {"T*.T*", plain, {"TEST1.TST"}},
        {"C:\\SUB\\*.TXT", plain, {"INNER.TXT", "OTHER.TXT"}},
        {"sub\\i*.*", plain, {"INNER.TXT"}},
        {"C:\\*.*", 0, {"MIXED.TST", "NOEXT", "TEST1.TST"}},
        {"*.XYZ", withDirs, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(names(search(c.pattern, c.attr)), c.expected);
        // The end code is the same 18 whether there were matches or, as for *.XYZ, none.
        EXPECT_EQ(dos::dosError(), 18);
    }
}

// The names in the order the search gives them.
Names inOrder(const char* pattern, uint8_t attr) {
    // A list rather than a map, so that the order and any repeats of the search itself show.
    Names found;
    dos::SearchRec rec;
    for (dos::findFirst(pattern, attr, rec); dos::dosError() == 0; dos::findNext(rec)) found.emplace_back(rec.name);
    return found;
}

TEST_F(SearchTest, NamesComeInTheByteOrderOfTheirDosFormWhateverTheCreationOrder) {
    // Created from the last name to the first, in mixed case, in a folder of
    // its own so that no other entry is in the way.
    std::filesystem::create_directory(root / "many");
    Names expected;
    for (int i = 0; i < 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Q%02d.TST", i);
        expected.emplace_back(name);
    }
    expected.emplace_back("SCIENCE.TST");
    expected.emplace_back("ZOO.TST");
    write("many/zoo.tst", "");
    write("many/science.TST", "");
    for (int i = 59; i >= 0; --i) {
        char name[24];
        // Even numbers get a small q and odd ones a capital Q. Sorting by host names would put all
        // the odd ones first, so the expected Q00, Q01, Q02 needs a sort on the upper-case form.
        std::snprintf(name, sizeof name, i % 2 == 0 ? "many/q%02d.tst" : "many/Q%02d.TST", i);
        write(name, "");
    }
    EXPECT_EQ(inOrder("MANY\\*.TST", dos::ReadOnly | dos::Archive), expected);
    EXPECT_EQ(dos::dosError(), 18);
    // The same again: a second search starts from the first name.
    EXPECT_EQ(inOrder("many\\*.*", dos::ReadOnly | dos::Archive | dos::Directory), expected);
}

TEST_F(SearchTest, NeverDotEntriesAndAMissingDirectoryIsPathNotFound) {
    // Every attribute bit except the volume label, the widest search of files and folders, which
    // still must not give the dot entries.
    auto found = search("*.*", static_cast<uint8_t>(0xFF & ~dos::VolumeId));
    EXPECT_EQ(found.count("."), 0u);
    EXPECT_EQ(found.count(".."), 0u);
    EXPECT_EQ(found.count(".HIDDEN.TST"), 1u);

    dos::SearchRec rec;
    dos::findFirst("C:\\NOPE\\*.*", 0x31, rec);
    EXPECT_EQ(dos::dosError(), 3);
    // A failed findFirst leaves no state, so it needs no findClose.
    EXPECT_EQ(rec.state, nullptr);
}

TEST_F(SearchTest, MatchReportsAttributeTimeAndSize) {
    write("STAMP.TST", std::string(1234, 'x'));
    std::tm t{};
    t.tm_year = 2023 - 1900;
    t.tm_mon = 10;  // November
    t.tm_mday = 17;
    t.tm_hour = 14;
    t.tm_min = 33;
    t.tm_sec = 51;
    // Lets mktime work out whether daylight saving time applies. The fields are local time and the
    // same hour is expected back, so the search must report local time.
    t.tm_isdst = -1;
    std::time_t when = std::mktime(&t);
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "STAMP.TST", times, 0), 0);
    // Taking away write permission is what sets the ReadOnly attribute; it leaves the modification
    // time set above as it is.
    chmod("STAMP.TST", 0444);

    dos::SearchRec rec;
    dos::findFirst("stamp.tst", 0x31, rec);
    ASSERT_EQ(dos::dosError(), 0);
    EXPECT_STREQ(rec.name, "STAMP.TST");
    EXPECT_EQ(rec.attr, dos::ReadOnly | dos::Archive);
    EXPECT_EQ(rec.size, 1234u);
    // The date packs years since 1980, month and day; the time packs hours, minutes and half
    // seconds. 2023-11-17 gives 43, 11 and 17, or 22385, and 14:33:51 gives 14, 33 and 25, or
    // 29753. The odd second is lost.
    uint32_t date = (2023 - 1980) << 9 | 11 << 5 | 17, time = 14 << 11 | 33 << 5 | 51 / 2;
    EXPECT_EQ(rec.time, date << 16 | time);
    dos::findClose(rec);
    EXPECT_EQ(rec.state, nullptr);

    dos::findFirst("sub", 0x31, rec);
    ASSERT_EQ(dos::dosError(), 0);
    EXPECT_EQ(rec.attr, dos::Directory);
    dos::findClose(rec);
}

// The start directory acts as C:\, so surplus .. steps stop there. A trailing backslash is kept, a
// lone dot gives the current folder without one, and c:file is relative to the current folder.
TEST_F(DosTest, PathExpansionIsDriveCRootedAtTheStartDirectory) {
    std::filesystem::create_directories(root / "Sub" / "Deeper");
    std::filesystem::current_path(root / "Sub" / "Deeper");
    struct Case {
        const char* name;
        const char* expanded;
    } cases[] = {
        {"", "C:\\SUB\\DEEPER\\"},
        {"x.tst", "C:\\SUB\\DEEPER\\X.TST"},
        {"..\\y.tst", "C:\\SUB\\Y.TST"},
        {"..\\..\\..\\..\\z", "C:\\Z"},
        {".", "C:\\SUB\\DEEPER"},
        {"..\\", "C:\\SUB\\"},
        {"\\a\\b", "C:\\A\\B"},
        {"C:\\", "C:\\"},
        {"c:file", "C:\\SUB\\DEEPER\\FILE"},
        {"\\one\\.\\two\\..\\three.t", "C:\\ONE\\THREE.T"},
    };
    for (const Case& c : cases) {
        char out[dos::MaxPath + 1];
        dos::fExpand(c.name, out);
        EXPECT_STREQ(out, c.expanded) << '"' << c.name << '"';
    }
    std::filesystem::current_path(root);
    char out[dos::MaxPath + 1];
    dos::fExpand("", out);
    EXPECT_STREQ(out, "C:\\");
    dos::fExpand(std::string(100, 'n').c_str(), out);
    EXPECT_EQ(std::string(out), "C:\\" + std::string(76, 'N'));
}

TEST(DosPaths, SplitGivesDirectoryNameAndExtension) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\SUB\\TEST1.TST", "C:\\SUB\\", "TEST1", ".TST"},
        {"TEST1", "", "TEST1", ""},
        {"C:NAME.EXT", "C:", "NAME", ".EXT"},
        {"C:\\A.B\\FILE", "C:\\A.B\\", "FILE", ""},
        {"C:\\LONGERNAME.TEXT", "C:\\", "LONGERNA", ".TEX"},
        {"C:\\", "C:\\", "", ""},
    };
    for (const Case& c : cases) {
        // Room for eight characters of name, and for the dot and three of extension, plus the
        // closing zero. Longer parts are cut, so LONGERNAME.TEXT gives LONGERNA and .TEX. A dot
        // inside a folder name, as in A.B, starts no extension.
        char dir[dos::MaxPath + 1], name[9], ext[5];
        dos::fSplit(c.path, dir, name, ext);
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(ext, c.ext);
    }
}

}  // namespace

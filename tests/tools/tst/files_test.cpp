// khosop-tst and the files around it: what it writes replaces a file only
// once complete, what it did not make it never removes, its own input it never
// overwrites, and what it reads is bounded and never blocks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

const std::string source = "What is 2 + 2?\nA. three\nB. four\nC. five\n\n\n\n\n\nB\n";
const std::string aikenSource = "What is 2 + 2?\nA. three\nB. four\nC. five\nANSWER: B\n";

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// encode and aiken, each with its own input.
struct Writer {
    const char* command;
    const std::string* text;
};
const Writer writers[] = {{"encode", &source}, {"aiken", &aikenSource}};

TEST(ToolOutput, AFailedWriteLeavesWhatStoodAtTheOutputPath) {
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.command);
        fs::path dir = scratchDir("tst_output_kept");
        writeFile(dir / "in.txt", *w.text);

        // A read-only file is not replaced, not even by root.
        writeFile(dir / "RO.TST", "kept");
        fs::permissions(dir / "RO.TST", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        ToolResult r = runTst({w.command, (dir / "in.txt").string(), (dir / "RO.TST").string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find((dir / "RO.TST").string() + ": error: cannot be written: it is read-only"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(readFile(dir / "RO.TST"), "kept");
        EXPECT_EQ(fs::status(dir / "RO.TST").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

        // A directory, empty or not, stays.
        fs::create_directory(dir / "EMPTY");
        fs::create_directory(dir / "FULL");
        writeFile(dir / "FULL" / "x", "x");
        for (const char* d : {"EMPTY", "FULL"}) {
            r = runTst({w.command, (dir / "in.txt").string(), (dir / d).string()});
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find((dir / d).string() + ": error: cannot be written: it is a directory"),
                      std::string::npos)
                << r.err;
            EXPECT_TRUE(fs::is_directory(dir / d)) << d;
        }
        EXPECT_EQ(readFile(dir / "FULL" / "x"), "x");

        // A device is not a file to replace.
        r = runTst({w.command, (dir / "in.txt").string(), "/dev/null"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("/dev/null: error: cannot be written: it is not a regular file"), std::string::npos)
            << r.err;
        EXPECT_TRUE(fs::is_character_file("/dev/null"));

        // Nothing of the tool's own is left behind.
        EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"EMPTY", "FULL", "RO.TST", "in.txt"}));
    }
}

TEST(ToolOutput, ReplacesAFileWholeKeepingItsModeAndWritesThroughALink) {
    fs::path dir = scratchDir("tst_output_replaced");
    writeFile(dir / "in.txt", source);
    writeFile(dir / "OUT.TST", "old");
    fs::permissions(dir / "OUT.TST", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("OUT.TST", dir / "LINK.TST");
    ToolResult r = runTst({"encode", (dir / "in.txt").string(), (dir / "LINK.TST").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir / "LINK.TST"));
    EXPECT_EQ(readFile(dir / "OUT.TST").substr(0, 16), "What is 2 + 2?\r\n");
    EXPECT_EQ(fs::status(dir / "OUT.TST").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"LINK.TST", "OUT.TST", "in.txt"}));
}

TEST(ToolOutput, TheInputAsOutputIsRefusedWhateverItsName) {
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.command);
        fs::path dir = scratchDir("tst_output_same");
        writeFile(dir / "same.txt", *w.text);
        fs::create_hard_link(dir / "same.txt", dir / "HARD.TST");
        fs::create_symlink("same.txt", dir / "SOFT.TST");
        for (const fs::path& out : {dir / "same.txt", dir / "." / "same.txt", dir / "HARD.TST", dir / "SOFT.TST"}) {
            SCOPED_TRACE(out.string());
            ToolResult r = runTst({w.command, (dir / "same.txt").string(), out.string()});
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find(out.string() + ": error: is the input file itself; nothing written"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(readFile(dir / "same.txt"), *w.text);
        }
        EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"HARD.TST", "SOFT.TST", "same.txt"}));
    }
}

// A file system of 64 KiB, mounted for the test and unmounted whatever happens.
class SmallDisk : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = scratchDir("tst_full_disk");
        mountPoint_ = dir_ / "disk";
        fs::create_directory(mountPoint_);
        if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
        if (mount("khosop-test", mountPoint_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    fs::path dir_, mountPoint_;
    bool mounted_ = false;
};

TEST_F(SmallDisk, AWriteThatDoesNotFitKeepsTheOldFile) {
    // About 32 KB of result on a disk with less than that free.
    std::string big;
    for (int i = 0; i < 700; ++i) big += "A line of text that goes on for a while: " + std::to_string(i) + "\n";
    writeFile(dir_ / "big.txt", big);
    writeFile(mountPoint_ / "OUT.TST", "kept");
    writeFile(mountPoint_ / "filler", std::string(50000, 'x'));
    // Its lines are no test: --force has it written all the same.
    ToolResult r = runTst({"encode", (dir_ / "big.txt").string(), (mountPoint_ / "OUT.TST").string(), "--force"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find((mountPoint_ / "OUT.TST").string() + ": error: cannot be written"), std::string::npos)
        << r.err;
    EXPECT_TRUE(readFile(mountPoint_ / "OUT.TST") == "kept");
    EXPECT_EQ(namesIn(mountPoint_), (std::vector<std::string>{"OUT.TST", "filler"}));
}

TEST(ToolInput, WhatIsNoFileOrTooLargeIsRefusedAtOnce) {
    fs::path dir = scratchDir("tst_input_refused");
    fs::create_directory(dir / "DIR");
    ASSERT_EQ(mkfifo((dir / "FIFO.TST").c_str(), 0600), 0);
    // Larger than any test file can be: 50 questions of ten full lines are 61,000 bytes.
    writeFile(dir / "HUGE.TST", std::string(2 * 1024 * 1024, 'x'));
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {(dir / "DIR").string(), "cannot be read: it is a directory"},
        {(dir / "FIFO.TST").string(), "cannot be read: it is not a regular file"},
        {"/dev/zero", "cannot be read: it is not a regular file"},
        {(dir / "HUGE.TST").string(), "cannot be read: it is larger than 1048576 bytes, the most this tool reads"},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"check", c.path},
                                                     {"decode", c.path},
                                                     {"encode", c.path, (dir / "O.TST").string()},
                                                     {"aiken", c.path, (dir / "O.TST").string()},
                                                     {"preview", c.path, (dir / "out").string()}}) {
            SCOPED_TRACE(args[0] + " " + c.path);
            ToolResult r = runTst(args);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, c.path + ": error: " + c.message + "\n");
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_FALSE(fs::exists(dir / "O.TST"));
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(ToolDecode, AByteOfNoCharacterGivesStatusOne) {
    fs::path dir = scratchDir("tst_decode_warning");
    writeFile(dir / "U.TST", "ab\x01\r\n");
    ToolResult r = runTst({"decode", (dir / "U.TST").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ab\xEF\xBF\xBD\n");
    EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
    writeFile(dir / "C.TST", "ab\r\n");
    EXPECT_EQ(runTst({"decode", (dir / "C.TST").string()}).status, 0);
}

TEST(ToolPreview, ALaterShorterPreviewRemovesOnlyItsOwnOlderPictures) {
    fs::path dir = scratchDir("tst_preview_stale");
    writeFile(dir / "THREE.TST", record("One") + record("Two") + record("Three"));
    writeFile(dir / "ONE.TST", record("One"));
    fs::path out = dir / "out";
    ToolResult r = runTst({"preview", (dir / "THREE.TST").string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(": 3 pictures and index.html written to "), std::string::npos) << r.out;
    // What the tool never writes stays, whatever its name looks like.
    for (const char* keep : {"notes.txt", "q1.png", "q02.PNG", "q51.png", "qq.png"}) writeFile(out / keep, "mine");
    fs::remove(out / "q03.png");
    fs::create_directory(out / "q03.png");

    r = runTst({"preview", (dir / "ONE.TST").string(), out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(": 1 picture and index.html written to "), std::string::npos) << r.out;
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"index.html", "notes.txt", "q01.png", "q02.PNG", "q03.png",
                                                      "q1.png", "q51.png", "qq.png"}));

    r = runTst({"preview", (dir / "ONE.TST").string(), out.string()}, {{"LANG", "th_TH.UTF-8"}});
    EXPECT_NE(r.out.find(": เขียนภาพ 1 ภาพและ index.html ลงใน "), std::string::npos) << r.out;

    // The help text's pages and a test's questions do not stand side by side either.
    writeFile(dir / "HELP.TXT", "Help page\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    ASSERT_EQ(runTst({"preview", (dir / "HELP.TXT").string(), out.string()}).status, 0);
    EXPECT_TRUE(fs::exists(out / "page01.png"));
    EXPECT_FALSE(fs::exists(out / "q01.png"));
    ASSERT_EQ(runTst({"preview", (dir / "ONE.TST").string(), out.string()}).status, 0);
    EXPECT_FALSE(fs::exists(out / "page01.png"));

    // A file the program refuses leaves no picture of an earlier preview either.
    writeFile(dir / "EMPTY.TST", "");
    r = runTst({"preview", (dir / "EMPTY.TST").string(), out.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(out / "q01.png"));
    EXPECT_TRUE(fs::exists(out / "notes.txt"));
}

// A writer killed half-way leaves its hidden temporary beside the output; the
// next write of that output removes it, but never one that a living writer
// holds (locked, as each writer holds its own), nor any other hidden name.
TEST(ToolOutput, TheNextWriteRemovesTheTemporariesOfKilledWritersOnly) {
    struct Case {
        const char* name;
        bool held;  // by a writer that is still writing
        bool removed;
    };
    const Case cases[] = {
        {".OUT.TST.a1B2c3", false, true},   {".OUT.TST.Zz09yx", false, true},  {".OUT.TST.x9y8z7", true, false},
        {".OUT.TST.a1B2c3d", false, false}, {".OUT.TST.a1-2c3", false, false}, {".OTHER.TST.a1b2c3", false, false},
        {"OUT.TST.a1b2c3", false, false},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.command);
        fs::path dir = scratchDir("tst_stale_temporaries");
        writeFile(dir / "in.txt", *w.text);
        std::vector<int> held;
        for (const Case& c : cases) {
            writeFile(dir / c.name, "half");
            if (!c.held) continue;
            int fd = open((dir / c.name).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(flock(fd, LOCK_EX), 0);
            held.push_back(fd);
        }
        ToolResult r = runTst({w.command, (dir / "in.txt").string(), (dir / "OUT.TST").string()});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
        for (int fd : held) close(fd);
    }
}

// While one preview writes into a folder (and holds its lock), a second into
// the same folder writes nothing there and says why; once the first is done,
// it may.
TEST(ToolPreview, ASecondPreviewIntoAFolderBeingWrittenWritesNothing) {
    fs::path dir = scratchDir("tst_preview_busy");
    writeFile(dir / "TWO.TST", record("One") + record("Two"));
    fs::path out = dir / "out";
    fs::create_directory(out);
    int first = open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(first, LOCK_EX), 0);
    struct Case {
        const char* lang;
        const char* message;
    };
    const Case cases[] = {
        {"C", ": error: another preview is writing into this folder; nothing written"},
        {"th_TH.UTF-8", ": ข้อผิดพลาด: มีการแสดงตัวอย่างอีกงานหนึ่งกำลังเขียนลงโฟลเดอร์นี้"},
    };
    for (const Case& c : cases) {
        ToolResult r = runTst({"preview", (dir / "TWO.TST").string(), out.string()}, {{"LANG", c.lang}});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(out.string() + c.message), std::string::npos) << r.err;
        EXPECT_EQ(namesIn(out), std::vector<std::string>{});
    }
    close(first);
    ToolResult r = runTst({"preview", (dir / "TWO.TST").string(), out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"index.html", "q01.png", "q02.png"}));
}

}  // namespace

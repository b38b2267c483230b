// Files by long names: made whole or not at all, never replacing anything,
// never through a link; listed and moved between folders without ever
// being put into the target twice.
#include "dos_fixture.h"
#include "support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string RecordName = "TEST1_20240305-090507_Room-3-PC07_a1b2c3.csv";

int createFile(const std::string& folder, const std::string& name, const std::string& bytes) {
    return dos::createNew(folder.c_str(), name.c_str(), bytes.data(), bytes.size());
}

int moveFile(const std::string& from, const std::string& name, const std::string& to) {
    return dos::moveNew(from.c_str(), name.c_str(), to.c_str());
}

// Every entry of dir, hidden ones too.
std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Every entry below dir with its kind, and a regular file's bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> seen;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        const fs::file_status st = e.symlink_status();
        std::string what = fs::is_symlink(st)     ? "link to " + fs::read_symlink(e.path()).string()
                           : fs::is_directory(st) ? "folder"
                           : fs::is_fifo(st)      ? "pipe"
                                                  : "";
        if (fs::is_regular_file(st)) {
            std::ifstream in(e.path(), std::ios::binary);
            what = "file " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        seen[fs::relative(e.path(), dir).string()] = what;
    }
    return seen;
}

std::string pattern(std::size_t size, char seed) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i % 61);
    return s;
}

// Runs call in a child process and gives its result (at most 255), -1 when it died.
int inChild(const std::function<int()>& call) {
    pid_t pid = fork();
    if (pid == 0) _exit(call() & 0xFF);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The critical errors the handler on vector 24h was called with.
std::vector<dos::Registers> criticalCalls;
void recordCritical(dos::Registers& regs) { criticalCalls.push_back(regs); }

class LongFilesTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        criticalCalls.clear();
        dos::setIntVec(dos::CriticalErrorVector, recordCritical);
        fs::create_directory(root / "RESULTS");
        fs::create_directory(root / "PENDING");
    }
};

TEST_F(LongFilesTest, CreateNewWritesTheWholeFileUnderItsNameAndNeverReplacesIt) {
    const std::string bytes =
        "\xEF\xBB\xBF"
        "format,test\r\n" +
        pattern(3 * dos::FileBufferSize + 7, 'A');
    // The folder is found as DOS names are, without regard to case; the name is taken exactly.
    ASSERT_EQ(createFile("results", RecordName, bytes), 0);
    EXPECT_EQ(read("RESULTS/" + RecordName), bytes);
    EXPECT_EQ(entries(root / "RESULTS"), std::set<std::string>{RecordName});  // no hidden file left
    EXPECT_EQ(fake->stored, std::vector<std::string>{(root / "RESULTS").string()});

    // Not even the same program replaces it, with other bytes or none.
    EXPECT_EQ(createFile("RESULTS", RecordName, "other"), dos::FileExists);
    EXPECT_EQ(createFile("C:\\RESULTS", RecordName, ""), dos::FileExists);
    EXPECT_EQ(read("RESULTS/" + RecordName), bytes);
    EXPECT_EQ(entries(root / "RESULTS"), std::set<std::string>{RecordName});
    EXPECT_EQ(fake->stored.size(), 1u);

    // The current folder, a host path, an empty file, the longest name.
    const std::string longest(255, 'n');
    EXPECT_EQ(createFile("", "here.csv", "x"), 0);
    EXPECT_EQ(createFile((root / "PENDING").string(), "empty.csv", ""), 0);
    EXPECT_EQ(createFile("PENDING", longest, "y"), 0);
    EXPECT_EQ(read("here.csv"), "x");
    EXPECT_EQ(entries(root / "PENDING"), (std::set<std::string>{"empty.csv", longest}));
    EXPECT_EQ(read("PENDING/empty.csv"), "");
    EXPECT_EQ(fake->stored.back(), (root / "PENDING").string());
    EXPECT_TRUE(criticalCalls.empty());
}

// Whatever is wrong, nothing anywhere changes and no critical error is raised.
TEST_F(LongFilesTest, CreateNewRefusesBadPlacesAndNamesAndLeavesEverythingAsItWas) {
    write("RESULTS/taken.csv", "old");
    write("outside.csv", "outside");
    write("FILE", "not a folder");
    fs::create_symlink(root / "outside.csv", root / "RESULTS/link.csv");
    fs::create_symlink(root / "nowhere.csv", root / "RESULTS/dangling.csv");
    ASSERT_EQ(mkfifo((root / "RESULTS/pipe.csv").c_str(), 0644), 0);
    fs::create_directory(root / "RESULTS/folder.csv");
    const auto before = snapshot(root);
    struct Case {
        std::string folder, name;
        int code;
    } cases[] = {
        {"NOFOLDER", "a.csv", dos::PathNotFound},       {"NOFOLDER\\SUB", "a.csv", dos::PathNotFound},
        {"FILE", "a.csv", dos::PathNotFound},           {"D:\\RESULTS", "a.csv", 15},
        {"RESULTS", "taken.csv", dos::FileExists},      {"RESULTS", "link.csv", dos::AccessDenied},
        {"RESULTS", "dangling.csv", dos::AccessDenied}, {"RESULTS", "pipe.csv", dos::AccessDenied},
        {"RESULTS", "folder.csv", dos::AccessDenied},   {"RESULTS", "", dos::PathNotFound},
        {"RESULTS", ".hidden.csv", dos::PathNotFound},  {"RESULTS", "..", dos::PathNotFound},
        {"RESULTS", "sub/a.csv", dos::PathNotFound},    {"RESULTS", "sub\\a.csv", dos::PathNotFound},
        {"RESULTS", "c:a.csv", dos::PathNotFound},      {"RESULTS", std::string(256, 'n'), dos::PathNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " " + c.name.substr(0, 20));
        EXPECT_EQ(createFile(c.folder, c.name, "new"), c.code);
    }
    EXPECT_EQ(snapshot(root), before);
    EXPECT_TRUE(fake->stored.empty());
    EXPECT_TRUE(criticalCalls.empty());
}

// A folder the program may not write, and a disk that fills up half-way:
// the error, and neither the name nor a hidden file left behind.
TEST_F(LongFilesTest, CreateNewThatCannotWriteLeavesNothing) {
    const fs::path folder = root / "RESULTS";
    const std::string bytes = pattern(100000, 'a');
    struct Case {
        const char* what;
        std::function<void()> inChildFirst;
        int code;
    } cases[] = {
        {"a read-only folder",
         [&] {
             fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec);
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
             // root writes anywhere: the test then writes as nobody.
             if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(254);
         },
         dos::AccessDenied},
        {"a full disk (a file size limit)",
         [] {
             signal(SIGXFSZ, SIG_IGN);
             rlimit limit{4096, 4096};
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         dos::DiskWriteError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(inChild([&] {
                      c.inChildFirst();
                      return createFile(folder.string(), RecordName, bytes);
                  }),
                  c.code);
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_TRUE(entries(folder).empty());
    }
}

// A read-only file system is a write-protected disk: a critical error.
TEST_F(LongFilesTest, CreateNewOnAReadOnlyDiskIsAWriteProtectError) {
    const fs::path disk = root / "disk";
    fs::create_directory(disk);
    if (geteuid() != 0) GTEST_SKIP() << "mounting a read-only file system needs root";
    if (mount("khosop-test", disk.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const int code = createFile(disk.string(), RecordName, "bytes");
    umount2(disk.c_str(), MNT_DETACH);
    EXPECT_EQ(code, dos::CriticalErrorBase + 0);
    ASSERT_EQ(criticalCalls.size(), 1u);
    EXPECT_EQ(criticalCalls[0].di & 0xFF, 0);                            // write-protected
    EXPECT_EQ(criticalCalls[0].ax & 0xFF, dos::internal::CurrentDrive);  // drive C
    EXPECT_EQ(criticalCalls[0].ax >> 8, dos::internal::criticalFlags(dos::internal::IoKind::Create));
}

TEST_F(LongFilesTest, PlannedWriteFaultsGoTheWayOfACriticalErrorOnce) {
    write("PENDING/moved.csv", "kept");
    // The service names the file by its folder and name, as the program gives them.
    fake->faults = {{host::FileOperation::Write, "RESULTS\\" + RecordName, {0, 1, 0x39}},
                    {host::FileOperation::Write, "RESULTS\\moved.csv", {2, 2, 0x38}}};
    EXPECT_EQ(createFile("RESULTS", RecordName, "bytes"), dos::CriticalErrorBase + 0);
    EXPECT_EQ(moveFile("PENDING", "moved.csv", "RESULTS"), dos::CriticalErrorBase + 2);
    ASSERT_EQ(criticalCalls.size(), 2u);
    EXPECT_EQ(criticalCalls[0].ax, 0x3901);
    EXPECT_EQ(criticalCalls[0].di, 0);
    EXPECT_EQ(criticalCalls[1].ax, 0x3802);
    EXPECT_EQ(criticalCalls[1].di, 2);
    EXPECT_TRUE(entries(root / "RESULTS").empty());
    EXPECT_EQ(read("PENDING/moved.csv"), "kept");
    EXPECT_TRUE(fake->stored.empty());

    // Each was taken once: the same calls now go through.
    EXPECT_EQ(createFile("RESULTS", RecordName, "bytes"), 0);
    EXPECT_EQ(moveFile("PENDING", "moved.csv", "RESULTS"), 0);
    EXPECT_EQ(entries(root / "RESULTS"), (std::set<std::string>{RecordName, "moved.csv"}));
    EXPECT_EQ(criticalCalls.size(), 2u);
}

// Two programs make one name at the same moment: exactly one wins, and the
// file is that one's bytes, whole; the other is told the name exists.  So
// too where names are taken by a hard link (NFS, SMB).
TEST_F(LongFilesTest, TwoProcessesCreatingOneNameAtOnceLeaveOneWholeFile) {
    const fs::path folder = root / "RESULTS";
    const std::size_t size = 1 << 20;
    std::set<std::string> made;
    for (int round = 0; round < 16; ++round) {
        const bool byLink = round % 2 == 1;
        SCOPED_TRACE(std::to_string(round) + (byLink ? " by link" : " by rename"));
        dos::internal::setRenameNoReplace(!byLink);
        const std::string name = "race" + std::to_string(round) + ".csv";
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = fork();
            if (children[i] == 0) {
                const std::string bytes = pattern(size, static_cast<char>('A' + i));
                close(gate[1]);
                char c;
                while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
                }  // both start when the gate closes
                _exit(createFile(folder.string(), name, bytes));
            }
        }
        close(gate[0]);
        close(gate[1]);
        int result[2];
        for (int i = 0; i < 2; ++i) {
            int status = 0;
            waitpid(children[i], &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            result[i] = WEXITSTATUS(status);
        }
        std::multiset<int> results{result[0], result[1]};
        ASSERT_EQ(results, (std::multiset<int>{0, dos::FileExists}));
        const int winner = result[0] == 0 ? 0 : 1;
        EXPECT_TRUE(read("RESULTS/" + name) == pattern(size, static_cast<char>('A' + winner)));
        made.insert(name);
        EXPECT_EQ(entries(folder), made);
    }
}

TEST_F(LongFilesTest, ListFolderGivesTheRegularFilesInByteOrder) {
    for (const std::string& name : {std::string("b.csv"), std::string("a.csv"), std::string("Z.csv"), RecordName,
                                    std::string(".khosop-0123456789ab.tmp"), std::string("UPPER.TST")})
        write("PENDING/" + name, "x");
    fs::create_directory(root / "PENDING/sub");
    fs::create_symlink(root / "PENDING/a.csv", root / "PENDING/link.csv");
    ASSERT_EQ(mkfifo((root / "PENDING/pipe.csv").c_str(), 0644), 0);
    std::vector<std::string> names;
    ASSERT_EQ(dos::listFolder("pending", names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{RecordName, "UPPER.TST", "Z.csv", "a.csv", "b.csv"}));
    ASSERT_EQ(dos::listFolder("RESULTS", names), 0);
    EXPECT_TRUE(names.empty());

    for (const char* bad : {"NOFOLDER", "PENDING\\a.csv"}) {
        SCOPED_TRACE(bad);
        names = {"left over"};
        EXPECT_EQ(dos::listFolder(bad, names), dos::PathNotFound);
        EXPECT_TRUE(names.empty());
    }
}

TEST_F(LongFilesTest, MoveNewWithinOneDiskMovesTheFileItself) {
    for (bool byLink : {false, true}) {
        SCOPED_TRACE(byLink ? "by link" : "by rename");
        dos::internal::setRenameNoReplace(!byLink);
        const std::string name = (byLink ? "L" : "R") + RecordName;
        write("PENDING/" + name, "record");
        struct stat before {};
        ASSERT_EQ(stat((root / "PENDING" / name).c_str(), &before), 0);
        ASSERT_EQ(moveFile("PENDING", name, "results"), 0);
        struct stat after {};
        ASSERT_EQ(stat((root / "RESULTS" / name).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 1u);
        EXPECT_EQ(read("RESULTS/" + name), "record");
        EXPECT_TRUE(entries(root / "PENDING").empty());
        EXPECT_EQ(fake->stored.back(), (root / "RESULTS").string());
    }
    EXPECT_EQ(fake->stored.size(), 2u);
}

// A move cut short leaves the record in both folders, as a second link of
// the file or as a copy of its bytes: the next move only removes the source.
TEST_F(LongFilesTest, MoveNewAfterAMoveCutShortOnlyRemovesTheSource) {
    struct Case {
        const char* what;
        std::function<void()> leave;
    } cases[] = {
        {"linked", [&] { fs::create_hard_link(root / "PENDING/r.csv", root / "RESULTS/r.csv"); }},
        {"copied", [&] { write("RESULTS/r.csv", "record"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(root / "RESULTS/r.csv");
        write("PENDING/r.csv", "record");
        c.leave();
        EXPECT_EQ(moveFile("PENDING", "r.csv", "RESULTS"), 0);
        EXPECT_TRUE(entries(root / "PENDING").empty());
        EXPECT_EQ(entries(root / "RESULTS"), std::set<std::string>{"r.csv"});
        EXPECT_EQ(read("RESULTS/r.csv"), "record");
    }
}

TEST_F(LongFilesTest, MoveNewRefusesAndLeavesBothFoldersAsTheyWere) {
    write("PENDING/r.csv", "record");
    write("RESULTS/r.csv", "another record of the name");
    write("outside.csv", "outside");
    fs::create_symlink(root / "outside.csv", root / "PENDING/link.csv");
    ASSERT_EQ(mkfifo((root / "PENDING/pipe.csv").c_str(), 0644), 0);
    const auto before = snapshot(root);
    struct Case {
        std::string from, name, to;
        int code;
    } cases[] = {
        {"PENDING", "r.csv", "RESULTS", dos::FileExists},      {"PENDING", "none.csv", "RESULTS", dos::FileNotFound},
        {"PENDING", "link.csv", "RESULTS", dos::AccessDenied}, {"PENDING", "pipe.csv", "RESULTS", dos::AccessDenied},
        {"NOFOLDER", "r.csv", "RESULTS", dos::PathNotFound},   {"PENDING", "r.csv", "NOFOLDER", dos::PathNotFound},
        {"PENDING", ".hidden", "RESULTS", dos::PathNotFound},  {"PENDING", "sub/r.csv", "RESULTS", dos::PathNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + "\\" + c.name + " to " + c.to);
        EXPECT_EQ(moveFile(c.from, c.name, c.to), c.code);
    }
    EXPECT_EQ(snapshot(root), before);
    EXPECT_TRUE(fake->stored.empty());
}

// From a folder on another file system (/dev/shm): the bytes are written as
// createNew writes them, and the source goes only once they stand whole.
TEST_F(LongFilesTest, MoveNewAcrossDisksCopiesThenRemovesTheSource) {
    std::string tmpl = "/dev/shm/khosop-move-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) GTEST_SKIP() << "no /dev/shm here";
    const fs::path other = tmpl;
    struct stat a {
    }, b{};
    stat(other.c_str(), &a);
    stat(root.c_str(), &b);
    if (a.st_dev == b.st_dev) {
        fs::remove_all(other);
        GTEST_SKIP() << "/dev/shm is on the same file system as " << root;
    }
    const std::string bytes = pattern(50000, '0');
    writeFile(other / RecordName, bytes);
    EXPECT_EQ(moveFile(other.string(), RecordName, "RESULTS"), 0);
    EXPECT_EQ(read("RESULTS/" + RecordName), bytes);
    EXPECT_TRUE(entries(other).empty());
    EXPECT_EQ(fake->stored, std::vector<std::string>{(root / "RESULTS").string()});

    // The target's copy of other bytes stays, and so does the source.
    writeFile(other / RecordName, "other bytes");
    EXPECT_EQ(moveFile(other.string(), RecordName, "RESULTS"), dos::FileExists);
    EXPECT_EQ(read("RESULTS/" + RecordName), bytes);
    EXPECT_EQ(readFile(other / RecordName), "other bytes");

    // The disk fills up before the copy stands: the source is kept, nothing is left in the target.
    writeFile(other / "big.csv", bytes);
    EXPECT_EQ(inChild([&] {
                  signal(SIGXFSZ, SIG_IGN);
                  rlimit limit{4096, 4096};
                  setrlimit(RLIMIT_FSIZE, &limit);
                  return moveFile(other.string(), "big.csv", "RESULTS");
              }),
              dos::DiskWriteError);
    EXPECT_EQ(readFile(other / "big.csv"), bytes);
    EXPECT_EQ(entries(root / "RESULTS"), std::set<std::string>{RecordName});
    fs::remove_all(other);
}

}  // namespace

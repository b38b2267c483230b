/*
 * Exercises the DOS-style file layer on real host files: errno values become DOS error codes,
 * names are found in any case, reads run through a buffer, and device faults go through the
 * handler on vector 24h. A typical test writes host files with the fixture, assigns a name to a
 * dos::File, calls with Check::Caught and takes the code from dos::ioResult. That last step
 * matters, because a pending failure turns later caught operations into no-ops until ioResult
 * fetches and clears it. With Check::Report a failure prints a line and throws dos::ProgramExit,
 * which ending turns into a status and text to compare. Planned faults sit in the fixture's fake
 * and are used up as operations meet them.
 */
#include "dos_fixture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>

namespace {

using dos::Check;
using dos::internal::IoKind;

// Opens name for reading with the failure caught; returns the I/O result.
int openCaught(dos::File& f, const char* name) {
    dos::assign(f, name);
    dos::openRead(f, Check::Caught);
    // Fetching the result also clears it, so a failed open does not block the caller's next
    // operation.
    return dos::ioResult();
}

// Reads byte by byte until readByte gives false. End of file leaves no failure behind, while a
// real error also stops the loop and stays pending, so a caller that must tell the two apart asks
// ioResult afterwards.
std::string readAll(dos::File& f) {
    std::string s;
    uint8_t b;
    while (dos::readByte(f, b, Check::Caught)) s += static_cast<char>(b);
    return s;
}

// The status and the first line of standard output of a call that ends the program.
struct Ending {
    // Stays -1 when the call returns without ProgramExit, so a test that expects a DOS code fails
    // instead of passing by chance.
    int status = -1;
    // Takes everything written during the call, so comparing it whole also rules out extra output.
    std::string out;
};
template <class F>
Ending ending(F call) {
    Ending e;
    testing::internal::CaptureStdout();
    // The exit has to be caught here so that control reaches GetCapturedStdout, which ends the
    // capture; gtest allows one stdout capture at a time.
    try {
        call();
    } catch (const dos::ProgramExit& x) {
        e.status = x.status;
    }
    e.out = testing::internal::GetCapturedStdout();
    return e;
}

// The same errno can give different codes. ENOENT is 2 when the directory exists and 3 when it
// does not; EIO is 160 for Create, 161 for Read and 162 for Open. Codes from 150 up are the
// critical ones.
TEST(DosErrors, ErrnoMapsToDosCodes) {
    struct Case {
        int err;
        IoKind kind;
        bool directoryExists;
        int code;
        bool critical;
    } cases[] = {
        {ENOENT, IoKind::Open, true, 2, false},     {ENOENT, IoKind::Open, false, 3, false},
        {ENOTDIR, IoKind::Open, true, 3, false},    {EMFILE, IoKind::Open, true, 4, false},
        {ENFILE, IoKind::Create, true, 4, false},   {EACCES, IoKind::Create, true, 5, false},
        {EPERM, IoKind::Open, true, 5, false},      {EISDIR, IoKind::Create, true, 5, false},
        {EBADF, IoKind::Read, true, 6, false},      {EROFS, IoKind::Create, true, 150, true},
        {ENXIO, IoKind::Open, true, 152, true},     {ENODEV, IoKind::Read, true, 152, true},
        {ENOMEDIUM, IoKind::Open, true, 152, true}, {EIO, IoKind::Read, true, 161, true},
        {EIO, IoKind::Create, true, 160, true},     {EIO, IoKind::Open, true, 162, true},
    };
    for (const Case& c : cases) {
        dos::internal::IoError e = dos::internal::mapErrno(c.err, c.kind, c.directoryExists);
        SCOPED_TRACE(std::strerror(c.err));
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.critical, c.critical);
        // criticalCode is the DOS code less the base of 150, so 152 gives 2 and 161 gives 11. For
        // ordinary errors the field is not checked.
        if (c.critical) {
            EXPECT_EQ(e.criticalCode, c.code - dos::CriticalErrorBase);
        }
    }
}

// A missing last part gives 2, but a missing folder, or a file used as a folder as in TEST1.TST\X,
// gives 3. A step above the root stays at the root, a drive other than C gives 15, and opening a
// directory gives 5.
TEST_F(DosTest, NamesAreFoundWithoutRegardToCase) {
    write("test1.tst", "lower");
    write("Sub/Data.Txt", "nested");
    struct Case {
        const char* name;
        int result;
        const char* contents;
    } cases[] = {
        {"TEST1.TST", 0, "lower"},
        {"test1.tst", 0, "lower"},
        {"SUB\\DATA.TXT", 0, "nested"},
        {"C:\\SUB\\DATA.TXT", 0, "nested"},
        {"c:\\sub\\..\\TEST1.TST", 0, "lower"},
        {"\\..\\TEST1.TST", 0, "lower"},
        {"NOPE.TST", 2, ""},
        {"NODIR\\TEST1.TST", 3, ""},
        {"TEST1.TST\\X", 3, ""},
        {"D:\\TEST1.TST", 15, ""},
        {"SUB", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dos::File f;
        ASSERT_EQ(openCaught(f, c.name), c.result);
        EXPECT_EQ(f.isOpen, c.result == 0);
        if (c.result == 0) {
            EXPECT_EQ(readAll(f), c.contents);
        }
        // Runs for names that never opened too. It must leave no failure pending then, or the next
        // case would get this one's code.
        dos::close(f);
    }
}

// Needs a host file system that tells case apart; otherwise the second write would replace the
// first file.
TEST_F(DosTest, ExactNameWinsOverOneThatDiffersInCase) {
    write("DATA.TXT", "upper");
    write("data.txt", "lower");
    dos::File f;
    ASSERT_EQ(openCaught(f, "data.txt"), 0);
    EXPECT_EQ(readAll(f), "lower");
    // f is still open on data.txt here: assigning and opening it again must succeed and switch to
    // the other file.
    ASSERT_EQ(openCaught(f, "DATA.TXT"), 0);
    EXPECT_EQ(readAll(f), "upper");
    dos::close(f);
}

// Create looks for an existing name in any case first, so TEST1.TST empties test1.tst and makes no
// second file beside it. A name with no match is created in the case given.
TEST_F(DosTest, CreateTruncatesAFileThatDiffersOnlyInCase) {
    write("test1.tst", "old contents");
    dos::File f;
    dos::assign(f, "TEST1.TST");
    dos::create(f, Check::Caught);
    ASSERT_EQ(dos::ioResult(), 0);
    dos::close(f);
    dos::assign(f, "NewFile.Dat");
    dos::create(f, Check::Report);
    dos::close(f);

    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(root)) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order. In byte order the capital N comes before the small
    // t.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"NewFile.Dat", "test1.tst"}));
    EXPECT_EQ(read("test1.tst"), "");
}

TEST_F(DosTest, ReportedFailureEndsTheProgramWithTheRuntimeErrorLine) {
    dos::File f;
    dos::assign(f, "MISSING.TST");
    // The line names the operation in Pascal terms: openRead shows as reset, create as rewrite and
    // readBlock as read. The exit status is the DOS code itself.
    Ending e = ending([&] { dos::openRead(f, Check::Report); });
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.out, "Runtime error 2 at reset MISSING.TST\n");

    e = ending([] { dos::runError(203, "getMem", ""); });
    EXPECT_EQ(e.status, 203);
    EXPECT_EQ(e.out, "Runtime error 203 at getMem\n");
}

TEST_F(DosTest, CaughtFailureWaitsForIoResultAndBlocksLaterOperations) {
    write("GOOD.TXT", "abc");
    dos::File bad, good;
    dos::assign(bad, "BAD.TXT");
    dos::openRead(bad, Check::Caught);
    dos::assign(good, "GOOD.TXT");
    dos::openRead(good, Check::Caught);  // does nothing: a failure is pending
    EXPECT_FALSE(good.isOpen);
    // The first call hands over the failure of bad and clears it, so the second gives 0 and good
    // can then be opened.
    EXPECT_EQ(dos::ioResult(), 2);
    EXPECT_EQ(dos::ioResult(), 0);
    dos::openRead(good, Check::Caught);
    EXPECT_EQ(dos::ioResult(), 0);
    EXPECT_TRUE(good.isOpen);

    // A checked operation while a failure is pending reports that failure.
    dos::openRead(bad, Check::Caught);
    uint8_t b = 0;
    Ending e = ending([&] { dos::readByte(good, b, Check::Report); });
    EXPECT_EQ(e.status, 2);
    // rfind from position 0 tests for a prefix. The code must be the 2 left by bad, although good
    // is open and readable; the rest of the line is left open.
    EXPECT_EQ(e.out.rfind("Runtime error 2 ", 0), 0u) << e.out;
    dos::close(good);
}

TEST_F(DosTest, BytesAndBlocksReadTheFileInOrderAcrossTheBuffer) {
    constexpr std::size_t size = 3 * dos::FileBufferSize + 500;
    std::string data;
    // 7 and 251 share no factor, so the pattern repeats only every 251 bytes, and a skipped or
    // doubled stretch shows unless its length is a multiple of that.
    for (std::size_t i = 0; i < size; ++i) data += static_cast<char>(i * 7 % 251);
    write("BIG.DAT", data);
    dos::File f;
    ASSERT_EQ(openCaught(f, "BIG.DAT"), 0);
    EXPECT_EQ(dos::fileSize(f), static_cast<int32_t>(size));
    std::string got;
    uint8_t b;
    // Three single bytes first, so that the block read after them starts at offset 3, inside the
    // buffer, and not at a buffer boundary.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(dos::readByte(f, b));
        got += static_cast<char>(b);
    }
    std::vector<char> block(dos::FileBufferSize + 200);
    dos::readBlock(f, block.data(), block.size());  // part from the buffer, part from the file
    got.append(block.data(), block.size());
    // Small records, as a picture's rows are read, with bytes between them:
    // through the buffer, across its refills.
    char record[134];
    // Block reads may cost one fault lookup apiece, so they are taken off before the limit at the
    // end. The bytes readAll takes singly, at least 134, would exceed that limit if each looked up
    // a fault.
    int records = 0;
    // A round takes 135 bytes and starts with at least 269 left, so a full record is always there.
    // Between 134 and 268 bytes remain for readAll.
    while (size - got.size() > 2 * sizeof record) {
        dos::readBlock(f, record, sizeof record);
        ++records;
        got.append(record, sizeof record);
        ASSERT_TRUE(dos::readByte(f, b));
        got += static_cast<char>(b);
    }
    got += readAll(f);
    EXPECT_EQ(dos::ioResult(), 0);
    EXPECT_EQ(got, data);
    EXPECT_FALSE(dos::readByte(f, b));
    dos::close(f);
    // Planned faults are looked for once a block, as DOS's block read was one
    // call, and where the disk is read, not at every byte.
    EXPECT_LT(fake->faultLookups - records, 10);
}

// A pipe, a directory or a link by the name: refused at once with access
// denied, and nothing it leads to is touched.  Reading follows a link.
TEST_F(DosTest, OnlyRegularFilesAreOpenedAndCreatingFollowsNoLink) {
    write("HELP.TXT", "help");
    // A plain blocking open of a pipe for reading waits for a writer, so the test would hang here
    // if the layer did not refuse it at once.
    ASSERT_EQ(mkfifo((root / "PIPE.TST").c_str(), 0644), 0);
    std::filesystem::create_directory(root / "SUB.DIR");
    std::filesystem::create_symlink("HELP.TXT", root / "DUMMY.FIL");
    // Lies beside root and does not exist, so the link to it dangles. A create that followed the
    // link would make this file, which the check at the end would see.
    const std::filesystem::path outside = root.string() + ".outside";
    std::filesystem::create_symlink(outside, root / "TEST1.TST");
    struct Case {
        bool create;
        const char* name;
        int result;
    } cases[] = {{false, "PIPE.TST", dos::AccessDenied},
                 {true, "pipe.tst", dos::AccessDenied},
                 {false, "SUB.DIR", dos::AccessDenied},
                 {true, "SUB.DIR", dos::AccessDenied},
                 {true, "DUMMY.FIL", dos::AccessDenied},
                 {true, "TEST1.TST", dos::AccessDenied},
                 {false, "DUMMY.FIL", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.create ? "create " : "open ") + c.name);
        dos::File f;
        dos::assign(f, c.name);
        if (c.create) dos::create(f, Check::Caught);
        else dos::openRead(f, Check::Caught);
        EXPECT_EQ(dos::ioResult(), c.result);
        EXPECT_EQ(f.isOpen, c.result == 0);
        dos::close(f);
    }
    EXPECT_EQ(read("HELP.TXT"), "help");
    EXPECT_TRUE(std::filesystem::is_fifo(root / "PIPE.TST"));
    EXPECT_FALSE(std::filesystem::exists(outside));
    // Does nothing when the file is absent; it clears up after a failed check, since the path is
    // not below root.
    std::filesystem::remove(outside);
}

TEST_F(DosTest, ShortBlockReadIsError100) {
    write("SHORT.DAT", "0123456789");
    dos::File f;
    ASSERT_EQ(openCaught(f, "SHORT.DAT"), 0);
    char block[16] = {};
    dos::readBlock(f, block, sizeof block, Check::Caught);
    EXPECT_EQ(dos::ioResult(), dos::DiskReadError);
    // The 10 bytes the file has are delivered even though 16 were asked for and the read fails.
    EXPECT_EQ(std::string(block, 10), "0123456789");

    // Opened again to start from the first byte. The next read passes no Check, and the default
    // reports the failure, so the program ends with 100.
    ASSERT_EQ(openCaught(f, "SHORT.DAT"), 0);
    Ending e = ending([&] { dos::readBlock(f, block, sizeof block); });
    EXPECT_EQ(e.status, 100);
    EXPECT_EQ(e.out, "Runtime error 100 at read SHORT.DAT\n");
    dos::close(f);
}

// The code depends on the state of f: never opened or closed again gives FileNotOpen, open for
// writing after create gives AccessDenied.
TEST_F(DosTest, ReadingAFileThatIsNotOpenForReadingFails) {
    dos::File f;
    dos::assign(f, "OUT.DAT");
    uint8_t b;
    EXPECT_FALSE(dos::readByte(f, b, Check::Caught));
    EXPECT_EQ(dos::ioResult(), dos::FileNotOpen);
    dos::create(f, Check::Report);
    EXPECT_FALSE(dos::readByte(f, b, Check::Caught));
    EXPECT_EQ(dos::ioResult(), dos::AccessDenied);
    dos::close(f);
    EXPECT_EQ(dos::fileSize(f, Check::Caught), -1);
    EXPECT_EQ(dos::ioResult(), dos::FileNotOpen);
}

// What the program's vector 24h handler saw.
std::vector<dos::Registers> handlerCalls;
void recordingHandler(dos::Registers& regs) {
    // Copied before ax is overwritten, so the tests see the registers as the handler received
    // them. The operation is expected to fail even though the handler answers 0.
    handlerCalls.push_back(regs);
    regs.ax = 0;
}

class CriticalErrorTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        // The list is global and outlives a test, so it is emptied before the handler can be
        // called again.
        handlerCalls.clear();
        dos::setIntVec(dos::CriticalErrorVector, recordingHandler);
    }
    // Queues a fault for one operation on one name. Names match without regard to case: the fault
    // planned for data.dat strikes the file assigned as DATA.DAT.
    void plan(host::FileOperation op, const char* name, uint8_t code, uint8_t drive, uint8_t flags) {
        fake->faults.push_back({op, name, host::Fault{code, drive, flags}});
    }
};

TEST_F(CriticalErrorTest, InjectedFaultCallsTheHandlerAndFailsWith150PlusCode) {
    write("test1.tst", "kept");
    write("DATA.DAT", "xy");
    plan(host::FileOperation::Create, "test1.tst", 0, 1, 0);
    plan(host::FileOperation::Open, "DATA.DAT", 2, 2, 0x80);
    plan(host::FileOperation::Read, "data.dat", 11, 2, 0x3e);

    dos::File f;
    dos::assign(f, "TEST1.TST");
    dos::create(f, Check::Caught);
    EXPECT_EQ(dos::ioResult(), 150);
    EXPECT_FALSE(f.isOpen);
    EXPECT_EQ(read("test1.tst"), "kept");  // nothing touched on disk

    EXPECT_EQ(openCaught(f, "DATA.DAT"), 152);
    EXPECT_FALSE(f.isOpen);
    ASSERT_EQ(openCaught(f, "DATA.DAT"), 0);  // each fault takes effect once
    uint8_t b = 0;
    EXPECT_FALSE(dos::readByte(f, b, Check::Caught));
    EXPECT_EQ(dos::ioResult(), 161);
    ASSERT_TRUE(dos::readByte(f, b, Check::Caught));  // the failed read consumed nothing
    EXPECT_EQ(b, 'x');
    dos::close(f);

    // The calls come in the order of the failures. ax holds the flags in its high byte and the
    // drive in its low byte, so flags 0x80 on drive 2 give 0x8002; the low byte of di holds the
    // fault code.
    ASSERT_EQ(handlerCalls.size(), 3u);
    EXPECT_EQ(handlerCalls[0].ax, 0x0001);
    EXPECT_EQ(handlerCalls[0].di & 0xFF, 0);
    EXPECT_EQ(handlerCalls[1].ax, 0x8002);
    EXPECT_EQ(handlerCalls[1].di & 0xFF, 2);
    EXPECT_EQ(handlerCalls[2].ax, 0x3e02);
    EXPECT_EQ(handlerCalls[2].di & 0xFF, 11);
}

TEST_F(CriticalErrorTest, ReportedCriticalErrorStillGoesThroughTheHandlerFirst) {
    plan(host::FileOperation::Create, "DUMMY.FIL", 0, 1, 0);
    dos::File f;
    dos::assign(f, "DUMMY.FIL");
    Ending e = ending([&] { dos::create(f, Check::Report); });
    EXPECT_EQ(e.status, 150);
    EXPECT_EQ(e.out, "Runtime error 150 at rewrite DUMMY.FIL\n");
    ASSERT_EQ(handlerCalls.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(root / "DUMMY.FIL"));
}

// A missing file is code 2, below the critical range, so it reaches ioResult without a handler
// call.
TEST_F(CriticalErrorTest, OrdinaryFailureLeavesTheHandlerAlone) {
    dos::File f;
    EXPECT_EQ(openCaught(f, "NONE.TST"), 2);
    EXPECT_TRUE(handlerCalls.empty());
}

}  // namespace

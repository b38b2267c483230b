/*
 * Exercises the keyboard, speaker and heap calls of the DOS layer, then a whole program run from
 * start to exit status. The DosTest cases call dos:: directly and look at the scripted host that
 * their fixture installs. The RunProgramTest cases go through run(), which sets the environment
 * and passes a plain function to host::runChosen. Such a function cannot capture, so it reports
 * back through the global programRan, through expectations of its own, or by how it ends.
 */
#include "chosen_host.h"
#include "dos_fixture.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang tells of the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. The #if is
// nested because a preprocessor without __has_feature could not parse the call. If both hold, the
// second define is identical and so allowed.
#define KHOSOP_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KHOSOP_ASAN 1
#endif

namespace {

TEST_F(DosTest, ExtendedKeyLeavesItsScanCodePendingForReadKeyOnly) {
    fake->keys = {{0, 0x4B}};
    EXPECT_EQ(dos::readKey(), 0);
    EXPECT_TRUE(dos::keyPressed());  // the host has nothing; the scan code waits
    EXPECT_EQ(dos::readKey(), 0x4B);
    EXPECT_FALSE(dos::keyPressed());

    // The BIOS read takes the next whole keystroke and leaves the half alone.
    fake->keys = {{0, 0x3B}, {'b', 0x30}, {'c', 0x2E}};
    EXPECT_EQ(dos::readKey(), 0);
    uint8_t ch = 0, scan = 0;
    dos::biosReadKey(ch, scan);
    EXPECT_EQ(ch, 'b');
    EXPECT_EQ(scan, 0x30);
    // The 0x3B left pending before the BIOS read comes out first, ahead of the 'c' still queued in
    // the host.
    EXPECT_EQ(dos::readKey(), 0x3B);
    EXPECT_EQ(dos::readKey(), 'c');
}

TEST_F(DosTest, FrequencyOf18HzOrBelowLeavesTheSpeakerAsItIs) {
    dos::sound(440);
    dos::sound(18);
    dos::sound(0);
    dos::sound(19);
    dos::noSound();
    // Neither sound(18) nor sound(0) reaches the host, so the closing 0 is the one from noSound.
    EXPECT_EQ(fake->tones, (std::vector<uint32_t>{440, 19, 0}));
}

TEST_F(DosTest, OutOfHeapIsRuntimeError203) {
#ifdef KHOSOP_ASAN
    GTEST_SKIP() << "the sanitizer's allocator does not return null";
#else
    testing::internal::CaptureStdout();
    // Stays -1 if getMem returns normally, so the check below fails.
    int status = -1;
    try {
        dos::getMem(SIZE_MAX / 2);
    } catch (const dos::ProgramExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 203);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Runtime error 203", 0), 0u);
#endif
}

// The program's start as main makes it, with the environment it reads, the rest of KHOSOP_* unset.
class RunProgramTest : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("KHOSOP_HOST");
        unsetenv("KHOSOP_ADAPTER");
        dos::internal::resetState();
    }
    static int run(const char* hostName, const char* adapter, void (*program)(), std::vector<std::string> args = {}) {
        for (const char* v : {"KHOSOP_KEYS", "KHOSOP_SCREENSHOT", "KHOSOP_TONES", "KHOSOP_FAULTS", "KHOSOP_TIME"})
            unsetenv(v);
        setenv("KHOSOP_HOST", hostName, 1);
        // Null sets nothing, so within one test an adapter given to an earlier run still holds
        // until TearDown.
        if (adapter != nullptr) setenv("KHOSOP_ADAPTER", adapter, 1);
        args.insert(args.begin(), "khosop");
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change from here until the
        // run is over.
        for (std::string& a : args) argv.push_back(a.data());
        return host::runChosen(static_cast<int>(argv.size()), argv.data(), program, host::loadWindowHost);
    }
};

bool programRan = false;

TEST_F(RunProgramTest, NonsenseSettingsStopWithStatus2) {
    struct Case {
        const char* hostName;
        const char* adapter;
        const char* variable;
        const char* value;
    } cases[] = {
        {"bogus", nullptr, "KHOSOP_HOST", "bogus"},
        {"headless", "cga", "KHOSOP_ADAPTER", "cga"},
    };
    for (const Case& c : cases) {
        programRan = false;
        testing::internal::CaptureStderr();
        int status = run(c.hostName, c.adapter, [] { programRan = true; });
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2);
        EXPECT_FALSE(programRan);
        EXPECT_NE(err.find(c.variable), std::string::npos) << err;
        EXPECT_NE(err.find(c.value), std::string::npos) << err;
    }
}

void programHandler(dos::Registers&) {}

TEST_F(RunProgramTest, EndOfRunRestoresVectorsAndGivesTheStatus) {
    dos::InterruptHandler before = dos::getIntVec(dos::CriticalErrorVector);
    testing::internal::CaptureStdout();
    int status = run("headless", "hercules",
                     [] {
                         EXPECT_EQ(dos::paramCount(), 1);
                         EXPECT_STREQ(dos::paramStr(1), "3");
                         // Asking past the last argument gives an empty string.
                         EXPECT_STREQ(dos::paramStr(2), "");
                         dos::setIntVec(dos::CriticalErrorVector, programHandler);
                         dos::sound(440);
                         // Ends the run with the vector replaced and the speaker on, so the checks
                         // after it see what the end of the run puts back.
                         dos::runError(42, "test", "X.TST");
                     },
                     {"3"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Runtime error 42 at test X.TST\n");
    EXPECT_EQ(status, 42);
    EXPECT_EQ(dos::getIntVec(dos::CriticalErrorVector), before);
    EXPECT_FALSE(dos::internal::speakerSounding());
    EXPECT_FALSE(host::installed());

    testing::internal::CaptureStdout();
    // An allocation failure that escapes the program ends like one in getMem, with 203.
    status = run("headless", nullptr, [] { throw std::bad_alloc(); });
    EXPECT_EQ(status, 203);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Runtime error 203", 0), 0u);
    EXPECT_EQ(run("headless", nullptr, [] { dos::halt(0); }), 0);
}

}  // namespace

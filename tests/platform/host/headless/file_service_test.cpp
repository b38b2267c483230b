// KHOSOP_FAULTS reaches the file service for long names in a headless run,
// as it reaches the DOS files: the planned write fails once, through the
// program's critical-error handler, and the next one goes through.
#include <gtest/gtest.h>

#include "chosen_host.h"
#include "dos.h"
#include "headless_fixture.h"

namespace fs = std::filesystem;

namespace {

fs::path folder;
int results[3];
int handlerCalls = 0;
dos::Registers lastCall;

void handler(dos::Registers& regs) {
    ++handlerCalls;
    lastCall = regs;
}

void program() {
    dos::setIntVec(dos::CriticalErrorVector, handler);
    const char bytes[] = "format,test\r\n";
    results[0] = dos::createNew(folder.c_str(), "rec_1.csv", bytes, sizeof bytes - 1);
    results[1] = dos::createNew(folder.c_str(), "rec_1.csv", bytes, sizeof bytes - 1);
    results[2] = dos::createNew(folder.c_str(), "rec_1.csv", bytes, sizeof bytes - 1);
}

TEST_F(HeadlessTest, PlannedWriteFaultsReachTheFileService) {
    folder = scratchDir("file_service");
    setEnv({{"KHOSOP_HOST", "headless"}, {"KHOSOP_FAULTS", "write:REC_1.CSV:0:1:57"}});
    char name[] = "khosop";
    char* argv[] = {name, nullptr};
    ASSERT_EQ(host::runChosen(1, argv, program, host::loadWindowHost), 0);
    EXPECT_EQ(results[0], dos::CriticalErrorBase + 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(results[2], dos::FileExists);
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(lastCall.ax, 57 << 8 | 1);
    EXPECT_EQ(readFile(folder / "rec_1.csv"), "format,test\r\n");
}

}  // namespace

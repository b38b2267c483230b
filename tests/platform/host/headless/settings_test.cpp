// The headless host's settings: the key script, the start of the virtual
// clock, planned faults, the idle limit; and what a bad value does.
#include <optional>
#include <string>
#include <vector>

#include "dos.h"
#include "headless_fixture.h"

namespace {

// These tests set up a headless host through settings given by name, then watch what it does with
// keys, time, file faults and tones. A valid setting goes to make, which hands back a host that
// the test drives call by call; a bad one goes to settingError, whose text must name both the
// setting and the offending value. Polls that find nothing, blocking reads and waitMs move one
// virtual clock, so the order and number of calls in a test decide its expected times. Once the
// key script is used up, a further read or too many polls end the run with dos::ProgramExit, which
// the tests catch as an exception.
struct Expected {
    const char* token;
    uint8_t ch;
    uint8_t scan;
};

// What the BIOS gives on a US keyboard.
constexpr Expected Keys[] = {
    {"Enter", 13, 0x1C},  {"Esc", 27, 0x01},    {"Tab", 9, 0x0F},     {"Space", 32, 0x39}, {"Backspace", 8, 0x0E},
    {"Ins", 0, 0x52},     {"Del", 0, 0x53},     {"Home", 0, 0x47},    {"End", 0, 0x4F},    {"PgUp", 0, 0x49},
    {"PgDn", 0, 0x51},    {"Left", 0, 0x4B},    {"Right", 0, 0x4D},   {"Up", 0, 0x48},     {"Down", 0, 0x50},
    {"F1", 0, 0x3B},      {"F2", 0, 0x3C},      {"F3", 0, 0x3D},      {"F4", 0, 0x3E},     {"F5", 0, 0x3F},
    {"F6", 0, 0x40},      {"F7", 0, 0x41},      {"F8", 0, 0x42},      {"F9", 0, 0x43},     {"F10", 0, 0x44},
    {"KP4", '4', 0x4B},   {"KP6", '6', 0x4D},   {"Ctrl-A", 1, 0x1E},  {"Ctrl-C", 3, 0x2E}, {"Ctrl-H", 8, 0x23},
    {"Ctrl-M", 13, 0x32}, {"Ctrl-Q", 17, 0x10}, {"Ctrl-Z", 26, 0x2C}, {"y", 'y', 0x15},    {"Y", 'Y', 0x15},
    {"a", 'a', 0x1E},     {"l", 'l', 0x26},     {"P", 'P', 0x19},     {"m", 'm', 0x32},    {"0", '0', 0x0B},
    {"1", '1', 0x02},     {"9", '9', 0x0A},     {".", '.', 0x34},     {",", ',', 0x33},    {"/", '/', 0x35},
    {"?", '?', 0x35},     {"-", '-', 0x0C},     {"=", '=', 0x0D},     {"+", '+', 0x0D},    {"!", '!', 0x02},
    {")", ')', 0x0B},     {";", ';', 0x27},     {":", ':', 0x27},     {"'", '\'', 0x28},   {"\"", '"', 0x28},
    {"`", '`', 0x29},     {"~", '~', 0x29},     {"\\", '\\', 0x2B},   {"|", '|', 0x2B},    {"[", '[', 0x1A},
    {"}", '}', 0x1B},     {"*", '*', 0x09},     {"<", '<', 0x33},
};

}  // namespace

// The table serves twice, first to build one long script and then as the list of expected answers,
// so both loops must walk it in the same order.
TEST_F(HeadlessTest, EveryKeyOfTheScriptGivesTheBiosCharacterAndScanCode) {
    std::string script;
    for (const Expected& k : Keys) script += std::string(k.token) + "  ";
    // The tab in front, the double blanks between tokens and the newline at the end check that a
    // run of mixed white space counts as one separator and yields no key.
    auto h = make({{"KHOSOP_KEYS", "\t" + script + "\n"}});
    for (const Expected& k : Keys) {
        SCOPED_TRACE(k.token);
        // An assertion that stops the test is needed here, because readKey on a script that ended
        // early would throw instead of reporting the token.
        ASSERT_TRUE(h->keyWaiting());
        host::KeyStroke got = h->readKey();
        EXPECT_EQ(got.ch, k.ch);
        EXPECT_EQ(got.scan, k.scan);
    }
    // One read more than the table has rows must end the run, which shows that no token gave two
    // keystrokes.
    EXPECT_THROW(h->readKey(), dos::ProgramExit);
}

TEST_F(HeadlessTest, QuotedTextTypesEachCharacterBlanksIncluded) {
    auto h = make({{"KHOSOP_KEYS", "\"Ab 1.\" x \"\" \"two  blanks\" \" Enter"}});
    std::string typed;
    std::vector<uint8_t> scans;
    // Nineteen keys: five from the first quoted text, one x, none from the empty pair of quotes,
    // eleven from the second text, the lone quote and Enter. That puts the first blank of the
    // double one at index 9 and the quote at index 17.
    for (int i = 0; i < 19; ++i) {
        host::KeyStroke k = h->readKey();
        typed += static_cast<char>(k.ch);
        scans.push_back(k.scan);
    }
    EXPECT_EQ(typed, "Ab 1.xtwo  blanks\"\r");
    EXPECT_EQ(scans[0], 0x1E);  // "A" has the scan code of its key
    EXPECT_EQ(scans[2], 0x39);  // a blank in text is the space bar
    EXPECT_EQ(scans[9], 0x39);
    EXPECT_EQ(scans[17], 0x28);  // the quote standing alone is the quote key
    EXPECT_THROW(h->readKey(), dos::ProgramExit);
}

// The bad tokens sit close to valid ones: names are case-sensitive, function keys run from F1 to
// F10 without a leading zero, Ctrl takes one capital letter, and a wait takes plain digits within
// range. A quoted text must be closed and must end its token.
TEST_F(HeadlessTest, BadKeyScriptTokensAreSettingErrorsNamingThem) {
    const char* bad[] = {"Bogus-Key", "enter",     "F11",    "F0",     "F01",     "Ctrl-a",
                         "Ctrl-AB",   "Ctrl-1",    "wait:",  "wait:x", "wait:-5", "wait:1.5",
                         "shot:",     "shot:\"\"", "\"open", "\"a\"b", "xy",      "wait:99999999999"};
    for (const char* token : bad) {
        SCOPED_TRACE(token);
        // Valid keys stand on both sides, so the message has to pick the bad token out of the
        // script.
        std::string message = settingError({{"KHOSOP_KEYS", std::string("Enter ") + token + " Esc"}});
        EXPECT_NE(message.find("KHOSOP_KEYS"), std::string::npos) << message;
        EXPECT_NE(message.find(token), std::string::npos) << message;
    }
    EXPECT_EQ(settingError({{"KHOSOP_KEYS", "  "}}), "");
}

TEST_F(HeadlessTest, WaitMakesTheNextKeyWaitForVirtualTime) {
    auto h = make({{"KHOSOP_KEYS", "a wait:3 b wait:100 c wait:2500 d"}});
    EXPECT_EQ(h->readKey().ch, 'a');
    // Each poll that finds nothing is one millisecond.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(h->keyWaiting()) << i;
    // The three empty polls have used up wait:3, so the fourth finds b. The wait is counted from
    // the reading of a, the key before it.
    EXPECT_TRUE(h->keyWaiting());
    EXPECT_EQ(h->readKey().ch, 'b');
    // The program's own wait lets it pass too.
    EXPECT_FALSE(h->keyWaiting());
    // The poll above took 1 ms of wait:100, and these 99 ms complete it exactly.
    h->waitMs(99);
    EXPECT_TRUE(h->keyWaiting());
    EXPECT_EQ(h->readKey().ch, 'c');
    // A blocking read waits it out.
    EXPECT_EQ(h->readKey().ch, 'd');
    // The sum is 2603 ms, so the clock stands at 09:05:09.603, and the hundredths are cut down to
    // 60.
    host::LocalTime t = h->now();  // 3 + 1 + 99 + 2500 ms after 09:05:07
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 9);
    EXPECT_EQ(t.hundredths, 60);
}

// Times are given as year, month, day, weekday, hour, minute, second and hundredths, with Sunday
// as weekday 0. The cases carry into the next minute, year and month, and into 29 February in a
// leap year but past it in 2023. For example, 59,999 ms after 09:05:07 is 09:06:06.999, which
// reads as 99 hundredths.
TEST_F(HeadlessTest, StartTimeAndWeekdayFollowTheClock) {
    struct Case {
        const char* setting;
        uint32_t afterMs;
        host::LocalTime want;
    } cases[] = {
        {nullptr, 0, {2024, 3, 5, 2, 9, 5, 7, 0}},
        {"2024-03-05T09:05:07", 59 * 1000 + 999, {2024, 3, 5, 2, 9, 6, 6, 99}},
        {"1999-12-31T23:59:59", 1010, {2000, 1, 1, 6, 0, 0, 0, 1}},
        {"2024-02-28T23:00:00", 3600 * 1000, {2024, 2, 29, 4, 0, 0, 0, 0}},
        {"2023-02-28T23:59:59", 1000, {2023, 3, 1, 3, 0, 0, 0, 0}},
        {"1980-01-01T00:00:00", 0, {1980, 1, 1, 2, 0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "default");
        // Here the variable is set directly and not through make, so this must come before the
        // host is made. The null case removes it to get the default start, whatever the
        // environment held before.
        if (c.setting) setenv("KHOSOP_TIME", c.setting, 1);
        else unsetenv("KHOSOP_TIME");
        auto h = make({});
        h->waitMs(c.afterMs);
        host::LocalTime t = h->now();
        EXPECT_EQ(t.year, c.want.year);
        EXPECT_EQ(t.month, c.want.month);
        EXPECT_EQ(t.day, c.want.day);
        EXPECT_EQ(t.dayOfWeek, c.want.dayOfWeek);
        EXPECT_EQ(t.hour, c.want.hour);
        EXPECT_EQ(t.minute, c.want.minute);
        EXPECT_EQ(t.second, c.want.second);
        EXPECT_EQ(t.hundredths, c.want.hundredths);
    }
}

// Besides dates that do not exist, the list holds near misses of the fixed layout: a blank for the
// T, missing zeros, a trailing Z and a plus sign that a lenient number parser would take. 1979 is
// refused because DOS dates begin in 1980.
TEST_F(HeadlessTest, BadTimesAreSettingErrorsNamingThem) {
    for (const char* bad :
         {"yesterday", "2024-02-30T00:00:00", "2023-02-29T12:00:00", "2024-03-05T24:00:00", "2024-03-05T09:60:00",
          "2024-03-05T09:05:60", "2024-03-05 09:05:07", "2024-3-5T09:05:07", "2024-03-05T09:05:07Z",
          "1979-12-31T23:59:59", "2024-13-01T00:00:00", "+024-03-05T09:05:07"}) {
        SCOPED_TRACE(bad);
        std::string message = settingError({{"KHOSOP_TIME", bad}});
        EXPECT_NE(message.find("KHOSOP_TIME"), std::string::npos) << message;
        EXPECT_NE(message.find(bad), std::string::npos) << message;
    }
}

// An entry reads operation, name, code, drive and optional flags, parted by colons; flags left out
// count as 0. A blank after the comma is allowed.
TEST_F(HeadlessTest, EachFaultTakesEffectOnceInOrder) {
    auto h =
        make({{"KHOSOP_FAULTS", "create:DUMMY.FIL:0:1, open:test1.tst:2:2:26,open:TEST1.TST:12:0,read:A.TST:11:2"}});
    // The assertion leaves just this lambda when there is no fault, which keeps the lines below
    // from reading an empty optional; the test itself goes on.
    auto expectFault = [](std::optional<host::Fault> f, uint8_t code, uint8_t drive, uint8_t flags) {
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->code, code);
        EXPECT_EQ(f->drive, drive);
        EXPECT_EQ(f->flags, flags);
    };
    // Another operation on the name, or another name, takes nothing.
    EXPECT_FALSE(h->takeFault(host::FileOperation::Open, "DUMMY.FIL"));
    EXPECT_FALSE(h->takeFault(host::FileOperation::Open, "TEST2.TST"));
    expectFault(h->takeFault(host::FileOperation::Create, "dummy.fil"), 0, 1, 0);
    EXPECT_FALSE(h->takeFault(host::FileOperation::Create, "DUMMY.FIL"));
    // The name is matched without regard to case, in any directory.
    expectFault(h->takeFault(host::FileOperation::Open, "C:\\Test1.Tst"), 2, 2, 26);
    // Two entries name this file, and they come out in the order of the setting: code 2 first,
    // then code 12.
    expectFault(h->takeFault(host::FileOperation::Open, "TEST1.TST"), 12, 0, 0);
    EXPECT_FALSE(h->takeFault(host::FileOperation::Open, "TEST1.TST"));
    // The whole file name must match: A.TST is also the tail of AA.TST, yet its fault stays for
    // the read below.
    EXPECT_FALSE(h->takeFault(host::FileOperation::Read, "AA.TST"));
    expectFault(h->takeFault(host::FileOperation::Read, "a.tst"), 11, 2, 0);
}

// A write is the file service's: the name is the file's in its folder.
TEST_F(HeadlessTest, WriteFaultsNameTheFileTheServicePutsIntoAFolder) {
    auto h = make({{"KHOSOP_FAULTS", "write:RESULTS\\R.CSV:0:1,write:x_20240305-090507.csv:10:2:57"}});
    EXPECT_FALSE(h->takeFault(host::FileOperation::Create, "RESULTS\\R.CSV"));
    // An entry that names a folder holds for that folder, so the same file name under PENDING
    // leaves the fault in place.
    EXPECT_FALSE(h->takeFault(host::FileOperation::Write, "PENDING\\R.CSV"));
    std::optional<host::Fault> f = h->takeFault(host::FileOperation::Write, "results\\r.csv");
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->code, 0);
    EXPECT_EQ(f->drive, 1);
    // The second entry has no folder and so matches under this path, where both kinds of slash
    // part the names.
    f = h->takeFault(host::FileOperation::Write, "/mnt/share/RESULTS\\X_20240305-090507.CSV");
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->code, 10);
    EXPECT_EQ(f->flags, 57);
    EXPECT_FALSE(h->takeFault(host::FileOperation::Write, "x_20240305-090507.csv"));
}

// Codes 106 and 255 fit in a byte and are refused all the same, while 256 and the flags 300 do not
// fit. The operation must be in small letters, although file names match in either case.
TEST_F(HeadlessTest, BadFaultEntriesAreSettingErrorsNamingThem) {
    for (const char* bad : {"erase:X.TST:0:1", "open::0:1", "open:X.TST:256:1", "open:X.TST:106:2", "open:X.TST:255:2",
                            "open:X.TST:zz:1", "open:X.TST:0", "open:X.TST:0:1:2:3", "open:X.TST:0:1:-1",
                            "open:X.TST:0:A", "OPEN:X.TST:0:1", "open:X.TST:0:1:300", ""}) {
        SCOPED_TRACE(bad);
        std::string message = settingError({{"KHOSOP_FAULTS", std::string("read:Y.TST:2:2,") + bad}});
        EXPECT_NE(message.find("KHOSOP_FAULTS"), std::string::npos) << message;
        // The quotes make the match exact. Without them open:X.TST:0 would also be found in a
        // message that named a longer entry.
        EXPECT_NE(message.find(std::string("\"") + bad + "\""), std::string::npos) << message;
    }
}

// The limit must be digits and nothing else, so even the blank after 10 is refused, and a number
// too large for 64 bits is an error and is not cut down.
TEST_F(HeadlessTest, BadIdleLimitsAreSettingErrors) {
    for (const char* bad : {"many", "-1", "1.5", "10 ", "99999999999999999999999"}) {
        SCOPED_TRACE(bad);
        std::string message = settingError({{"KHOSOP_IDLE_MS", bad}});
        EXPECT_NE(message.find("KHOSOP_IDLE_MS"), std::string::npos) << message;
        EXPECT_NE(message.find(bad), std::string::npos) << message;
    }
}

// After the script has run out, the idle limit counts only polls that find no
// key; the script's own waits and the program's waits do not count.
TEST_F(HeadlessTest, PollingPastTheIdleLimitEndsTheRunWithStatus75) {
    auto h = make({{"KHOSOP_KEYS", "a wait:10"}, {"KHOSOP_IDLE_MS", "3"}});
    EXPECT_EQ(h->readKey().ch, 'a');
    // These ten polls use up wait:10. If they counted as idle, the limit of 3 would end the run in
    // the middle of this loop.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(h->keyWaiting()) << "waiting " << i;
    h->waitMs(100000);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(h->keyWaiting()) << "idle " << i;
    testing::internal::CaptureStderr();
    try {
        // With a limit of 3, three idle polls pass and the fourth throws. The failure on the next
        // line is reached just when it does not.
        h->keyWaiting();
        ADD_FAILURE() << "the run went on";
    } catch (const dos::ProgramExit& e) {
        EXPECT_EQ(e.status, 75);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("key script ended"), std::string::npos);
}

TEST_F(HeadlessTest, ReadingAKeyPastTheScriptEndsTheRunWithStatus75) {
    // The last script ends in a wait with no key behind it; a blocking read must end the run there
    // too and not wait for a key that cannot come.
    for (const char* script : {"", "x", "x wait:5"}) {
        SCOPED_TRACE(script);
        auto h = make({{"KHOSOP_KEYS", script}, {"KHOSOP_IDLE_MS", "0"}});
        if (*script) {
            EXPECT_EQ(h->readKey().ch, 'x');
        }
        testing::internal::CaptureStderr();
        try {
            h->readKey();
            ADD_FAILURE() << "the run went on";
        } catch (const dos::ProgramExit& e) {
            EXPECT_EQ(e.status, 75);
        }
        EXPECT_NE(testing::internal::GetCapturedStderr().find("key script ended"), std::string::npos);
    }
}

TEST_F(HeadlessTest, ToneLogHoldsEachChangeWithItsVirtualTime) {
    std::filesystem::path log = scratchDir("headless_tones") / "tones.txt";
    // The script's wait of 106 ms lets one empty poll add the last millisecond: 5 and 100 from
    // waitMs, then 1 from the poll.
    auto h = make({{"KHOSOP_TONES", log.string()}, {"KHOSOP_KEYS", "wait:106 k"}});
    h->tone(0);  // already silent: no change
    h->waitMs(5);
    h->tone(440);
    h->tone(440);
    h->waitMs(100);
    h->tone(1500);
    EXPECT_FALSE(h->keyWaiting());
    // A poll that finds a key takes no time, so the tone change after it is still logged at 106.
    EXPECT_TRUE(h->keyWaiting());
    h->tone(0);
    h->tone(0);
    h->tone(1500);
    // The log is read after finish. The last tone is still sounding then, and finish adds no
    // closing line for it.
    h->finish(0);
    EXPECT_EQ(readFile(log), "5 440\n105 1500\n106 0\n106 1500\n");
}

TEST_F(HeadlessTest, AToneLogThatCannotBeWrittenIsASettingError) {
    std::string message = settingError({{"KHOSOP_TONES", "/nonexistent-dir/tones.txt"}});
    EXPECT_NE(message.find("KHOSOP_TONES"), std::string::npos) << message;
}

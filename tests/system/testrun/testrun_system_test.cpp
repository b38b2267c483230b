// Whole attempts through the real program and the headless host: key
// scripts, screenshots at known pixels, and the report's texts compared
// with the same texts drawn here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "graph.h"
#include "support/graph_fixture.h"
#include "support/png_read.h"
#include "support/run_program.h"
#include "testrun/question_screen.h"
#include "testrun/report.h"
#include "ui/charset.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/panels.h"

namespace fs = std::filesystem;

namespace {

// A question of four options A..D with its key line.
std::string question(const std::string& text, char key) { return questionRecord(text, 4, std::string_view(&key, 1)); }

// Keys B, A, C, D.
std::string fourQuestions() {
    return question("Question one", 'B') + question("Question two", 'A') + question("Question three", 'C') +
           question("Question four", 'D');
}

class Attempt : public ::testing::TestWithParam<bool> {
protected:
    fs::path dir;
    bool hercules() const { return GetParam(); }
    int ox() const { return hercules() ? 40 : 0; }  // layout x 0 on the screen

    void SetUp() override { startTestGraphics(hercules()); }

    void prepare(const std::string& name, const std::string& test) {
        dir = scratchDir(name + (hercules() ? "_mono" : "_colour"));
        writeFile(dir / "TITLE2.FIG", blankTitlePicture());
        writeFile(dir / "TEST1.TST", test);
    }
    std::string shot(const std::string& name) const { return "shot:" + (dir / (name + ".png")).string(); }
    Png png(const std::string& name) const { return readPng(dir / (name + ".png")); }

    // The first key ends the opening tune; Enter at the menu starts the test.
    RunResult run(const std::string& keys, std::map<std::string, std::string> env = {}) {
        env["KHOSOP_KEYS"] = "Esc " + keys;
        env["KHOSOP_ADAPTER"] = hercules() ? "hercules" : "vga";
        return runKhosop(dir, env);
    }

    uint8_t at(const Png& p, int x, int y) const { return p.at(x + ox(), y); }
    uint8_t shown(uint8_t colour) const { return hercules() && colour != 0 ? 15 : colour; }

    // The highlight stands where its place is shown inverted: mostly white.
    int highlightShown(const Png& p) const {
        int found = -1;
        for (int a = 0; a <= MaxAnswers; ++a) {
            int white = 0, area = 0;
            for (int y = HighlightTop; y <= HighlightBottom; ++y)
                for (int x = answerMarkLeft[a]; x <= answerMarkRight[a]; ++x, ++area) white += at(p, x, y) == 15;
            if (white * 2 > area) found = found < 0 ? a : -2;
        }
        return found;
    }

    // Pixels of one colour in a layout region of a screenshot ...
    std::vector<bool> inkOf(const Png& p, int x1, int y1, int x2, int y2, uint8_t colour) const {
        std::vector<bool> v;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) v.push_back(at(p, x, y) == shown(colour));
        return v;
    }
    // ... and of the same texts drawn here on a face of one colour.
    std::vector<bool> drawn(int x1, int y1, int x2, int y2, uint8_t colour, uint8_t face,
                            const std::function<void()>& draw) const {
        clearView();
        graph::SetFillStyle(graph::SolidFill, face);
        graph::Bar(0, 0, 639, 347);
        setDrawColour(colour);
        draw();
        std::vector<bool> v;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) v.push_back(layoutPixel(0, x, y) == shown(colour));
        return v;
    }

    // The question number at the right of the header bar (black on colour 3).
    int questionShown(const Png& p) const {
        for (int n = 1; n <= 50; ++n) {
            FixedString<20> text(countLabel);
            text.appendNumber(n);
            auto expected = drawn(566, 6, 630, 31, 0, shown(3), [&] { drawText(570, 14, text); });
            if (inkOf(p, 566, 6, 630, 31, 0) == expected) return n;
        }
        return 0;
    }

    bool leaveBoxShown(const Png& p) const {
        // The left end of the box's title bar, left of its centred text.
        for (int y = 123; y <= 147; ++y)
            for (int x = 184; x <= 230; ++x)
                if (at(p, x, y) != shown(14)) return false;
        return true;
    }

    // The report's panel: face 7, black inside on the monochrome adapter.
    uint8_t reportFace() const { return hercules() ? 0 : 7; }

    // The report: the count line, the time line and the two values.
    void expectReport(const Png& p, int count, int right, const std::string& percentage, int band) const {
        FixedString<60> counts(thai("ข้อสอบ "));
        counts.appendNumber(count);
        counts.append(thai(" ข้อ ตอบถูก "));
        counts.appendNumber(right);
        counts.append(thai(" ข้อ"));
        // The counts, and nothing of them spilled into the time line.
        EXPECT_EQ(inkOf(p, 104, 54, 315, 78, 5),
                  drawn(104, 54, 315, 78, 5, reportFace(), [&] { drawText(120, 62, counts); }))
            << count << " questions, " << right << " right";
        EXPECT_EQ(inkOf(p, 466, 54, 536, 102, 5), drawn(466, 54, 536, 102, 5, reportFace(),
                                                        [&] {
                                                            drawText(470, 62, percentage.c_str());
                                                            drawText(470, 88, gradeWords[band]);
                                                        }))
            << percentage << " %, band " << band;
    }
    // The time line's pixels, to compare two reports.
    std::vector<bool> timeLine(const Png& p) const { return inkOf(p, 104, 79, 315, 102, 5); }
    std::vector<bool> timeLineOf(TextView line) const {
        return drawn(104, 79, 315, 102, 5, reportFace(), [&] { drawText(120, 88, line); });
    }
};

TEST_P(Attempt, AnswersAreKeptWhenMovingBackAndForth) {
    prepare("kept", fourQuestions());
    std::string keys = "Enter Right Right Enter " + shot("q2_new") + " Right PgUp " + shot("q1_back") + " PgDn " +
                       shot("q2_back") + " Enter " + shot("q3") + " Left End " + shot("q4") + " Home " +
                       shot("q1_home") + " Ctrl-C y " + shot("report") + " Enter Esc Esc";
    RunResult r = run(keys);
    ASSERT_EQ(r.status, 0) << r.err;
    struct Seen {
        const char* shot;
        int question, highlight;
    } seen[] = {{"q2_new", 2, 0}, {"q1_back", 1, 2}, {"q2_back", 2, 1}, {"q3", 3, 0}, {"q4", 4, 0}, {"q1_home", 1, 2}};
    for (auto s : seen) {
        SCOPED_TRACE(s.shot);
        Png p = png(s.shot);
        EXPECT_EQ(questionShown(p), s.question);
        EXPECT_EQ(highlightShown(p), s.highlight);
    }
    // Q1 B right, Q2 A right, Q3 D wrong (key C), Q4 unanswered: 2 of 4.
    expectReport(png("report"), 4, 2, "50", 5);
}

TEST_P(Attempt, LeaveConfirmationTakesOnlyNAndY) {
    prepare("leave", fourQuestions());
    std::string keys = "Enter PgDn Right Right Right Ctrl-C " + shot("box") + " x Esc Enter Space " + shot("still") +
                       " n " + shot("back") + " Left Ctrl-C N " + shot("back_again") + " Ctrl-C Y " + shot("report") +
                       " Enter Esc Esc";
    RunResult r = run(keys);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(leaveBoxShown(png("box")));
    EXPECT_TRUE(leaveBoxShown(png("still")));
    Png back = png("back"), again = png("back_again");
    EXPECT_FALSE(leaveBoxShown(back));
    EXPECT_EQ(questionShown(back), 2);
    EXPECT_EQ(highlightShown(back), 3);
    EXPECT_EQ(questionShown(again), 2);
    EXPECT_EQ(highlightShown(again), 2);
    // Only question 2 answered, with its key A: it was answered B, so nothing is right.
    expectReport(png("report"), 4, 0, "0", 5);
}

TEST_P(Attempt, NextWrapsFromTheLastAndTheFirstStaysFirst) {
    prepare("bounds", fourQuestions());
    std::string keys = "Enter PgUp " + shot("pgup") + " Home " + shot("home") + " End " + shot("end") + " PgDn " +
                       shot("pgdn_last") + " End Enter " + shot("enter_last") + " Enter " + shot("enter_first") +
                       " Ctrl-C y Enter Esc Esc";
    RunResult r = run(keys);
    ASSERT_EQ(r.status, 0) << r.err;
    struct Seen {
        const char* shot;
        int question;
    } seen[] = {{"pgup", 1}, {"home", 1}, {"end", 4}, {"pgdn_last", 1}, {"enter_last", 1}, {"enter_first", 2}};
    for (auto s : seen) EXPECT_EQ(questionShown(png(s.shot)), s.question) << s.shot;
}

TEST_P(Attempt, OneQuestionTestStaysOnItsQuestion) {
    prepare("one", question("The only question", 'A'));
    std::string keys = "Enter Right PgDn " + shot("next") + " PgUp " + shot("previous") + " Home " + shot("first") +
                       " End " + shot("last") + " Enter " + shot("enter") + " Ctrl-C y " + shot("report") +
                       " Enter Esc Esc";
    RunResult r = run(keys);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* s : {"next", "previous", "first", "last", "enter"}) {
        Png p = png(s);
        EXPECT_EQ(questionShown(p), 1) << s;
        EXPECT_EQ(highlightShown(p), 1) << s;
    }
    expectReport(png("report"), 1, 1, "100", 1);
}

TEST_P(Attempt, SecondRunStartsWithEveryAnswerCleared) {
    prepare("second", fourQuestions());
    std::string keys = "Enter Right Right Enter Right Ctrl-C y " + shot("first_report") + " Enter Enter " +
                       shot("again_q1") + " PgDn " + shot("again_q2") + " Ctrl-C y " + shot("second_report") +
                       " Enter Esc Esc";
    RunResult r = run(keys);
    ASSERT_EQ(r.status, 0) << r.err;
    expectReport(png("first_report"), 4, 2, "50", 5);
    Png q1 = png("again_q1"), q2 = png("again_q2");
    EXPECT_EQ(questionShown(q1), 1);
    EXPECT_EQ(highlightShown(q1), 0);
    EXPECT_EQ(questionShown(q2), 2);
    EXPECT_EQ(highlightShown(q2), 0);
    expectReport(png("second_report"), 4, 0, "0", 5);
}

TEST_P(Attempt, KeyLineNamingNoAnswerIsNeverRight) {
    // Question 2's key line begins with a blank; question 3's with "x".
    prepare("nokey", question("Question one", 'A') + question("Question two", ' ') + question("Question three", 'x'));
    // Q1 right with A; Q2 left unanswered, Q3 answered 1: neither inherits Q1's key.
    RunResult r = run("Enter Right Enter Enter Right Ctrl-C y " + shot("report") + " Enter Esc Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    expectReport(png("report"), 3, 1, "33", 5);
}

TEST_P(Attempt, TimeAcrossMidnightIsTheTimeSpent) {
    prepare("midnight", fourQuestions());
    const std::string keys = "Enter wait:95000 Ctrl-C y " + shot("report") + " Enter Esc Esc";
    ASSERT_EQ(run(keys, {{"KHOSOP_TIME", "2024-03-05T12:00:00"}}).status, 0);
    auto atNoon = timeLine(png("report"));
    ASSERT_EQ(run(keys, {{"KHOSOP_TIME", "2024-03-05T23:59:30"}}).status, 0);
    auto acrossMidnight = timeLine(png("report"));
    EXPECT_EQ(acrossMidnight, atNoon);
    // About 93 seconds after the 2-second notice, in whole seconds of the clock.
    bool known = false;
    for (int s = 90; s <= 96 && !known; ++s) {
        FixedString<60> line(thai("ใช้เวลา 1 นาที "));
        line.appendNumber(s - 60);
        line.append(thai(" วินาที"));
        known = atNoon == timeLineOf(line);
    }
    EXPECT_TRUE(known);
}

TEST_P(Attempt, FileDeletedAfterStartUpGivesTheMissingFileBox) {
    prepare("deleted", fourQuestions());
    // The program stops at the menu writing the first screenshot into a pipe
    // until it is read; then at the second until this test has deleted the file.
    const fs::path pipes[2] = {dir / "first.fifo", dir / "second.fifo"};
    for (const fs::path& f : pipes) ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
    std::promise<void> opened[2];  // this test has opened the pipe to read
    std::future<void> openedSeen[2] = {opened[0].get_future(), opened[1].get_future()};
    RunResult r;
    std::thread program([&] {
        r = run("shot:" + pipes[0].string() + " shot:" + pipes[1].string() + " Enter " + shot("box") + " Esc x Enter " +
                shot("menu") + " Esc Esc");
        // Should the program have ended early, the pipes must not keep this
        // test waiting: each in turn has a writer (an open that never
        // blocks) until this test has opened it, and then reads its end.
        for (int i = 0; i < 2; ++i) {
            const int fd = open(pipes[i].c_str(), O_RDWR | O_NONBLOCK);
            openedSeen[i].wait();
            if (fd >= 0) close(fd);
        }
    });
    auto drain = [&](int i) {
        int fd = open(pipes[i].c_str(), O_RDONLY);
        opened[i].set_value();
        char buffer[4096];
        while (fd >= 0 && read(fd, buffer, sizeof buffer) > 0) {
        }
        if (fd >= 0) close(fd);
    };
    drain(0);
    fs::remove(dir / "TEST1.TST");
    drain(1);
    program.join();
    ASSERT_EQ(r.status, 0) << r.err;
    Png box = png("box");
    // The box's face, colour 2 (black inside the frame on the monochrome adapter).
    int face = 0;
    for (int y = 160; y <= 166; ++y)
        for (int x = 200; x <= 440; ++x) face += at(box, x, y) == (hercules() ? 0 : 2);
    EXPECT_EQ(face, 7 * 241);
    // Esc and x did not close it; Enter went back to the menu, with no test shown.
    EXPECT_EQ(questionShown(png("menu")), 0);
    EXPECT_FALSE(fs::exists(dir / "TEST1.TST"));
}

INSTANTIATE_TEST_SUITE_P(BothAdapters, Attempt, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Hercules" : "Vga"; });

}  // namespace

// khosop-tst results: class records read and checked, every figure and flag
// against numpy and scipy on generated classes, bad input listed and skipped,
// and the page self-contained with every name escaped.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "item_statistics.h"
#include "records.h"
#include "results.h"
#include "sha256.h"
#include "support/run_program.h"
#include "testrun/report.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

const std::string script = std::string(KHOSOP_SOURCE_DIR) + "/tests/tools/tst/results_figures.py";

// Debian's python3, which has numpy and scipy (another python3 earlier on PATH may not).
RunResult python(const fs::path& dir, std::vector<std::string> args) {
    // The script path goes in front, so callers give only the subcommand (class, small or check)
    // and its arguments.
    args.insert(args.begin(), script);
    return runProcess("/usr/bin/python3", dir, args, {});
}

// What one run leaves behind. Report and messages are kept apart because the tests look for
// warnings and errors in err and for figures and notes in out. The status is -1 until runResults
// returns, so it cannot be mistaken for the 0, 1 or 2 the tests expect.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// The command in this process, in English.
Outcome results(const std::vector<std::string>& args, const char* locale = "C") {
    // The 1 overwrites any LC_ALL already set, since the tests compare English messages. The
    // setting outlives this call and holds for the rest of the process.
    setenv("LC_ALL", locale, 1);
    std::ostringstream out, err;
    Outcome r;
    r.status = tst::runResults(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The figures of a generated class as numpy and scipy have them, against what the tool printed and wrote.
void expectNumpyAgrees(const fs::path& dir, const Outcome& run, const std::vector<std::string>& tests) {
    // The script reads the report from a file. The caller must already have run the tool with
    // --csv out/class.csv and --html out/class.html under dir, because those files are passed on
    // by fixed name; class-items.csv is the one the tool writes beside class.csv.
    writeFile(dir / "report.txt", run.out);
    std::vector<std::string> args = {"check", dir.string(), (dir / "report.txt").string(),
                                     (dir / "out" / "class.csv").string(), (dir / "out" / "class-items.csv").string()};
    // With an empty list no test is named to the script, which matches a run of the tool without
    // --test.
    args.insert(args.end(), tests.begin(), tests.end());
    args.insert(args.end(), {"--page", (dir / "out" / "class.html").string()});
    RunResult check = python(dir, args);
    EXPECT_EQ(check.status, 0) << check.out << check.err << "\n--- the tool's report:\n" << run.out << run.err;
}

// Splits a CSV file into rows of fields. A comma inside quotes stays in its field, so a,"b,c"
// gives a and b,c. Quotes are dropped, doubled ones too, and lines are cut before quotes are
// looked at, so this suits only files with no line break inside a field.
std::vector<std::vector<std::string>> readCsv(const fs::path& path) {
    std::string text = readFile(path);
    // rfind with position 0 tests only the start of the text. Left in place, the three-byte mark
    // would become part of the first field of the first row.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : linesOf(text)) {
        // Starting with one empty field keeps fields.back() valid from the first character on, and
        // gives an empty line one empty field.
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (char c : line) {
            if (c == '"') quoted = !quoted;
            else if (c == ',' && !quoted) fields.emplace_back();
            else fields.back() += c;
        }
        rows.push_back(fields);
    }
    return rows;
}

}  // namespace

TEST(Sha256, NistVectors) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqr"
         "stu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // Each message is hashed twice, in one call and through the incremental class, and both must
    // give the published digest.
    for (const Case& c : cases) {
        EXPECT_EQ(tst::hexOf(tst::sha256(c.message)), c.digest) << c.message.substr(0, 20);
        // Fed in uneven pieces, across block boundaries.
        tst::Sha256 h;
        // The steps run 1, 4, 13, 40, 121 and so on, staying between 1 and 127, so the loop always
        // moves on. The fifth piece starts at offset 58 and is 121 long, which crosses the 64-byte
        // block ends at 64 and 128. substr shortens the last piece, and the empty message adds
        // nothing before finish.
        for (std::size_t at = 0, step = 1; at < c.message.size(); at += step, step = step * 3 % 127 + 1)
            h.add(std::string_view(c.message).substr(at, step));
        EXPECT_EQ(tst::hexOf(h.finish()), c.digest) << "in pieces: " << c.message.substr(0, 20);
    }
}

TEST(ResultsFigures, AGeneratedClassAgreesWithNumpyAndScipy) {
    const fs::path dir = scratchDir("results-class");
    RunResult made = python(dir, {"class", dir.string()});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    const std::string test = (dir / "CLASS.TST").string();
    const std::string test2 = (dir / "CLASS2.TST").string();
    const std::string csv = (dir / "out" / "class.csv").string();
    // The outputs go beside the records folder, not into it. The second pass of the loop writes
    // over the files of the first, so each pass must be checked before the next begins.
    fs::create_directories(dir / "out");

    // With the tests, which tell the options shown (idle options), and without.
    for (bool known : {true, false}) {
        SCOPED_TRACE(known ? "with --test" : "without --test");
        std::vector<std::string> args = {"--csv", csv, "--html", (dir / "out" / "class.html").string(),
                                         (dir / "records").string()};
        // The options are put in front so that the records folder stays the last argument.
        if (known) args.insert(args.begin(), {"--test", test, "--test", test2});
        Outcome run = results(args);
        // A duplicate and the changed test are warnings.
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("copy-"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("the same attempt as"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("2 different versions of the test file"), std::string::npos) << run.err;
        expectNumpyAgrees(dir, run, known ? std::vector<std::string>{test, test2} : std::vector<std::string>{});

        // The class was built to raise these flags; numpy has just confirmed the tool's.
        std::map<std::string, std::string> flags;
        // The size test comes first, so row[13] is not read past the end of a shorter row. The
        // test name alone is not enough to pick the rows, as the class has two versions of a test
        // file and a question number could then come up twice; the fourth column narrows it to one
        // group.
        for (const auto& row : readCsv(dir / "out" / "class-items.csv"))
            if (row.size() == 14 && row[1] == "CLASS.TST" && row[3] == "200") flags[row[2]] = row[13];
        // This has to stop the test on failure: flags[...] makes an empty entry for a missing
        // question, and the idle checks below would then pass without --test for the wrong reason.
        ASSERT_EQ(flags.size(), 40u);
        EXPECT_NE(flags["5"].find("key"), std::string::npos) << flags["5"];
        EXPECT_NE(flags["9"].find("hard"), std::string::npos) << flags["9"];
        EXPECT_NE(flags["15"].find("blank"), std::string::npos) << flags["15"];
        EXPECT_NE(flags["20"].find("easy"), std::string::npos) << flags["20"];
        // Idle is expected exactly when the tests were given. Without them the tool cannot tell an
        // option that nobody chose from one that was not offered, so the flag must be absent.
        EXPECT_EQ(flags["12"].find("idle") != std::string::npos, known) << flags["12"];
        EXPECT_EQ(flags["9"].find("idle") != std::string::npos, known) << flags["9"];
    }
}

// Classes at the edge of what the statistics can bear: a single attempt, scores with no spread, a
// single question, and groups of one. The tool has to agree with the script on these too and say
// in a note why a figure is weak or lacking.
TEST(ResultsFigures, SmallClassesAgreeWithNumpyAndScipy) {
    struct Case {
        const char* name;
        int learners, questions;
        const char* mode;
        const char* note;  // in the report, or nullptr
    } cases[] = {
        {"one attempt", 1, 6, "random", "one attempt only"},
        {"two attempts", 2, 6, "random", "the upper and lower groups hold 1 each"},
        {"three attempts", 3, 6, "random", "the upper and lower groups hold 1 each"},
        {"all right", 5, 8, "right", "every attempt has the same score"},
        {"all wrong", 5, 8, "wrong", "every attempt has the same score"},
        {"one question", 7, 1, "random", "one question"},
        {"a larger class", 40, 12, "random", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is part of the folder name because two cases share 5 learners and 8 questions:
        // they become results-small-5right8 and results-small-5wrong8 and do not mix their
        // records.
        const fs::path dir = scratchDir(std::string("results-small-") + std::to_string(c.learners) + c.mode +
                                        std::to_string(c.questions));
        RunResult made = python(dir, {"small", dir.string(), "--learners", std::to_string(c.learners), "--questions",
                                      std::to_string(c.questions), "--mode", c.mode});
        ASSERT_EQ(made.status, 0) << made.out << made.err;
        fs::create_directories(dir / "out");
        Outcome run = results({"--test", (dir / "SMALL.TST").string(), "--csv", (dir / "out" / "class.csv").string(),
                               "--html", (dir / "out" / "class.html").string(), (dir / "records").string()});
        // A note about a small class belongs to the report and is not a warning, so the status
        // stays 0.
        EXPECT_EQ(run.status, 0) << run.err;
        expectNumpyAgrees(dir, run, {(dir / "SMALL.TST").string()});
        // A null note means only that nothing is looked for; it does not assert that the report
        // has no notes.
        if (c.note) {
            EXPECT_NE(run.out.find(std::string("note: ") + c.note), std::string::npos) << run.out;
        }
    }
}

namespace {

// A folder of good records, and the text of one of them split into its two rows.
struct Fixture {
    // dir is the scratch folder, which also holds SMALL.TST; records is the folder inside it that
    // is handed to the tool. Files that must not be read as records go in dir.
    fs::path dir, records;
    std::string header, row;
    // With five questions a row has 27 fields: 12 about the attempt, then a1 to a5 from index 12,
    // k1 to k5 from 17 and s1 to s5 from 22. The tests below change fields by these indexes, so a
    // change of column order or of the number of questions means changing them too.
    std::vector<std::string> fields() const {
        std::vector<std::string> f(1);
        for (char c : row) {
            if (c == ',') f.emplace_back();
            else f.back() += c;
        }
        return f;
    }
    // The reverse of fields(). It adds no quotes, so a value with a comma would shift the columns
    // after it, and a value with a quote goes into the file as it is, which the quote.csv case
    // relies on.
    static std::string join(const std::vector<std::string>& f) {
        std::string s;
        for (std::size_t i = 0; i < f.size(); ++i) s += (i ? "," : "") + f[i];
        return s;
    }
};

// Makes three records of a five-question test. The tests that follow count on this: they look for
// "3 attempts, 5 questions" after adding files of their own.
Fixture goodRecords(const std::string& name) {
    Fixture f;
    f.dir = scratchDir(name);
    RunResult made = python(f.dir, {"small", f.dir.string(), "--learners", "3", "--questions", "5"});
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. A
    // failure is recorded and the function goes on.
    EXPECT_EQ(made.status, 0) << made.out << made.err;
    f.records = f.dir / "records";
    // The first learner's name has no comma, so the row splits at every comma.
    for (const auto& e : fs::directory_iterator(f.records)) {
        std::string text = readFile(e.path());
        if (text.find("สมชาย") == std::string::npos) continue;
        // substr(3) drops the byte order mark, so the header starts with its first column name;
        // record() puts the mark back.
        std::vector<std::string> lines = linesOf(text.substr(3));
        f.header = lines[0];
        f.row = lines[1];
    }
    // An empty row means that the learner was not found. fields() would then give a single field,
    // and the indexes used by the tests would be out of range.
    EXPECT_FALSE(f.row.empty());
    return f;
}

// Builds the bytes of a record file: byte order mark, header line and data row, each line ended by
// CR LF. The cases that cut or extend a record start from this form.
std::string record(const std::string& header, const std::string& row) {
    return "\xEF\xBB\xBF" + header + "\r\n" + row + "\r\n";
}

}  // namespace

TEST(ResultsInput, BadRecordsAreListedWithTheirReasonAndTheRestIsReported) {
    Fixture f = goodRecords("results-bad");
    // The bad files lie in a subfolder of the records, so the run also has to go down into folders
    // to find them.
    const fs::path bad = f.records / "bad";
    fs::create_directories(bad);
    // Changes one field and leaves the others as they were, so that each file has one thing wrong
    // and the reason reported can be tied to it.
    auto with = [&](std::size_t field, const std::string& value) {
        std::vector<std::string> v = f.fields();
        v[field] = value;
        return record(f.header, Fixture::join(v));
    };
    // Takes a column out of the header and its value out of the row together. The two still match
    // in length, so the reason must name the missing column and not a difference in the number of
    // fields.
    auto without = [&](const std::string& column) {
        std::vector<std::string> h, v = f.fields();
        std::vector<std::string> names(1);
        for (char c : f.header) {
            if (c == ',') names.emplace_back();
            else names.back() += c;
        }
        std::vector<std::string> keptNames, keptValues;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] != column) keptNames.push_back(names[i]), keptValues.push_back(v[i]);
        return record(Fixture::join(keptNames), Fixture::join(keptValues));
    };
    const std::string good = record(f.header, f.row);
    // For order.csv the header is cut before ",a1,", given ",a2,a1" and taken up again 6
    // characters later, past ",a1,a2", so it reads a2, a1, a3. For name.csv the byte 0xC3 opens a
    // two-byte character, but the "(" after it cannot continue one.
    struct Case {
        const char* file;
        std::string bytes;
        // Only the beginning of the reason is needed, as it is searched for as part of a line. The
        // one for right.csv stops before the recounted number, which depends on the generated
        // answers.
        const char* reason;
    } cases[] = {
        {"version.csv", with(0, "khosop-attempt/2"), "it is of format \"khosop-attempt/2\""},
        {"nostation.csv", without("station"), "column \"station\" is missing"},
        {"fewer-a.csv", without("a3"), "it has 4 a, 5 k and 5 s columns, but questions is 5"},
        {"extra.csv", record(f.header + ",note", f.row + ",x"), "column 28, \"note\", is not a column of a record"},
        {"order.csv",
         record(f.header.substr(0, f.header.find(",a1,")) + ",a2,a1" + f.header.substr(f.header.find(",a1,") + 6),
                f.row),
         "column 13 is \"a2\" where \"a1\" belongs"},
        {"seconds.csv", with(8, "ten"), "seconds is \"ten\": not a whole number of seconds"},
        {"answer.csv", with(12, "x"), "a1 is \"x\": not a number from 0 to 5"},
        {"key.csv", with(17, "7"), "k1 is \"7\": not a number from 1 to 5"},
        {"tenths.csv", with(22, "12"), "s1 is \"12\": not seconds with one decimal"},
        {"started.csv", with(6, "2024-02-30T09:00:00+07:00"), "started is \"2024-02-30T09:00:00+07:00\": not a time"},
        {"sha.csv", with(2, "ABC"), "test_sha256 is \"ABC\": not 64 lower-case hexadecimal digits"},
        {"right.csv", with(9, "5"), "right is 5, but its answers and keys give"},
        {"name.csv", with(4, "\xC3\x28name"), "learner is not UTF-8 (byte 0xC3 at byte 1)"},
        {"torn.csv", good.substr(0, good.size() * 2 / 3), "torn: its data row has no line end"},
        {"header-only.csv", "\xEF\xBB\xBF" + f.header + "\r\n", "torn: it has the header and no data row"},
        {"two-rows.csv", good + f.row + "\r\n", "it has more than one data row"},
        {"foreign.csv", "name,score\r\nsomchai,12\r\n", "not a class record"},
        {"empty.csv", "", "the file is empty"},
        {"quote.csv", with(4, "so\"mchai"), "line 2: a quote inside a field"},
    };
    for (const Case& c : cases) writeFile(bad / c.file, c.bytes);
    // The same attempt twice; a hidden half-written record, which is the program's and not read.
    writeFile(bad / "again.csv", good);
    writeFile(bad / ".KHOSOP_tmp.csv", good.substr(0, 40));
    // Cannot be read: a link to nothing, a pipe; and a link back up the tree.
    fs::create_symlink(bad / "gone.csv.target", bad / "gone.csv");
    // Opening a pipe for reading normally waits for a writer, and there is none here. The tool has
    // to see that it is not a regular file before it opens it, or the test would hang.
    ASSERT_EQ(mkfifo((bad / "pipe.csv").c_str(), 0644), 0);
    fs::create_symlink(f.records, bad / "up");

    Outcome run = results({f.records.string()});
    // Records left out are warnings and would give 1; the files that cannot be read are errors and
    // raise the status to 2.
    EXPECT_EQ(run.status, 2) << run.err;
    for (const Case& c : cases) {
        // The path and the reason are matched as one string, so the right reason given for another
        // file does not pass.
        const std::string line = (bad / c.file).string() + ": warning: left out: " + c.reason;
        EXPECT_NE(run.err.find(line), std::string::npos) << c.file << "\n" << run.err;
    }
    EXPECT_NE(run.err.find((bad / "again.csv").string() + ": warning: the same attempt as "), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find(".KHOSOP_tmp"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find((bad / "gone.csv").string() + ": error: cannot be read: No such file"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find((bad / "pipe.csv").string() + ": error: cannot be read: it is not a regular file"),
              std::string::npos)
        << run.err;
    // The link leads back to the folder that holds bad. Without a memory of folders already read,
    // the walk would go round through bad/up/bad/up.
    EXPECT_NE(run.err.find((bad / "up").string() + ": warning: a folder already read"), std::string::npos) << run.err;
    // The three good attempts are reported, each once.
    EXPECT_NE(run.out.find("3 attempts, 5 questions"), std::string::npos) << run.out;
    // The number left out is that of the cases alone, 19. The duplicate is counted separately, and
    // the broken link, the pipe and the hidden file must not be added to it.
    EXPECT_NE(run.out.find("1 duplicate counted once; " + std::to_string(std::size(cases)) + " files left out"),
              std::string::npos)
        << run.out;
}

// A key line that names no answer is written as an empty k: the record is
// read, and nobody is right on that question, not even those who left it blank.
TEST(ResultsInput, AnEmptyKeyIsAQuestionNobodyGetsRight) {
    Fixture f = goodRecords("results-empty-key");
    std::vector<std::string> v = f.fields();
    // All five answers become 0, which is how a blank is recorded. right, percent and grade are
    // then set to match, as a record whose totals disagree with its answers is left out.
    for (std::size_t a = 12; a < 17; ++a) v[a] = "0";
    v[17] = "";
    v[9] = "0", v[10] = "0", v[11] = "5";  // right, percent, grade of five blanks
    tst::Attempt attempt;
    tst::RecordProblem problem;
    ASSERT_TRUE(tst::readRecord(record(f.header, Fixture::join(v)), attempt, problem))
        << problem.text(tst::Language::English);
    // The empty key reads as 0, the same number as a blank answer. A plain comparison of answer
    // and key would therefore count both attempts below as right on question 1.
    EXPECT_EQ(attempt.keys[0], 0);
    tst::ItemStatistics stats(attempt.keys, {});
    stats.add(attempt.answers, attempt.seconds, attempt.finished, attempt.grade, tst::sha256("one"));
    stats.add(attempt.answers, attempt.seconds, attempt.finished + 1, attempt.grade, tst::sha256("two"));
    const tst::GroupFigures figures = stats.figures();
    EXPECT_EQ(figures.items[0].right, 0);
    EXPECT_EQ(figures.items[0].facility, 0.0);
    // Both attempts have the same score, so there is no spread to divide by. An exact comparison
    // with 0.0 also fails on NaN, so a division of zero by zero would show here.
    EXPECT_EQ(figures.items[0].discrimination, 0.0);
}

TEST(ResultsInput, RecordsAreCheckedAgainstTheTestGiven) {
    Fixture f = goodRecords("results-against-test");
    const std::string test = (f.dir / "SMALL.TST").string();
    // Another key for question 1, with right, percent and grade to match, so that the record is whole in itself.
    std::vector<std::string> v = f.fields();
    const std::string key = v[17];
    // Stays within the keys 1 to 5 and always differs from the old one: 1 becomes 2, and anything
    // else becomes 1.
    v[17] = key == "1" ? "2" : "1";
    int right = 0;
    // Recounts right against the changed keys, comparing a1 with k1 at 12 and 17, and so on. A
    // blank is "0" and matches no key from 1 to 5.
    for (std::size_t q = 0; q < 5; ++q) right += v[12 + q] == v[17 + q];
    const int16_t percent = percentageOf(5, static_cast<int16_t>(right));
    v[9] = std::to_string(right);
    v[10] = std::to_string(percent);
    v[11] = std::to_string(gradeBand(percent));
    writeFile(f.records / "rekeyed.csv", record(f.header, Fixture::join(v)));
    // A test that is not the one the records were made with.
    std::string other = readFile(test);
    // Changing the case of one letter is enough to give the file another SHA-256, so it no longer
    // belongs to any of the records.
    other[0] = other[0] == 'Q' ? 'q' : 'Q';
    writeFile(f.dir / "OTHER.TST", other);

    // With the test given, the changed key is held against the test file; without it, against the
    // other records of the same test. In the last case a test that fits no record is an error.
    struct Case {
        std::vector<std::string> tests;
        int status;
        std::string message;
    } cases[] = {
        {{test},
         1,
         "rekeyed.csv: warning: left out: its key of question 1 is " + v[17] + ", but " + test + " gives " + key},
        {{},
         1,
         "rekeyed.csv: warning: left out: its questions or keys differ from those of the other records of SMALL.TST"},
        {{test, (f.dir / "OTHER.TST").string()},
         2,
         (f.dir / "OTHER.TST").string() + ": error: its SHA-256 " + tst::hexOf(tst::sha256(other)) +
             " is the test_sha256 of no record read"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args;
        for (const std::string& t : c.tests) args.insert(args.end(), {"--test", t});
        args.push_back(f.records.string());
        Outcome run = results(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The rekeyed record would be a fourth attempt. The count of 3 shows that it is left out,
        // and that the report is still printed when the status is 2.
        EXPECT_NE(run.out.find("3 attempts, 5 questions"), std::string::npos) << run.out;
    }
}

TEST(ResultsOutput, WhatTheReportWritesIsNeverReadAsRecords) {
    Fixture f = goodRecords("results-own-output");
    const std::string csv = (f.records / "class.csv").string();
    const std::string html = (f.records / "class.html").string();
    // The first pass writes its outputs into the records folder, and the second finds them there.
    // Both must count 3 files read and end with status 0, so the outputs are passed over without a
    // warning.
    for (int i = 0; i < 2; ++i) {
        Outcome run = results({"--csv", csv, "--html", html, f.records.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("3 files read: 3 attempts in 1 group;"), std::string::npos) << run.out;
    }
    EXPECT_TRUE(fs::exists(f.records / "class-items.csv"));
    // Outputs that would replace an input, or each other, are refused before anything is written.
    Outcome same = results({"--csv", csv, "--html", csv, f.records.string()});
    EXPECT_EQ(same.status, 2);
    Outcome onTest = results(
        {"--test", (f.dir / "SMALL.TST").string(), "--html", (f.dir / "SMALL.TST").string(), f.records.string()});
    EXPECT_EQ(onTest.status, 2);
    // The first nine bytes show that the refused run did not write the page over the test file.
    EXPECT_EQ(readFile(f.dir / "SMALL.TST").substr(0, 9), "Question ");
}

namespace {

// Decodes base64 by gathering 6 bits for each character and giving out a byte whenever 8 or more
// are held. For "TWFu", T is 19 and W is 22: together 12 bits, 1238, whose upper 8 are 77, the
// letter M, with 4 bits left over.
std::string unbase64(std::string_view s) {
    std::string out;
    uint32_t bits = 0;
    int have = 0;
    for (char c : s) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        // The padding sign "=" ends the data, and so does any other character outside the
        // alphabet. A damaged string therefore comes out short and fails the comparison with the
        // preview file.
        if (v < 0) break;
        bits = bits << 6 | static_cast<uint32_t>(v);
        // After a byte is taken, have is 4, 2 or 0. Bits already used stay in the upper part of
        // bits and are removed by the mask or shifted out, which is harmless as bits is unsigned.
        if ((have += 6) >= 8) out += static_cast<char>(bits >> (have -= 8) & 0xFF);
    }
    return out;
}

}  // namespace

TEST(ResultsPage, SelfContainedWithEveryNameEscapedAndTheQuestionsAsTheProgramDrawsThem) {
    Fixture f = goodRecords("results-page");
    std::vector<std::string> v = f.fields();
    // Neither text has a comma or a double quote, since join() would not quote them. The new name
    // also makes this a separate attempt, so the run ends with 0 and no duplicate warning.
    v[4] = "<script>alert(1)</script> & 'x'";
    v[5] = "<img src=x onerror=alert(2)>";
    writeFile(f.records / "hostile.csv", record(f.header, Fixture::join(v)));
    const fs::path page = f.dir / "class.html";
    const std::string test = (f.dir / "SMALL.TST").string();
    Outcome run = results({"--test", test, "--html", page.string(), f.records.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string html = readFile(page);

    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &#39;x&#39;"), std::string::npos);
    EXPECT_NE(html.find("&lt;img src=x onerror=alert(2)&gt;"), std::string::npos);
    std::string lower = html;
    // Lower case lets one search find a tag however it is written. The cast to unsigned char is
    // needed because tolower is undefined for negative values, which the bytes of Thai text can be
    // where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("<script"), std::string::npos);
    // Searches for the unquoted src of the name put in above, as the page has pictures of its own.
    EXPECT_EQ(lower.find("<img src=x"), std::string::npos);
    // Nothing from outside the file: every src is data, no link leaves the page, no style loads anything.
    for (const char* outside : {"http:", "https:", "url(", "@import", "<link", "<iframe", "<object"})
        EXPECT_EQ(lower.find(outside), std::string::npos) << outside;
    std::vector<std::string> pictures;
    for (std::size_t at = html.find(" src=\""); at != std::string::npos; at = html.find(" src=\"", at + 1)) {
        const std::string prefix = "data:image/png;base64,";
        // at + 6 is the first character after the opening quote. The test stops on any other kind
        // of source, since the decoding below starts right after this prefix.
        ASSERT_EQ(html.compare(at + 6, prefix.size(), prefix), 0) << html.substr(at, 60);
        const std::size_t from = at + 6 + prefix.size();
        pictures.push_back(unbase64(std::string_view(html).substr(from, html.find('"', from) - from)));
    }
    for (std::size_t at = html.find(" href=\""); at != std::string::npos; at = html.find(" href=\"", at + 1))
        EXPECT_EQ(html[at + 7], '#') << html.substr(at, 60);

    // The pictures are those preview draws of the same test, byte for byte.
    const fs::path shown = f.dir / "preview";
    ToolResult preview = runTst({"preview", test, shown.string()});
    ASSERT_EQ(preview.status, 0) << preview.err;
    // One picture for each of the five questions, checked before they are used by index. The
    // comparison takes them in page order, so the page must show the questions in the order of the
    // test.
    ASSERT_EQ(pictures.size(), 5u);
    for (std::size_t q = 0; q < pictures.size(); ++q) {
        const std::string name = std::string("q0") + std::to_string(q + 1) + ".png";
        EXPECT_EQ(pictures[q], readFile(shown / name)) << name;
    }
}

namespace {

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // r g b, row after row
    // Three bytes for each pixel with no padding between rows: at width 10, the pixel x 2, y 1
    // starts at byte 36. The caller must keep x and y within the picture.
    const uint8_t* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// Any PNG as 8-bit RGB.
bool readRgb(const fs::path& path, Rgb& out) {
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set after the begin call, which fills in the file's own format, and before PNG_IMAGE_SIZE,
    // which works out the buffer from the format asked for.
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

// Where `part` stands in `whole` pixel for pixel, or {-1, -1}.
std::pair<int, int> find(const Rgb& whole, const Rgb& part) {
    // Tries each position from the top, left to right, and returns the first match. With <= a part
    // as large as the whole is still tried at 0, 0; a larger one is never tried and gives -1, -1.
    for (int y = 0; y + part.height <= whole.height; ++y)
        for (int x = 0; x + part.width <= whole.width; ++x) {
            bool same = true;
            // Compares a row at a time and stops at the first row that differs, which keeps the
            // search through a tall screenshot bearable.
            for (int py = 0; same && py < part.height; ++py)
                same = std::equal(part.at(0, py), part.at(0, py) + 3 * part.width, whole.at(x, y + py));
            if (same) return {x, y};
        }
    return {-1, -1};
}

// Returns the path of the first executable found, or an empty string, on which the test below is
// skipped and not failed.
std::string chromium() {
    for (const char* name : {"chromium", "chromium-browser"})
        for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/snap/bin/"})
            if (access((std::string(dir) + name).c_str(), X_OK) == 0) return std::string(dir) + name;
    return {};
}

}  // namespace

// The page as Chromium shows it: the question's picture drawn at its own size,
// pixel for pixel the program's screen.  Needs Debian's chromium (make web-deps).
TEST(ResultsPage, ChromiumShowsTheQuestionPicturesPixelForPixel) {
    const std::string browser = chromium();
    if (browser.empty()) GTEST_SKIP() << "chromium is not installed";
    Fixture f = goodRecords("results-chromium");
    const std::string test = (f.dir / "SMALL.TST").string();
    const fs::path page = f.dir / "class.html";
    Outcome run = results({"--test", test, "--html", page.string(), f.records.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ToolResult preview = runTst({"preview", test, (f.dir / "preview").string()});
    ASSERT_EQ(preview.status, 0) << preview.err;

    // The scale factor of 1 makes one page pixel one screenshot pixel, without which an exact
    // match could not be found. The window is 6000 high because the screenshot covers the window
    // and not the whole page. The profile lies in the scratch folder, apart from the user's own.
    std::vector<std::string> args = {"--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--hide-scrollbars",
                                     "--force-device-scale-factor=1",
                                     "--user-data-dir=" + (f.dir / "profile").string(),
                                     "--window-size=1280,6000",
                                     "--screenshot=" + (f.dir / "shot.png").string(),
                                     "file://" + page.string()};
    if (geteuid() == 0) args.insert(args.begin(), "--no-sandbox");  // chromium will not start as root without it
    RunResult shot = runProcess(browser, f.dir, args, {});
    ASSERT_EQ(shot.status, 0) << shot.err;
    Rgb screen, picture;
    // Both files must be read before the search: a picture left at 0 by 0 would be found at once
    // at 0, 0 and the test would pass without comparing anything.
    ASSERT_TRUE(readRgb(f.dir / "shot.png", screen));
    ASSERT_TRUE(readRgb(f.dir / "preview" / "q01.png", picture));
    const auto [x, y] = find(screen, picture);
    // x alone is enough, as find() returns -1 for both or for neither.
    EXPECT_GE(x, 0) << "question 1's picture is not in the screenshot as the program draws it";
}

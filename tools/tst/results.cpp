/*
 * Gathers learners' attempt records from files and folders, groups them by the digest of the test
 * they name, and reports on each group as text, CSV and HTML. Control runs from runResults through
 * parseOptions to Reader::run, which loads the tests, checks the outputs, then sends each path
 * through walk, readFile and accept. All steps share one Reader, whose report_ grows as records
 * are accepted. Groups are sorted and their figures computed only after the last path is read,
 * because the lookup tables hold group positions. The text report comes first, then the files.
 */
#include "results.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>

#include "check.h"
#include "encoding.h"
#include "files.h"
#include "preview.h"
#include "records.h"
#include "results_model.h"
#include "sha256.h"

#include "graph.h"
#include "png_writer.h"
#include "shell/shell.h"
#include "testfile/questions.h"
#include "testrun/attempt.h"
#include "testrun/question_screen.h"
#include "ui/display.h"

namespace tst {

namespace fs = std::filesystem;

namespace {

// The key is itself a SHA-256 digest, so its leading bytes are already evenly spread and serve as
// the hash without more mixing. memcpy avoids any alignment demand on the digest's bytes.
struct DigestHash {
    std::size_t operator()(const Digest& d) const {
        std::size_t h = 0;
        std::memcpy(&h, d.data(), sizeof h);
        return h;
    }
};

// An empty csv or html means that output was not asked for; parseOptions refuses an empty value,
// so the two cases cannot be confused.
struct Options {
    std::vector<std::string> tests;
    std::string csv, html;
    std::vector<std::string> paths;
};

// Returns false for an unknown option, a missing or empty value, a repeated --csv or --html, or
// when no path is left at the end. o may then be partly filled.
bool parseOptions(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i past it, so the loop does not see it
        // again as a path. The value is taken as it stands, even when it begins with a dash. A
        // target that already holds something is refused, which is what stops a second --csv.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || !into.empty()) return false;
            into = args[++i];
            return !into.empty();
        };
        if (a == "--test") {
            // A fresh string for each --test keeps the already-filled check in value from refusing
            // a second one, so this option may be repeated.
            std::string t;
            if (!value(t)) return false;
            o.tests.push_back(t);
        } else if (a == "--csv") {
            if (!value(o.csv)) return false;
        } else if (a == "--html") {
            if (!value(o.html)) return false;
        } else if (a == "--") {
            // Whatever follows the double dash is a path, even if it begins with a dash.
            o.paths.insert(o.paths.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone dash has size 1, does not match here, and goes on to be taken as a path.
            return false;
        } else {
            o.paths.push_back(a);
        }
    }
    return !o.paths.empty();
}

// OUT with "-items" before its extension: class.csv, class-items.csv.
std::string itemsPathOf(const std::string& out) {
    fs::path p(out);
    fs::path name = p.filename();
    // Only the last extension is split off: a.b.csv gives a.b-items.csv, and a name without an
    // extension just gets -items at its end.
    std::string items = name.stem().string() + "-items" + name.extension().string();
    return (p.parent_path() / items).string();
}

// A record is a few kilobytes; the tool's bound for any input is kept, and
// the buffer is reused from file to file.
FileOutcome readSmallFile(const char* path, std::string& bytes) {
    // With O_NONBLOCK the open of a named pipe returns at once instead of waiting for a writer,
    // and O_NOCTTY keeps a terminal from becoming the controlling one. The checks below then turn
    // such files away.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return FileOutcome{FileOutcome::Why::System, errno};
    struct stat st {};
    FileOutcome outcome;
    // The type and size are asked of the open descriptor, not of the path, so they belong to the
    // very file that is read below. An outcome left as constructed means success.
    if (fstat(fd, &st) != 0) outcome = FileOutcome{FileOutcome::Why::System, errno};
    else if (S_ISDIR(st.st_mode)) outcome = FileOutcome{FileOutcome::Why::IsDirectory};
    else if (!S_ISREG(st.st_mode)) outcome = FileOutcome{FileOutcome::Why::NotRegular};
    else if (static_cast<std::size_t>(st.st_size) > MaxInputBytes) outcome = FileOutcome{FileOutcome::Why::TooLarge};
    if (!outcome) {
        close(fd);
        return outcome;
    }
    // One byte more than the size tells a file that has grown since.
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        // The buffer is full only if the file outgrew the size fstat gave. It doubles, but never
        // beyond MaxInputBytes + 1; once that much is filled the loop stops, and the extra byte is
        // what proves the file too large after the loop.
        if (have == bytes.size()) {
            if (bytes.size() > MaxInputBytes) break;
            bytes.resize(std::min(bytes.size() * 2, MaxInputBytes + 1));
        }
        ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        // A signal may interrupt the read before any byte arrives; that is no failure, so it has
        // to be tested before the general error case.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            outcome = FileOutcome{FileOutcome::Why::System, errno};
            break;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    close(fd);
    if (outcome && have > MaxInputBytes) outcome = FileOutcome{FileOutcome::Why::TooLarge};
    // Cuts off the spare byte, or empties the buffer on failure so that nothing of a half-read or
    // earlier file is left in it.
    bytes.resize(outcome ? have : 0);
    return outcome;
}

bool endsWithCsv(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    // Folds only the ASCII letters, so the result does not depend on the locale: MARKS.CSV and
    // marks.Csv both match.
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".csv";
}

// Each question of the loaded test drawn as a learner first sees it, as PNG bytes.
bool drawQuestions(KnownTest& test, std::string& why) {
    // If no temporary folder is found, ec takes the error and the path is empty, so the scratch
    // name is then relative to the working directory.
    std::error_code ec;
    std::string scratch = (fs::temp_directory_path(ec) / "khosop-tst-results-XXXXXX").string();
    // mkstemp overwrites the six X's in place, so scratch holds the real name afterwards. Only the
    // name is needed: the descriptor is closed and the picture written and read back by path.
    int fd = mkstemp(scratch.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    close(fd);
    const FixedString<MaxFileName> name = shownName(test.path);
    bool ok = true;
    {
        const PreviewScreen screen(false);
        // Draws from the global questions array, so it must run while the test that loadTest has
        // just checked is still the loaded one. The same scratch file is used again for each
        // question, and the first failure ends the loop with its reason in why.
        for (int q = 1; q <= test.questions && ok; ++q) {
            chosenAnswers[q] = 0;
            drawQuestionFrame(name, static_cast<int16_t>(q));
            drawQuestionScreen(questions[q], static_cast<int16_t>(q));
            ok = host::writeScreenPng(scratch, graph::visibleScreen(), why);
            std::string png;
            if (ok) {
                FileOutcome read = readSmallFile(scratch.c_str(), png);
                ok = static_cast<bool>(read);
                if (!ok) why = describe(read, Language::English);
            }
            // Question q lands at index q - 1. A failed question adds an empty string too;
            // loadTest clears the whole list in that case.
            test.pictures.push_back(std::move(png));
        }
    }
    unlink(scratch.c_str());
    return ok;
}

// Holds the state of one report. It keeps references to the options and the error stream, so both
// must outlive it.
class Reader {
public:
    Reader(const Options& options, std::ostream& err, Language language)
        : options_(options), err_(err), language_(language) {}

    // Meant to be called once per Reader: it sorts the groups, after which the positions in
    // groupOf_ and seen_ no longer fit, and it closes the spool.
    int run(std::ostream& out);

private:
    bool loadTest(const std::string& path);
    void walk(const std::string& path);
    void readFile(const std::string& path);
    void accept(const std::string& path, Attempt& attempt, const Digest& digest);
    void skip(const std::string& path, const std::string& why);
    void unreadable(const std::string& path, const std::string& why);
    bool writeCombined(const std::string& path);
    bool writeItems(const std::string& path);
    bool writePage(const std::string& path);
    bool writeOutput(const std::string& path, const std::string& bytes);
    bool spool(const Attempt& attempt, LearnerRow& row);

    const Options& options_;
    std::ostream& err_;
    Language language_;
    // Only ever rises: warnings go through std::max, and Errors, the highest value, is assigned
    // directly. A later warning therefore cannot hide an earlier error.
    int status_ = Clean;
    // Held through unique_ptr so that a KnownTest keeps its address while the vector grows; the
    // record groups point to these objects.
    std::vector<std::unique_ptr<KnownTest>> tests_;
    std::map<std::string, std::size_t> groupOf_;  // test_sha256 to its place in report_.groups
    // Keyed by the digest of a record file's whole bytes; the value is where the first such file
    // was placed, so that a duplicate can be reported with the name of the first.
    std::unordered_map<Digest, std::pair<uint32_t, uint32_t>, DigestHash> seen_;  // group, row
    std::set<std::pair<dev_t, ino_t>> folders_;  // every folder read, so that no link leads round
    std::set<std::pair<dev_t, ino_t>> outputs_;  // what this report writes is never read as a record
    ResultsReport report_;
    std::string buffer_;
    // Null when no CSV was asked for, and again after a failed write. spool and run both test it,
    // so a null spool means no combined table, not an error by itself.
    std::FILE* spool_ = nullptr;
    // The offset at which the next part will be written, counted here instead of being asked of
    // the stream.
    uint64_t spoolSize_ = 0;
    int widest_ = 0;  // the most questions of any record, for the combined table's header
};

// For a file that could be read but is not usable in the report. It leaves the run going and
// raises the status no higher than a warning.
void Reader::skip(const std::string& path, const std::string& why) {
    err_ << path << ": " << say(language_, Msg::Warning) << ": " << say(language_, Msg::RecordLeftOut, {why}) << '\n';
    report_.problems.push_back({path, why, false});
    ++report_.skipped;
    status_ = std::max(status_, WarningsOnly);
}

// For a file or folder that could not be read at all. The true in the problem entry marks it as an
// error, which the page shows in another colour; it is not counted in skipped.
void Reader::unreadable(const std::string& path, const std::string& why) {
    err_ << path << ": " << say(language_, Msg::Error) << ": " << say(language_, Msg::FileUnreadable) << ": " << why
         << '\n';
    report_.problems.push_back({path, say(language_, Msg::FileUnreadable) + ": " + why, true});
    status_ = Errors;
}

// run does not look at the result: a test that cannot be used sets the status to Errors, and the
// report goes on without it.
bool Reader::loadTest(const std::string& path) {
    std::string bytes;
    if (FileOutcome read = readInput(path, bytes); !read) {
        unreadable(path, describe(read, language_));
        return false;
    }
    // The check also leaves the test in the global questions and answerKeys, which the loop below
    // and drawQuestions read, so no other test may be checked in between.
    CheckResult checked = checkCodes(bytes, FileKind::Test, language_);
    if (checked.refused || checked.questionCount == 0) {
        err_ << path << ": " << say(language_, Msg::Error) << ": " << say(language_, Msg::ResultsTestRefused) << '\n';
        status_ = Errors;
        return false;
    }
    auto test = std::make_unique<KnownTest>();
    test->path = path;
    // Taken over the file's bytes exactly as read, because accept compares this text with the
    // digest each record names. One changed byte makes it another test.
    test->sha256 = hexOf(sha256(bytes));
    test->questions = checked.questionCount;
    for (int q = 1; q <= checked.questionCount; ++q) {
        // The loader's arrays count from 1 and these vectors from 0, so question q is at q - 1. A
        // key outside 1 to 5 is stored as 0.
        test->keys.push_back(answerKeys[q] >= 1 && answerKeys[q] <= 5 ? static_cast<uint8_t>(answerKeys[q]) : 0);
        test->shown.push_back(optionCount(questions[q]));
        std::string text;
        for (int l = 1; l <= LinesPerQuestion; ++l) {
            const auto& line = questions[q].lines[l];
            std::size_t unknown = 0;
            text += decodeText(std::string_view(reinterpret_cast<const char*>(line.codes), line.length), unknown);
            text += '\n';
        }
        // The loader keeps an empty line as one blank; the lines left empty below the options are dropped.
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        test->texts.push_back(std::move(text));
    }
    if (!options_.html.empty()) {
        std::string why;
        if (!drawQuestions(*test, why)) {
            err_ << path << ": " << say(language_, Msg::Error) << ": " << say(language_, Msg::ResultsNoPictures, {why})
                 << '\n';
            status_ = Errors;
            // Without its pictures the test stays in use for keys and texts; a partly filled list
            // is not kept.
            test->pictures.clear();
        }
    }
    // Keeping a second copy would leave one of the two without a group, since accept links a group
    // to one test only, and run would then report the other as unmatched.
    for (const auto& other : tests_)
        if (other->sha256 == test->sha256) return true;  // the same test named twice
    tests_.push_back(std::move(test));
    return true;
}

// Folders are read in name order; in them only *.csv, and not the hidden
// temporaries the program writes a record under before it is whole.
void Reader::walk(const std::string& path) {
    // stat follows links, so a link to a folder is walked like the folder. Paths from the command
    // line and children of folders both pass through here.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        unreadable(path, std::strerror(errno));
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        // No extension is asked for here, so a file named on the command line is read whatever it
        // is called; the .csv rule is applied to folder entries further down.
        if (outputs_.count({st.st_dev, st.st_ino}) == 0) readFile(path);
        return;
    }
    // The folder is remembered before it is listed, so a link inside it that leads back to it or
    // to a parent being walked is caught. A folder named twice on the command line gets the same
    // warning.
    if (!folders_.insert({st.st_dev, st.st_ino}).second) {
        err_ << path << ": " << say(language_, Msg::Warning) << ": " << say(language_, Msg::FolderAgain) << '\n';
        report_.problems.push_back({path, say(language_, Msg::FolderAgain), false});
        status_ = std::max(status_, WarningsOnly);
        return;
    }
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        unreadable(path, std::strerror(errno));
        return;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        // This also drops the entries for the folder itself and its parent; without it the walk
        // would climb out of the folder it was given.
        if (name.empty() || name[0] == '.') continue;
        names.push_back(std::move(name));
    }
    // All names are collected and the folder closed before any child is visited, so deep nesting
    // does not hold a descriptor open for each level.
    closedir(dir);
    // The order matters beyond tidiness: of two identical files the first read is the one counted,
    // and without a known test the first record supplies the group's keys.
    std::sort(names.begin(), names.end());
    const std::string prefix = path.back() == '/' ? path : path + '/';
    for (const std::string& name : names) {
        const std::string child = prefix + name;
        struct stat cs {};
        if (stat(child.c_str(), &cs) != 0) {
            // A link to nothing or round in a circle, or a file gone since the folder was listed.
            if (endsWithCsv(name) || errno == ELOOP) unreadable(child, std::strerror(errno));
            continue;
        }
        if (S_ISDIR(cs.st_mode) || endsWithCsv(name)) walk(child);
    }
}

void Reader::readFile(const std::string& path) {
    // Counted before the attempt to read, so unreadable and skipped files are part of the number.
    ++report_.filesRead;
    if (FileOutcome read = readSmallFile(path.c_str(), buffer_); !read) {
        unreadable(path, describe(read, language_));
        return;
    }
    Attempt attempt;
    RecordProblem problem;
    if (!readRecord(buffer_, attempt, problem)) {
        skip(path, problem.text(language_));
        return;
    }
    // The digest covers the record's exact bytes, so only byte-for-byte copies count as
    // duplicates.
    accept(path, attempt, sha256(buffer_));
}

// Saves the record's fields as ready CSV text in three parts, because the width of the combined
// table is not known until all records are read. Returns false only when a write falls short.
bool Reader::spool(const Attempt& attempt, LearnerRow& row) {
    if (spool_ == nullptr) return true;
    const std::size_t n = static_cast<std::size_t>(attempt.questions);
    std::string parts[3];
    for (std::size_t i = 0; i < attempt.fields.size(); ++i) {
        // With n = 2, the fixed columns and the next two fields form part 0, the following two
        // part 1, and the rest part 2. The first field of each part gets no comma in front;
        // writeCombined adds it between parts.
        const int part = i < FixedColumns + n ? 0 : i < FixedColumns + 2 * n ? 1 : 2;
        if (i != 0 && i != FixedColumns + n && i != FixedColumns + 2 * n) parts[part] += ',';
        appendCsvField(parts[part], attempt.fields[i]);
    }
    row.spoolAt = spoolSize_;
    for (int p = 0; p < 3; ++p) {
        row.spoolLengths[p] = static_cast<uint32_t>(parts[p].size());
        if (std::fwrite(parts[p].data(), 1, parts[p].size(), spool_) != parts[p].size()) return false;
        spoolSize_ += parts[p].size();
    }
    return true;
}

// Finds or creates the group, compares question count and keys, looks for a duplicate, and only
// then adds the row. attempt and digest must come from the same bytes.
void Reader::accept(const std::string& path, Attempt& attempt, const Digest& digest) {
    const std::string sha(attempt.testSha256());
    auto found = groupOf_.find(sha);
    if (found == groupOf_.end()) {
        const KnownTest* known = nullptr;
        for (const auto& t : tests_)
            if (t->sha256 == sha) known = t.get();
        if (known != nullptr) {
            if (known->questions != attempt.questions) {
                skip(path, say(language_, Msg::RecordQuestionsVsTest,
                               {std::to_string(attempt.questions), known->path, std::to_string(known->questions)}));
                return;
            }
        }
        // The position is the group count before the new group is appended, so this line has to
        // stay ahead of the emplace_back. Keys come from the known test if there is one, else from
        // this first record.
        found = groupOf_.emplace(sha, report_.groups.size()).first;
        report_.groups.emplace_back(sha, std::string(attempt.test()), known ? known->keys : attempt.keys, known);
    }
    RecordGroup& group = report_.groups[found->second];
    // Must come before the loop over the keys, which uses the group's question count to index the
    // record's keys as well.
    if (attempt.questions != group.questions) {
        skip(path, say(language_, Msg::RecordOtherKeys, {group.test}));
        return;
    }
    for (int q = 0; q < group.questions; ++q) {
        const auto qi = static_cast<std::size_t>(q);
        if (attempt.keys[qi] == group.stats.keys()[qi]) continue;
        if (group.known != nullptr)
            skip(path, say(language_, Msg::RecordKeysVsTest,
                           {std::to_string(q + 1), std::to_string(attempt.keys[qi]), group.known->path,
                            group.stats.keys()[qi] == 0 ? "-" : std::to_string(group.stats.keys()[qi])}));
        else skip(path, say(language_, Msg::RecordOtherKeys, {group.test}));
        return;
    }
    // Done after all the checks, so a refused file leaves no digest, and a copy of it is reported
    // with the same reason, not as a duplicate. The row number is the place the push_back at the
    // end will fill, so nothing between may leave the function for a fresh record.
    auto [earlier, fresh] =
        seen_.try_emplace(digest, static_cast<uint32_t>(found->second), static_cast<uint32_t>(group.rows.size()));
    if (!fresh) {
        const RecordGroup& other = report_.groups[earlier->second.first];
        const std::string text =
            say(language_, Msg::RecordDuplicate, {other.texts[other.rows[earlier->second.second].path]});
        err_ << path << ": " << say(language_, Msg::Warning) << ": " << text << '\n';
        report_.problems.push_back({path, text, false});
        ++report_.duplicates;
        status_ = std::max(status_, WarningsOnly);
        return;
    }
    LearnerRow row;
    row.path = group.texts.add(path);
    row.learner = group.texts.add(attempt.learner());
    row.station = group.texts.add(attempt.station());
    row.seconds = attempt.seconds;
    row.right = attempt.right;
    row.percent = attempt.percent;
    row.grade = attempt.grade;
    // A failed spool costs only the combined table: it is closed and set to null, and this record
    // and later ones still count in the figures.
    if (!spool(attempt, row)) {
        err_ << "khosop-tst: " << say(language_, Msg::Error) << ": " << say(language_, Msg::ResultsSpool) << ": "
             << std::strerror(errno) << '\n';
        std::fclose(spool_);
        spool_ = nullptr;
        status_ = Errors;
    }
    widest_ = std::max(widest_, attempt.questions);
    // Figures and rows are added in step, since the order that comes out of the figures is used to
    // index group.rows.
    group.stats.add(attempt.answers, attempt.seconds, attempt.finished, attempt.grade, digest);
    group.rows.push_back(row);
}

// Writes through a temporary file of the output's folder, as every output of the tool.
bool Reader::writeOutput(const std::string& path, const std::string& bytes) {
    FileOutcome written = replaceFile(path, bytes);
    if (!written) {
        err_ << path << ": " << say(language_, Msg::Error) << ": " << say(language_, Msg::FileUnwritable) << ": "
             << describe(written, language_) << '\n';
        status_ = Errors;
    }
    return static_cast<bool>(written);
}

bool Reader::writeCombined(const std::string& path) {
    // The table is built under the temporary name. Rows come back from the spool in each group's
    // order, and after each of the three parts commas fill up to the widest record: 40 questions
    // beside a widest of 50 get ten.
    FileOutcome written = replaceFile(path, [&](const std::string& temporary) {
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        if (f == nullptr) return false;
        // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
        std::string chunk = "\xEF\xBB\xBF";
        appendCsvRow(chunk, recordColumns(widest_));
        std::string piece;
        bool ok = true;
        for (const RecordGroup& group : report_.groups) {
            const std::string pad(static_cast<std::size_t>(widest_ - group.questions), ',');
            for (uint32_t i : group.figures.order) {
                const LearnerRow& row = group.rows[i];
                uint64_t at = row.spoolAt;
                for (int p = 0; p < 3 && ok; ++p) {
                    piece.resize(row.spoolLengths[p]);
                    // The seek is needed even where the position would already be right, because a
                    // C stream must be repositioned between writing and reading.
                    ok = fseeko(spool_, static_cast<off_t>(at), SEEK_SET) == 0 &&
                         std::fread(piece.data(), 1, piece.size(), spool_) == piece.size();
                    at += row.spoolLengths[p];
                    if (p > 0) chunk += ',';
                    chunk += piece;
                    chunk += pad;
                }
                chunk += "\r\n";
                // Flushes at a little over 64 KB, so memory stays small however many records there
                // are. After a failure ok stays false and nothing more is read or written.
                if (chunk.size() > 1 << 16) {
                    ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
                    chunk.clear();
                }
            }
        }
        ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
        // A successful fclose may still change errno, so the earlier value is put back; if fclose
        // itself fails, its own error is kept.
        int error = errno;
        if (std::fclose(f) != 0) ok = false;
        else errno = error;
        return ok;
    });
    if (!written) {
        err_ << path << ": " << say(language_, Msg::Error) << ": " << say(language_, Msg::FileUnwritable) << ": "
             << describe(written, language_) << '\n';
        status_ = Errors;
    }
    return static_cast<bool>(written);
}

// The page is written as it is made: a district's learner list need not be held twice.
bool Reader::writePage(const std::string& path) {
    FileOutcome written = replaceFile(path, [&](const std::string& temporary) {
        std::ofstream html(temporary, std::ios::binary | std::ios::trunc);
        writeResultsPage(html, report_, language_);
        // Closing flushes the last bytes, so a full disk may show only now; the stream is tested
        // after it. Streams need not set errno, hence EIO when it is still zero.
        html.close();
        if (!html) errno = errno != 0 ? errno : EIO;
        return static_cast<bool>(html);
    });
    if (!written) {
        err_ << path << ": " << say(language_, Msg::Error) << ": " << say(language_, Msg::FileUnwritable) << ": "
             << describe(written, language_) << '\n';
        status_ = Errors;
    }
    return static_cast<bool>(written);
}

bool Reader::writeItems(const std::string& path) {
    std::string csv = "\xEF\xBB\xBF";
    appendCsvRow(csv, {"test_sha256", "test", "question", "attempts", "facility", "D", "r", "share1", "share2",
                       "share3", "share4", "share5", "share_blank", "flags"});
    for (const RecordGroup& group : report_.groups) {
        for (const ItemFigures& it : group.figures.items) {
            std::vector<std::string> row = {group.sha256,
                                            group.test,
                                            std::to_string(it.question),
                                            std::to_string(group.figures.whole.attempts),
                                            fourDecimals(it.facility),
                                            fourDecimals(it.discrimination),
                                            fourDecimals(it.r)};
            // Slot 0 of the shares is the blank answer and 1 to 5 the options; the header wants
            // the blank last, so it is added after the loop.
            for (int o = 1; o <= 5; ++o) row.push_back(fourDecimals(it.shares[static_cast<std::size_t>(o)]));
            row.push_back(fourDecimals(it.shares[0]));
            row.push_back(flagList(it.flags));
            appendCsvRow(csv, row);
        }
    }
    return writeOutput(path, csv);
}

int Reader::run(std::ostream& out) {
    for (const std::string& t : options_.tests) loadTest(t);
    // Outputs are checked before anything is read, and never read as records.
    std::vector<std::string> outputs;
    if (!options_.csv.empty()) outputs = {options_.csv, itemsPathOf(options_.csv)};
    if (!options_.html.empty()) outputs.push_back(options_.html);
    // Each output is compared with the ones before it and with the --test files, so --csv a.csv
    // with --html a-items.csv is refused. One refusal ends the run before any record is read.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        FileOutcome may = checkOutput("", outputs[i]);
        for (std::size_t j = 0; may && j < i; ++j)
            if (outputs[j] == outputs[i] || sameFile(outputs[j], outputs[i]))
                may = FileOutcome{FileOutcome::Why::SameAsInput};
        for (const std::string& t : options_.tests)
            if (may && sameFile(t, outputs[i])) may = FileOutcome{FileOutcome::Why::SameAsInput};
        if (!may) {
            err_ << outputs[i] << ": " << say(language_, Msg::Error) << ": " << say(language_, Msg::FileUnwritable);
            if (may.why != FileOutcome::Why::SameAsInput) err_ << ": " << describe(may, language_);
            err_ << '\n';
            return Errors;
        }
        // An output left by an earlier run may lie inside a folder to be read; its device and
        // inode let walk pass over it. One that does not exist yet needs no entry, as it is
        // written only after the walk.
        struct stat st {};
        if (stat(outputs[i].c_str(), &st) == 0) outputs_.insert({st.st_dev, st.st_ino});
    }
    if (!options_.csv.empty()) {
        // tmpfile gives a file that disappears when it is closed or the program ends normally.
        spool_ = std::tmpfile();
        if (spool_ == nullptr) {
            err_ << "khosop-tst: " << say(language_, Msg::Error) << ": " << say(language_, Msg::ResultsSpool) << ": "
                 << std::strerror(errno) << '\n';
            return Errors;
        }
    }

    for (const std::string& p : options_.paths) walk(p);

    // Groups by test name, then digest; the figures once all is read.
    std::sort(report_.groups.begin(), report_.groups.end(), [](const RecordGroup& a, const RecordGroup& b) {
        return a.test != b.test ? a.test < b.test : a.sha256 < b.sha256;
    });
    for (RecordGroup& g : report_.groups) g.figures = g.stats.figures();
    // Sorting has put equal names side by side. For names A, A, B: i = 0 finds j = 2 and warns of
    // two versions, then i becomes 1 and the loop's step moves it to 2. Writing i + 1 on the left
    // avoids a wrap-around when there are no groups.
    for (std::size_t i = 0; i + 1 < report_.groups.size(); ++i) {
        std::size_t j = i + 1;
        while (j < report_.groups.size() && report_.groups[j].test == report_.groups[i].test) ++j;
        if (j - i > 1) {
            report_.warnings.push_back(
                say(language_, Msg::ResultsVersions, {report_.groups[i].test, std::to_string(j - i)}));
            status_ = std::max(status_, WarningsOnly);
        }
        i = j - 1;
    }
    // A test given by --test that no group points to is an error, not a warning.
    for (const auto& t : tests_) {
        bool matched = false;
        for (const RecordGroup& g : report_.groups) matched = matched || g.known == t.get();
        if (!matched) {
            err_ << t->path << ": " << say(language_, Msg::Error) << ": "
                 << say(language_, Msg::ResultsTestUnmatched, {t->sha256}) << '\n';
            status_ = Errors;
        }
    }
    if (report_.groups.empty()) {
        report_.warnings.push_back(say(language_, Msg::ResultsNoRecords));
        status_ = std::max(status_, WarningsOnly);
    }
    for (const std::string& w : report_.warnings)
        err_ << "khosop-tst: " << say(language_, Msg::Warning) << ": " << w << '\n';

    // Printed before any file is written, so the report is there even if an output then fails.
    printResults(out, report_, language_);

    if (!options_.csv.empty()) {
        // The spool may have been given up while reading; the items table does not depend on it
        // and is still written.
        if (spool_ != nullptr && writeCombined(options_.csv))
            out << say(language_, Msg::SumWritten, {options_.csv}) << '\n';
        if (writeItems(itemsPathOf(options_.csv)))
            out << say(language_, Msg::SumWritten, {itemsPathOf(options_.csv)}) << '\n';
    }
    if (!options_.html.empty() && writePage(options_.html))
        out << say(language_, Msg::SumWritten, {options_.html}) << '\n';
    if (spool_ != nullptr) std::fclose(spool_);
    spool_ = nullptr;
    return status_;
}

}  // namespace

int runResults(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Language language = environmentLanguage();
    Options options;
    // Wrong arguments: the command line says so, with the usage.
    if (!parseOptions(args, options)) return -1;
    // Running out of memory anywhere in the report ends as an ordinary error message and status.
    try {
        Reader reader(options, err, language);
        return reader.run(out);
    } catch (const std::bad_alloc&) {
        err << "khosop-tst: " << say(language, Msg::Error) << ": " << say(language, Msg::OutOfMemory) << '\n';
        return Errors;
    }
}

}  // namespace tst

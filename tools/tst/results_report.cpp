// The results command's report on the terminal, and the texts it shares with the page.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "results_model.h"

namespace tst {

namespace {

// Marks drawn over or under a letter take no column.
bool isCombining(char32_t u) {
    // The first range is the Unicode combining diacritics; the others are Thai vowel signs and
    // tone marks written above or below a consonant. Thai vowels that stand beside it, such as
    // U+0E32, are left out because they do take a column.
    return (u >= 0x0300 && u <= 0x036F) || u == 0x0E31 || (u >= 0x0E34 && u <= 0x0E3A) || (u >= 0x0E47 && u <= 0x0E4E);
}

// Decodes the UTF-8 and counts code points that are not combining, so that table columns line up
// where a byte count would not. Thai U+0E01 followed by U+0E34 is six bytes and two code points,
// but one column.
std::size_t columnsOf(std::string_view s) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte alone gives the sequence's length; continuation bytes are not checked.
        std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The shift leaves just the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. E0 B8 81 thus gives 0, then 0x38, then 0xE01.
        char32_t u = length == 1 ? c : c & (0x7F >> length);
        // The bound on i + j keeps a sequence cut off at the end of the string from being read
        // past it.
        for (std::size_t j = 1; j < length && i + j < s.size(); ++j) u = (u << 6) | (s[i + j] & 0x3F);
        columns += !isCombining(u);
        i += length;
    }
    return columns;
}

// Text wider than the column is returned whole, never cut, so a long name pushes its row out
// instead of losing letters. The comparison comes before the subtraction because the sizes are
// unsigned and would wrap.
std::string padded(std::string_view s, std::size_t width, bool right = false) {
    const std::size_t have = columnsOf(s);
    const std::string fill(have < width ? width - have : 0, ' ');
    return right ? fill + std::string(s) : std::string(s) + fill;
}

// Rounds to a whole percent, halves away from zero: 0.625 gives "63%".
std::string percentOf(double share) { return std::to_string(std::lround(share * 100)) + "%"; }

// Indexed by a flag's numeric value in flagNames, so the entries must stand in the order of the
// Flag enumerators.
constexpr Msg flagMessages[FlagCount] = {Msg::FlagEasy, Msg::FlagHard, Msg::FlagWeak, Msg::FlagNegative,
                                         Msg::FlagKey,  Msg::FlagIdle, Msg::FlagBlank};
// The flag whose advice a flagged question's line gives: the one most likely to mean a fault.
constexpr Flag advicePriority[FlagCount] = {Flag::Key,   Flag::Negative, Flag::Weak, Flag::Hard,
                                            Flag::Blank, Flag::Idle,     Flag::Easy};

}  // namespace

// A tiny negative value such as -0.00003 prints as "-0.0000"; the sign is dropped so that it reads
// as zero.
std::string fourDecimals(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.4f", v);
    std::string out = s;
    return out == "-0.0000" ? "0.0000" : out;
}

// A missing value stays empty here, and the caller picks what to show for it; printResults puts a
// dash.
std::string fourDecimals(const std::optional<double>& v) { return v ? fourDecimals(*v) : std::string(); }

std::string clockOf(long seconds) {
    char s[32];
    // Hours appear only from 3600 seconds on, and the minutes are then reduced modulo 60: 3723
    // gives 1, 62 % 60 = 2 and 3, so "1:02:03". Below that the minutes have no leading zero.
    if (seconds >= 3600) std::snprintf(s, sizeof s, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else std::snprintf(s, sizeof s, "%ld:%02ld", seconds / 60, seconds % 60);
    return s;
}

// Works on bytes, but leaves the multi-byte letters of UTF-8 text as they are. Line ends and tabs
// are replaced too, so a name cannot break its table row.
std::string printable(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        // C0, DEL, and C1 (U+0080..U+009F), which some terminals obey as commands.
        if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
            // A C1 character is two bytes in UTF-8, so the second is skipped and the pair becomes
            // a single "?".
            out += '?';
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Unlike flagNames, the words come from a fixed table and do not change with the language.
std::string flagList(FlagSet flags) {
    std::string s;
    for (int f = 0; f < FlagCount; ++f)
        if (flags & bit(static_cast<Flag>(f))) {
            if (!s.empty()) s += ' ';
            s += flagWords[static_cast<std::size_t>(f)];
        }
    return s;
}

std::string flagNames(FlagSet flags, Language language) {
    std::string s;
    for (int f = 0; f < FlagCount; ++f)
        if (flags & bit(static_cast<Flag>(f))) {
            if (!s.empty()) s += ", ";
            s += say(language, flagMessages[f]);
        }
    return s;
}

// Gives advice for one flag only, the first in advicePriority that the question has, however many
// are set. printResults walks the same array to sort its flagged questions, so the order there and
// the advice given here agree.
std::string adviceFor(const ItemFigures& it, long attempts, Language language) {
    // Shares are indexed by option number, with the blank answers at 0, which is what the Blank
    // advice reads.
    auto share = [&](int o) { return percentOf(it.shares[static_cast<std::size_t>(o)]); };
    for (Flag f : advicePriority) {
        if (!it.has(f)) continue;
        switch (f) {
            case Flag::Key:
                // The rival option and the key are compared by upperShares, not by the shares of
                // the whole class that the Hard and Easy advice quote.
                return say(
                    language, Msg::AdviceKey,
                    {std::to_string(it.keyRival), percentOf(it.upperShares[static_cast<std::size_t>(it.keyRival)]),
                     std::to_string(it.key), percentOf(it.upperShares[static_cast<std::size_t>(it.key)])});
            case Flag::Negative: return say(language, Msg::AdviceNegative, {fourDecimals(it.r)});
            case Flag::Weak: return say(language, Msg::AdviceWeak, {fourDecimals(it.r)});
            case Flag::Hard: return say(language, Msg::AdviceHard, {share(it.key)});
            case Flag::Blank: return say(language, Msg::AdviceBlank, {share(0)});
            case Flag::Idle: {
                // Joins the option numbers as "2, 4"; the list's size then picks the singular or
                // plural message.
                std::string list;
                for (int o : it.idleOptions) list += (list.empty() ? "" : ", ") + std::to_string(o);
                return say(language, it.idleOptions.size() == 1 ? Msg::AdviceIdle : Msg::AdviceIdleMany, {list});
            }
            case Flag::Easy: return say(language, Msg::AdviceEasy, {share(it.key)});
        }
    }
    (void)attempts;
    // Reached when no flag is set.
    return {};
}

std::vector<std::string> notesFor(const ClassFigures& c, Language language) {
    std::vector<std::string> notes;
    // The cases exclude each other: a lone attempt gets its own note and not the one about equal
    // scores. With no attempts neither is given.
    if (c.attempts == 1) notes.push_back(say(language, Msg::NoteOneAttempt));
    else if (c.attempts > 1 && c.min == c.max) notes.push_back(say(language, Msg::NoteSameScores));
    if (c.questions == 1) notes.push_back(say(language, Msg::NoteOneQuestion));
    if (c.attempts > 1 && c.groupSize < 5)
        notes.push_back(say(language, Msg::NoteSmallGroups, {std::to_string(c.groupSize)}));
    return notes;
}

std::string groupLine(const RecordGroup& group, Language language) {
    const ClassFigures& c = group.figures.whole;
    return say(language, Msg::ReportGroup,
               {countOf(language, c.attempts, Msg::AttemptNoun), countOf(language, c.questions, Msg::QuestionNoun),
                group.sha256});
}

std::string filesLine(const ResultsReport& report, Language language) {
    long attempts = 0;
    // Attempts are summed over the groups; the other counts come from the report itself.
    for (const RecordGroup& group : report.groups) attempts += group.figures.whole.attempts;
    return say(
        language, Msg::ReportFiles,
        {countOf(language, report.filesRead, Msg::FileNoun), countOf(language, attempts, Msg::AttemptNoun),
         countOf(language, static_cast<long>(report.groups.size()), Msg::GroupNoun),
         countOf(language, report.duplicates, Msg::DuplicateNoun), countOf(language, report.skipped, Msg::FileNoun)});
}

// Writes each group in turn as heading and notes, learners, class figures, question table and
// flagged questions, then one closing line on the files. It only formats: the figures must already
// be computed in group.figures.
void printResults(std::ostream& out, const ResultsReport& report, Language language) {
    auto orDash = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    for (const RecordGroup& group : report.groups) {
        const GroupFigures& f = group.figures;
        const ClassFigures& c = f.whole;
        out << "== " << printable(group.test) << " ==\n" << groupLine(group, language) << '\n';
        if (group.known) out << say(language, Msg::ReportQuestionsFrom, {group.known->path}) << '\n';
        for (const std::string& note : notesFor(c, language)) out << say(language, Msg::ReportNote, {note}) << '\n';

        out << '\n' << say(language, Msg::ReportLearners) << '\n';
        out << padded("#", 6, true) << "  " << padded(say(language, Msg::ColumnScore), 7) << "  "
            << padded(say(language, Msg::ColumnPercent), 7) << "  " << padded(say(language, Msg::ColumnGrade), 5)
            << "  " << padded(say(language, Msg::ColumnTime), 8) << "  "
            << padded(say(language, Msg::ColumnStation), 15) << "  " << say(language, Msg::ColumnName) << '\n';
        long place = 0;
        // The order holds indexes into group.rows, so the rows themselves stay as they were added.
        // Places simply count up, and equal scores get different numbers.
        for (uint32_t i : f.order) {
            const LearnerRow& row = group.rows[i];
            out << padded(std::to_string(++place), 6, true) << "  "
                << padded(std::to_string(row.right) + "/" + std::to_string(c.questions), 7) << "  "
                << padded(std::to_string(row.percent), 7) << "  " << padded(std::to_string(row.grade), 5) << "  "
                << padded(clockOf(row.seconds), 8) << "  " << padded(printable(group.texts[row.station]), 15) << "  "
                << printable(group.texts[row.learner]) << '\n';
        }

        // The grades array is indexed by the grade itself, hence 1 to 5 and not from 0.
        out << '\n'
            << say(language, Msg::ReportClass) << '\n'
            << "  "
            << say(language, Msg::ReportScores,
                   {std::to_string(c.attempts), fourDecimals(c.mean), fourDecimals(c.median), fourDecimals(c.sigma),
                    std::to_string(c.min), std::to_string(c.max)})
            << '\n'
            << "  "
            << say(language, Msg::ReportReliability, {orDash(fourDecimals(c.kr20)), orDash(fourDecimals(c.sem))})
            << '\n'
            << "  "
            << say(language, Msg::ReportGrades,
                   {std::to_string(c.grades[1]), std::to_string(c.grades[2]), std::to_string(c.grades[3]),
                    std::to_string(c.grades[4]), std::to_string(c.grades[5])})
            << '\n'
            << "  " << say(language, Msg::ReportGroupSize, {countOf(language, c.groupSize, Msg::AttemptNoun)}) << '\n';

        out << '\n' << say(language, Msg::ReportQuestions) << '\n';
        // These columns grow when a translated heading is wider than the minimum. Headings and
        // rows must be padded with the same widths or they drift apart.
        const std::size_t keyWidth = std::max<std::size_t>(4, columnsOf(say(language, Msg::ColumnKey)));
        const std::size_t shareWidth = std::max<std::size_t>(9, columnsOf(say(language, Msg::ColumnKeyShare)));
        const std::size_t wrongWidth = std::max<std::size_t>(17, columnsOf(say(language, Msg::ColumnWrong)));
        out << padded(say(language, Msg::ColumnQuestion), 4, true) << "  " << padded("p", 7, true) << "  "
            << padded("D", 7, true) << "  " << padded("r", 7, true) << "  "
            << padded(say(language, Msg::ColumnKey), keyWidth) << "  "
            << padded(say(language, Msg::ColumnKeyShare), shareWidth) << "  "
            << padded(say(language, Msg::ColumnWrong), wrongWidth) << "  " << say(language, Msg::ColumnFlags) << '\n';
        for (const ItemFigures& it : f.items) {
            std::string wrong = "-";
            // Option 0 means that no wrong option stands out, and the dash remains; otherwise the
            // cell reads like "3 (0.2500)".
            if (it.mostChosenWrong != 0)
                wrong = std::to_string(it.mostChosenWrong) + " (" +
                        fourDecimals(it.shares[static_cast<std::size_t>(it.mostChosenWrong)]) + ")";
            // The figure columns are 7 wide to hold a negative value such as "-0.1234". The last
            // filled cell is padded only if flags follow, so unflagged rows carry no trailing
            // blanks.
            out << padded(std::to_string(it.question), 4, true) << "  " << padded(fourDecimals(it.facility), 7, true)
                << "  " << padded(fourDecimals(it.discrimination), 7, true) << "  "
                << padded(orDash(fourDecimals(it.r)), 7, true) << "  " << padded(std::to_string(it.key), keyWidth)
                << "  " << padded(fourDecimals(it.shares[static_cast<std::size_t>(it.key)]), shareWidth) << "  "
                << (it.flags == 0 ? wrong : padded(wrong, wrongWidth) + "  " + flagNames(it.flags, language)) << '\n';
        }

        out << '\n' << say(language, Msg::ReportFlagged) << '\n';
        bool any = false;
        // One pass over the questions per flag; a question is printed only in the pass of its top
        // flag, so it appears once, and within a pass the table's order is kept.
        for (Flag first : advicePriority) {
            // Questions in the order of their most telling flag, so that a wrong key comes first.
            for (const ItemFigures& it : f.items) {
                Flag top = Flag::Easy;
                for (Flag p : advicePriority)
                    if (it.has(p)) {
                        top = p;
                        break;
                    }
                // The test for no flags is needed because top starts as Easy, and an unflagged
                // question would otherwise be listed in the Easy pass.
                if (it.flags == 0 || top != first) continue;
                any = true;
                out << padded(std::to_string(it.question), 4, true) << "  [" << flagNames(it.flags, language) << "] "
                    << adviceFor(it, c.attempts, language) << '\n';
            }
        }
        if (!any) out << "  " << say(language, Msg::ReportNoFlags) << '\n';
        out << '\n';
    }
    out << filesLine(report, language) << '\n';
}

}  // namespace tst

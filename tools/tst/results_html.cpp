// The results command's page: one HTML file with everything in it (styles,
// SVG plots drawn here, question pictures as PNG data), no script, so that it
// opens from a USB stick in any browser.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "preview.h"
#include "results_model.h"

namespace tst {

namespace {

// Turns each three bytes into four characters of six bits, padding the last group with equals
// signs. The two bytes of "Ma" give "TWE=", the single byte "M" gives "TQ==".
std::string base64(std::string_view bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The exact final length, rounded up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8
    // characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The step through uint8_t matters where char is signed: a byte of 0x80 or more would
        // otherwise be widened as a negative number and spoil the bits of its neighbours.
        uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16 |
                     uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8 | static_cast<uint8_t>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += table[(v >> s) & 63];
    }
    // One or two bytes are left. The missing ones count as zero bits, and each is shown by one
    // equals sign.
    if (i < bytes.size()) {
        uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16;
        if (i + 1 < bytes.size()) v |= uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Formats with a fixed number of decimals, one by default, which is fine enough for SVG
// coordinates: 14.39 becomes 14.4.
std::string number(double v, int decimals = 1) {
    char s[32];
    std::snprintf(s, sizeof s, "%.*f", decimals, v);
    return s;
}

// The class names here (n, flags, problem, error, note, question, advice, key) are the ones the
// functions below write into the page, so a rename has to be made in both places. The pixelated
// rule keeps the question pictures sharp when a browser scales them.
constexpr const char* style =
    R"(body { font-family: "Noto Sans Thai", "Loma", "Tlwg Typo", sans-serif; margin: 1em 2em; color: #111; }
h1 { font-size: 1.6em; } h2 { margin-top: 2em; border-bottom: 2px solid #446; } h3 { margin: 0.2em 0; }
table { border-collapse: collapse; margin: 0.5em 0; }
td, th { border: 1px solid #bbc; padding: 0.15em 0.5em; }
th { background: #eef; text-align: left; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
.flags { color: #a01010; font-weight: bold; }
.problem { color: #8a5a00; } .error { color: #b00000; }
.note { color: #444; font-style: italic; }
.question { display: flex; flex-wrap: wrap; gap: 1.5em; align-items: flex-start; margin: 1.5em 0;
  padding-top: 0.8em; border-top: 1px solid #ccd; }
.question img { image-rendering: pixelated; border: 1px solid #888; }
.question pre { font-family: inherit; white-space: pre-wrap; margin: 0.3em 0; }
.advice { max-width: 40em; }
tr.key td { font-weight: bold; color: #1a6a1a; }
svg text { font-family: sans-serif; font-size: 12px; }
)";

// A histogram of the scores 0..N.
void histogram(std::ostream& html, const ClassFigures& c) {
    // One bar for each possible score including zero, so a test of 40 questions has 41.
    const int bars = static_cast<int>(c.scoreCounts.size());
    // Starts at 1 so that the division for the bar heights is sound even when every count is zero.
    long most = 1;
    for (long v : c.scoreCounts) most = std::max(most, v);
    const int width = 640, height = 220, left = 40, bottom = 30, top = 10;
    // The space for one bar, with 10 units kept free at the right: for 41 bars (640 - 40 - 10) /
    // 41, about 14.4.
    const double bw = (width - left - 10) / static_cast<double>(bars);
    html << "<svg width=\"" << width << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << ' ' << height
         << "\" role=\"img\">\n";
    html << "<line x1=\"" << left << "\" y1=\"" << height - bottom << "\" x2=\"" << width - 10 << "\" y2=\""
         << height - bottom << "\" stroke=\"#333\"/>\n";
    for (int i = 0; i < bars; ++i) {
        // The highest count fills the whole 180 units between top and bottom; a score reached by
        // half as many learners gets 90.
        const double h = (height - bottom - top) * static_cast<double>(c.scoreCounts[static_cast<std::size_t>(i)]) /
                         static_cast<double>(most);
        const double x = left + i * bw;
        // Scores nobody reached get no rectangle. The drawn ones leave one unit free on each side
        // but are at least one unit wide, so they stay visible on a long test.
        if (h > 0)
            html << "<rect x=\"" << number(x + 1) << "\" y=\"" << number(height - bottom - h) << "\" width=\""
                 << number(std::max(1.0, bw - 2)) << "\" height=\"" << number(h) << "\" fill=\"#4a6fa5\"><title>" << i
                 << ": " << c.scoreCounts[static_cast<std::size_t>(i)] << "</title></rect>\n";
        // Up to 21 bars, that is 20 questions, each gets its number; beyond that only every fifth
        // does, so that the labels do not run into one another.
        if (bars <= 21 || i % 5 == 0)
            html << "<text x=\"" << number(x + bw / 2) << "\" y=\"" << height - bottom + 15
                 << "\" text-anchor=\"middle\">" << i << "</text>\n";
    }
    html << "<text x=\"" << left - 5 << "\" y=\"" << top + 10 << "\" text-anchor=\"end\">" << most << "</text>\n";
    html << "<text x=\"" << left - 5 << "\" y=\"" << height - bottom << "\" text-anchor=\"end\">0</text>\n</svg>\n";
}

// The questions placed by facility (across) and r (up), flagged ones in red.
void questionMap(std::ostream& html, const GroupFigures& f, const std::string& anchor) {
    const int width = 520, height = 360, left = 50, right = 20, top = 15, bottom = 40;
    // Maps facility 0 to 1 onto the 450 units between the margins: 0 is at 50, 0.2 at 140 and 1 at
    // 500.
    auto x = [&](double p) { return left + p * (width - left - right); };
    // SVG counts y downwards, so r is turned over: r = 1 is at the top edge 15, r = 0 in the
    // middle at 167.5, and r = -1 at the bottom edge 320.
    auto y = [&](double r) { return top + (1 - r) / 2 * (height - top - bottom); };
    html << "<svg width=\"" << width << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << ' ' << height
         << "\" role=\"img\">\n<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << width - left - right
         << "\" height=\"" << height - top - bottom << "\" fill=\"#f8f8fc\" stroke=\"#333\"/>\n";
    // The thresholds of the flags: hard below 0.20, easy above 0.90, weak below r 0.20, negative below 0.
    for (double p : {0.2, 0.9})
        html << "<line x1=\"" << number(x(p)) << "\" y1=\"" << top << "\" x2=\"" << number(x(p)) << "\" y2=\""
             << height - bottom << "\" stroke=\"#c99\" stroke-dasharray=\"4 3\"/>\n";
    // The zero line is grey and the 0.2 threshold reddish, as the two facility thresholds are.
    for (double r : {0.0, 0.2})
        html << "<line x1=\"" << left << "\" y1=\"" << number(y(r)) << "\" x2=\"" << width - right << "\" y2=\""
             << number(y(r)) << "\" stroke=\"" << (r == 0 ? "#888" : "#c99") << "\" stroke-dasharray=\"4 3\"/>\n";
    for (double p : {0.0, 0.2, 0.5, 0.9, 1.0})
        html << "<text x=\"" << number(x(p)) << "\" y=\"" << height - bottom + 15 << "\" text-anchor=\"middle\">"
             << number(p, 1) << "</text>\n";
    // Text is placed by its baseline, so four units more bring the middle of the label level with
    // its line.
    for (double r : {-1.0, -0.5, 0.0, 0.2, 0.5, 1.0})
        html << "<text x=\"" << left - 5 << "\" y=\"" << number(y(r) + 4) << "\" text-anchor=\"end\">" << number(r, 1)
             << "</text>\n";
    html << "<text x=\"" << number(x(0.5)) << "\" y=\"" << height - 5 << "\" text-anchor=\"middle\">p</text>\n"
         << "<text x=\"12\" y=\"" << number(y(0.5)) << "\">r</text>\n";
    for (const ItemFigures& it : f.items) {
        // A question without a value for r has no height on the map; groupSection names these
        // questions in a note below the plot.
        if (!it.r) continue;
        const bool flagged = it.flags != 0;
        // The link target is the anchor prefix plus the question number, the same id groupSection
        // gives the question's block, so both must be built alike. The title element shows the
        // figures when the pointer rests on the point.
        html << "<a href=\"#" << anchor << it.question << "\"><circle cx=\"" << number(x(it.facility)) << "\" cy=\""
             << number(y(*it.r)) << "\" r=\"5\" fill=\"" << (flagged ? "#c02020" : "#4a6fa5") << "\"><title>"
             << it.question << ": p " << fourDecimals(it.facility) << ", r " << fourDecimals(it.r)
             << "</title></circle>";
        // Flagged points also carry their number beside them, moved right and up so that the
        // circle does not cover it.
        if (flagged)
            html << "<text x=\"" << number(x(it.facility) + 7) << "\" y=\"" << number(y(*it.r) - 5)
                 << "\" fill=\"#c02020\">" << it.question << "</text>";
        html << "</a>\n";
    }
    html << "</svg>\n";
}

// The shares of each option overall and in the upper and lower groups, the key marked.
void optionBars(std::ostream& html, const ItemFigures& it, int shown, Language language) {
    // shown is 0 when the number of options is not known, and then all five are drawn. More than
    // five is cut, since the shares are indexed only up to 5.
    const int options = shown > 0 ? std::min(5, shown) : 5;
    const int rowHeight = 14, gap = 10, left = 90, barWidth = 260;
    const int rows = options + 1;
    // Each row holds three bars of 14 units and a gap of 10, under 20 units for the legend: four
    // options and the blank make 5 * 52 + 20 = 280.
    const int height = rows * (3 * rowHeight + gap) + 20;
    html << "<svg width=\"" << left + barWidth + 70 << "\" height=\"" << height << "\" role=\"img\">\n";
    const char* colours[3] = {"#4a6fa5", "#2f8f4f", "#c07020"};
    const Msg labels[3] = {Msg::PageOverall, Msg::PageUpper, Msg::PageLower};
    // The legend. Its order of colours and labels has to match the order of values in the rows
    // below: overall, upper, lower.
    for (int k = 0; k < 3; ++k)
        html << "<rect x=\"" << left + k * 110 << "\" y=\"2\" width=\"10\" height=\"10\" fill=\"" << colours[k]
             << "\"/><text x=\"" << left + k * 110 + 14 << "\" y=\"11\">" << htmlText(say(language, labels[k]))
             << "</text>\n";
    for (int row = 0; row < rows; ++row) {
        // The options come first and the blank, slot 0 of the shares, takes the last row.
        const int o = row < options ? row + 1 : 0;
        const int y0 = 20 + row * (3 * rowHeight + gap);
        const bool key = o == it.key;
        std::string label = o == 0 ? say(language, Msg::PageBlank) : std::to_string(o);
        if (key) label += " " + say(language, Msg::PageKeyMark);
        html << "<text x=\"" << left - 6 << "\" y=\"" << y0 + rowHeight * 2 << "\" text-anchor=\"end\""
             << (key ? " font-weight=\"bold\" fill=\"#1a6a1a\"" : "") << ">" << htmlText(label) << "</text>\n";
        // The frame lies two units outside the three bars, so it surrounds them without covering
        // them.
        if (key)
            html << "<rect x=\"" << left - 2 << "\" y=\"" << y0 - 2 << "\" width=\"" << barWidth + 4 << "\" height=\""
                 << 3 * rowHeight + 4 << "\" fill=\"none\" stroke=\"#1a6a1a\" stroke-width=\"2\"/>\n";
        // Shares are fractions, so 0.5 gives a bar of 130 of the 260 units and the label 50%.
        const double values[3] = {it.shares[static_cast<std::size_t>(o)], it.upperShares[static_cast<std::size_t>(o)],
                                  it.lowerShares[static_cast<std::size_t>(o)]};
        // Each percentage is rounded by itself, so a column need not add up to 100: three shares
        // of a third show as 33, 33 and 33.
        for (int k = 0; k < 3; ++k) {
            const int y = y0 + k * rowHeight;
            html << "<rect x=\"" << left << "\" y=\"" << y + 1 << "\" width=\"" << number(values[k] * barWidth)
                 << "\" height=\"" << rowHeight - 2 << "\" fill=\"" << colours[k] << "\"/><text x=\""
                 << number(left + values[k] * barWidth + 4) << "\" y=\"" << y + rowHeight - 3 << "\">"
                 << std::lround(values[k] * 100) << "%</text>\n";
        }
    }
    html << "</svg>\n";
}

// The same shares as figures.
void shareTable(std::ostream& html, const ItemFigures& it, const std::string& sha, int shown, Language language) {
    // The data attributes carry the test's digest and the question number, the same pair that
    // identifies a row in the items CSV.
    html << "<table class=\"shares\" data-test=\"" << sha << "\" data-question=\"" << it.question << "\">\n<tr><th>"
         << htmlText(say(language, Msg::OptionNoun)) << "</th><th>" << htmlText(say(language, Msg::PageOverall))
         << "</th><th>" << htmlText(say(language, Msg::PageUpper)) << "</th><th>"
         << htmlText(say(language, Msg::PageLower)) << "</th></tr>\n";
    const int options = shown > 0 ? std::min(5, shown) : 5;
    // The same rows in the same order as optionBars: the options, then one more row that falls
    // back to slot 0 for the blank.
    for (int row = 1; row <= options + 1; ++row) {
        const auto o = static_cast<std::size_t>(row <= options ? row : 0);
        html << "<tr" << (static_cast<int>(o) == it.key ? " class=\"key\"" : "") << "><td>"
             << (o == 0 ? htmlText(say(language, Msg::PageBlank)) : std::to_string(o)) << "</td><td class=\"n\">"
             << fourDecimals(it.shares[o]) << "</td><td class=\"n\">" << fourDecimals(it.upperShares[o])
             << "</td><td class=\"n\">" << fourDecimals(it.lowerShares[o]) << "</td></tr>\n";
    }
    html << "</table>\n";
}

// Writes one group from its heading to its learner list. It computes no statistics of its own, so
// group.figures must be filled before it is called.
void groupSection(std::ostream& html, const RecordGroup& group, std::size_t index, Language language) {
    const GroupFigures& f = group.figures;
    const ClassFigures& c = f.whole;
    // The group's index is part of each id because several groups may have a question 1: the first
    // group uses g0-q1, the second g1-q1.
    const std::string anchor = "g" + std::to_string(index) + "-q";
    // Empty text becomes a dash, so a figure without a value does not look like a forgotten cell.
    auto orDash = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    html << "<section id=\"group" << index << "\">\n<h2>" << htmlText(group.test) << "</h2>\n<p>"
         << htmlText(groupLine(group, language)) << "</p>\n";
    if (group.known)
        html << "<p>" << htmlText(say(language, Msg::ReportQuestionsFrom, {group.known->path})) << "</p>\n";
    for (const std::string& note : notesFor(c, language)) html << "<p class=\"note\">" << htmlText(note) << "</p>\n";

    html << "<h3>" << htmlText(say(language, Msg::ReportClass)) << "</h3>\n<table>\n";
    // Escapes both name and value, so callers pass plain text and must not escape it first.
    auto figure = [&](const std::string& name, const std::string& value) {
        html << "<tr><th>" << htmlText(name) << "</th><td class=\"n\">" << htmlText(orDash(value)) << "</td></tr>\n";
    };
    figure(say(language, Msg::PageAttempts), std::to_string(c.attempts));
    figure(say(language, Msg::PageMean), fourDecimals(c.mean));
    figure(say(language, Msg::PageMedian), fourDecimals(c.median));
    figure(say(language, Msg::PageSigma), fourDecimals(c.sigma));
    figure(say(language, Msg::PageMin), std::to_string(c.min));
    figure(say(language, Msg::PageMax), std::to_string(c.max));
    figure("KR-20", fourDecimals(c.kr20));
    figure("SEM", fourDecimals(c.sem));
    for (int g = 1; g <= 5; ++g)
        figure(say(language, Msg::PageGrade, {std::to_string(g)}),
               std::to_string(c.grades[static_cast<std::size_t>(g)]));
    figure(say(language, Msg::PageGroupSize), std::to_string(c.groupSize));
    html << "</table>\n";

    html << "<h3>" << htmlText(say(language, Msg::PageHistogram)) << "</h3>\n";
    histogram(html, c);
    html << "<h3>" << htmlText(say(language, Msg::PageMap)) << "</h3>\n<p class=\"note\">"
         << htmlText(say(language, Msg::PageMapNote)) << "</p>\n";
    questionMap(html, f, anchor);
    // Collects the questions questionMap left out as a list such as 3, 7; with none, no note is
    // written.
    std::string undefined;
    for (const ItemFigures& it : f.items)
        if (!it.r) undefined += (undefined.empty() ? "" : ", ") + std::to_string(it.question);
    if (!undefined.empty())
        html << "<p class=\"note\">" << htmlText(say(language, Msg::PageMapUndefined, {undefined})) << "</p>\n";

    html << "<h3>" << htmlText(say(language, Msg::ReportQuestions)) << "</h3>\n<table>\n<tr><th>"
         << htmlText(say(language, Msg::ColumnQuestion)) << "</th><th>p</th><th>D</th><th>r</th><th>"
         << htmlText(say(language, Msg::ColumnKey)) << "</th><th>" << htmlText(say(language, Msg::ColumnKeyShare))
         << "</th><th>" << htmlText(say(language, Msg::ColumnWrong)) << "</th><th>"
         << htmlText(say(language, Msg::ColumnFlags)) << "</th></tr>\n";
    for (const ItemFigures& it : f.items) {
        // A mostChosenWrong of 0 means there is no wrong option to show, and the dash stays; it
        // must not be used as an index, because slot 0 holds the blank's share.
        std::string wrong = "-";
        if (it.mostChosenWrong != 0)
            wrong = std::to_string(it.mostChosenWrong) + " (" +
                    fourDecimals(it.shares[static_cast<std::size_t>(it.mostChosenWrong)]) + ")";
        // The number links to the question's block further down, with the same id the map points
        // to.
        html << "<tr><td class=\"n\"><a href=\"#" << anchor << it.question << "\">" << it.question
             << "</a></td><td class=\"n\">" << fourDecimals(it.facility) << "</td><td class=\"n\">"
             << fourDecimals(it.discrimination) << "</td><td class=\"n\">" << orDash(fourDecimals(it.r))
             << "</td><td class=\"n\">" << it.key << "</td><td class=\"n\">"
             << fourDecimals(it.shares[static_cast<std::size_t>(it.key)]) << "</td><td>" << htmlText(wrong)
             << "</td><td class=\"flags\">" << htmlText(flagNames(it.flags, language)) << "</td></tr>\n";
    }
    html << "</table>\n";

    for (const ItemFigures& it : f.items) {
        // Question numbers count from 1, the known test's vectors from 0.
        const auto q = static_cast<std::size_t>(it.question - 1);
        html << "<div class=\"question\" id=\"" << anchor << it.question << "\">\n";
        const std::string heading = say(language, Msg::PreviewQuestion, {std::to_string(it.question)});
        // Pictures can be missing although the test is known, for instance when drawing them
        // failed; the block then has only the text. The question's text also serves as the
        // picture's alternative text.
        if (group.known != nullptr && q < group.known->pictures.size() && !group.known->pictures[q].empty())
            html << "<img width=\"640\" height=\"350\" alt=\"" << htmlText(group.known->texts[q])
                 << "\" src=\"data:image/png;base64," << base64(group.known->pictures[q]) << "\">\n";
        html << "<div class=\"advice\">\n<h3>" << htmlText(heading) << "</h3>\n";
        if (group.known != nullptr && q < group.known->texts.size())
            html << "<pre>" << htmlText(group.known->texts[q]) << "</pre>\n";
        html << "<p>p " << fourDecimals(it.facility) << " &nbsp; D " << fourDecimals(it.discrimination) << " &nbsp; r "
             << orDash(fourDecimals(it.r)) << "</p>\n";
        // The index is in range because records are accepted into a group with a known test only
        // if both have the same number of questions. Without a known test, 0 makes the bars and
        // the table show all five options.
        const int shown = group.known ? group.known->shown[q] : 0;
        optionBars(html, it, shown, language);
        shareTable(html, it, group.sha256, shown, language);
        // Only a flagged question gets a line of flag names and advice.
        if (it.flags != 0)
            html << "<p class=\"flags\">" << htmlText(flagNames(it.flags, language)) << "</p>\n<p>"
                 << htmlText(adviceFor(it, c.attempts, language)) << "</p>\n";
        html << "</div>\n</div>\n";
    }
    html << "<h3>" << htmlText(say(language, Msg::ReportLearners)) << "</h3>\n<table>\n<tr><th>#</th><th>"
         << htmlText(say(language, Msg::ColumnName)) << "</th><th>" << htmlText(say(language, Msg::ColumnStation))
         << "</th><th>" << htmlText(say(language, Msg::ColumnScore)) << "</th><th>"
         << htmlText(say(language, Msg::ColumnPercent)) << "</th><th>" << htmlText(say(language, Msg::ColumnGrade))
         << "</th><th>" << htmlText(say(language, Msg::ColumnTime)) << "</th></tr>\n";
    // A running number, not a rank: learners with equal scores still get different places. The
    // order is the one the combined CSV uses.
    long place = 0;
    for (uint32_t i : f.order) {
        const LearnerRow& row = group.rows[i];
        // Learner and station come from the record files and may hold any characters, so they are
        // escaped; the other cells are numbers or a formatted time.
        html << "<tr><td class=\"n\">" << ++place << "</td><td>" << htmlText(group.texts[row.learner]) << "</td><td>"
             << htmlText(group.texts[row.station]) << "</td><td class=\"n\">" << row.right << "/" << c.questions
             << "</td><td class=\"n\">" << row.percent << "</td><td class=\"n\">" << row.grade
             << "</td><td class=\"n\">" << clockOf(row.seconds) << "</td></tr>\n";
    }
    html << "</table>\n";

    html << "</section>\n";
}

}  // namespace

// Writes the whole page in one pass straight to the stream, keeping nothing back. Stream errors
// are not looked at here; the caller tests the stream after closing it.
void writeResultsPage(std::ostream& html, const ResultsReport& report, Language language) {
    const std::string title = say(language, Msg::PageTitle);
    // The policy in the head forbids every outside source and allows only data: images and inline
    // styles. Anything added to the page later, such as a script or a web font, will not load
    // unless this line changes too.
    html << "<!DOCTYPE html>\n<html lang=\"" << (language == Language::Thai ? "th" : "en") << "\">\n<head>\n"
         << "<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width\">\n"
         << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; style-src "
            "'unsafe-inline'\">\n<title>"
         << htmlText(title) << "</title>\n<style>\n"
         << style << "</style>\n</head>\n<body>\n<h1>" << htmlText(title) << "</h1>\n";
    html << "<p>" << htmlText(filesLine(report, language)) << "</p>\n";
    for (const std::string& w : report.warnings) html << "<p class=\"problem\">" << htmlText(w) << "</p>\n";
    // A list of links is written only when there is more than one group. The first 12 characters
    // of the digest tell apart versions of a test that share a name.
    if (report.groups.size() > 1) {
        html << "<ul>\n";
        for (std::size_t i = 0; i < report.groups.size(); ++i)
            html << "<li><a href=\"#group" << i << "\">" << htmlText(report.groups[i].test) << "</a> ("
                 << htmlText(report.groups[i].sha256.substr(0, 12)) << ")</li>\n";
        html << "</ul>\n";
    }
    // The files with problems go into a closed details element, which opens without a script; its
    // summary gives their number.
    if (!report.problems.empty()) {
        html << "<details>\n<summary>"
             << htmlText(say(language, Msg::PageProblems, {std::to_string(report.problems.size())}))
             << "</summary>\n<ul>\n";
        // The class separates unreadable files from those merely left out or warned about, as the
        // error mark of the entry says.
        for (const FileProblem& p : report.problems)
            html << "<li class=\"" << (p.error ? "error" : "problem") << "\">" << htmlText(p.path) << ": "
                 << htmlText(p.text) << "</li>\n";
        html << "</ul>\n</details>\n";
    }
    // The position is passed along because the list above links to group0, group1 and so on, and
    // each section builds its id from it.
    for (std::size_t i = 0; i < report.groups.size(); ++i) groupSection(html, report.groups[i], i, language);
    html << "</body>\n</html>\n";
}

}  // namespace tst

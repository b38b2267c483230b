/*
 * Turns the bytes of one class record into a checked Attempt, and writes CSV rows in the same
 * form. readRecord splits the bytes with parseCsv and then goes from coarse to fine: the shape of
 * the file, the header, the form of the fields, and last the right count, percentage and grade
 * worked out again from answers and keys. The order of the checks matters, since later steps index
 * rows whose sizes earlier ones have proved. The first check that fails ends the reading with a
 * RecordProblem, which holds message ids and arguments and becomes text only once a language is
 * given.
 */
#include "records.h"

#include <array>
#include <cstdio>

#include "testrun/report.h"

namespace tst {

namespace {

// The order here is the order in the file, and it must match Column below and the field numbers in
// Attempt's accessors.
constexpr std::array<std::string_view, FixedColumns> fixedNames = {"format",  "test",    "test_sha256", "questions",
                                                                   "learner", "station", "started",     "finished",
                                                                   "seconds", "right",   "percent",     "grade"};
enum Column { Format, Test, TestSha, Questions, Learner, Station, Started, Finished, Seconds, Right, Percent, Grade };

// When insideQuotes or badLine is set, parsing stopped there and rows holds only the rows
// completed before it. A CR without LF sets badLine too. Every stored row has at least one field,
// so rows[r][0] exists.
struct Csv {
    std::vector<std::vector<std::string>> rows;
    bool endsWithLineEnd = false;
    bool insideQuotes = false;  // the file ends inside a quoted field
    std::size_t badLine = 0;    // a quote where RFC 4180 allows none; 0 when none
};

// RFC 4180 with LF accepted as a line end beside CR LF.  Reading stops after
// three rows: a record has two, and a third already says it is not one.
Csv parseCsv(std::string_view s) {
    Csv csv;
    std::size_t i = 0;
    std::size_t line = 1;
    std::vector<std::string> row;
    std::string field;
    // True from a row's first byte until its line end. "a,b\r\nc" gives two rows and leaves it
    // true, which is how a file cut short is told from a finished one.
    bool rowOpen = false;
    while (i < s.size() && csv.rows.size() < 3) {
        rowOpen = true;
        if (s[i] == '"' && field.empty()) {
            ++i;
            bool closed = false;
            while (i < s.size()) {
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // Line breaks inside quotes count too, so that badLine is a line of the file and
                // not a row number.
                if (s[i] == '\n') ++line;
                field += s[i++];
            }
            if (!closed) {
                csv.insideQuotes = true;
                return csv;
            }
            // After the closing quote only a separator may follow. A CR passes here and is judged
            // below, where it must have its LF.
            if (i < s.size() && s[i] != ',' && s[i] != '\r' && s[i] != '\n') {
                csv.badLine = line;
                return csv;
            }
            // The field is not stored yet: the next turn sees the comma or line end, or the loop
            // ends, and that stores it.
            continue;
        }
        char c = s[i];
        if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            ++i;
        } else if (c == '\n' || (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) {
            i += c == '\r' ? 2 : 1;
            ++line;
            row.push_back(std::move(field));
            field.clear();
            csv.rows.push_back(std::move(row));
            row.clear();
            rowOpen = false;
        } else if (c == '"' || c == '\r') {
            // A quote inside an unquoted field, or a CR alone.
            csv.badLine = line;
            return csv;
        } else {
            field += c;
            ++i;
        }
    }
    // Keeps a last row that has no line end. "a," gives two fields, the second empty.
    if (rowOpen && csv.rows.size() < 3) {
        row.push_back(std::move(field));
        csv.rows.push_back(std::move(row));
    }
    csv.endsWithLineEnd = !rowOpen;
    return csv;
}

// At most nine digits are taken, so value cannot overflow even a 32-bit long. Signs and blanks are
// refused, but leading zeros pass: "05" is 5. On failure value may already have been changed.
bool parseWhole(std::string_view s, long& value, long most) {
    if (s.empty() || s.size() > 9) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= most;
}

// "12.5": seconds with one decimal.
bool isTenths(std::string_view s) {
    std::size_t point = s.find('.');
    // The point needs a digit before it and exactly one character after it: "12.5" has its point
    // at 2 and size 4, while ".5" and "12.50" fail.
    if (point == std::string_view::npos || point == 0 || point + 2 != s.size()) return false;
    long whole = 0;
    long tenth = 0;
    return parseWhole(s.substr(0, point), whole, 999999999) && parseWhole(s.substr(point + 1), tenth, 9);
}

bool isLowerHex(std::string_view s, std::size_t length) {
    if (s.size() != length) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Days from 1970-01-01 to a Gregorian date (Howard Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so that the leap day falls at the end. For 1970-01-01 y
    // becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and the result is 584388 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// m must be 1 to 12, as it indexes the table; parseRecordTime tests the month first. 2000 is a
// leap year, 1900 is not.
int daysInMonth(long y, long m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

RecordProblem problem(Msg msg, std::string a = {}, std::string b = {}, std::string c = {}, std::string d = {}) {
    RecordProblem p;
    p.msg = msg;
    p.args[0] = std::move(a);
    p.args[1] = std::move(b);
    p.args[2] = std::move(c);
    p.args[3] = std::move(d);
    return p;
}

// A value shown in a message: cut, so that a field of a foreign file cannot flood the report.
std::string shown(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    for (; i < s.size() && out.size() < 40; ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    if (i < s.size()) {
        // Not inside a UTF-8 sequence.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        // Drops the lead byte as well, so a multi-byte character at the cut goes even when it was
        // complete. 39 ASCII bytes and a two-byte character come out as the 39 bytes and "...".
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
        out += "...";
    }
    return out;
}

std::string numbered(char letter, int i) { return letter + std::to_string(i); }

// How many header names after the fixed columns are `letter` and digits.
int countColumns(const std::vector<std::string>& header, char letter) {
    int n = 0;
    for (std::size_t i = FixedColumns; i < header.size(); ++i) {
        const std::string& h = header[i];
        bool digits = h.size() >= 2 && h[0] == letter;
        for (std::size_t j = 1; digits && j < h.size(); ++j) digits = h[j] >= '0' && h[j] <= '9';
        n += digits;
    }
    return n;
}

}  // namespace

// A detail is a message of its own, put into words first and then passed as the third argument in
// place of args[2].
std::string RecordProblem::text(Language language) const {
    if (hasDetail)
        return say(language, msg, {args[0], args[1], say(language, detail, {detailArgs[0], detailArgs[1]}), args[3]});
    return say(language, msg, {args[0], args[1], args[2], args[3]});
}

bool validUtf8(std::string_view s, std::size_t* badAt) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        char32_t u = 0;
        // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        char32_t least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, u = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, u = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, u = c & 0x07, least = 0x10000;
        } else {
            if (badAt) *badAt = i;
            return false;
        }
        bool ok = i + length <= s.size();
        for (std::size_t j = 1; ok && j < length; ++j) {
            auto d = static_cast<unsigned char>(s[i + j]);
            ok = (d & 0xC0) == 0x80;
            u = (u << 6) | (d & 0x3F);
        }
        if (!ok || u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
            // The offset is that of the sequence's first byte, even when a later byte is the wrong
            // one. On success badAt is left alone.
            if (badAt) *badAt = i;
            return false;
        }
        i += length;
    }
    return true;
}

bool parseRecordTime(std::string_view t, int64_t& seconds) {
    // YYYY-MM-DDTHH:MM:SS followed by +HH:MM, -HH:MM or Z.
    auto digits = [&](std::size_t at, std::size_t n, long& v) {
        return at + n <= t.size() && parseWhole(t.substr(at, n), v, 99999);
    };
    long y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, oh = 0, om = 0;
    // The two fixed lengths, with an offset or with Z, make the single-character tests below stay
    // inside the text.
    if (t.size() != 25 && t.size() != 20) return false;
    if (!digits(0, 4, y) || t[4] != '-' || !digits(5, 2, mo) || t[7] != '-' || !digits(8, 2, d) || t[10] != 'T' ||
        !digits(11, 2, h) || t[13] != ':' || !digits(14, 2, mi) || t[16] != ':' || !digits(17, 2, s))
        return false;
    int sign = 0;
    if (t.size() == 20) {
        if (t[19] != 'Z') return false;
    } else {
        if (t[19] != '+' && t[19] != '-') return false;
        sign = t[19] == '+' ? 1 : -1;
        if (!digits(20, 2, oh) || t[22] != ':' || !digits(23, 2, om) || oh > 23 || om > 59) return false;
    }
    // The month is tested before daysInMonth uses it. Second 60 is let through as a leap second
    // and counts as the first second of the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || s > 60) return false;
    // Local time less its offset is UTC: 2024-03-05T09:05:07+07:00 is 02:05:07 UTC, day 19787, so
    // 1709604307.
    seconds = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - sign * (oh * 3600 + om * 60);
    return true;
}

std::vector<std::string> recordColumns(int n) {
    std::vector<std::string> names(fixedNames.begin(), fixedNames.end());
    // Grouped by letter, not by question: for n = 2 the fixed names are followed by a1, a2, k1,
    // k2, s1, s2.
    for (char letter : {'a', 'k', 's'})
        for (int i = 1; i <= n; ++i) names.push_back(numbered(letter, i));
    return names;
}

void appendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        // Doubling makes the field say "hi" come out as "say ""hi""".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void appendCsvRow(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        appendCsvField(out, fields[i]);
    }
    out += "\r\n";
}

// attempt is complete only when this returns true; a late failure can leave some of its members
// filled.
bool readRecord(std::string_view bytes, Attempt& attempt, RecordProblem& why) {
    auto fail = [&](RecordProblem p) {
        why = std::move(p);
        return false;
    };
    if (bytes.empty()) return fail(problem(Msg::RecordEmpty));
    // Left in place, the mark would become part of the first column name, and the file would not
    // be taken for a record.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    Csv csv = parseCsv(bytes);
    // The first column says whether this is meant to be a record at all.
    if (csv.rows.empty() || csv.rows[0][0] != fixedNames[Format]) return fail(problem(Msg::RecordNotRecord));
    if (csv.insideQuotes) return fail(problem(Msg::RecordTornQuote));
    if (csv.badLine > 0) return fail(problem(Msg::RecordBadQuote, std::to_string(csv.badLine)));
    if (csv.rows.size() < 2) return fail(problem(Msg::RecordNoData));
    if (csv.rows.size() > 2) return fail(problem(Msg::RecordExtraRows));
    const std::vector<std::string>& header = csv.rows[0];
    std::vector<std::string>& row = csv.rows[1];
    // Without the final line end nothing shows that the last row was written to its end.
    if (!csv.endsWithLineEnd) return fail(problem(Msg::RecordTorn));
    // Tested before the column names, so that a record of another format is reported as such and
    // not as one with wrong columns.
    if (row[0] != RecordFormat) return fail(problem(Msg::RecordOtherFormat, shown(row[0])));

    for (std::size_t i = 0; i < fixedNames.size(); ++i) {
        if (i < header.size() && header[i] == fixedNames[i]) continue;
        // Tells a column that is absent from one that is merely out of place. With test and
        // test_sha256 swapped, the report is about place 2.
        bool elsewhere = false;
        for (const std::string& h : header) elsewhere = elsewhere || h == fixedNames[i];
        if (!elsewhere) return fail(problem(Msg::RecordColumnMissing, std::string(fixedNames[i])));
        return fail(problem(Msg::RecordColumnPlace, std::to_string(i + 1), i < header.size() ? shown(header[i]) : "",
                            std::string(fixedNames[i])));
    }
    auto bad = [&](std::size_t column, Msg expectation, std::string x = {}, std::string y = {}) {
        // The row's length has not been checked when the question count is read, so the field may
        // be absent and is then shown as empty.
        RecordProblem p = problem(Msg::RecordBadValue, header[column], column < row.size() ? shown(row[column]) : "");
        p.hasDetail = true;
        p.detail = expectation;
        p.detailArgs[0] = std::move(x);
        p.detailArgs[1] = std::move(y);
        return fail(std::move(p));
    };
    long n = 0;
    // n has to be known before the rest of the header can be checked, since it decides which
    // columns are expected.
    if (row.size() <= Questions || !parseWhole(row[Questions], n, MostQuestions) || n < 1)
        return bad(Questions, Msg::ExpectRange, "1", std::to_string(MostQuestions));
    const int a = countColumns(header, 'a');
    const int k = countColumns(header, 'k');
    const int s = countColumns(header, 's');
    if (a != n || k != n || s != n)
        return fail(problem(Msg::RecordColumnCounts, std::to_string(a), std::to_string(k), std::to_string(s),
                            std::to_string(n)));
    const std::vector<std::string> expected = recordColumns(static_cast<int>(n));
    // With n columns of each letter the header cannot be shorter than expected, so this loop
    // settles that both are equal. For n = 2, 18 names are expected and a 19th column is reported
    // as extra.
    for (std::size_t i = FixedColumns; i < header.size(); ++i) {
        if (i >= expected.size()) return fail(problem(Msg::RecordExtraColumn, std::to_string(i + 1), shown(header[i])));
        if (header[i] != expected[i])
            return fail(problem(Msg::RecordColumnPlace, std::to_string(i + 1), shown(header[i]), expected[i]));
    }
    // From here on any header column can be used as an index into row.
    if (row.size() != header.size())
        return fail(problem(Msg::RecordFieldCount, std::to_string(row.size()), std::to_string(header.size())));

    for (std::size_t c : {Test, Learner, Station}) {
        std::size_t at = 0;
        if (!validUtf8(row[c], &at)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(row[c][at]));
            return fail(problem(Msg::RecordNotUtf8, header[c], hex, std::to_string(at + 1)));
        }
    }
    if (!isLowerHex(row[TestSha], 64)) return bad(TestSha, Msg::ExpectHex);
    // Only the form of the start time is checked; its text remains in fields.
    int64_t started = 0;
    if (!parseRecordTime(row[Started], started)) return bad(Started, Msg::ExpectTime);
    if (!parseRecordTime(row[Finished], attempt.finished)) return bad(Finished, Msg::ExpectTime);
    if (!parseWhole(row[Seconds], attempt.seconds, 999999999)) return bad(Seconds, Msg::ExpectWhole);
    long right = 0, percent = 0, grade = 0;
    if (!parseWhole(row[Right], right, n)) return bad(Right, Msg::ExpectRange, "0", std::to_string(n));
    if (!parseWhole(row[Percent], percent, 100)) return bad(Percent, Msg::ExpectRange, "0", "100");
    if (!parseWhole(row[Grade], grade, 5) || grade < 1) return bad(Grade, Msg::ExpectRange, "1", "5");
    attempt.answers.assign(static_cast<std::size_t>(n), 0);
    attempt.keys.assign(static_cast<std::size_t>(n), 0);
    int counted = 0;
    for (long q = 0; q < n; ++q) {
        // The three groups lie n apart: for n = 2 and q = 1 they are fields 13, 15 and 17, which
        // are a2, k2 and s2.
        const std::size_t ac = FixedColumns + static_cast<std::size_t>(q);
        const std::size_t kc = ac + static_cast<std::size_t>(n);
        const std::size_t sc = kc + static_cast<std::size_t>(n);
        long answer = 0, key = 0;
        // The size test refuses forms such as "05", which parseWhole would accept.
        if (!parseWhole(row[ac], answer, 5) || row[ac].size() != 1) return bad(ac, Msg::ExpectRange, "0", "5");
        // An empty key: the test's key line named no answer, so none is right.
        if (!row[kc].empty() && (!parseWhole(row[kc], key, 5) || row[kc].size() != 1 || key < 1))
            return bad(kc, Msg::ExpectRange, "1", "5");
        if (!isTenths(row[sc])) return bad(sc, Msg::ExpectTenths);
        attempt.answers[static_cast<std::size_t>(q)] = static_cast<uint8_t>(answer);
        attempt.keys[static_cast<std::size_t>(q)] = static_cast<uint8_t>(key);
        // An empty key is stored as 0, the same value as a blank answer, so without the key != 0
        // test a blank would count as right there.
        counted += key != 0 && answer == key;
    }
    // The figures the program's report showed, as the program computes them.
    if (counted != right)
        return fail(problem(Msg::RecordRightMismatch, std::to_string(right), std::to_string(counted)));
    const int16_t shouldPercent = percentageOf(static_cast<int16_t>(n), static_cast<int16_t>(right));
    if (shouldPercent != percent)
        return fail(problem(Msg::RecordPercentMismatch, std::to_string(percent), std::to_string(right),
                            std::to_string(n), std::to_string(shouldPercent)));
    // percent has just been shown to follow from right, so the grade is tested against a proved
    // figure.
    const int16_t shouldGrade = gradeBand(static_cast<int16_t>(percent));
    if (shouldGrade != grade)
        return fail(problem(Msg::RecordGradeMismatch, std::to_string(grade), std::to_string(percent),
                            std::to_string(shouldGrade)));
    attempt.questions = static_cast<int>(n);
    attempt.right = static_cast<int>(right);
    attempt.percent = static_cast<int>(percent);
    attempt.grade = static_cast<int>(grade);
    // Moved last, as the checks and their messages above still read row.
    attempt.fields = std::move(row);
    return true;
}

}  // namespace tst

/*
 * Turns a finished attempt into the bytes of a CSV file and into a name for that file; it writes
 * nothing to disk itself. formatRecord builds a Field for a value, converting font codes to UTF-8
 * where needed, and appendField then adds it to the row with CSV quoting. recordName joins the
 * test name, the start time, the station and random hex digits. Both rely on LocalMoment, which
 * carries its own UTC offset so that two moments can be subtracted as instants.
 */
#include "records/attempt_record.h"

#include <cmath>
#include <initializer_list>

#include "dos.h"
#include "ui/charset.h"

LocalMoment readLocalMoment() {
    LocalMoment m;
    uint8_t dayOfWeek = 0, hundredths = 0, dayAgain = 0, monthAgain = 0;
    uint16_t yearAgain = 0;
    dos::getDate(m.year, m.month, m.day, dayOfWeek);
    dos::getTime(m.hour, m.minute, m.second, hundredths);
    // Midnight may have passed between the two readings: then the time is
    // read again, on the new day.
    dos::getDate(yearAgain, monthAgain, dayAgain, dayOfWeek);
    // Example: the date is read as 5 March just before midnight and the time as 00:00:00 just
    // after it. Kept together, they would name an instant a whole day too early.
    if (yearAgain != m.year || monthAgain != m.month || dayAgain != m.day) {
        m.year = yearAgain;
        m.month = monthAgain;
        m.day = dayAgain;
        dos::getTime(m.hour, m.minute, m.second, hundredths);
    }
    // Comes last because the offset can depend on the date and time, which are settled only now.
    m.utcOffset = dos::utcOffset(m.year, m.month, m.day, m.hour, m.minute, m.second);
    return m;
}

double secondsOfDay(const LocalMoment& m) { return m.hour * 3600.0 + m.minute * 60.0 + m.second; }

namespace {

// Days from 1970-01-01 to a date of the Gregorian calendar.
long daysFromCivil(int year, unsigned month, unsigned day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end, where it shifts no later month.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too, which keeps yearOfEra within 0..399.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years or 146097 days. Check with 1970-01-01: year 1969, era 4, yearOfEra 369,
    // dayOfYear 306, dayOfEra 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<long>(dayOfEra) - 719468;
}

long utcSeconds(const LocalMoment& m) {
    return daysFromCivil(m.year, m.month, m.day) * 86400L + static_cast<long>(secondsOfDay(m)) - m.utcOffset * 60L;
}

}  // namespace

// Example for clocks set back: from 02:59:50 at +120 minutes to 02:00:10 at +60 is 20 seconds,
// though the local times run backwards. The result is negative when b lies before a.
long secondsBetween(const LocalMoment& a, const LocalMoment& b) { return utcSeconds(b) - utcSeconds(a); }

namespace {

template <std::size_t N>
void appendAscii(FixedString<N>& out, const char* text) {
    for (; *text != '\0'; ++text) out.push(static_cast<uint8_t>(*text));
}

// Collects the digits from the last to the first, then pushes them in reverse; 5 with width 2
// becomes "05". A number wider than width is not cut. The value must not be negative, since the
// remainder would then give no digit.
template <std::size_t N>
void appendDigits(FixedString<N>& out, long value, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || n < width);
    while (n > 0) out.push(static_cast<uint8_t>(digits[--n]));
}

// One code of the font as UTF-8: ASCII stands for itself.
template <std::size_t N>
void appendUtf8(FixedString<N>& out, uint8_t code) {
    const char32_t u = code < 128 ? code : charset::unicodeFor(code);
    if (u < 0x80) {
        out.push(static_cast<uint8_t>(u));
    } else if (u < 0x800) {
        out.push(static_cast<uint8_t>(0xC0 | (u >> 6)));
        out.push(static_cast<uint8_t>(0x80 | (u & 0x3F)));
    } else {
        // Three bytes are the longest form written, enough for code points up to U+FFFF. The Thai
        // letter U+0E01 becomes E0 B8 81.
        out.push(static_cast<uint8_t>(0xE0 | (u >> 12)));
        out.push(static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F)));
        out.push(static_cast<uint8_t>(0x80 | (u & 0x3F)));
    }
}

// 2024-03-05T09:05:07+07:00
template <std::size_t N>
void appendMoment(FixedString<N>& out, const LocalMoment& m) {
    appendDigits(out, m.year, 4);
    out.push('-');
    appendDigits(out, m.month, 2);
    out.push('-');
    appendDigits(out, m.day, 2);
    out.push('T');
    appendDigits(out, m.hour, 2);
    out.push(':');
    appendDigits(out, m.minute, 2);
    out.push(':');
    appendDigits(out, m.second, 2);
    // The sign is written separately because the division would lose it: -30 / 60 is 0. An offset
    // of -210 minutes gives "-03:30".
    const int offset = m.utcOffset < 0 ? -m.utcOffset : m.utcOffset;
    out.push(m.utcOffset < 0 ? '-' : '+');
    appendDigits(out, offset / 60, 2);
    out.push(':');
    appendDigits(out, offset % 60, 2);
}

// A field of the CSV: quoted when it holds a comma, a quote or a line end,
// a quote doubled inside.
template <std::size_t N>
void appendField(RecordText& csv, const FixedString<N>& field) {
    // The whole field is looked through first, as the opening quote has to go out before any of
    // its text.
    bool quoted = false;
    for (uint16_t i = 0; i < field.length; ++i)
        quoted = quoted || field[i] == ',' || field[i] == '"' || field[i] == '\r' || field[i] == '\n';
    if (quoted) csv.push('"');
    for (uint16_t i = 0; i < field.length; ++i) {
        if (field[i] == '"') csv.push('"');
        csv.push(field[i]);
    }
    if (quoted) csv.push('"');
}

using Field = FixedString<1024>;

Field utf8Field(TextView codes) {
    Field f;
    for (uint16_t i = 0; i < codes.length; ++i) appendUtf8(f, codes[i]);
    return f;
}

Field numberField(long value) {
    Field f;
    f.appendNumber(value);
    return f;
}

// Seconds with one decimal, rounded: 12.3
Field tenthsField(double seconds) {
    // Rounding comes before the split, so that a carry reaches the whole seconds: 9.96 gives 100
    // tenths and "10.0". Expects seconds that are not negative.
    const long tenths = std::lround(seconds * 10.0);
    Field f;
    f.appendNumber(tenths / 10);
    f.push('.');
    f.push(static_cast<uint8_t>('0' + tenths % 10));
    return f;
}

void endRow(RecordText& csv) {
    csv.push('\r');
    csv.push('\n');
}

}  // namespace

void formatRecord(const AttemptRecord& r, RecordText& csv) {
    csv.clear();
    csv.push(0xEF);
    csv.push(0xBB);
    csv.push(0xBF);
    // These twelve names must stay in the order in which the values are written below. With the
    // three groups that follow, a row has 12 + 3N columns, 72 for 20 questions.
    appendAscii(csv, "format,test,test_sha256,questions,learner,station,started,finished,seconds,right,percent,grade");
    for (const char* column : {"a", "k", "s"}) {
        for (int q = 1; q <= r.questions; ++q) {
            csv.push(',');
            appendAscii(csv, column);
            csv.appendNumber(q);
        }
    }
    endRow(csv);

    // Puts the comma after the value. The grade is therefore added without it, because the loops
    // over the questions put their commas in front; with no questions the row simply ends at the
    // grade.
    auto next = [&](const Field& f) {
        appendField(csv, f);
        csv.push(',');
    };
    Field format;
    appendAscii(format, "khosop-attempt/1");
    next(format);
    next(utf8Field(r.test));
    Field sha;
    static const char hexDigits[] = "0123456789abcdef";
    for (uint8_t b : r.testSha256) {
        sha.push(static_cast<uint8_t>(hexDigits[b >> 4]));
        sha.push(static_cast<uint8_t>(hexDigits[b & 15]));
    }
    next(sha);
    next(numberField(r.questions));
    next(utf8Field(r.learner));
    Field station;
    // Added without utf8Field: the host name is not in the font's code.
    station.append(r.station);
    next(station);
    Field started, finished;
    appendMoment(started, r.started);
    appendMoment(finished, r.finished);
    next(started);
    next(finished);
    next(numberField(secondsBetween(r.started, r.finished)));
    next(numberField(r.right));
    next(numberField(r.percent));
    appendField(csv, numberField(r.grade));
    for (int q = 1; q <= r.questions; ++q) {
        csv.push(',');
        appendField(csv, numberField(r.answers[q]));
    }
    // A key line that names no answer has no right answer: the field stays empty.
    for (int q = 1; q <= r.questions; ++q) {
        // Written even when the key is left out, or the values after it would slip into the wrong
        // columns.
        csv.push(',');
        if (r.keys[q] >= 1 && r.keys[q] <= 5) appendField(csv, numberField(r.keys[q]));
    }
    for (int q = 1; q <= r.questions; ++q) {
        csv.push(',');
        appendField(csv, tenthsField(r.seconds[q]));
    }
    endRow(csv);
}

namespace {

bool isNamePart(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// At most `most` characters of a UTF-8 text, each that is not a letter, a
// digit or "-" as one "-".
template <std::size_t N>
void appendNamePart(RecordName& name, const FixedString<N>& part, std::size_t most) {
    std::size_t characters = 0;
    for (uint16_t i = 0; i < part.length && characters < most; ++i) {
        // Skipped bytes do not count towards the limit, so a three-byte letter in the station name
        // gives one "-" and uses up one character.
        if ((part[i] & 0xC0) == 0x80) continue;  // the rest of a character already counted
        name.push(isNamePart(part[i]) ? part[i] : uint8_t{'-'});
        ++characters;
    }
}

bool endsInTst(TextView t) {
    auto upper = [](uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; };
    // The length is tested first, which keeps the indexes below from going under zero for short
    // names.
    return t.length >= 4 && t[t.length - 4u] == '.' && upper(t[t.length - 3u]) == 'T' &&
           upper(t[t.length - 2u]) == 'S' && upper(t[t.length - 1u]) == 'T';
}

}  // namespace

// At most 40 + 1 + 15 + 1 + 15 + 1 + 6 + 4 = 83 bytes with a four-digit year, within the 96 of
// RecordName. For the same record, another random value changes only the hex digits, which is how
// storeInResults gets a fresh name when one is taken.
void recordName(const AttemptRecord& r, uint32_t random, RecordName& name) {
    name.clear();
    FixedString<MaxLineLength> test(r.test);
    // Cut before the name is cleaned and shortened; afterwards the dot would already be a "-" and
    // the ending could not be recognised.
    if (endsInTst(test)) test.cut(test.length - 4u);
    appendNamePart(name, test, 40);
    name.push('_');
    FixedString<16> stamp;
    appendDigits(stamp, r.started.year, 4);
    appendDigits(stamp, r.started.month, 2);
    appendDigits(stamp, r.started.day, 2);
    stamp.push('-');
    appendDigits(stamp, r.started.hour, 2);
    appendDigits(stamp, r.started.minute, 2);
    appendDigits(stamp, r.started.second, 2);
    name.append(stamp);
    name.push('_');
    appendNamePart(name, r.station, 15);
    name.push('_');
    static const char hexDigits[] = "0123456789abcdef";
    // Six digits, the highest first: 0x12ABCDEF gives "abcdef", and the top eight bits are not
    // used.
    for (int shift = 20; shift >= 0; shift -= 4) name.push(static_cast<uint8_t>(hexDigits[(random >> shift) & 15]));
    appendAscii(name, ".csv");
}

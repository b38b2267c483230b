/*
 * Turns a fixed-format date and time into a time point in whole seconds, checking the shape first
 * and then the ranges, and throwing SettingError on a mismatch. The yes/no test runs the same
 * parser and turns the exception into false.
 */
#include "start_time.h"

#include <charconv>
#include <string>

#include "host.h"

namespace host {

using namespace std::chrono;

namespace {

// A run of ASCII digits already checked as such.
int digits(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

sys_seconds parseStartTime(std::string_view text) {
    if (text.empty()) text = "2024-03-05T09:05:07";
    // Never returns normally; the declared type lets callers write it as a return statement.
    auto refuse = [&]() -> sys_seconds {
        throw SettingError{
            "khosop: KHOSOP_TIME must be YYYY-MM-DDTHH:MM:SS, a real date (1980 to 2099) and time, not \"" +
            std::string(text) + "\""};
    };
    // The fixed length keeps the indexing and substr calls below in range.
    if (text.size() != 19) return refuse();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // '0' here stands for any digit; the separators must match exactly.
        char want = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : i == 13 || i == 16 ? ':' : '0';
        if (want == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != want) return refuse();
    }
    auto field = [&](std::size_t at, std::size_t len) { return digits(text.substr(at, len)); };
    const int y = field(0, 4), mo = field(5, 2), d = field(8, 2), h = field(11, 2), mi = field(14, 2), s = field(17, 2);
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() refuses days such as 2023-02-29.
    if (!date.ok() || y < 1980 || y > 2099 || h > 23 || mi > 59 || s > 59) return refuse();
    return sys_days{date} + hours{h} + minutes{mi} + seconds{s};
}

bool startTimeFits(std::string_view text) {
    // The parser would take empty text as its default start, so it is refused here.
    if (text.empty()) return false;
    try {
        parseStartTime(text);
        return true;
    } catch (const SettingError&) {
        return false;
    }
}

}  // namespace host

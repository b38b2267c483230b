// The start of a run's virtual clock, as KHOSOP_TIME gives it (the headless
// host's clock; the page checks ?time= by the same rule).
#pragma once

#include <chrono>
#include <string_view>

namespace host {

// YYYY-MM-DDTHH:MM:SS, a real date from 1980 to 2099 and a time; empty: the
// default start, 2024-03-05T09:05:07.  Anything else throws SettingError.
std::chrono::sys_seconds parseStartTime(std::string_view text);

}  // namespace host

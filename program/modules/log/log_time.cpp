/*
 * Formats a time point as local time in a fixed month/day/year and 12-hour form.
 */
#include "log/log_time.hpp"

#include <cstdio>
#include <ctime>

namespace merrorhandler {

std::string LogTimestamp(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    // Hour 0 becomes 12 (AM), 12 stays 12 (PM), and 13 becomes 1 (PM).
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d %s", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, hour12, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

}  // namespace merrorhandler

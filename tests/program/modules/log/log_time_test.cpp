/*
 * Checks that merrorhandler::LogTimestamp writes a time as local time, month/day/year with an
 * unpadded 12-hour clock and AM or PM. Each test sets TZ through ScopedEnv and calls tzset so the
 * C library takes up the zone.
 */
#include <gtest/gtest.h>

#include "log/log_time.hpp"
#include "test_env.hpp"

namespace {

// Midnight shows as 12 AM and noon as 12 PM; the last case is one second past the day's start plus
// 9 hours and 59 minutes, giving 9:59:01 AM.
TEST(LogTimestamp, UsesTheFixedUnitedStatesForms) {
    testenv::ScopedEnv tz("TZ", "UTC");
    ::tzset();
    struct Case {
        std::time_t when;
        const char* text;
    } cases[] = {
        {1092060309, "8/9/2004 2:05:09 PM"},   // 2004-08-09 14:05:09
        {1072915200, "1/1/2004 12:00:00 AM"},  // midnight
        {1072958400, "1/1/2004 12:00:00 PM"},  // noon
        {1104537599, "12/31/2004 11:59:59 PM"},
        {1072915201 + 3600 * 9 + 59 * 60, "1/1/2004 9:59:01 AM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(merrorhandler::LogTimestamp(std::chrono::system_clock::from_time_t(c.when)), c.text);
}

TEST(LogTimestamp, IsLocalTime) {
    // A POSIX zone string with no daylight rule; 14:05:09 UTC plus ten hours passes midnight, so
    // the day number goes up by one and the clock reads 12:05:09 AM.
    testenv::ScopedEnv tz("TZ", "AEST-10");  // ten hours ahead, no tzdata needed
    ::tzset();
    EXPECT_EQ(merrorhandler::LogTimestamp(std::chrono::system_clock::from_time_t(1092060309)), "8/10/2004 12:05:09 AM");
    // Ends the test with the C library's zone set to UTC, not the ten-hour offset.
    testenv::ScopedEnv utc("TZ", "UTC");
    ::tzset();
}

}  // namespace

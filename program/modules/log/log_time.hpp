#pragma once
// The date and time of a log line. The log uses one fixed form, that of the United States
// English locale ("m/d/yyyy" and "h:mm:ss AM/PM"), whatever the user's locale, so that every
// log reads alike and lines sort within a day.

#include <chrono>
#include <string>

namespace merrorhandler {

// "3/7/2004 2:05:09 PM": the local date and time of `when`, a blank between them.
std::string LogTimestamp(std::chrono::system_clock::time_point when);

}  // namespace merrorhandler

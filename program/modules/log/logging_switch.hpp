#pragma once
// The program-wide logging switch: the log is written only while it is True. False at start;
// start-up switches it on once no other copy of the program runs, and nothing switches it off.

namespace globals {

inline bool LoggingEnabled = false;

}  // namespace globals

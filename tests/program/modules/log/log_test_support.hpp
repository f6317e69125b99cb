/*
 * Points the program folder and registry at a fresh temporary folder, sets TZ to UTC, makes the
 * clock return fixedTime, and turns logging on for the lifetime of one ProgramEnvironment. Message
 * boxes are not shown: each request is appended to boxes and answered vbOK, so a test can read
 * both the log file and the boxes afterwards.
 */
#pragma once
// A private program folder and registry, a fixed clock and a recording message box for the
// log tests; everything installed is put back at the end of the test.

#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "log/logging_switch.hpp"
#include "seam/clock.hpp"
#include "seam/message_box.hpp"
#include "test_env.hpp"

namespace logtest {

// 2004-08-09 14:05:09 UTC.
inline seam::Clock::time_point fixedTime() { return seam::Clock::from_time_t(1092060309); }

class ProgramEnvironment {
public:
    // dir is declared before the ScopedEnv members, so it is built first and its path can be used
    // in this initializer list; tzset then makes the C library take up the new TZ.
    ProgramEnvironment()
        : programDir_("TESSALINE_PROGRAM_DIR", dir.path().string()),
          registry_("TESSALINE_REGISTRY", (dir / "registry.reg").string()),
          tz_("TZ", "UTC") {
        ::tzset();
        previousNow_ = seam::setNowHandler([] { return fixedTime(); });
        // The handler captures this, so it must be swapped back out (the destructor does so)
        // before the object is gone.
        previousBox_ = seam::setMessageBoxHandler([this](const seam::MessageBoxRequest& r) {
            boxes.push_back(r);
            return seam::vbOK;
        });
        previousLogging_ = globals::LoggingEnabled;
        globals::LoggingEnabled = true;
    }
    // Handlers and the logging flag are restored in reverse order of installation; the ScopedEnv
    // members then restore the variables as they are destroyed after this body.
    ~ProgramEnvironment() {
        globals::LoggingEnabled = previousLogging_;
        seam::setMessageBoxHandler(std::move(previousBox_));
        seam::setNowHandler(std::move(previousNow_));
    }

    std::filesystem::path logFile() const { return dir / "Tessaline.LOG"; }
    // Reads the whole log in binary mode so CR and LF bytes come back exactly as written.
    std::string logText() const {
        std::ifstream in(logFile(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    testenv::TempDir dir;
    std::vector<seam::MessageBoxRequest> boxes;

private:
    testenv::ScopedEnv programDir_;
    testenv::ScopedEnv registry_;
    testenv::ScopedEnv tz_;
    seam::NowHandler previousNow_;
    seam::MessageBoxHandler previousBox_;
    bool previousLogging_;
};

}  // namespace logtest

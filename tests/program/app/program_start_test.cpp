// The program started where there is no graphical session (a text console, ssh without -X):
// it says so in the user's words and ends, instead of the toolkit's message on platform plugins,
// and starts no page and writes nothing.

#include <gtest/gtest.h>

#include <filesystem>

#include "test_env.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ProgramStart, WithoutAGraphicalSessionSaysSoAndEnds) {
    testenv::TempDir home;
    const testenv::CommandResult started =
        testenv::run({"env", "-i", "HOME=" + home.path().string(), "PATH=/usr/bin:/bin",
                      "ASAN_OPTIONS=detect_leaks=0", testenv::binary("Tessaline").string()});
    EXPECT_EQ(started.exitCode, 1) << started.output;
    EXPECT_EQ(started.output,
              "Tessaline needs a graphical session, and there is none here (neither DISPLAY nor WAYLAND_DISPLAY is "
              "set): start it from your desktop, or over ssh -X.\n");
    EXPECT_TRUE(fs::is_empty(home.path())) << "nothing written";
}

}  // namespace

// Linked into each test executable some of whose suites CTest runs under file-system profiles
// (cmake/Tessaline.cmake, PROFILED_SUITES): the profile TESSALINE_TEST_FS_PROFILE names is in
// force from before the first test (and its suite's set-up) until after the last.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "file_system_profile.hpp"

namespace {

class FileSystemProfileEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        try {
            profile_ = testenv::fileSystemProfileFromTheEnvironment();
        } catch (const std::invalid_argument& e) {
            // Not a failure of the environment's set-up, which GoogleTest reports as every test
            // skipped: a run under a profile that does not exist tested nothing.
            std::fprintf(stderr, "%s\n", e.what());
            std::exit(2);
        }
        if (profile_) std::printf("File-system profile: %s\n", profile_->traits().name);
    }
    void TearDown() override { profile_.reset(); }

private:
    std::unique_ptr<testenv::FileSystemProfile> profile_;
};

::testing::Environment* const kRegistered = ::testing::AddGlobalTestEnvironment(new FileSystemProfileEnvironment);

}  // namespace

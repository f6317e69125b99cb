#include <gtest/gtest.h>

#include <unistd.h>

#include "log/program_folder.hpp"
#include "test_env.hpp"

namespace {

TEST(ProgramFolder, IsTheExecutablesFolderUnlessTheEnvironmentNamesOne) {
    {
        testenv::ScopedEnv unset("TESSALINE_PROGRAM_DIR", std::nullopt);
        EXPECT_EQ(globals::ProgramFolder(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
    }
    {
        testenv::ScopedEnv empty("TESSALINE_PROGRAM_DIR", "");
        EXPECT_EQ(globals::ProgramFolder(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
    }
    testenv::ScopedEnv set("TESSALINE_PROGRAM_DIR", "/opt/tessaline");
    EXPECT_EQ(globals::ProgramFolder(), "/opt/tessaline");
}

}  // namespace

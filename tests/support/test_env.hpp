#pragma once
// Helpers every test folder uses: a private temporary folder, environment variables set for
// one scope, reading a file whole, where the build put its binaries, and running a command.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testenv {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The whole of a file, byte for byte; empty when it does not exist or cannot be read.
std::string fileText(const std::filesystem::path& file);

// A file the build wrote into its binary folder (TESSALINE_TEST_BIN, else the build's own).
std::filesystem::path binary(const std::string& name);
// A file of the source tree (TESSALINE_TEST_SOURCE, else the tree this build was made from).
std::filesystem::path source(const std::string& relative);

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error, interleaved
};
// Runs argv[0] with these arguments (no shell) and waits for it.
CommandResult run(const std::vector<std::string>& argv);

// A word as the project's scripts print it in a command line: as it is where a shell reads it back
// so, else in single quotes (a checkout's path may hold a space).
std::string shellWord(const std::string& word);

}  // namespace testenv

/*
 * Shared helpers for tests. TempDir makes a private temporary folder and removes it on
 * destruction. ScopedEnv sets or unsets one environment variable and puts back its earlier value.
 * binary and source build paths from an environment variable, falling back to the build's own
 * folders. run starts a command, collects its combined output, waits for it and returns its exit
 * code.
 */
#include "test_env.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testenv {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaline-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place with a unique suffix and makes the folder with mode
    // 0700.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing; a failed removal is ignored.
    std::filesystem::remove_all(path_, ec);
}

std::string shellWord(const std::string& word) {
    const char* const plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:=@%+,-";
    // Plain words are returned as they are. Others are put in single quotes, with each quote
    // written as '\''. For example, "a b" becomes 'a b', it's becomes 'it'\''s', and the empty
    // word becomes ''.
    if (!word.empty() && word.find_first_not_of(plain) == std::string::npos) return word;
    std::string out = "'";
    for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    // The earlier value is copied before it is changed. An unset variable leaves old_ empty, so
    // the destructor unsets it again.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) setenv(name_.c_str(), value->c_str(), 1);
    else unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
}

std::filesystem::path binary(const std::string& name) {
    const char* dir = std::getenv("TESSALINE_TEST_BIN");
    if (!dir) dir = TESSALINE_BUILD_BIN_DIR;
    return std::filesystem::path(dir) / name;
}

std::filesystem::path source(const std::string& relative) {
    const char* dir = std::getenv("TESSALINE_TEST_SOURCE");
    if (!dir) dir = TESSALINE_SOURCE_DIR;
    return std::filesystem::path(dir) / relative;
}

CommandResult run(const std::vector<std::string>& argv) {
    int pipefd[2];
    if (pipe(pipefd) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error share one pipe, so their text arrives interleaved in the
    // order it was written.
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0].
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed, or the read loop would never see end of
    // file.
    close(pipefd[1]);
    CommandResult result;
    if (rc != 0) {
        close(pipefd[0]);
        result.output = "cannot start " + argv[0];
        return result;
    }
    // Reading stops only at end of file, once every process holding the write end has exited or
    // closed it, including any child the command leaves running.
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) result.output.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A command ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace testenv

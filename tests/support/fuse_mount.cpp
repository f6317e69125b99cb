#include "fuse_mount.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <thread>
#include <vector>

#include "test_env.hpp"

namespace fs = std::filesystem;

namespace testenv {
namespace {

// How long bindfs may take to mount, or to end once told to, before the test gives up on it.
constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(10);

std::optional<std::string> onPath(const std::string& program) {
    const char* path = ::getenv("PATH");
    std::istringstream folders(std::string(path && *path ? path : "") + ":/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        const fs::path candidate = fs::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate.string();
    }
    return std::nullopt;
}

bool isMounted(const fs::path& mountPoint) {
    struct stat here {}, above {};
    struct statfs kind {};
    return ::stat(mountPoint.c_str(), &here) == 0 && ::stat((mountPoint / "..").c_str(), &above) == 0 &&
           here.st_dev != above.st_dev && ::statfs(mountPoint.c_str(), &kind) == 0 && kind.f_type == FUSE_SUPER_MAGIC;
}

// Whatever the descriptor `fd` (non-blocking) holds now.
std::string whatIsThere(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Whether `pid` ended within kPatience; it is reaped if so.
bool endsInTime(pid_t pid, int* status = nullptr) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    int ignored = 0;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (::waitpid(pid, status ? status : &ignored, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

void endAndReap(pid_t pid) {
    ::kill(pid, SIGTERM);
    if (endsInTime(pid)) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

std::string describedStatus(int status) {
    if (WIFEXITED(status)) return "status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + ::strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace

std::unique_ptr<FuseMount> FuseMount::bind(const fs::path& source, const fs::path& mountPoint, std::string& whyNot) {
    if (!fs::exists("/dev/fuse")) {
        whyNot = "this machine has no /dev/fuse (a kernel without FUSE, or a container not given it)";
        return nullptr;
    }
    const std::optional<std::string> bindfs = onPath("bindfs");
    if (!bindfs) {
        whyNot = "bindfs is not installed (Debian package bindfs)";
        return nullptr;
    }
    // What mounts with auto_unmount, and unmounts, for root as for any user.
    const std::optional<std::string> fusermount = onPath("fusermount") ? onPath("fusermount") : onPath("fusermount3");
    if (!fusermount) {
        whyNot = "fusermount is not installed (Debian package fuse)";
        return nullptr;
    }
    fs::create_directories(source);
    fs::create_directories(mountPoint);

    int messages[2];
    if (::pipe2(messages, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    // Only this user's processes use the mount: allow_other would need user_allow_other in
    // /etc/fuse.conf for any user but root.
    const std::vector<std::string> args = {*bindfs,      "-f", "--no-allow-other", "-o", "auto_unmount",
                                           source.string(), mountPoint.string()};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // Only calls safe after fork: bindfs ends with the test, and holds none of its descriptors.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(messages[1], 1);
        ::dup2(messages[1], 2);
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(messages[1]);
    ::fcntl(messages[0], F_SETFL, O_NONBLOCK);
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    int status = 0;
    for (;;) {
        if (isMounted(mountPoint)) {
            ::close(messages[0]);
            return std::unique_ptr<FuseMount>(new FuseMount(mountPoint, *fusermount, pid));
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            whyNot = "the FUSE mount was refused: " + *bindfs + " ended with " + describedStatus(status) + ": " +
                     whatIsThere(messages[0]);
            break;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            endAndReap(pid);
            whyNot = "bindfs did not mount " + mountPoint.string() + " within a minute: " + whatIsThere(messages[0]);
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    ::close(messages[0]);
    return nullptr;
}

FuseMount::~FuseMount() {
    // At once when nothing holds a file there; else detached now, and gone once the last is let go.
    const bool unmounted = run({fusermount_, "-u", mountPoint_.string()}).exitCode == 0;
    if (!unmounted) run({fusermount_, "-u", "-z", mountPoint_.string()});
    // bindfs ends once its mount is gone; a mount detached while in use keeps it, so it is told to.
    if (unmounted && endsInTime(bindfs_)) return;
    endAndReap(bindfs_);
}

}  // namespace testenv

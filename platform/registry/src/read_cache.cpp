#include "read_cache.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>

#include "locked_file.hpp"
#include "notify/inotify_queue.hpp"
#include "reg_text.hpp"

namespace registry::detail {
namespace {

constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;

struct Kept {
    std::string file;                     // the path as the caller gave it
    std::string text;                     // the bytes last read
    std::shared_ptr<const Hive> hive;     // their parse
    int wd = -1;                          // the watch on the file read, -1 when there is none
    bool unchanged = false;               // the watch has reported nothing since the read
    uint64_t writes = 0;                  // this process's registry writes before the read began
};

struct State {
    std::mutex mutex;
    std::optional<notify::InotifyQueue> inotify;  // made at the first read; none in a new child
    Kept kept;
};

// Registry writes this process made. The watch sees them too, but a write by another thread
// may reach the thread that polls the watch a moment after that thread has heard of it.
std::atomic<uint64_t> writesMade{0};

State& state() {
    static State s;
    return s;
}

// A child of fork() shares the parent's inotify queue: draining it would take the parent's
// events. The child forgets both and makes its own when it reads.
void forgetInChild() {
    State& s = state();
    s.inotify.reset();
    s.kept = Kept{};
}

int inotifyInstance(State& s) {
    if (!s.inotify) {
        static std::once_flag atFork;
        std::call_once(atFork, [] { ::pthread_atfork(nullptr, nullptr, forgetInChild); });
        s.inotify.emplace();
    }
    return s.inotify->fd();
}

// Takes every pending event; one on the kept file's watch, or lost events, end the kept parse.
// Costs no system call while the kernel has reported nothing (see InotifyQueue).
void drain(State& s) {
    if (!s.inotify) return;
    s.inotify->drain([&](const inotify_event& event) {
        if ((event.mask & IN_Q_OVERFLOW) || event.wd == s.kept.wd) s.kept.unchanged = false;
    });
}

// A watch on the file open as `fd`; -1 when none can be had. A file reached through a
// symbolic link is not watched: the link may be pointed elsewhere without the file knowing.
int watchOpenFile(State& s, int fd, const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return -1;
    const int instance = inotifyInstance(s);
    if (instance < 0) return -1;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int wd = ::inotify_add_watch(instance, self.c_str(), kChanges);
    if (wd < 0) return -1;
    // A file renamed over the path between the open and the watch sent its events to no one:
    // only a path that still names the open file, linked, may answer from the watch.
    struct stat open {};
    if (::fstat(fd, &open) != 0 || ::lstat(file.c_str(), &st) != 0 || open.st_dev != st.st_dev ||
        open.st_ino != st.st_ino || open.st_nlink == 0) {
        ::inotify_rm_watch(instance, wd);
        return -1;
    }
    return wd;
}

void stopWatching(State& s, int wd) {
    if (wd >= 0 && s.inotify && s.inotify->fd() >= 0) ::inotify_rm_watch(s.inotify->fd(), wd);
}

}  // namespace

std::shared_ptr<const Hive> readHive(const std::filesystem::path& file) {
    State& s = state();
    std::lock_guard guard(s.mutex);
    drain(s);
    Kept& kept = s.kept;
    const uint64_t writes = writesMade.load(std::memory_order_acquire);
    if (kept.unchanged && kept.hive && kept.file == file.native() && kept.writes == writes) return kept.hive;

    const FileLock lock(file, FileLock::Mode::Shared);
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ENOENT) {
        stopWatching(s, kept.wd);
        kept = Kept{};
        return std::make_shared<const Hive>();
    }
    const struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{fd};
    if (fd < 0) raiseIo("Cannot open the registry file", file, errno);

    // Watched before it is read: whatever is written after the read is an event.
    const int wd = watchOpenFile(s, fd, file);
    if (kept.wd >= 0 && kept.wd != wd) stopWatching(s, kept.wd);
    kept.wd = wd;
    kept.unchanged = false;
    kept.writes = writes;
    std::string text = readAll(fd, file);
    if (!(kept.hive && kept.file == file.native() && kept.text == text)) {
        kept.hive = std::make_shared<const Hive>(parseRegText(text, file.string()));
        kept.file = file.native();
        kept.text = std::move(text);
    }
    kept.unchanged = wd >= 0;
    return kept.hive;
}

void noteWritten() { writesMade.fetch_add(1, std::memory_order_release); }

}  // namespace registry::detail

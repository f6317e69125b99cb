#include "file_watch.hpp"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_map>

#include "notify/inotify_queue.hpp"

namespace dao {
namespace {

constexpr uint32_t kEvents = IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

// The process's inotify instance and, per watch descriptor (the kernel gives one per file),
// how many FileWatch objects share it and how many events it had.
struct Watches {
    notify::InotifyQueue queue;
    struct Entry {
        int users = 0;
        uint64_t events = 0;
    };
    std::unordered_map<int, Entry> entries;

    // Counts every pending event for the watch it names. The queue makes no system call when
    // the kernel has reported nothing since the last drain, which is nearly always: the
    // workspace is opened once per collection.
    void drain() {
        queue.drain([this](const inotify_event& event) {
            if (event.mask & IN_Q_OVERFLOW) {
                for (auto& entry : entries) ++entry.second.events;  // events were lost
            } else if (auto it = entries.find(event.wd); it != entries.end()) {
                ++it->second.events;
            }
        });
    }
};

Watches& watches() {
    static Watches w;
    return w;
}

}  // namespace

FileWatch::FileWatch(const std::string& path, dev_t dev, ino_t ino) {
    Watches& w = watches();
    if (w.queue.fd() < 0) return;
    const int wd = inotify_add_watch(w.queue.fd(), path.c_str(), kEvents | IN_MASK_ADD);
    if (wd < 0) return;
    Watches::Entry& entry = w.entries[wd];  // a node of its own: stays put while it exists
    ++entry.users;
    wd_ = wd;
    events_ = &entry.events;
    // The path may have moved on between the caller's look-up and the watch: then this
    // watch is on another file and can tell nothing.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_dev != dev || st.st_ino != ino) release();
}

FileWatch::~FileWatch() { release(); }

void FileWatch::release() noexcept {
    if (wd_ < 0) return;
    const int wd = wd_;
    wd_ = -1;
    events_ = nullptr;
    Watches& w = watches();
    auto it = w.entries.find(wd);
    if (it == w.entries.end() || --it->second.users > 0) return;
    w.entries.erase(it);
    inotify_rm_watch(w.queue.fd(), wd);
}

std::optional<uint64_t> FileWatch::events() {
    if (wd_ < 0) return std::nullopt;
    watches().drain();
    return *events_;
}

}  // namespace dao

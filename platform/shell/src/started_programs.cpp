#include "started_programs.hpp"

#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/shell_open.hpp"

namespace shell {

namespace {

struct StartedPrograms {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    // The waiters, joined by waitForStartedPrograms: a waiter that touched Qt frees what Qt keeps
    // for its thread only as the thread ends, which a process that exits meanwhile would leak.
    std::vector<std::thread> waiters;
};

// Never destroyed: waiters may still run while the process exits.
StartedPrograms& started() {
    static auto* programs = new StartedPrograms;
    return *programs;
}

void reap(pid_t pid, const std::function<void(int)>& onEnd) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (onEnd) {
        try {
            onEnd(status);
        } catch (...) {
            // A listener's failure must not end the waiter with the program still counted.
        }
    }
    StartedPrograms& programs = started();
    std::lock_guard lock(programs.mutex);
    --programs.running;
    programs.ended.notify_all();
}

}  // namespace

void detail::reapInBackground(pid_t pid, std::function<void(int waitStatus)> onEnd) {
    StartedPrograms& programs = started();
    {
        std::lock_guard lock(programs.mutex);
        ++programs.running;
    }
    try {
        std::lock_guard lock(programs.mutex);
        programs.waiters.reserve(programs.waiters.size() + 1);  // so that the thread, once made, is kept
        programs.waiters.emplace_back(reap, pid, onEnd);
    } catch (...) {
        // No thread to spare: wait here rather than leave a zombie behind.
        reap(pid, onEnd);
    }
}

void waitForStartedPrograms() {
    StartedPrograms& programs = started();
    std::vector<std::thread> waiters;
    {
        std::unique_lock lock(programs.mutex);
        programs.ended.wait(lock, [&] { return programs.running == 0; });
        waiters.swap(programs.waiters);
    }
    for (std::thread& waiter : waiters) waiter.join();
}

}  // namespace shell

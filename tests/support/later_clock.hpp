#pragma once
// The clocks the files layer sees, set ahead (or behind) for one scope, beside a test's hook on
// the other calls: the program's own (real-time and monotonic, clock_gettime), and the file
// system's, as it shows in the stamps the code reads (fstat, fstatat; files::fileSystemNow asks
// it by a file it makes). The file system's clock jumps when the scope begins: whatever was
// stamped before stays as it was and so looks as much older, and whatever is stamped in the scope
// is stamped by the clock set ahead. A file the test just wrote then looks as old as the test
// needs, without a wait.
//
// With `waitsPassAtOnce`, a pause the code under test asks for moves every clock on by its length
// instead of sleeping: the code sees its time pass (a file stamped before the pause is that much
// older after it), and the test does not wait. The file system's clock runs `fileSystemApart`
// ahead of the program's (behind when negative): a network file server's clock, say, that is not
// the program's.

#include <sys/stat.h>

#include <ctime>
#include <utility>
#include <vector>

#include "system_call_hook.hpp"

namespace testenv {

class LaterClock : public ScopedSystemCallHook {
public:
    explicit LaterClock(long long aheadNs, SystemCallHook hook = [](const SystemCall&) { return 0; },
                        bool waitsPassAtOnce = false, long long fileSystemApartNs = 0)
        : ScopedSystemCallHook(std::move(hook)), aheadNs_(aheadNs), waitsPassAtOnce_(waitsPassAtOnce),
          fileSystemApartNs_(fileSystemApartNs) {
        // The jump comes once the file system's own clock has passed this instant: every stamp made
        // before it is older than the jump, every one made after is not.
        const long long began = realNs(CLOCK_REALTIME);
        while (realNs(CLOCK_REALTIME_COARSE) <= began) {
            const struct timespec aMoment {0, 100'000};
            ::nanosleep(&aMoment, nullptr);
        }
        epochs_.push_back({realNs(CLOCK_REALTIME_COARSE), aheadNs_ + fileSystemApartNs_});
    }
    // How far its pauses (and its start) have moved every clock on: the file system's time now,
    // less the real time now, less `fileSystemApartNs`.
    long long aheadNs() const { return aheadNs_; }
    int clock_gettime(clockid_t clock, struct timespec* now) override {
        const int rc = ScopedSystemCallHook::clock_gettime(clock, now);
        *now = shifted(*now, aheadNs_);
        return rc;
    }
    int nanosleep(const struct timespec* duration, struct timespec* rest) override {
        if (!waitsPassAtOnce_) return ScopedSystemCallHook::nanosleep(duration, rest);
        const struct timespec none {};
        const int rc = ScopedSystemCallHook::nanosleep(&none, rest);  // the hook still sees it
        if (rc == 0) {
            aheadNs_ += static_cast<long long>(duration->tv_sec) * 1'000'000'000 + duration->tv_nsec;
            epochs_.push_back({realNs(CLOCK_REALTIME_COARSE), aheadNs_ + fileSystemApartNs_});
        }
        return rc;
    }
    int fstat(int fd, struct stat* st) override {
        const int rc = ScopedSystemCallHook::fstat(fd, st);
        if (rc == 0) stampedByTheFileSystemsClock(*st);
        return rc;
    }
    int fstatat(int dirFd, const char* name, struct stat* st, int flags) override {
        const int rc = ScopedSystemCallHook::fstatat(dirFd, name, st, flags);
        if (rc == 0) stampedByTheFileSystemsClock(*st);
        return rc;
    }

private:
    struct Epoch {
        long long from;    // real time (coarse) from which stamps carry `offset`
        long long offset;  // of the file system's clock from the real one
    };

    static long long realNs(clockid_t clock) {
        struct timespec t {};
        ::clock_gettime(clock, &t);
        return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }
    static struct timespec shifted(struct timespec t, long long byNs) {
        const long long ns = static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec + byNs;
        return {static_cast<std::time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    }
    // Each time as the file system's clock stamped it: by the offset of its epoch.
    void stampedByTheFileSystemsClock(struct stat& st) const {
        for (struct timespec* t : {&st.st_atim, &st.st_mtim, &st.st_ctim}) {
            const long long ns = static_cast<long long>(t->tv_sec) * 1'000'000'000 + t->tv_nsec;
            long long offset = 0;  // stamped before the scope: as it was
            for (const Epoch& e : epochs_) {
                if (ns >= e.from) offset = e.offset;
            }
            *t = shifted(*t, offset);
        }
    }

    long long aheadNs_;
    bool waitsPassAtOnce_;
    long long fileSystemApartNs_;
    std::vector<Epoch> epochs_;
};

}  // namespace testenv

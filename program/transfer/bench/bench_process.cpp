/*
 * Measures bench runs from inside the process and keeps each run in a forked child.
 * resetPeakResident and peakResidentKiB bracket the work whose own peak is wanted, and printPeak
 * formats such a mark. runInChild reports the child's exit and its whole-life peak as the parent
 * sees it.
 */
#include "bench_process.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

namespace benchprocess {

bool resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    // The write's success shows only in the stream's state after close, so a kernel without this
    // control yields false.
    return static_cast<bool>(clear);
}

long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void printPeak(const char* what, long kib, int cards) {
    if (kib < 0) {
        std::printf("  peak memory %s: unknown\n", what);
        return;
    }
    std::printf("  peak memory %s: %.1f MB, %.2f KB per card\n", what, kib / 1024.0,
                cards > 0 ? static_cast<double>(kib) / cards : 0.0);
}

ChildOutcome runInChild(const std::function<bool()>& body) {
    // Flushed before fork so that text still buffered is not printed twice, once by each process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return {};
    }
    if (child == 0) {
        int status = 1;
        try {
            status = body() ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        std::fflush(stdout);
        std::fflush(stderr);
        // No static destructors or atexit handlers of the parent's copy of the world.
        ::_exit(status);
    }
    int status = 0;
    rusage usage{};
    // Retried when a signal interrupts the wait; any other failure returns the default outcome
    // (not ok, peak -1).
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("wait4");
            return {};
        }
    }
    // A child ended by a signal counts as not ok; ru_maxrss is in KiB on Linux.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss};
}

}  // namespace benchprocess

#pragma once
// One measurement per process: each run of a bench is forked into a child of its own, so that
// its peak memory is its own and nothing of an earlier run (heap, caches, open handles, the
// registered servers) is carried into the next.

#include <functional>

namespace benchprocess {

// Starts the resident high-water mark afresh, so that peakResidentKiB() covers only what
// follows (the generated company file and the new workspace are made before it). False when
// the kernel does not offer it; the mark then covers the whole process.
bool resetPeakResident();
// The resident high-water mark of this process in KiB (VmHWM), or -1 when it cannot be read.
long peakResidentKiB();
// The processor time this process has used so far (user and system), in seconds: steadier than
// the wall clock on a machine that others use too.
double processorSeconds();
// Prints "  peak memory <what>: M MB, K KB per card" for a mark in KiB over `cards` cards.
void printPeak(const char* what, long kib, int cards);

struct ChildOutcome {
    bool ok = false;       // the child exited with status 0
    long peakKiB = -1;     // the child's peak resident set over its whole life (ru_maxrss)
};
// Runs `body` in a forked child, which exits with 0 when it returns true and 1 when it returns
// false or throws; standard output is flushed before and after, so the lines keep their order.
ChildOutcome runInChild(const std::function<bool()>& body);

}  // namespace benchprocess

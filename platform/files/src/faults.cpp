/*
 * Holds one process-wide fault hook. Installing one returns the hook it replaces, so that hook can
 * be put back later.
 */
#include "files/faults.hpp"

#include <utility>

namespace files {
namespace {

FaultHook& installed() {
    static FaultHook hook;
    return hook;
}

}  // namespace

FaultHook installFaultHook(FaultHook hook) { return std::exchange(installed(), std::move(hook)); }

int detail::injectedFault(FileCall call, int fd, std::string_view name) {
    const FaultHook& hook = installed();
    // With no hook installed, nothing is injected and 0 is returned.
    return hook ? hook(call, fd, name) : 0;
}

}  // namespace files

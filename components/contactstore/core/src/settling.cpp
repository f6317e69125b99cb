#include "contactstore/settling.hpp"

#include <algorithm>

#include "vb/hooks.hpp"

namespace contactstore {
namespace {

// Short enough that the window's answer is not noticed as late.
constexpr std::int64_t kSlice = 25'000'000;

}  // namespace

void waitForSettling(std::int64_t nanoseconds) {
    while (nanoseconds > 0) {
        const std::int64_t slice = std::min(nanoseconds, kSlice);
        files::pause(slice);
        nanoseconds -= slice;
        vb::DoEvents();
    }
}

}  // namespace contactstore

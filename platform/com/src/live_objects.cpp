#include <atomic>

#include "com/object.hpp"

namespace com {
namespace {
std::atomic<long> live{0};
}
long liveObjects() noexcept { return live.load(); }
void objectCreated() noexcept { ++live; }
void objectDestroyed() noexcept { --live; }
}  // namespace com

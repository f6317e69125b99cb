/*
 * Keeps one process-wide count of live objects, which serverCanUnloadNow reads.
 */
#include "com/object.hpp"

namespace com {
namespace {
long live = 0;
}
long liveObjects() noexcept { return live; }
void objectCreated() noexcept { ++live; }
void objectDestroyed() noexcept { --live; }
}  // namespace com

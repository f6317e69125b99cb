/*
 * Suspends the calling thread, through std::this_thread::sleep_for, for whole milliseconds.
 */
#include "shell/sleep.hpp"

#include <chrono>
#include <thread>

namespace shell {

void Sleep(std::uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace shell

#pragma once
// The system's Sleep: suspends the calling thread for at least `milliseconds`. The program
// does not call this directly but through its clock seam (seam/clock.hpp), which tests script.

#include <cstdint>

namespace shell {

void Sleep(std::uint32_t milliseconds);

}  // namespace shell

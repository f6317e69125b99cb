#pragma once
// Waiting for a file's stamp to settle (files::settleDelay) without freezing the program: the
// store runs on the program's one thread, so the wait is cut into short pauses with a turn of
// the message loop after each (vb::DoEvents), and the window answers meanwhile.

#include <cstdint>

#include "files/file_stamp.hpp"

namespace contactstore {

// Waits `nanoseconds` (files::settleDelay: never more than one tick of the file system's clock).
void waitForSettling(std::int64_t nanoseconds);

}  // namespace contactstore

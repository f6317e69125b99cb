#pragma once
// The one handler a seam holds, by its handler type: empty until one is installed, then called in
// place of the seam's default. Held in a function-local static, so a handler installed while other
// static objects are still being built is kept. Each seam's handler type is its own std::function
// signature; a seam whose signature another already uses needs a handler type of its own.

#include <utility>

namespace seam {

template <class Handler>
Handler& installedHandler() {
    static Handler handler;
    return handler;
}

// Installs `handler` (an empty one restores the default); returns the previous one.
template <class Handler>
Handler installHandler(Handler handler) {
    return std::exchange(installedHandler<Handler>(), std::move(handler));
}

}  // namespace seam

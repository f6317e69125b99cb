#pragma once
// Re-raising an error under a source of the tag list's own, in place of the one it had.

#include "vb/error.hpp"

namespace taglist {

// Runs `body`; any error leaving it (exhausted memory included, as 7 "Out of memory") is
// raised again with the same number and description and exactly `source` as its source.
template <class F>
decltype(auto) withErrorSource(const char* source, F&& body) {
    try {
        return body();
    } catch (...) {
        const vb::Error e = vb::currentError();
        throw vb::Error(e.number(), source, e.description());
    }
}

}  // namespace taglist

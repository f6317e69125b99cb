#pragma once
// The file layer's fault seam for one scope: its calls fail as a failing disk's would, or run
// a step of the test's own at the moment they are made (files/faults.hpp).

#include <string_view>
#include <utility>

#include "files/faults.hpp"

namespace testenv {

class ScopedFileFaults {
public:
    explicit ScopedFileFaults(files::FaultHook hook) : previous_(files::installFaultHook(std::move(hook))) {}
    ~ScopedFileFaults() { files::installFaultHook(std::move(previous_)); }
    ScopedFileFaults(const ScopedFileFaults&) = delete;
    ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;

private:
    files::FaultHook previous_;
};

// A hook that fails every call of one kind with `error`.
inline files::FaultHook failingEvery(files::FileCall failed, int error) {
    return [=](files::FileCall call, int, std::string_view) { return call == failed ? error : 0; };
}

}  // namespace testenv

#pragma once
// How this library reports a failure: one rule, by what a call stands for.
//
// - A call that stands for one system call (openRegular, openDirectory, readRest, writeAll, lockFile, and SystemCalls
//   itself) reports as the system does: an errno, returned (readRest, writeAll, lockFile) or left in errno beside an
//   empty result (the opens). Its callers branch on the cause: a missing file is an answer, not a failure.
// - A step made of several calls (writeTemporary, syncContents, place, exchange, syncDirectory, replaceFile,
//   randomBytes) throws IoError, which names what failed, on which path, and the system's text for the cause: its
//   callers can only report it. Outcomes a caller must act on are results, not errors (place: the name was taken;
//   exchange: no target, cannot swap).
// - Nothing both returns an error and throws it; nothing swallows one, except the release and recovery paths that
//   cannot raise, which say in their contract what they give up.

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace files {

class IoError : public std::runtime_error {
public:
    // what() is `what` "`path`": the text of `error` (an errno, or open.hpp's kNotRegularFile).
    IoError(std::string_view what, const std::filesystem::path& path, int error);
    // what() is `what`: the text of `error`, for a failure that concerns no path.
    IoError(std::string_view what, int error);
    int error() const noexcept { return error_; }

private:
    int error_;
};

}  // namespace files

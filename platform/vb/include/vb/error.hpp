#pragma once
// The one error type of the system. Every failure that crosses a member, a library or a
// component boundary travels as vb::Error, so a caller sees the original number and
// description with the error-source labels of each trapping member appended in turn.
// Defined in the shared library tlvb so that its type identity is one across dlopen'ed servers.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vb {

class __attribute__((visibility("default"))) Error : public std::runtime_error {
public:
    Error(int32_t number, std::string source, std::string description);

    int32_t number() const noexcept { return number_; }
    const std::string& source() const noexcept { return source_; }
    const std::string& description() const noexcept { return description_; }

    // The same error with `label` appended to its source (labels begin with their blank).
    Error withLabel(const std::string& label) const;

private:
    int32_t number_;
    std::string source_;
    std::string description_;
};

// The runtime's own source for errors raised by the system's code.
inline constexpr const char* kRuntimeSource = "Tessadeck";

// Standard runtime texts for the numbers the system raises; "" for an unknown number.
const char* standardDescription(int32_t number) noexcept;

// Raises exactly this error; never returns.
[[noreturn]] void RaiseError(int32_t number, const std::string& source, const std::string& description);

// Raises a runtime error with its standard text (5, 6, 9, 13, 91, 94, 429, 438, 449, 457 ...),
// the source defaulting to the runtime's.
[[noreturn]] void raise(int32_t number, const std::string& source = kRuntimeSource);

// Turns any exception in flight into a vb::Error: vb::Error passes unchanged, bad_alloc
// becomes 7 "Out of memory", anything else 5 with its what() as the description.
Error currentError(const std::string& source = kRuntimeSource);

// A trapping member: runs `body`; any error leaving it is re-raised with the same number
// and description and `label` appended to its source, so labels pile up innermost first.
template <class F>
decltype(auto) trapped(const char* label, F&& body) {
    try {
        return body();
    } catch (...) {
        throw currentError().withLabel(label);
    }
}
// The same for a label held as a view (a table of labels): the text is made only when an error passes.
template <class F>
decltype(auto) trapped(std::string_view label, F&& body) {
    try {
        return body();
    } catch (...) {
        throw currentError().withLabel(std::string(label));
    }
}

namespace err {
inline constexpr int32_t InvalidCall = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t ObjectNotSet = 91;
inline constexpr int32_t InvalidUseOfNull = 94;
inline constexpr int32_t CantCreateObject = 429;
inline constexpr int32_t NotSupported = 438;
inline constexpr int32_t ArgumentNotOptional = 449;
inline constexpr int32_t KeyAlreadyHeld = 457;
}  // namespace err

}  // namespace vb

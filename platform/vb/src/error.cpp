/*
 * Turns error numbers into the runtime's Error exceptions. raise fills in the standard description
 * for a number, and RaiseError takes the caller's own. currentError converts whatever exception is
 * in flight into an Error, so handlers always see a number, a source and a description. Each Error
 * also passes its description to std::runtime_error, so what() gives the same text.
 */
#include "vb/error.hpp"

#include <new>

namespace vb {

Error::Error(int32_t number, std::string source, std::string description)
    : std::runtime_error(description), number_(number), source_(std::move(source)),
      description_(std::move(description)) {}

// Only the source gets the label appended; the number and description are kept.
Error Error::withLabel(const std::string& label) const {
    return Error(number_, source_ + label, description_);
}

const char* standardDescription(int32_t number) noexcept {
    // A number not listed here gets an empty description.
    switch (number) {
        case 5: return "Invalid procedure call or argument";
        case 6: return "Overflow";
        case 7: return "Out of memory";
        case 9: return "Subscript out of range";
        case 11: return "Division by zero";
        case 13: return "Type mismatch";
        case 52: return "Bad file name or number";
        case 53: return "File not found";
        case 70: return "Permission denied";
        case 75: return "Path/File access error";
        case 91: return "Object variable or With block variable not set";
        case 94: return "Invalid use of Null";
        case 429: return "ActiveX component can't create object";
        case 438: return "Object doesn't support this property or method";
        case 449: return "Argument not optional";
        case 450: return "Wrong number of arguments or invalid property assignment";
        case 457: return "This key is already associated with an element of this collection";
        default: return "";
    }
}

void RaiseError(int32_t number, const std::string& source, const std::string& description) {
    throw Error(number, source, description);
}

void raise(int32_t number, const std::string& source) {
    throw Error(number, source, standardDescription(number));
}

Error currentError(const std::string& source) {
    // Must be called from inside a catch handler, since the bare throw rethrows the exception
    // being handled. Error is caught first because it derives from std::exception and would
    // otherwise be turned into 5.
    try {
        throw;
    } catch (const Error& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return Error(err::OutOfMemory, source, standardDescription(err::OutOfMemory));
    } catch (const std::exception& e) {
        return Error(err::InvalidCall, source, e.what());
    } catch (...) {
        return Error(err::InvalidCall, source, "Unknown failure");
    }
}

}  // namespace vb

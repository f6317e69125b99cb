#pragma once
// Errors of the contact store. Every failure leaves the store as vb::Error with the store's
// source, so the automation layer can pass it on unchanged.

#include <cstdint>
#include <exception>
#include <string>

#include "vb/error.hpp"

namespace contactstore {

inline constexpr const char* kErrorSource = "ContactStore";

namespace err {
// A property name that contact items do not have (the automation layer's "no such member").
inline constexpr int32_t UnknownProperty = vb::err::NotSupported;  // 438
// A non-numeric value for a numeric property.
inline constexpr int32_t NotANumber = vb::err::TypeMismatch;  // 13
// A bad argument: an unparsable Find filter, an unusable folder name, text that is not UTF-8.
inline constexpr int32_t BadArgument = vb::err::InvalidCall;  // 5
// Saving an item that belongs to no folder.
inline constexpr int32_t NoFolder = vb::err::ObjectNotSet;  // 91
// A file or directory could not be read or written.
inline constexpr int32_t FileAccess = 75;
// A sub-folder looked up by a name that no sub-folder has ("object could not be found").
inline constexpr int32_t FolderNotFound = -2147221233;  // 0x8004010F
// A sub-folder added under a name that one already has.
inline constexpr int32_t FolderExists = 58;
// The address book is in use by another transfer ("permission denied", as for a locked file).
inline constexpr int32_t InUse = 70;
// The address book may have been written by another transfer since it was read (its lock was lost and taken again):
// nothing of the batch was stored; the caller reads it anew and decides again ("the object has changed", 0x80040109).
inline constexpr int32_t ReadAgain = -2147221239;
}  // namespace err

// Raises a store error; never returns.
[[noreturn]] inline void fail(int32_t number, const std::string& description) {
    vb::RaiseError(number, kErrorSource, description);
}

// Raises err::FileAccess for a failed system call on `path`, with errno's text.
[[noreturn]] void failIo(const std::string& what, const std::string& path, int errnoValue);
// Raises err::FileAccess with what a file operation says failed (what, where, the cause).
[[noreturn]] void failIo(const std::exception& fileError);

}  // namespace contactstore

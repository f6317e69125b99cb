#pragma once
// The registry helper's interface: all a caller includes to create and use it. Its vtable, after
// IUnknown's three and IDispatch's four entries, is DeleteValue (8th), WriteValue (9th) and
// ReadValue (10th). Every argument is by reference, as late-bound callers pass them: `root` is a
// root handle (HKEY_LOCAL_MACHINE 0x80000002, HKEY_CURRENT_USER 0x80000001, HKEY_CLASSES_ROOT
// 0x80000000, in a Long's signed form too), `key` a path with "\", `valueName` the value's name
// ("" for the key's default value).
//
// Each member returns kStatusOk, or kStatusNotFound when the key or value was not there. ReadValue
// sets `value` to the string value ("" when missing); WriteValue stores `value` as a string value,
// creating the key; DeleteValue removes the value, its absence no error. Every failure (unknown
// root, unreadable or damaged registry file, a value that is not a string) raises vb::Error with
// the registry's number and description, so a failed write is never mistaken for a stored value.

#include <cstdint>
#include <string>

#include "com/declare.hpp"

namespace registryhelper {
inline constexpr int16_t kStatusOk = 0;
inline constexpr int16_t kStatusNotFound = 2;
}  // namespace registryhelper

#define REGISTRYHELPER_MEMBERS(X)                                                                        \
    X(METHOD, DeleteValue, int16_t, NONE, (int32_t&, root), (std::string&, key), (std::string&, valueName)) \
    X(METHOD, WriteValue, int16_t, NONE, (int32_t&, root), (std::string&, key), (std::string&, valueName),  \
      (std::string&, value))                                                                             \
    X(METHOD, ReadValue, int16_t, NONE, (int32_t&, root), (std::string&, key), (std::string&, valueName),   \
      (std::string&, value))

COM_INTERFACE(IRegistryHelper, "{1BCD446B-7095-11D0-9C4E-00AA00BDD685}", REGISTRYHELPER_MEMBERS)
COM_COCLASS(RegistryHelper, "{1BCD446C-7095-11D0-9C4E-00AA00BDD685}", com::kClassCreatable, IRegistryHelper)

#pragma once
// Small helpers for the late-bound and enumerated objects of a transfer: Outlook properties by
// name as text, the object a Variant holds as an interface, and the runtime's "=" on two ids.

#include <string>
#include <string_view>
#include <utility>

#include "com/create.hpp"
#include "vb/error.hpp"

namespace transfer {

// The object's property `name` as text (Null reads as "").
inline std::string getText(com::IDispatch& object, std::string_view name) { return com::get(&object, name).text(); }
inline void setText(com::IDispatch& object, std::string_view name, std::string value) {
    com::let(&object, name, vb::Variant(std::move(value)));
}

// An interface pointer as the dispatch interface that late binding and enumeration take.
template <class I>
com::IDispatch* asDispatch(const com::ComPtr<I>& p) {
    if (!p) vb::raise(vb::err::ObjectNotSet);
    return static_cast<com::IDispatch*>(p.get());
}

// The object a Variant holds, as interface I; 91 for Nothing, 13 for another kind of object.
template <class I>
com::ComPtr<I> objectAs(const vb::Variant& v) {
    com::IDispatch* d = v.object();
    if (!d) vb::raise(vb::err::ObjectNotSet);
    auto p = com::ComPtr<com::IDispatch>(d).as<I>();
    if (!p) vb::raise(vb::err::TypeMismatch);
    return p;
}

// The object a Variant holds, or null for Nothing or a non-object.
inline com::ComPtr<com::IDispatch> objectOrNothing(const vb::Variant& v) {
    if (!v.isObject()) return {};
    return com::ComPtr<com::IDispatch>(v.object());
}

// An id that compares as a number beside another such: a number, Empty or a numeric text.
inline bool comparesAsNumber(const vb::Variant& id) {
    return id.isNumber() || id.isEmpty() || (id.isString() && vb::isNumeric(id));
}

// a = b as the runtime compares two Variant ids: numerically when both compare as numbers,
// otherwise as texts (Empty is 0 beside a number, "" beside a text).
inline bool sameValue(const vb::Variant& a, const vb::Variant& b) {
    if (comparesAsNumber(a) && comparesAsNumber(b)) return a.toDouble() == b.toDouble();
    if (a.isNull() || b.isNull()) return false;
    if (a.isNumber() != b.isNumber()) return false;
    return a.text() == b.text();
}

}  // namespace transfer

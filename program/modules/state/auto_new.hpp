#pragma once
// An object variable that creates its object the first time it is used ("As New"): read while
// empty, it creates an instance of `Coclass` by class id (through the registration, never by
// linking the server) and keeps it. Assigning an object replaces the one held; nullptr releases it,
// the next use creating a fresh one. Creation fails as com::createInstance does (429 unregistered).

#include <utility>

#include "com/create.hpp"

namespace globals {

template <class Interface, class Coclass>
class AutoNew {
public:
    AutoNew() = default;
    AutoNew(const AutoNew&) = delete;
    AutoNew& operator=(const AutoNew&) = delete;

    // Assigning nullptr goes through here too (an empty ComPtr).
    AutoNew& operator=(com::ComPtr<Interface> object) {
        object_ = std::move(object);
        return *this;
    }

    // The object, created first when none is held.
    const com::ComPtr<Interface>& get() {
        if (!object_) object_ = com::createInstance<Interface>(Coclass::clsid);
        return object_;
    }
    Interface* operator->() { return get().get(); }

    // True while no object is held; never creates one.
    bool isNothing() const noexcept { return !object_; }

private:
    com::ComPtr<Interface> object_;
};

}  // namespace globals

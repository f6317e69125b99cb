#pragma once
// An object its owner holds from its own creation on, made only when it is first asked for,
// unless a caller has put another in its place before: an owner whose object is replaced at
// once (a card given its views, a kind object given its card) never makes the one it would
// have thrown away. What the owner shows is the same as if it had made the object at once.

#include <utility>

#include "com/object.hpp"

namespace tessadeck {

template <class Iface, class Impl>
class MadeWhenAsked {
public:
    // The object: the one put, else a new one made now (and kept).
    const com::ComPtr<Iface>& get() {
        if (!decided_) put(com::make<Impl>()->self());
        return held_;
    }
    // Holds `object` (an empty reference too) in place of whatever was held or would be made.
    void put(com::ComPtr<Iface> object) {
        held_ = std::move(object);
        decided_ = true;
    }

private:
    com::ComPtr<Iface> held_;
    bool decided_ = false;
};

}  // namespace tessadeck

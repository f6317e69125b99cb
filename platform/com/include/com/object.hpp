#pragma once
// The implementation side of a component object: reference counting, QueryInterface over the
// interfaces it lists, and IDispatch answered from its type description (GetTypeInfo: its default
// interface's, unless the object describes itself otherwise).
//
//   class CardsImpl final : public com::Object<CardsImpl, _clsCards> { ... overrides ... };
//   com::ComPtr<CardsImpl> p = com::make<CardsImpl>(args...);
//
// Objects live on the program's one thread (docs/DEVELOPING.md, "Threads"): counts are plain integers.

#include "com/declare.hpp"

namespace com {

// Objects alive in this process, across all servers; DllCanUnloadNow reads it.
long liveObjects() noexcept;
void objectCreated() noexcept;
void objectDestroyed() noexcept;

template <class Impl, class Default, class... Others>
class Object : public Default, public Others... {
public:
    Object() { objectCreated(); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { objectDestroyed(); }

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IUnknown::iid || iid == IDispatch::iid || iid == Default::iid) {
            *out = static_cast<Default*>(this);
        } else {
            ((iid == Others::iid ? (void)(*out = static_cast<Others*>(this)) : (void)0), ...);
        }
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        const uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    uint32_t GetTypeInfoCount() override { return 1; }
    const InterfaceInfo* GetTypeInfo() override { return &Default::typeInfo(); }
    DispId GetIDsOfNames(std::string_view name) override { return GetTypeInfo()->idOf(name); }
    vb::Variant Invoke(DispId id, InvokeKind kind, std::span<vb::Variant> args) override {
        const InterfaceInfo& info = *GetTypeInfo();
        const MemberInfo* m = info.find(id, kind);
        // A property assignment of an object falls back to Let when there is no Set, and a
        // call of a property without arguments reads it, as late-bound callers expect.
        if (!m && kind == InvokeKind::PropertySet) m = info.find(id, InvokeKind::PropertyLet);
        if (!m && kind == InvokeKind::Method) m = info.find(id, InvokeKind::PropertyGet);
        if (!m && kind == InvokeKind::PropertyGet) m = info.find(id, InvokeKind::Method);
        if (!m) vb::raise(vb::err::NotSupported);
        return m->thunk(static_cast<Default*>(this), args);
    }

    // A counted pointer to this object's default interface.
    ComPtr<Default> self() { return ComPtr<Default>(static_cast<Default*>(this)); }

private:
    uint32_t refs_ = 0;
};

// Creates an object with one reference, held by the result.
template <class Impl, class... A>
ComPtr<Impl> make(A&&... args) {
    return ComPtr<Impl>(new Impl(std::forward<A>(args)...));
}

// The enumerator over a snapshot of items, taken when the enumerator is made: changes to the
// collection while a walk yields do not invalidate it.
class SnapshotEnum final : public Object<SnapshotEnum, IEnumVariant> {
public:
    explicit SnapshotEnum(std::vector<vb::Variant> items) : items_(std::move(items)) {}
    bool Next(vb::Variant& item) override {
        if (pos_ >= items_.size()) return false;
        item = items_[pos_++];
        return true;
    }
    void Reset() override { pos_ = 0; }

private:
    std::vector<vb::Variant> items_;
    size_t pos_ = 0;
};

}  // namespace com

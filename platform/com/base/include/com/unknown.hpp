#pragma once
// The component model's two base interfaces and the counted pointer: the base that the language
// runtime and the component runtime both stand on. vb::Variant holds IDispatch references and
// IDispatch passes Variants, so this header names vb::Variant without including it (callers of
// Invoke include vb/variant.hpp) and depends on nothing of either library.
//
// Interfaces are abstract classes with no data and no virtual destructor; their vtable order is
// their contract. The last Release frees an object. Errors cross member calls as vb::Error
// exceptions, never as result codes (QueryInterface alone reports through a result: callers probe).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "com/guid.hpp"

namespace vb {
class Variant;
}

namespace com {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);

using DispId = int32_t;
inline constexpr DispId DISPID_VALUE = 0;
inline constexpr DispId DISPID_UNKNOWN = -1;
inline constexpr DispId DISPID_NEWENUM = -4;

// What an Invoke asks of a member; a member table entry is exactly one of them.
enum class InvokeKind : uint16_t { Method = 1, PropertyGet = 2, PropertyLet = 4, PropertySet = 8 };

struct InterfaceInfo;

struct IUnknown {
    static constexpr GUID iid = guid("{00000000-0000-0000-C000-000000000046}");
    static constexpr const char* interfaceName = "IUnknown";

    virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IDispatch : IUnknown {
    static constexpr GUID iid = guid("{00020400-0000-0000-C000-000000000046}");
    static constexpr const char* interfaceName = "IDispatch";

    // 1 when the object describes itself.
    virtual uint32_t GetTypeInfoCount() = 0;
    // The description of the object's default interface (members in vtable order).
    virtual const InterfaceInfo* GetTypeInfo() = 0;
    // The dispatch id of a member, names compared without regard to letter case;
    // DISPID_UNKNOWN when the object has no such member.
    virtual DispId GetIDsOfNames(std::string_view name) = 0;
    // Calls a member. `args` are in declaration order; a by-reference parameter writes its
    // result back into its argument. Raises 438 for an unknown member or kind, 449 for a
    // missing argument that is not optional, and whatever the member raises.
    virtual vb::Variant Invoke(DispId id, InvokeKind kind, std::span<vb::Variant> args) = 0;

protected:
    ~IDispatch() = default;
};

// A counted interface pointer. Copying adds a reference, destruction releases one.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference to `p` (AddRef).
    explicit ComPtr(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.get())) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    // Adopts a pointer whose reference the caller already owns (no AddRef).
    static ComPtr adopt(T* p) noexcept {
        ComPtr c;
        c.p_ = p;
        return c;
    }
    T* detach() noexcept { return std::exchange(p_, nullptr); }
    void reset() noexcept {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool operator==(const ComPtr& o) const noexcept { return p_ == o.p_; }

    // QueryInterface for U; null when the object does not implement it.
    template <class U>
    ComPtr<U> as() const {
        if (!p_) return {};
        void* out = nullptr;
        if (p_->QueryInterface(U::iid, &out) != S_OK || !out) return {};
        return ComPtr<U>::adopt(static_cast<U*>(out));
    }

private:
    T* p_ = nullptr;
};

}  // namespace com

#pragma once
// One declaration per interface drives its vtable, late binding and its type description.
//
//   #define MY_MEMBERS(X)
//       X(GET, Name, std::string, NONE)
//       X(LET, Name, void, NONE, (const std::string&, vsName))
//       X(GET, Item, com::ComPtr<_clsThing>, DEFAULT, (int32_t, vlIndex))
//       X(GET, NewEnum, com::ComPtr<com::IEnumVariant>, NEWENUM)
//       X(METHOD, Add, bool, NONE, (com::ComPtr<_clsThing>&, roThing))
//       X(METHOD, Run, bool, NONE, (const std::string&, vsQuery), (vb::Variant&, rlRecs, OPTIONAL))
//   COM_INTERFACE(_clsMine, "{...IID...}", MY_MEMBERS)
//
// Each X(kind, Name, Result, flags, (Type, name)...) is one vtable entry, in order:
//   GET -> virtual Result get_Name(params) = 0      LET -> virtual void let_Name(param) = 0
//   SET -> virtual void set_Name(param) = 0         METHOD -> virtual Result Name(params) = 0
// flags: NONE, DEFAULT (dispatch id 0), HIDDEN, NEWENUM (dispatch id -4, hidden).
// A parameter (Type, name, OPTIONAL) is described as Optional; it must be a Variant, holding
// Missing when the argument is left out. Parameter types: vb::Variant (by value or const&),
// vb::Variant& (by reference; a missing argument binds to a Missing value), std::string,
// int32_t, int16_t, double, bool (each by value, const& or by reference), com::ComPtr<I> (by
// value, const& or by reference).

#include <type_traits>
#include <utility>

#include "com/typeinfo.hpp"
#include "vb/error.hpp"

namespace com {

struct IEnumVariant;  // declared below, once the declaration macros exist

namespace detail {

template <class T>
struct IsComPtr : std::false_type {};
template <class T>
struct IsComPtr<ComPtr<T>> : std::true_type {
    using Interface = T;
};

template <class T>
std::string typeName() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<U>) return "";
    else if constexpr (std::is_same_v<U, vb::Variant>) return "Variant";
    else if constexpr (std::is_same_v<U, std::string>) return "String";
    else if constexpr (std::is_same_v<U, int32_t>) return "Long";
    else if constexpr (std::is_same_v<U, int16_t>) return "Integer";
    else if constexpr (std::is_same_v<U, double>) return "Double";
    else if constexpr (std::is_same_v<U, bool>) return "Boolean";
    else if constexpr (IsComPtr<U>::value) {
        using I = typename IsComPtr<U>::Interface;
        if constexpr (std::is_same_v<I, IEnumVariant>) return "IUnknown";
        else return I::interfaceName;
    } else static_assert(sizeof(U) == 0, "type not supported across a component interface");
}

template <class T>
T fromVariant(const vb::Variant& v) {
    if constexpr (std::is_same_v<T, vb::Variant>) return v;
    else if constexpr (std::is_same_v<T, std::string>) return v.toString();
    else if constexpr (std::is_same_v<T, int32_t>) return v.toLong();
    else if constexpr (std::is_same_v<T, int16_t>) return v.toInteger();
    else if constexpr (std::is_same_v<T, double>) return v.toDouble();
    else if constexpr (std::is_same_v<T, bool>) return v.toBool();
    else if constexpr (IsComPtr<T>::value) {
        using I = typename IsComPtr<T>::Interface;
        if (v.isEmpty()) return T();
        IDispatch* d = v.object();
        if (!d) return T();
        T p = ComPtr<IDispatch>(d).template as<I>();
        if (!p) vb::raise(vb::err::TypeMismatch);
        return p;
    }
}

// A result or written-back value as a Variant; a text or Variant handed over by value is
// moved, not copied.
template <class T>
vb::Variant toVariant(T&& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (IsComPtr<U>::value) {
        return vb::Variant(vb::ObjectRef(static_cast<IDispatch*>(value.get())));
    } else if constexpr (std::is_same_v<U, vb::Variant>) {
        return std::forward<T>(value);
    } else {
        return vb::Variant(std::forward<T>(value));
    }
}

// Binds one argument to one parameter of type P, and writes a by-reference result back.
// A read-only reference to a Variant, or to a text when the argument holds one, binds to the
// argument itself: the member reads it in place rather than a copy.
template <class P>
struct Arg {
    using T = std::remove_cvref_t<P>;
    static constexpr bool byRef = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
    static constexpr bool variantRef = byRef && std::is_same_v<T, vb::Variant>;
    static constexpr bool constRef = std::is_lvalue_reference_v<P> && !byRef;
    static constexpr bool inPlace = constRef && (std::is_same_v<T, vb::Variant> || std::is_same_v<T, std::string>);

    vb::Variant* slot = nullptr;  // null: the argument was not passed
    vb::Variant missing = vb::Missing;
    const T* bound = nullptr;  // inPlace: the argument's own value, when it has the right type
    T value{};

    Arg(const Arg&) = delete;  // bound in place: a member may hold a reference into it
    explicit Arg(vb::Variant* s) : slot(s) {
        if constexpr (!variantRef) {
            if (!slot) {
                if constexpr (std::is_same_v<T, vb::Variant>) {
                    value = vb::Missing;
                    return;
                } else {
                    vb::raise(vb::err::ArgumentNotOptional);
                }
            }
            if constexpr (inPlace && std::is_same_v<T, vb::Variant>) {
                bound = slot;
                return;
            } else if constexpr (inPlace) {
                if (slot->isString()) {
                    bound = &slot->str();
                    return;
                }
            }
            value = fromVariant<T>(*slot);
        }
    }
    P get() {
        if constexpr (variantRef) return slot ? *slot : missing;
        else if constexpr (inPlace) return bound ? *bound : value;
        else if constexpr (std::is_reference_v<P>) return value;
        else return std::move(value);  // a by-value parameter: get is called once
    }
    void writeBack() {
        if constexpr (byRef && !variantRef) {
            if (slot) *slot = toVariant(std::move(value));  // after the call, value is done with
        }
    }
};

// The arguments bound to parameters P..., each bound in place and in parameter order, so the
// first argument that cannot be converted is the one reported.
template <class... P>
struct Bound {
    Bound(std::span<vb::Variant>, size_t) {}
    void writeBack() {}
};
template <class P0, class... Rest>
struct Bound<P0, Rest...> {
    Arg<P0> head;
    Bound<Rest...> tail;

    Bound(std::span<vb::Variant> args, size_t i) : head(i < args.size() ? &args[i] : nullptr), tail(args, i + 1) {}
    template <size_t I>
    auto& at() {
        if constexpr (I == 0) return head;
        else return tail.template at<I - 1>();
    }
    void writeBack() {
        head.writeBack();
        tail.writeBack();
    }
};

template <auto Fn, class I, class R, class... P, size_t... Is>
vb::Variant invokeWith(IDispatch* self, std::span<vb::Variant> args, std::index_sequence<Is...>) {
    if (args.size() > sizeof...(P)) vb::raise(450);
    Bound<P...> bound(args, 0);
    I* obj = static_cast<I*>(self);
    if constexpr (std::is_void_v<R>) {
        (obj->*Fn)(bound.template at<Is>().get()...);
        bound.writeBack();
        return {};
    } else {
        R result = (obj->*Fn)(bound.template at<Is>().get()...);
        bound.writeBack();
        return toVariant(std::move(result));
    }
}

template <auto Fn>
vb::Variant thunk(IDispatch* self, std::span<vb::Variant> args) {
    return []<class I, class R, class... P>(IDispatch* s, std::span<vb::Variant> a, R (I::*)(P...)) {
        return invokeWith<Fn, I, R, P...>(s, a, std::index_sequence_for<P...>{});
    }(self, args, Fn);
}

// A parameter's name as declared, and whether it may be left out.
struct ParamName {
    const char* name;
    bool optional;
};

template <auto Fn>
MemberInfo member(InvokeKind kind, const char* name, uint32_t flags, std::initializer_list<ParamName> paramNames) {
    MemberInfo m{.name = name, .kind = kind, .flags = flags, .thunk = &thunk<Fn>};
    [&]<class I, class R, class... P>(R (I::*)(P...)) {
        m.resultType = typeName<R>();
        auto names = paramNames.begin();
        ((m.params.push_back(ParamInfo{typeName<P>(), names->name, Arg<P>::byRef, names->optional}), ++names), ...);
    }(Fn);
    // The value a property assignment takes is unnamed in a type library; the class's own
    // name for it (vData, vsRefreshFilter ...) is the implementation's business.
    if ((kind == InvokeKind::PropertyLet || kind == InvokeKind::PropertySet) && !m.params.empty()) {
        m.params.back().name.clear();
    }
    return m;
}

}  // namespace detail
}  // namespace com

// ---- preprocessor plumbing -------------------------------------------------------------
#define COM_PP_PARENS ()
#define COM_PP_EXPAND(...) COM_PP_EXPAND3(COM_PP_EXPAND3(COM_PP_EXPAND3(COM_PP_EXPAND3(__VA_ARGS__))))
#define COM_PP_EXPAND3(...) COM_PP_EXPAND2(COM_PP_EXPAND2(COM_PP_EXPAND2(COM_PP_EXPAND2(__VA_ARGS__))))
#define COM_PP_EXPAND2(...) COM_PP_EXPAND1(COM_PP_EXPAND1(COM_PP_EXPAND1(COM_PP_EXPAND1(__VA_ARGS__))))
#define COM_PP_EXPAND1(...) __VA_ARGS__
#define COM_PP_FOR_EACH(m, ...) __VA_OPT__(COM_PP_EXPAND(COM_PP_FOR_EACH_H(m, __VA_ARGS__)))
#define COM_PP_FOR_EACH_H(m, a, ...) m a __VA_OPT__(, COM_PP_FOR_EACH_AGAIN COM_PP_PARENS(m, __VA_ARGS__))
#define COM_PP_FOR_EACH_AGAIN() COM_PP_FOR_EACH_H

#define COM_PP_PARAM_DECL(type, name, ...) type name
#define COM_PP_PARAM_NAME(type, name, ...) ::com::detail::ParamName{#name, COM_PP_OPTIONAL_##__VA_ARGS__}
#define COM_PP_OPTIONAL_ false
#define COM_PP_OPTIONAL_OPTIONAL true

#define COM_FN_GET(n) get_##n
#define COM_FN_LET(n) let_##n
#define COM_FN_SET(n) set_##n
#define COM_FN_METHOD(n) n
#define COM_KIND_GET ::com::InvokeKind::PropertyGet
#define COM_KIND_LET ::com::InvokeKind::PropertyLet
#define COM_KIND_SET ::com::InvokeKind::PropertySet
#define COM_KIND_METHOD ::com::InvokeKind::Method
#define COM_MF_NONE ::com::kMemberNone
#define COM_MF_DEFAULT ::com::kMemberDefault
#define COM_MF_HIDDEN ::com::kMemberHidden
#define COM_MF_NEWENUM ::com::kMemberNewEnum

#define COM_PP_MEMBERS(X, MEMBERS, ...) MEMBERS(X __VA_OPT__(, ) __VA_ARGS__)

#define COM_DECLARE_VIRTUAL(kind, name, result, flags, ...) \
    virtual result COM_FN_##kind(name)(COM_PP_FOR_EACH(COM_PP_PARAM_DECL, __VA_ARGS__)) = 0;

#define COM_DESCRIBE_MEMBER(kind, name, result, flags, ...)                           \
    info.members.push_back(::com::detail::member<&Self::COM_FN_##kind(name)>(         \
        COM_KIND_##kind, #name, COM_MF_##flags, {COM_PP_FOR_EACH(COM_PP_PARAM_NAME, __VA_ARGS__)}));

// Declares interface `Iface` (deriving from IDispatch) from its member list macro, the first
// argument after the IID; any further arguments go to the list macro after its X, so that one
// list macro can state the members of many interfaces.
#define COM_INTERFACE(Iface, iidText, ...)                                     \
    struct Iface : ::com::IDispatch {                                          \
        static constexpr ::com::GUID iid = ::com::guid(iidText);               \
        static constexpr const char* interfaceName = #Iface;                   \
        COM_PP_MEMBERS(COM_DECLARE_VIRTUAL, __VA_ARGS__)                       \
        static const ::com::InterfaceInfo& typeInfo() {                        \
            static const ::com::InterfaceInfo described = [] {                 \
                using Self = Iface;                                            \
                ::com::InterfaceInfo info;                                     \
                info.name = #Iface;                                            \
                info.iid = iid;                                                \
                COM_PP_MEMBERS(COM_DESCRIBE_MEMBER, __VA_ARGS__)               \
                info.assignDispIds();                                          \
                return info;                                                   \
            }();                                                               \
            return described;                                                  \
        }                                                                      \
                                                                               \
    protected:                                                                 \
        ~Iface() = default;                                                    \
    };

// Declares the identity of a public class: its name, class id, type flags and default
// interface. Callers create it by this identity without linking its server.
#define COM_COCLASS(Class, clsidText, flags, DefaultInterface)                  \
    struct Class {                                                              \
        static constexpr const char* className = #Class;                        \
        static constexpr ::com::GUID clsid = ::com::guid(clsidText);            \
        static constexpr uint32_t typeFlags = flags;                            \
        using Interface = DefaultInterface;                                     \
    };

namespace com {

// The enumerator that a NewEnum member returns: walks a collection's items in order.
#define COM_IENUMVARIANT_MEMBERS(X)                   \
    X(METHOD, Next, bool, NONE, (vb::Variant&, item)) \
    X(METHOD, Reset, void, NONE)
COM_INTERFACE(IEnumVariant, "{00020404-0000-0000-C000-000000000046}", COM_IENUMVARIANT_MEMBERS)

}  // namespace com

#pragma once
// Creating objects of registered classes without linking their servers, and calling
// members by name (late binding).

#include <initializer_list>
#include <string_view>

#include "com/declare.hpp"

namespace com {

// The class id a ProgID ("Tessadeck.clsCards") or a braced class id text stands for;
// raises 429 when it is neither registered nor a class id.
GUID classIdOf(std::string_view progIdOrClsid);

// A new object of a registered class, asked for interface `iid`. Raises 429 "ActiveX
// component can't create object" when the class is not registered, its server file is
// missing or cannot be loaded, an export is missing, or the class refuses the interface;
// an error the object's creation raises passes unchanged.
ComPtr<IUnknown> createInstance(const GUID& clsid, const GUID& iid);

template <class I>
ComPtr<I> createInstance(const GUID& clsid) {
    ComPtr<IUnknown> p = createInstance(clsid, I::iid);
    return ComPtr<I>::adopt(static_cast<I*>(p.detach()));
}

// CreateObject("Outlook.Application"): an object by ProgID (or class id text), late bound.
ComPtr<IDispatch> CreateObject(std::string_view progIdOrClsid);

// Late binding: members named without regard to letter case; 438 when the object has no
// such member, 91 when `obj` is Nothing.
vb::Variant get(IDispatch* obj, std::string_view name, std::initializer_list<vb::Variant> args = {});
void let(IDispatch* obj, std::string_view name, const vb::Variant& value);
void set(IDispatch* obj, std::string_view name, const vb::Variant& object);
vb::Variant call(IDispatch* obj, std::string_view name, std::span<vb::Variant> args);
vb::Variant call(IDispatch* obj, std::string_view name, std::initializer_list<vb::Variant> args = {});
// The object's default member (dispatch id 0), read with these arguments: obj(args).
vb::Variant getDefault(IDispatch* obj, std::initializer_list<vb::Variant> args);

// The items of an object's enumerator (its NewEnum member), in order.
std::vector<vb::Variant> enumerate(IDispatch* obj);

}  // namespace com

#pragma once
// Creating objects of registered classes without linking their servers, and calling
// members by name (late binding).

#include <initializer_list>
#include <string_view>

#include "com/declare.hpp"

namespace com {

// Every creation failure raises 429, described as "ActiveX component can't create object: "
// and the cause: the ProgID or class not registered, the registry's own description when it
// cannot be read (the damaged line, the system's error), the loader's message for a server file
// that is missing, cannot be loaded or lacks DllGetClassObject, or the result with which the
// server refused the class or the interface.
//
// Creation follows the registry file: every change this process makes to it, or to the
// environment that names it, decides the next creation; another process's change is seen from
// the next turn of the message loop (vb/hooks.hpp: a DoEvents, or the host's loop waking for
// the user's next action), when the file is looked at again (one stat), since a program
// creates several objects per item of its long loops, which yield once per item.

// A new object of a registered class, asked for interface `iid`. Raises 429 when the class
// cannot be created (see above); an error the object's creation raises passes unchanged.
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
// let and set hand the member the value itself: a member may write back into its argument, and
// a value passed as a temporary is moved there rather than copied.
void let(IDispatch* obj, std::string_view name, vb::Variant value);
void set(IDispatch* obj, std::string_view name, vb::Variant object);
vb::Variant call(IDispatch* obj, std::string_view name, std::span<vb::Variant> args);
vb::Variant call(IDispatch* obj, std::string_view name, std::initializer_list<vb::Variant> args = {});
// The object's default member (dispatch id 0), read with these arguments: obj(args).
vb::Variant getDefault(IDispatch* obj, std::initializer_list<vb::Variant> args);

// The items of an object's enumerator (its NewEnum member), in order.
std::vector<vb::Variant> enumerate(IDispatch* obj);

}  // namespace com

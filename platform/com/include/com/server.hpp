#pragma once
// An in-process server: a shared object that describes its public classes in one type
// library and exports the four server entry points plus its type library:
//
//   static const com::TypeLibrary library{"Tessadeck", com::guid("{...}"), 1, 0, 0x409,
//       {com::classEntry<clsCards, CardsImpl>(), ...}};
//   COM_SERVER_EXPORTS(library)
//
// Registration writes, for each creatable class, under HKEY_CLASSES_ROOT:
//   CLSID\{clsid}                  @ = ProgID; ...\ProgID @ = ProgID; ...\TypeLib @ = {libid}
//   CLSID\{clsid}\InprocServer32   @ = absolute path of the server
//   {ProgID}                       @ = ProgID; {ProgID}\CLSID @ = {clsid}
//   TypeLib\{libid}\<major.minor>  @ = library name; ...\0\linux @ = path of the server
//   Interface\{iid}                @ = interface name; Interface\{iid}\TypeLib @ = {libid}
// where ProgID = library name + "." + class name.

#include <string>
#include <vector>

#include "com/object.hpp"

namespace com {

struct IClassFactory : IUnknown {
    static constexpr GUID iid = guid("{00000001-0000-0000-C000-000000000046}");
    // A new instance, queried for `iid`; raises what the class's creation raises.
    virtual HRESULT CreateInstance(const GUID& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

struct ClassEntry {
    std::string name;
    GUID clsid;
    uint32_t typeFlags = kClassAppObjectPredeclared;
    const InterfaceInfo* (*interfaceInfo)() = nullptr;
    ComPtr<IDispatch> (*create)() = nullptr;  // null for a class that is only handed out

    // Registered and creatable by class id: the creatable type flag and a way to create it.
    bool creatable() const { return (typeFlags & kClassCreatable) != 0 && create != nullptr; }
};

struct TypeLibrary {
    std::string name;
    GUID libid;
    uint16_t major = 1;
    uint16_t minor = 0;
    uint32_t lcid = 0x409;
    std::vector<ClassEntry> classes;

    std::string progId(const ClassEntry& c) const { return name + "." + c.name; }
    const ClassEntry* find(const GUID& clsid) const;
};

// The entry for public class `Class` (declared with COM_COCLASS) implemented by `Impl`.
template <class Class, class Impl>
ClassEntry classEntry() {
    return ClassEntry{Class::className, Class::clsid, Class::typeFlags,
                      [] { return &Class::Interface::typeInfo(); },
                      []() -> ComPtr<IDispatch> {
                          ComPtr<Impl> obj = make<Impl>();
                          return ComPtr<IDispatch>(static_cast<typename Class::Interface*>(obj.get()));
                      }};
}

// The entry for a class that other objects hand out but nobody creates by class id: it is
// listed with the library, but not registered, and creating it raises 429.
template <class Class>
ClassEntry handedOutClassEntry(const InterfaceInfo* (*describe)() = [] { return &Class::Interface::typeInfo(); }) {
    return ClassEntry{Class::className, Class::clsid, Class::typeFlags, describe, nullptr};
}

// The server entry points, given the library; used by COM_SERVER_EXPORTS.
HRESULT serverGetClassObject(const TypeLibrary& lib, const GUID& clsid, const GUID& iid, void** out);
HRESULT serverCanUnloadNow();
// `anchor` is any address inside the server, to find its file.
HRESULT serverRegister(const TypeLibrary& lib, const void* anchor);
HRESULT serverUnregister(const TypeLibrary& lib);

// The whole listing `regsvr --list` prints for a library.
std::string describe(const TypeLibrary& lib);

}  // namespace com

#define COM_SERVER_EXPORTS(library)                                                                           \
    extern "C" __attribute__((visibility("default"))) ::com::HRESULT DllGetClassObject(                        \
        const ::com::GUID& clsid, const ::com::GUID& iid, void** out) {                                       \
        return ::com::serverGetClassObject(library, clsid, iid, out);                                         \
    }                                                                                                         \
    extern "C" __attribute__((visibility("default"))) ::com::HRESULT DllCanUnloadNow() {                       \
        return ::com::serverCanUnloadNow();                                                                   \
    }                                                                                                         \
    extern "C" __attribute__((visibility("default"))) ::com::HRESULT DllRegisterServer() {                     \
        return ::com::serverRegister(library, reinterpret_cast<const void*>(&DllCanUnloadNow));              \
    }                                                                                                         \
    extern "C" __attribute__((visibility("default"))) ::com::HRESULT DllUnregisterServer() {                   \
        return ::com::serverUnregister(library);                                                              \
    }                                                                                                         \
    extern "C" __attribute__((visibility("default"))) const ::com::TypeLibrary* TessalineTypeLibrary() {       \
        return &(library);                                                                                    \
    }

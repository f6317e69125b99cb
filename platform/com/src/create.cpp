#include "com/create.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "com/server.hpp"
#include "registry/registry.hpp"

namespace com {

namespace {

using GetClassObjectFn = HRESULT (*)(const GUID&, const GUID&, void**);

[[noreturn]] void cantCreate() { vb::raise(vb::err::CantCreateObject); }

// Servers stay loaded for the life of the process: objects and their vtables may outlive
// any caller's notion of "done", and unloading buys nothing here.
GetClassObjectFn loadServer(const std::string& path) {
    static std::mutex lock;
    static std::map<std::string, GetClassObjectFn> loaded;
    std::lock_guard guard(lock);
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) cantCreate();
    auto fn = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!fn) cantCreate();
    loaded.emplace(path, fn);
    return fn;
}

}  // namespace

GUID classIdOf(std::string_view progIdOrClsid) {
    if (auto g = GUID::parse(progIdOrClsid)) return *g;
    registry::Registry reg;
    std::optional<std::string> clsid;
    try {
        clsid = reg.readValue(registry::HKEY_CLASSES_ROOT, std::string(progIdOrClsid) + "\\CLSID", "");
    } catch (const vb::Error&) {
        cantCreate();
    }
    if (!clsid) cantCreate();
    auto g = GUID::parse(*clsid);
    if (!g) cantCreate();
    return *g;
}

namespace {

// The server of `clsid` as the registry names it: "CLSID\{clsid}\InprocServer32", made in one
// piece, loaded.
GetClassObjectFn resolveServer(const registry::Registry& reg, const GUID& clsid) {
    static constexpr std::string_view kHead = "CLSID\\", kTail = "\\InprocServer32";
    std::string key;
    key.reserve(kHead.size() + GUID::kTextSize + kTail.size());
    key += kHead;
    clsid.appendTo(key);
    key += kTail;
    std::optional<std::string> path;
    try {
        path = reg.readValue(registry::HKEY_CLASSES_ROOT, key, "");
    } catch (const vb::Error&) {
        cantCreate();
    }
    if (!path || path->empty()) cantCreate();
    return loadServer(*path);
}

// A class resolved from the registry, kept while the registry file and its content are the
// ones it was resolved from: a program creates objects of a few classes many times, and the
// answer cannot differ until the file does. Per thread, so it needs no lock.
struct ResolvedClass {
    GUID clsid;
    std::string registryFile;
    std::shared_ptr<const void> contents;
    GetClassObjectFn getClassObject;
};

GetClassObjectFn serverOf(const GUID& clsid) {
    thread_local std::vector<ResolvedClass> resolved;
    const registry::Registry reg;
    std::shared_ptr<const void> contents;
    try {
        contents = reg.contents();
    } catch (const vb::Error&) {
        cantCreate();
    }
    const auto kept = std::find_if(resolved.begin(), resolved.end(), [&](const ResolvedClass& c) { return c.clsid == clsid; });
    if (kept != resolved.end() && kept->contents == contents && kept->registryFile == reg.file().native()) {
        return kept->getClassObject;
    }
    const GetClassObjectFn fn = resolveServer(reg, clsid);
    ResolvedClass fresh{clsid, reg.file().native(), std::move(contents), fn};
    if (kept != resolved.end()) *kept = std::move(fresh);
    else resolved.push_back(std::move(fresh));
    return fn;
}

}  // namespace

ComPtr<IUnknown> createInstance(const GUID& clsid, const GUID& iid) {
    GetClassObjectFn getClassObject = serverOf(clsid);
    void* factoryOut = nullptr;
    if (getClassObject(clsid, IClassFactory::iid, &factoryOut) != S_OK || !factoryOut) cantCreate();
    auto factory = ComPtr<IClassFactory>::adopt(static_cast<IClassFactory*>(factoryOut));
    void* out = nullptr;
    if (factory->CreateInstance(iid, &out) != S_OK || !out) cantCreate();
    return ComPtr<IUnknown>::adopt(static_cast<IUnknown*>(out));
}

ComPtr<IDispatch> CreateObject(std::string_view progIdOrClsid) {
    return createInstance<IDispatch>(classIdOf(progIdOrClsid));
}

namespace {
IDispatch* require(IDispatch* obj) {
    if (!obj) vb::raise(vb::err::ObjectNotSet);
    return obj;
}
DispId idOf(IDispatch* obj, std::string_view name) {
    const DispId id = require(obj)->GetIDsOfNames(name);
    if (id == DISPID_UNKNOWN) vb::raise(vb::err::NotSupported);
    return id;
}

// Runs `use` on a writable copy of `args` (a member may write back into its arguments); the
// few arguments a late-bound call passes are copied onto the stack, not the heap.
template <class F>
vb::Variant withArgs(std::initializer_list<vb::Variant> args, F&& use) {
    constexpr size_t kOnStack = 4;
    if (args.size() <= kOnStack) {
        vb::Variant local[kOnStack];
        std::copy(args.begin(), args.end(), local);
        return use(std::span<vb::Variant>(local, args.size()));
    }
    std::vector<vb::Variant> a(args);
    return use(std::span<vb::Variant>(a));
}
}  // namespace

vb::Variant get(IDispatch* obj, std::string_view name, std::initializer_list<vb::Variant> args) {
    return withArgs(args, [&](std::span<vb::Variant> a) {
        return require(obj)->Invoke(idOf(obj, name), InvokeKind::PropertyGet, a);
    });
}

void let(IDispatch* obj, std::string_view name, const vb::Variant& value) {
    vb::Variant a[] = {value};
    require(obj)->Invoke(idOf(obj, name), InvokeKind::PropertyLet, a);
}

void set(IDispatch* obj, std::string_view name, const vb::Variant& object) {
    vb::Variant a[] = {object};
    require(obj)->Invoke(idOf(obj, name), InvokeKind::PropertySet, a);
}

vb::Variant call(IDispatch* obj, std::string_view name, std::span<vb::Variant> args) {
    return require(obj)->Invoke(idOf(obj, name), InvokeKind::Method, args);
}

vb::Variant call(IDispatch* obj, std::string_view name, std::initializer_list<vb::Variant> args) {
    return withArgs(args, [&](std::span<vb::Variant> a) { return call(obj, name, a); });
}

vb::Variant getDefault(IDispatch* obj, std::initializer_list<vb::Variant> args) {
    return withArgs(args, [&](std::span<vb::Variant> a) {
        return require(obj)->Invoke(DISPID_VALUE, InvokeKind::PropertyGet, a);
    });
}

std::vector<vb::Variant> enumerate(IDispatch* obj) {
    std::vector<vb::Variant> none;
    vb::Variant e = require(obj)->Invoke(DISPID_NEWENUM, InvokeKind::PropertyGet, none);
    ComPtr<IEnumVariant> it = ComPtr<IDispatch>(e.object()).as<IEnumVariant>();
    if (!it) vb::raise(vb::err::NotSupported);
    std::vector<vb::Variant> items;
    vb::Variant item;
    while (it->Next(item)) items.push_back(std::move(item));  // Next assigns it afresh
    return items;
}

}  // namespace com

#include "com/create.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "com/server.hpp"
#include "registry/registry.hpp"
#include "vb/hooks.hpp"

namespace com {

namespace {

using GetClassObjectFn = HRESULT (*)(const GUID&, const GUID&, void**);

// 429 with its standard text and what made the creation fail.
[[noreturn]] void cantCreate(const std::string& cause) {
    vb::RaiseError(vb::err::CantCreateObject, vb::kRuntimeSource,
                   std::string(vb::standardDescription(vb::err::CantCreateObject)) + ": " + cause);
}

std::string hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// The default value of `key` under HKEY_CLASSES_ROOT, "" when none; an unreadable registry raises
// 429 with the registry's own description (the damaged line, the system's error).
std::string classesValue(const registry::Registry& reg, const std::string& key) {
    try {
        return reg.readValue(registry::HKEY_CLASSES_ROOT, key, "").value_or("");
    } catch (const vb::Error& e) {
        cantCreate(e.description());
    }
}

// The loader's account of its last failure.
std::string loaderMessage(const std::string& path) {
    const char* message = dlerror();
    return message ? message : "the server \"" + path + "\" cannot be loaded";
}

// Servers stay loaded for the life of the process: objects and their vtables may outlive
// any caller's notion of "done", and unloading buys nothing here.
GetClassObjectFn loadServer(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) cantCreate(loaderMessage(path));
    auto fn = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!fn) cantCreate(loaderMessage(path));
    return fn;
}

// The class id a ProgID ("Tessadeck.clsCards") or a braced class id text stands for; 429 when
// it is neither registered nor a class id.
GUID classIdOf(std::string_view progIdOrClsid) {
    if (auto g = GUID::parse(progIdOrClsid)) return *g;
    const std::string progId(progIdOrClsid);
    const std::string clsid = classesValue(registry::Registry(), progId + "\\CLSID");
    if (clsid.empty()) cantCreate("\"" + progId + "\" is not a registered ProgID");
    auto g = GUID::parse(clsid);
    if (!g) cantCreate("the class id \"" + clsid + "\" registered for \"" + progId + "\" is malformed");
    return *g;
}

// The server of `clsid` as the registry names it ("CLSID\{clsid}\InprocServer32"), loaded.
GetClassObjectFn resolveServer(const registry::Registry& reg, const GUID& clsid) {
    const std::string path = classesValue(reg, "CLSID\\" + clsid.toString() + "\\InprocServer32");
    if (path.empty()) cantCreate("the class " + clsid.toString() + " is not registered");
    return loadServer(path);
}

// The registry's content as creation last looked at it (Registry::contents, one stat), and when: a
// program creates several objects per item of its long loops, so the file is looked at once per turn
// of the message loop, and again at once when this process changed it or the environment names another.
struct LookedAt {
    std::string file;
    std::uint64_t turn = 0;
    std::uint64_t writes = 0;
    std::shared_ptr<const void> contents;
};

std::shared_ptr<const void> registryContents(const registry::Registry& reg) {
    static LookedAt last;  // one thread (see docs/DEVELOPING.md, "Threads")
    const std::uint64_t turn = vb::turnsOfTheMessageLoop(), writes = registry::Registry::writesMade();
    if (last.contents && last.turn == turn && last.writes == writes && last.file == reg.file().native())
        return last.contents;
    try {
        last = {reg.file().native(), turn, writes, reg.contents()};
    } catch (const vb::Error& e) {
        last = {};
        cantCreate(e.description());
    }
    return last.contents;
}

// Classes resolved from the registry, kept while its content is the one they came from: a program
// creates objects of a few classes many times, and the answer cannot differ until the file does.
struct ResolvedClass {
    GUID clsid;
    std::shared_ptr<const void> contents;
    GetClassObjectFn getClassObject;
};

GetClassObjectFn serverOf(const GUID& clsid) {
    static std::vector<ResolvedClass> resolved;  // one thread (see docs/DEVELOPING.md, "Threads")
    const registry::Registry reg;
    std::shared_ptr<const void> contents = registryContents(reg);
    const auto kept = std::find_if(resolved.begin(), resolved.end(), [&](const ResolvedClass& c) { return c.clsid == clsid; });
    if (kept != resolved.end() && kept->contents == contents) return kept->getClassObject;
    const GetClassObjectFn fn = resolveServer(reg, clsid);
    ResolvedClass fresh{clsid, std::move(contents), fn};
    if (kept != resolved.end()) *kept = std::move(fresh);
    else resolved.push_back(std::move(fresh));
    return fn;
}

}  // namespace

ComPtr<IUnknown> createInstance(const GUID& clsid, const GUID& iid) {
    GetClassObjectFn getClassObject = serverOf(clsid);
    void* factoryOut = nullptr;
    if (const HRESULT hr = getClassObject(clsid, IClassFactory::iid, &factoryOut); hr != S_OK || !factoryOut)
        cantCreate("the server of the class " + clsid.toString() + " has no class factory for it (" + hex(hr) + ")");
    auto factory = ComPtr<IClassFactory>::adopt(static_cast<IClassFactory*>(factoryOut));
    void* out = nullptr;
    if (const HRESULT hr = factory->CreateInstance(iid, &out); hr != S_OK || !out)
        cantCreate("the class " + clsid.toString() + " does not implement the interface " + iid.toString() + " (" +
                   hex(hr) + ")");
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

void let(IDispatch* obj, std::string_view name, vb::Variant value) {
    require(obj)->Invoke(idOf(obj, name), InvokeKind::PropertyLet, std::span<vb::Variant>(&value, 1));
}

void set(IDispatch* obj, std::string_view name, vb::Variant object) {
    require(obj)->Invoke(idOf(obj, name), InvokeKind::PropertySet, std::span<vb::Variant>(&object, 1));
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

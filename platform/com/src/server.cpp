/*
 * Serves a class library's in-process entry points. serverGetClassObject finds a creatable class
 * by CLSID and hands out a ClassFactory for it. Each factory raises the live-object count while it
 * exists, so serverCanUnloadNow refuses until every factory is released. serverRegister and
 * serverUnregister each gather their HKEY_CLASSES_ROOT writes or deletions for the library, its
 * classes, ProgIDs and interfaces into one registry::Changes and apply it once. A factory borrows
 * its ClassEntry by reference, so the TypeLibrary must outlive every factory it made.
 */
#include "com/server.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "registry/registry.hpp"

namespace com {

const ClassEntry* TypeLibrary::find(const GUID& clsid) const {
    const auto c = std::ranges::find(classes, clsid, &ClassEntry::clsid);
    // Returns the first entry with that CLSID, or nullptr when none matches.
    return c == classes.end() ? nullptr : &*c;
}

namespace {

class ClassFactory final : public IClassFactory {
public:
    // Counting the factory as a live object keeps serverCanUnloadNow at S_FALSE until its last
    // Release deletes it.
    explicit ClassFactory(const ClassEntry& entry) : entry_(entry) { objectCreated(); }
    ~ClassFactory() { objectDestroyed(); }

    HRESULT QueryInterface(const GUID& iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IUnknown::iid || iid == IClassFactory::iid) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++refs_; }
    // refs_ starts at 0, so the creator must AddRef first; the Release that brings it to 0 deletes
    // the factory.
    uint32_t Release() override {
        const uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT CreateInstance(const GUID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        ComPtr<IDispatch> obj = entry_.create();
        return obj->QueryInterface(iid, out);
    }
    // Locking is ignored: only the live-object count decides whether the server may unload.
    HRESULT LockServer(bool) override { return S_OK; }

private:
    const ClassEntry& entry_;
    uint32_t refs_ = 0;
};

std::string versionText(const TypeLibrary& lib) {
    return std::to_string(lib.major) + "." + std::to_string(lib.minor);
}

}  // namespace

HRESULT serverGetClassObject(const TypeLibrary& lib, const GUID& clsid, const GUID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const ClassEntry* entry = lib.find(clsid);
    // Non-creatable classes get no factory, the same answer as an unknown CLSID.
    if (!entry || !entry->creatable()) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new ClassFactory(*entry);
    // The temporary reference makes the Release below balance either way: on success 0→1,
    // QueryInterface →2, Release →1, leaving the caller's reference; on failure 1→0 and the
    // factory is deleted.
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

HRESULT serverCanUnloadNow() { return liveObjects() == 0 ? S_OK : S_FALSE; }

HRESULT serverRegister(const TypeLibrary& lib, const void* anchor) {
    Dl_info info{};
    // dladdr yields the file of the loaded module containing anchor; that absolute path is what
    // InprocServer32 and the TypeLib entry name.
    if (!dladdr(anchor, &info) || !info.dli_fname) return E_FAIL;
    const std::string path = std::filesystem::absolute(info.dli_fname).lexically_normal().string();
    // One batch: one lock and one rewrite of the registry file for the whole server.
    registry::Changes reg;
    const auto hkcr = registry::HKEY_CLASSES_ROOT;
    const std::string libid = lib.libid.toString();
    const std::string version = versionText(lib);
    reg.writeValue(hkcr, "TypeLib\\" + libid + "\\" + version, "", lib.name);
    reg.writeValue(hkcr, "TypeLib\\" + libid + "\\" + version + "\\0\\linux", "", path);
    for (const auto& c : lib.classes) {
        // Only creatable classes are registered, while serverUnregister deletes keys for every
        // class.
        if (!c.creatable()) continue;
        const std::string clsid = c.clsid.toString();
        const std::string progId = lib.progId(c);
        const std::string key = "CLSID\\" + clsid;
        reg.writeValue(hkcr, key, "", progId);
        reg.writeValue(hkcr, key + "\\InprocServer32", "", path);
        reg.writeValue(hkcr, key + "\\ProgID", "", progId);
        reg.writeValue(hkcr, key + "\\TypeLib", "", libid);
        reg.writeValue(hkcr, key + "\\VERSION", "", version);
        reg.writeValue(hkcr, progId, "", progId);
        reg.writeValue(hkcr, progId + "\\CLSID", "", clsid);
        const InterfaceInfo* itf = c.interfaceInfo();
        const std::string ikey = "Interface\\" + itf->iid.toString();
        reg.writeValue(hkcr, ikey, "", itf->name);
        reg.writeValue(hkcr, ikey + "\\TypeLib", "", libid);
    }
    registry::Registry().apply(reg);
    return S_OK;
}

HRESULT serverUnregister(const TypeLibrary& lib) {
    registry::Changes reg;
    const auto hkcr = registry::HKEY_CLASSES_ROOT;
    for (const auto& c : lib.classes) {
        reg.deleteKey(hkcr, "CLSID\\" + c.clsid.toString());
        reg.deleteKey(hkcr, lib.progId(c));
        reg.deleteKey(hkcr, "Interface\\" + c.interfaceInfo()->iid.toString());
    }
    // Deletes the libid key itself, not only the version subkey that serverRegister writes under.
    reg.deleteKey(hkcr, "TypeLib\\" + lib.libid.toString());
    registry::Registry().apply(reg);
    return S_OK;
}

std::string describe(const TypeLibrary& lib) {
    char head[200];
    // snprintf cuts the heading at 199 characters when the names are long.
    std::snprintf(head, sizeof head, "library %s %s version %s lcid 0x%x\n", lib.name.c_str(),
                  lib.libid.toString().c_str(), versionText(lib).c_str(), static_cast<unsigned>(lib.lcid));
    std::string out = head;
    for (const auto& c : lib.classes) {
        char line[200];
        std::snprintf(line, sizeof line, "\nclass %s %s flags 0x%x progid %s\n", c.name.c_str(),
                      c.clsid.toString().c_str(), static_cast<unsigned>(c.typeFlags), lib.progId(c).c_str());
        out += line;
        // Each class line is followed by its interface's own description, listing members and
        // dispatch ids.
        out += describe(*c.interfaceInfo());
    }
    return out;
}

}  // namespace com

/*
 * Finds the folder that holds the program's server libraries and, for each named file, checks with
 * the library's own exported type library whether its creatable classes already point at that file
 * in the registry. It calls the library's DllRegisterServer only when one of them does not. Each
 * library is loaded with dlopen and looked up by two exported symbols. Every file yields one
 * ComponentRegistration record. Load errors, missing symbols, a failing registration or a thrown
 * exception become a Failed outcome with a detail text instead of propagating.
 */
#include "app/component_registration.hpp"

#include <dlfcn.h>

#include <filesystem>

#include "com/server.hpp"
#include "registry/registry.hpp"
#include "vb/error.hpp"

namespace app {

namespace {

namespace fs = std::filesystem;

using TypeLibraryFn = const com::TypeLibrary* (*)();
using RegisterFn = com::HRESULT (*)();

// True when every creatable class of `library` is registered to the server at `path`.
bool registeredTo(const com::TypeLibrary& library, const std::string& path) {
    registry::Registry reg;
    // A library with no creatable classes passes without any read, so it is never re-registered.
    for (const com::ClassEntry& c : library.classes) {
        if (!c.creatable()) continue;
        const std::optional<std::string> server =
            reg.readValue(registry::HKEY_CLASSES_ROOT, "CLSID\\" + c.clsid.toString() + "\\InprocServer32", "");
        // An absent default value comes back as an empty optional, which never equals `path`, so
        // an unregistered class counts the same as one registered to another file.
        if (server != path) return false;
    }
    return true;
}

ComponentRegistration registerOne(const fs::path& file) {
    // The record starts as Failed, so every early return below that only sets `detail` reports a
    // failure.
    ComponentRegistration result{file.string()};
    std::error_code ec;
    // With `ec` the check does not throw; a directory or an unreadable path reports Missing.
    if (!fs::is_regular_file(file, ec)) {
        result.outcome = RegistrationOutcome::Missing;
        return result;
    }
    // Loaded for good, as the program's creation of objects loads servers: their objects and
    // code stay valid for the life of the process.
    void* handle = dlopen(result.file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        result.detail = std::string("cannot load it: ") + (why ? why : "unknown error");
        return result;
    }
    const auto typeLibrary = reinterpret_cast<TypeLibraryFn>(dlsym(handle, "TessalineTypeLibrary"));
    const auto registerServer = reinterpret_cast<RegisterFn>(dlsym(handle, "DllRegisterServer"));
    if (!typeLibrary || !registerServer) {
        result.detail = "it is not a server of this program (no type library or DllRegisterServer)";
        return result;
    }
    try {
        // The type library is asked first, so a registration that already names this file writes
        // nothing.
        if (registeredTo(*typeLibrary(), result.file)) {
            result.outcome = RegistrationOutcome::AlreadyRegistered;
            return result;
        }
        const com::HRESULT hr = registerServer();
        if (hr != com::S_OK) {
            // The cast prints a negative HRESULT as its unsigned bit pattern rather than with a
            // minus sign.
            result.detail = "DllRegisterServer failed with code " + std::to_string(static_cast<unsigned>(hr));
            return result;
        }
        result.outcome = RegistrationOutcome::Registered;
    } catch (const vb::Error& e) {
        result.detail = "error " + std::to_string(e.number()) + ": " + e.description();
    } catch (const std::exception& e) {
        result.detail = e.what();
    }
    return result;
}

}  // namespace

std::string ComponentFolder(const std::string& executableFolder, const std::string& installedFolder) {
    const fs::path beside(executableFolder);
    std::error_code ec;
    // Only the first component file decides; if it lies beside the executable, that folder is used
    // even when the others are absent.
    if (fs::is_regular_file(beside / kComponentFiles[0], ec)) return beside.lexically_normal().string();
    fs::path installed = (beside / installedFolder).lexically_normal();
    // weakly_canonical resolves the parts that exist; on error the lexical path stands, e.g.
    // "/usr/bin" with "../lib/tessaline" gives "/usr/lib/tessaline".
    if (const fs::path real = fs::weakly_canonical(installed, ec); !ec) installed = real;
    std::string text = installed.string();
    // A trailing slash is dropped, but a lone "/" is kept by the size check.
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::vector<ComponentRegistration> RegisterComponents(const std::string& folder, std::span<const char* const> files) {
    std::vector<ComponentRegistration> results;
    for (const char* name : files) {
        try {
            results.push_back(registerOne(fs::path(folder) / name));
        } catch (...) {
            // Anything registerOne lets escape, such as a failed allocation, still yields one
            // Failed record, so the results keep one entry per name, in order.
            results.push_back({(fs::path(folder) / name).string(), RegistrationOutcome::Failed, "unexpected failure"});
        }
    }
    return results;
}

}  // namespace app

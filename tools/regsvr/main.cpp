// regsvr: registers an in-process server, unregisters it, or lists its type library.
//   regsvr SERVER         calls the server's DllRegisterServer
//   regsvr -u SERVER      calls its DllUnregisterServer
//   regsvr --list SERVER  prints its classes, interfaces, GUIDs and members in order
// The registry file is the one TESSALINE_REGISTRY (or the default location) names.

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "com/server.hpp"
#include "vb/error.hpp"

namespace {

int usage() {
    std::fprintf(stderr, "usage: regsvr [-u | --list] SERVER\n");
    return 2;
}

void* symbol(void* handle, const char* name, const std::string& server) {
    void* s = dlsym(handle, name);
    if (!s) std::fprintf(stderr, "regsvr: %s does not export %s\n", server.c_str(), name);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) return usage();
    std::string mode = argc == 3 ? argv[1] : "";
    if (!mode.empty() && mode != "-u" && mode != "--list") return usage();
    const std::string server = std::filesystem::absolute(argv[argc - 1]).string();

    void* handle = dlopen(server.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", server.c_str(), dlerror());
        return 1;
    }
    try {
        if (mode == "--list") {
            auto fn = reinterpret_cast<const com::TypeLibrary* (*)()>(symbol(handle, "TessalineTypeLibrary", server));
            if (!fn) return 1;
            std::fputs(com::describe(*fn()).c_str(), stdout);
            return 0;
        }
        const char* entry = mode == "-u" ? "DllUnregisterServer" : "DllRegisterServer";
        auto fn = reinterpret_cast<com::HRESULT (*)()>(symbol(handle, entry, server));
        if (!fn) return 1;
        const com::HRESULT hr = fn();
        if (hr != com::S_OK) {
            std::fprintf(stderr, "regsvr: %s in %s failed (0x%08x)\n", entry, server.c_str(), static_cast<unsigned>(hr));
            return 1;
        }
        std::printf("%s succeeded in %s\n", entry, server.c_str());
        return 0;
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "regsvr: %s: error %d (%s): %s\n", server.c_str(), e.number(), e.source().c_str(),
                     e.description().c_str());
        return 1;
    }
}

#pragma once
// The program's own components, the servers it creates its objects from: the record library,
// the contact store and the registry helper. The program registers them itself on start, into
// the user's registry, whenever a class of theirs is not registered or is registered to
// another file (a former build or installation): so the program works wherever it was built or
// installed, without a separate registration step, and never uses a stale copy.
//
// A server is registered as the tool regsvr does it, through its own DllRegisterServer; what it
// would register is read from its type library (TessalineTypeLibrary).

#include <span>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* kComponentFiles[] = {"libtessadeck.so", "libcontactstore.so", "libtlregistryhelper.so"};

// Where the components lie for an executable in `executableFolder`: beside it in a build
// (bin/), else in the installed library folder, `installedFolder` taken from the executable's
// folder ("../lib/tessaline"). The result has no "." or ".." left.
std::string ComponentFolder(const std::string& executableFolder, const std::string& installedFolder);

enum class RegistrationOutcome {
    AlreadyRegistered,  // every creatable class names this file already: nothing written
    Registered,         // it was missing or named another file; now registered to this one
    Missing,            // no such file in the folder
    Failed,             // not a server, or its registration failed (see detail)
};

struct ComponentRegistration {
    std::string file;  // the server's full path
    RegistrationOutcome outcome = RegistrationOutcome::Failed;
    std::string detail;  // what failed, for a Failed outcome
};

// Checks, and where needed registers, each of `files` in `folder`, in order. Never raises.
std::vector<ComponentRegistration> RegisterComponents(const std::string& folder,
                                                      std::span<const char* const> files = kComponentFiles);

}  // namespace app

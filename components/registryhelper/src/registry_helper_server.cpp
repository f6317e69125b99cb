// The registry helper's server: each member is one operation of the file-backed registry.

#include "com/server.hpp"
#include "registry/registry.hpp"
#include "registryhelper/registry_helper.hpp"
#include "vb/error.hpp"

namespace {

// A root arrives as a signed Long, so the cast maps -2147483646 back to 0x80000002 before the
// lookup; an unknown handle raises rather than returning a status.
registry::Root rootOf(int32_t handle) {
    std::optional<registry::Root> root = registry::rootFromHandle(static_cast<uint32_t>(handle));
    if (!root)
        vb::RaiseError(registry::err::InvalidArgument, registry::kErrorSource,
                       "Unknown registry root " + std::to_string(static_cast<uint32_t>(handle)));
    return *root;
}

// Each member runs its work in vb::trapped, passing a suffix that names the member, and turns a
// boolean or optional result into kStatusOk or kStatusNotFound.
class RegistryHelperImpl final : public com::Object<RegistryHelperImpl, IRegistryHelper> {
public:
    int16_t DeleteValue(int32_t& root, std::string& key, std::string& valueName) override {
        return vb::trapped(" (RegistryHelper.DeleteValue)", [&] {
            return registry_.deleteValue(rootOf(root), key, valueName) ? registryhelper::kStatusOk
                                                                        : registryhelper::kStatusNotFound;
        });
    }

    int16_t WriteValue(int32_t& root, std::string& key, std::string& valueName, std::string& value) override {
        return vb::trapped(" (RegistryHelper.WriteValue)", [&] {
            // writeValue returns nothing here, so success is reported only by its returning
            // normally.
            registry_.writeValue(rootOf(root), key, valueName, value);
            return registryhelper::kStatusOk;
        });
    }

    int16_t ReadValue(int32_t& root, std::string& key, std::string& valueName, std::string& value) override {
        return vb::trapped(" (RegistryHelper.ReadValue)", [&] {
            std::optional<std::string> found = registry_.readValue(rootOf(root), key, valueName);
            // value is always overwritten, so a missing value leaves "" rather than the caller's
            // earlier text.
            value = found.value_or(std::string());
            return found ? registryhelper::kStatusOk : registryhelper::kStatusNotFound;
        });
    }

private:
    registry::Registry registry_;  // the file the environment names when the object is made
};

const com::TypeLibrary library{"TessalineRegistry", com::guid("{32D6D447-11BC-45A5-8E2E-001AA3B32479}"), 1, 0,
                               0x409, {com::classEntry<RegistryHelper, RegistryHelperImpl>()}};

}  // namespace

COM_SERVER_EXPORTS(library)

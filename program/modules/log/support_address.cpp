#include "log/support_address.hpp"

#include "registry/registry.hpp"
#include "vb/strings.hpp"

namespace merrorhandler {

std::string SupportAddress() {
    try {
        registry::Registry reg;
        auto value = reg.readValue(registry::HKEY_LOCAL_MACHINE, kSupportAddressKey, kSupportAddressValue);
        if (value && !vb::Trim(*value).empty()) return vb::Trim(*value);
    } catch (...) {
        // A damaged or unreadable registry leaves the default.
    }
    return kDefaultSupportAddress;
}

}  // namespace merrorhandler

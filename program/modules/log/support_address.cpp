/*
 * Reads a trimmed text setting from the registry and falls back to a default on any failure.
 */
#include "log/support_address.hpp"

#include "registry/registry.hpp"
#include "vb/strings.hpp"

namespace merrorhandler {

std::string SettingText(const char* valueName, const char* defaultValue) {
    try {
        registry::Registry reg;
        auto value = reg.readValue(registry::HKEY_LOCAL_MACHINE, kSupportAddressKey, valueName);
        // A value of blanks alone counts as missing and gives the default.
        if (value && !vb::Trim(*value).empty()) return vb::Trim(*value);
    } catch (...) {
        // A damaged or unreadable registry leaves the default.
    }
    return defaultValue;
}

std::string SupportAddress() { return SettingText(kSupportAddressValue, kDefaultSupportAddress); }

}  // namespace merrorhandler

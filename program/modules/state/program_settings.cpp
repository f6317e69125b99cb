#include "state/program_settings.hpp"

#include "registry/registry.hpp"
#include "tessaline/generated_setting.hpp"
#include "vb/strings.hpp"

namespace settings {

namespace {

std::string textSetting(const char* valueName, const char* defaultValue) {
    try {
        registry::Registry reg;
        auto value = reg.readValue(registry::HKEY_LOCAL_MACHINE, tessaline::kSettingsKey, valueName);
        if (value && !vb::Trim(*value).empty()) return vb::Trim(*value);
    } catch (...) {
        // A damaged or unreadable registry leaves the default.
    }
    return defaultValue;
}

}  // namespace

std::string DefaultManagerUserName() { return textSetting(kManagerUserNameValue, kDefaultManagerUserName); }

std::string DefaultManagerPassword() {
    try {
        registry::Registry reg;
        return tessaline::generatedSetting(reg, kManagerPasswordValue);
    } catch (...) {
    }
    try {
        return tessaline::generatePassword();
    } catch (...) {
        return "";
    }
}

std::string FullRightsAccessLevel() { return textSetting(kManagerAccessLevelValue, kDefaultManagerAccessLevel); }

std::string DownloadAddress() { return textSetting(kDownloadAddressValue, kDefaultDownloadAddress); }

}  // namespace settings

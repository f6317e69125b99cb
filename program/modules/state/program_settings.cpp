/*
 * Reads the program's own settings through SettingText, each with its built-in default; only the
 * manager password differs, coming from the stored generated setting.
 */
#include "state/program_settings.hpp"

#include "log/support_address.hpp"
#include "registry/registry.hpp"
#include "tessaline/generated_setting.hpp"

namespace settings {

using merrorhandler::SettingText;

std::string DefaultManagerUserName() { return SettingText(kManagerUserNameValue, kDefaultManagerUserName); }

std::string DefaultManagerPassword() {
    try {
        registry::Registry reg;
        return tessaline::generatedSetting(reg, kManagerPasswordValue);
    } catch (...) {
    }
    // The registry or the stored setting failed: a fresh password that is not stored, so two such
    // calls may answer differently.
    try {
        return tessaline::generatePassword();
    } catch (...) {
        return "";
    }
}

std::string FullRightsAccessLevel() { return SettingText(kManagerAccessLevelValue, kDefaultManagerAccessLevel); }

std::string DownloadAddress() { return SettingText(kDownloadAddressValue, kDefaultDownloadAddress); }

}  // namespace settings

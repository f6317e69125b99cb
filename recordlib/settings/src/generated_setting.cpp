#include "tessaline/generated_setting.hpp"

#include <fstream>
#include <string_view>

#include "registry/registry.hpp"
#include "vb/error.hpp"

namespace tessaline {

namespace {
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr const char* kRandomSourceFailure = "Path/File access error: the random source cannot be read";
}  // namespace

std::string generatePassword(std::size_t length) {
    std::ifstream random("/dev/urandom", std::ios::binary);
    if (!random) vb::RaiseError(75, "WorkspacePassword", kRandomSourceFailure);
    std::string password;
    // Bytes from 248 up are dropped so that every character is equally likely (248 = 4 * 62).
    const unsigned limit = 256 - 256 % kAlphabet.size();
    while (password.size() < length) {
        const int byte = random.get();
        if (byte == std::char_traits<char>::eof()) vb::RaiseError(75, "WorkspacePassword", kRandomSourceFailure);
        if (static_cast<unsigned>(byte) < limit) password += kAlphabet[static_cast<unsigned>(byte) % kAlphabet.size()];
    }
    return password;
}

std::string generatedSetting(registry::Registry& reg, const char* valueName, std::size_t length) {
    const auto root = registry::HKEY_LOCAL_MACHINE;
    if (auto stored = reg.readValue(root, kSettingsKey, valueName); stored && !stored->empty()) return *stored;
    reg.writeValue(root, kSettingsKey, valueName, generatePassword(length));
    // Read back: when two processes create the setting at once, both use the one that stayed.
    return reg.readValue(root, kSettingsKey, valueName).value_or("");
}

}  // namespace tessaline

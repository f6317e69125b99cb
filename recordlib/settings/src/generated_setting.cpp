#include "tessaline/generated_setting.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "files/random.hpp"
#include "registry/registry.hpp"
#include "vb/error.hpp"

namespace tessaline {

namespace {
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr const char* kRandomSourceFailure = "Path/File access error: the system gives no random bytes";
}  // namespace

std::string generatePassword(std::size_t length) {
    std::string password;
    // Bytes from 248 up are dropped so that every character is equally likely (248 = 4 * 62).
    const unsigned limit = 256 - 256 % kAlphabet.size();
    std::array<std::byte, 64> drawn{};
    while (password.size() < length) {
        try {
            files::randomBytes(drawn);
        } catch (const std::exception&) {
            vb::RaiseError(75, "WorkspacePassword", kRandomSourceFailure);
        }
        for (const std::byte b : drawn) {
            const auto byte = std::to_integer<unsigned>(b);
            if (byte < limit && password.size() < length) password += kAlphabet[byte % kAlphabet.size()];
        }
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

/*
 * Wraps the registry helper component: the constructor creates it by class id, and each call
 * passes the local-machine root and its arguments, as owned strings, to the helper, which fills
 * the value read or stores the one given.
 */
#include "state/registry_helper_client.hpp"

#include "com/create.hpp"

namespace settings {

namespace {
// HKEY_LOCAL_MACHINE as the helper takes a root: the handle in a Long's signed form.
constexpr std::int32_t kLocalMachine = static_cast<std::int32_t>(0x80000002u);
}  // namespace

std::string appPathsKey(std::string_view program) {
    std::string key = kAppPathsKey;
    key.append("\\").append(program);
    return key;
}

RegistryHelperClient::RegistryHelperClient() : helper_(com::createInstance<IRegistryHelper>(RegistryHelper::clsid)) {}

std::string RegistryHelperClient::ReadValue(std::string_view key, std::string_view valueName) {
    std::int32_t root = kLocalMachine;
    // The views become std::string objects so they can be handed to the helper; value is whatever
    // the helper fills in.
    std::string k(key), name(valueName), value;
    helper_->ReadValue(root, k, name, value);
    return value;
}

void RegistryHelperClient::WriteValue(std::string_view key, std::string_view valueName, std::string_view value) {
    std::int32_t root = kLocalMachine;
    std::string k(key), name(valueName), v(value);
    helper_->WriteValue(root, k, name, v);
}

}  // namespace settings

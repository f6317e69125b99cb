/*
 * Gives callers a registry kept in one text file. Reads take the current hive from the read cache.
 * Writes are gathered as steps in a Changes group and run under an exclusive lock on a freshly
 * loaded hive. The file is replaced only when some step reports a change. Callers' key names are
 * split on backslashes into a KeyPath led by the root's name. The default file's path is resolved
 * from the environment and shared among Registry objects while that environment stays the same.
 */
#include "registry/registry.hpp"

#include "files/home_folder.hpp"
#include "hive.hpp"
#include "locked_file.hpp"
#include "read_cache.hpp"
#include "reg_text.hpp"
#include "vb/error.hpp"

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace registry {

using detail::FileLock;
using detail::Hive;
using detail::KeyPath;

namespace {

[[noreturn]] void invalid(const std::string& why) { vb::RaiseError(err::InvalidArgument, kErrorSource, why); }

// For example, (CurrentUser, "Software\X") gives "HKEY_CURRENT_USER\Software\X".
std::string describe(Root root, std::string_view key) {
    std::string out(rootName(root));
    if (!key.empty()) out += "\\" + std::string(key);
    return out;
}

// Empty parts are skipped, so "\Software\\X\" gives {root, Software, X}, and an empty key gives
// the root alone; a root without a name raises.
KeyPath keyPath(Root root, std::string_view key) {
    std::string_view name = rootName(root);
    if (name.empty()) invalid("Unknown registry root " + std::to_string(static_cast<std::uint32_t>(root)));
    KeyPath path{std::string(name)};
    size_t start = 0;
    while (start <= key.size()) {
        size_t slash = key.find('\\', start);
        if (slash == std::string_view::npos) slash = key.size();
        std::string_view part = key.substr(start, slash - start);
        if (!part.empty() && !detail::isValidKeyName(part))
            invalid("The registry key \"" + describe(root, key) + "\" holds a control character");
        if (!part.empty()) path.emplace_back(part);
        start = slash + 1;
    }
    return path;
}

// Value names are always written quoted, and a quoted line cannot carry these characters.
void checkValueName(std::string_view name) {
    if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        invalid("A registry value name cannot hold a line break or NUL");
}

// The file is read directly, not through the read cache, so apply works on the bytes that are
// there while it holds the exclusive lock; no text gives an empty hive.
Hive load(const std::filesystem::path& file) {
    std::optional<std::string> text = detail::readWholeFile(file);
    return text ? detail::parseRegText(*text, file.string()) : Hive();
}

std::filesystem::path homeFolder() {
    const std::string home = files::homeFolder();
    if (home.empty()) {
        vb::RaiseError(err::FileAccess, kErrorSource,
                       "Cannot find the registry file: neither TESSALINE_REGISTRY, XDG_CONFIG_HOME nor HOME is set");
    }
    return home;
}

}  // namespace

std::optional<Root> rootFromHandle(std::uint32_t handle) noexcept {
    // The roots' handles are consecutive.
    if (handle < static_cast<std::uint32_t>(Root::ClassesRoot) || handle > static_cast<std::uint32_t>(Root::LocalMachine))
        return std::nullopt;
    return static_cast<Root>(handle);
}

// Only three roots have names; any other value falls through to "", which keyPath turns into an
// error.
std::string_view rootName(Root root) noexcept {
    switch (root) {
        case Root::ClassesRoot: return "HKEY_CLASSES_ROOT";
        case Root::CurrentUser: return "HKEY_CURRENT_USER";
        case Root::LocalMachine: return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

Registry::Registry() : file_(sharedDefaultFile()) {}

// A path given here is owned by this object alone and takes no part in the shared default.
Registry::Registry(std::filesystem::path file) : file_(std::make_shared<const std::filesystem::path>(std::move(file))) {}

// Handles are made for every object a program creates, so the resolved path is kept with the
// variables it came from and resolved again when any differs (unset and empty name the same file).
// Only the deciding ones are read: TESSALINE_REGISTRY when set, else XDG_CONFIG_HOME when absolute,
// else HOME, and without HOME the account's home folder, so then the user id is compared.
std::shared_ptr<const std::filesystem::path> Registry::sharedDefaultFile() {
    // The inputs of the last resolution, kept with its result; a different input means resolving
    // again.
    struct Resolved {
        std::string named, xdg, home;
        uid_t user = 0;
        std::shared_ptr<const std::filesystem::path> file;
    };
    static Resolved resolved;
    auto text = [](const char* variable) {
        const char* value = std::getenv(variable);
        return std::string_view(value ? value : "");
    };
    const std::string_view named = text("TESSALINE_REGISTRY");
    std::string_view xdg, home;
    uid_t user = 0;
    // When TESSALINE_REGISTRY is set, the other variables stay empty, so changes to them do not
    // force a new resolution.
    if (named.empty()) {
        // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
        xdg = text("XDG_CONFIG_HOME");
        if (!xdg.starts_with('/')) {
            xdg = {};
            home = text("HOME");
            if (home.empty()) user = ::getuid();
        }
    }
    if (resolved.file && resolved.named == named && resolved.xdg == xdg && resolved.home == home &&
        resolved.user == user) {
        return resolved.file;
    }
    std::filesystem::path file;
    if (!named.empty()) {
        file = named;
    } else {
        // For example, XDG_CONFIG_HOME=/cfg gives /cfg/tessaline/registry.reg; otherwise the home
        // folder's .config is used.
        const std::filesystem::path config = !xdg.empty() ? std::filesystem::path(xdg) : homeFolder() / ".config";
        file = config / "tessaline" / "registry.reg";
    }
    // A new shared path object, so Registry objects made earlier keep the path they had.
    resolved = {std::string(named), std::string(xdg), std::string(home), user,
                std::make_shared<const std::filesystem::path>(std::move(file))};
    return resolved.file;
}

// Reads answer from the file's content as it is now (read_cache.hpp: the shared lock is taken
// whenever the file is read).
std::shared_ptr<const void> Registry::contents() const { return detail::readHive(*file_); }

// A missing key or value gives nullopt; a typed value raises instead of returning its raw text.
std::optional<std::string> Registry::readValue(Root root, std::string_view key, std::string_view name) const {
    const KeyPath path = keyPath(root, key);
    const std::shared_ptr<const Hive> hive = detail::readHive(*file_);
    const detail::Key* found = hive->find(path);
    const detail::Value* value = found ? found->findValue(name) : nullptr;
    if (!value) return std::nullopt;
    if (!value->type.empty())
        vb::RaiseError(err::NotAString, kErrorSource,
                       "The registry value \"" + std::string(name) + "\" of \"" + describe(root, key) +
                           "\" is not a string value (" + value->type + ")");
    return value->data;
}

// Arguments are checked here, when the change is added, so a bad one raises before any step is
// stored. The step always reports a change, even when the value was already the same.
void Changes::writeValue(Root root, std::string_view key, std::string_view name, std::string_view value) {
    KeyPath path = keyPath(root, key);
    checkValueName(name);
    if (!detail::isWritableString(value)) invalid("A registry value holding a line break must be valid UTF-8");
    steps_.push_back([path = std::move(path), name = std::string(name), value = std::string(value)](Hive& hive) {
        hive.create(path).setValue({name, {}, value});
        return true;
    });
}

// The step reports a change only when the key exists and removeValue says it removed the value.
void Changes::deleteValue(Root root, std::string_view key, std::string_view name) {
    steps_.push_back([path = keyPath(root, key), name = std::string(name)](Hive& hive) {
        detail::Key* found = hive.find(path);
        return found && found->removeValue(name);
    });
}

void Changes::deleteKey(Root root, std::string_view key) {
    KeyPath path = keyPath(root, key);
    // A path of length 1 is only the root.
    if (path.size() == 1) invalid("Cannot delete the registry root " + std::string(rootName(root)));
    steps_.push_back([path = std::move(path)](Hive& hive) { return hive.removeTree(path); });
}

std::uint64_t Registry::writesMade() noexcept { return detail::writesNoted(); }

// An unchanged hive is not rewritten. A damaged file raises in load() before anything is written.
bool Registry::apply(const Changes& changes) {
    if (changes.steps_.empty()) return false;
    FileLock lock(*file_, FileLock::Mode::Exclusive);
    Hive hive = load(*file_);
    bool changed = false;
    // The step is called before the ||, so every step runs even after an earlier one has changed
    // the hive.
    for (const auto& step : changes.steps_) changed = step(hive) || changed;
    if (changed) {
        detail::replaceFile(*file_, detail::formatRegText(hive));
        detail::removeStaleTemporaries(*file_);
    }
    return changed;
}

// Single changes go through a group of one, so both are checked and applied alike.
void Registry::writeValue(Root root, std::string_view key, std::string_view name, std::string_view value) {
    // The result of apply is not passed on: writeValue's step always counts as a change.
    Changes one;
    one.writeValue(root, key, name, value);
    apply(one);
}

bool Registry::deleteValue(Root root, std::string_view key, std::string_view name) {
    Changes one;
    one.deleteValue(root, key, name);
    return apply(one);
}

bool Registry::deleteKey(Root root, std::string_view key) {
    Changes one;
    one.deleteKey(root, key);
    return apply(one);
}

std::vector<std::string> Registry::subkeys(Root root, std::string_view key) const {
    const KeyPath path = keyPath(root, key);
    return detail::readHive(*file_)->subkeyNames(path);
}

// Names come in the key's stored order; a missing key gives an empty list.
std::vector<std::string> Registry::valueNames(Root root, std::string_view key) const {
    const KeyPath path = keyPath(root, key);
    const std::shared_ptr<const Hive> hive = detail::readHive(*file_);
    std::vector<std::string> names;
    if (const detail::Key* found = hive->find(path))
        for (const detail::Value& value : found->values) names.push_back(value.name);
    return names;
}

bool Registry::keyExists(Root root, std::string_view key) const {
    const KeyPath path = keyPath(root, key);
    return detail::readHive(*file_)->exists(path);
}

}  // namespace registry

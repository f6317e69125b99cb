#pragma once
// The file-backed registry: keys under three roots, each key holding named values, kept in one UTF-8 file in the
// Windows .reg text format ("Windows Registry Editor Version 5.00").
//
// The file is named by TESSALINE_REGISTRY, or else is $XDG_CONFIG_HOME/tessaline/registry.reg (XDG_CONFIG_HOME
// defaulting to ~/.config). Every operation answers from the file as it is now. Changes are made under an exclusive
// lock (flock on the sibling "<file>.lock"): the file is re-read, changed and replaced atomically (temporary in the
// same folder, fsync, rename), so processes changing one file at once lose nothing; a killed writer's temporary is
// removed by the next write.
//
// A reader sees another process's rewrite from the first read that begins after the rename. A read keeps its parse
// while one stat of the path shows the file unchanged (src/read_cache.hpp); the stat's blind spot, a same-size rewrite
// in place within one timestamp tick of the change before it, is closed by not trusting a read made within a tick of
// the file's last change, by the file system's own clock (files/file_system_clock.hpp).
//
// Single-threaded: one thread uses the registry (the program's user-interface thread; see docs/DEVELOPING.md,
// "Threads"). Handles, the kept parse and the resolved default file are shared by the whole process without a lock.
//
// Key paths separate their components with "\" (empty components are ignored, so "" is the root itself). Key and value
// names compare without regard to letter case (vb::foldCase, the system's one folding); a name keeps the case in which
// it was first written. The empty value name is the key's default value (written @=).
//
// Errors are vb::Error with source "Registry":
//   5    invalid argument (unknown root, a name holding a line break or control character,
//        deleting a root, a string that is not valid UTF-8 where it must be encoded)
//   13   the value exists but is not a string value
//   75   the file, its folder or its lock file cannot be read or written
//   1009 the file is damaged: a line it cannot understand, a key name holding a control
//        character, or a value it could not write back exactly (a carriage return or NUL in
//        text that is not UTF-8); the description names the file and the line. A damaged file
//        is never rewritten: every change fails until it is repaired.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

// The roots, with the numeric handle values callers pass across component boundaries.
enum class Root : std::uint32_t {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
};
inline constexpr Root HKEY_CLASSES_ROOT = Root::ClassesRoot;
inline constexpr Root HKEY_CURRENT_USER = Root::CurrentUser;
inline constexpr Root HKEY_LOCAL_MACHINE = Root::LocalMachine;

// The root with this handle value (0x80000000..0x80000002), or nullopt. A 32-bit signed handle converts to the same
// value when cast to std::uint32_t.
std::optional<Root> rootFromHandle(std::uint32_t handle) noexcept;

// "HKEY_LOCAL_MACHINE" and so on; "" for a value outside the enumeration.
std::string_view rootName(Root root) noexcept;

inline constexpr const char* kErrorSource = "Registry";

namespace err {
inline constexpr std::int32_t InvalidArgument = 5;
inline constexpr std::int32_t NotAString = 13;
inline constexpr std::int32_t FileAccess = 75;
inline constexpr std::int32_t DamagedFile = 1009;
}  // namespace err

namespace detail {
class Hive;
}

// Several changes made as one: checked as they are added, applied in order under one lock and written in one
// replacement of the file, so other processes see all of them or none.
class Changes {
public:
    void writeValue(Root root, std::string_view key, std::string_view name, std::string_view value);
    void deleteValue(Root root, std::string_view key, std::string_view name);
    void deleteKey(Root root, std::string_view key);

private:
    friend class Registry;
    // Each step returns whether it changed the hive.
    std::vector<std::function<bool(detail::Hive&)>> steps_;
};

// A handle on one registry file. Cheap to make and copy; it holds only the file's path and no open file between calls.
class Registry {
public:
    // The file named by the environment (see above), resolved now.
    Registry();
    explicit Registry(std::filesystem::path file);

    const std::filesystem::path& file() const noexcept { return *file_; }

    // The content a read of the file would see now, as one object: while the file's content stays the same, every call
    // returns the very same object; after a change, another one. The caller keeps the object alive, so an object it
    // holds is never reused for other content: it may keep what it worked out from the file until the file changes.
    // Raises as a read does.
    std::shared_ptr<const void> contents() const;

    // The text of string value `name` of `key`; nullopt when the key or the value does not exist. A value of another
    // type raises 13.
    std::optional<std::string> readValue(Root root, std::string_view key, std::string_view name) const;

    // Stores `value` as string value `name` of `key`, creating the key and its missing ancestors, and the file and its
    // folders when they do not exist.
    void writeValue(Root root, std::string_view key, std::string_view name, std::string_view value);

    // Removes value `name` of `key`; false when there was no such value.
    bool deleteValue(Root root, std::string_view key, std::string_view name);

    // Removes `key` with all its subkeys and values; false when there was no such key. Deleting a root raises 5.
    bool deleteKey(Root root, std::string_view key);

    // The names of the direct subkeys of `key`, ordered without regard to case; empty when the key does not exist.
    std::vector<std::string> subkeys(Root root, std::string_view key) const;

    // The names of the values of `key` in the order they were first written ("" for the default value); empty when the
    // key does not exist.
    std::vector<std::string> valueNames(Root root, std::string_view key) const;

    // True when `key` exists (a root always does).
    bool keyExists(Root root, std::string_view key) const;

    // Applies every change in `changes`; the file is rewritten once, and only when one of them changed something (then
    // true).
    bool apply(const Changes& changes);

    // How many times this process has replaced a registry file: what it worked out from a registry holds, as far as
    // this process's own changes go, while the count stays.
    static std::uint64_t writesMade() noexcept;

private:
    // The file the environment names (see above), shared by every handle made while the environment stays: resolved
    // anew whenever one of the variables it depends on changed.
    static std::shared_ptr<const std::filesystem::path> sharedDefaultFile();

    std::shared_ptr<const std::filesystem::path> file_;
};

}  // namespace registry

#pragma once
// The spelling of temporary names (temporary.hpp), shared by the writer and the recovery.
//
//   unswapped:  "." stem ".tmp-" random written
//   armed:      "." stem ".tmp-" random "-" written basis putBack tag
//   set aside:  "." stem ".kept-" random
//
// random is twelve characters of [0-9a-v]; written, basis, putBack and tag are codes of thirteen. written is the keyed
// code of the temporary's own contents (CodeKey::code), which proves an unswapped temporary the writer's: a file moved
// under its name holds other contents. The tag is the keyed tag of the armed name up to it (CodeKey::tag), so that only
// the holder of the key can make a swap record that passes. The stem is the target itself when the armed name fits in
// NAME_MAX; a longer target's stem is its head (cut at a character's boundary), "~", the keyed tag of the whole target,
// and its extension, which the recovery matches against the names in the folder.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/keyed_code.hpp"

namespace files {

// A swap record: what a temporary about to be swapped with its target records of the versions involved, each as the
// keyed code of its contents (temporary.hpp).
struct SwapRecord {
    std::uint64_t written;  // the temporary's own contents
    std::uint64_t basis;    // the contents it was built on, which the swap is meant to displace
    // Another program's file a swap back returns to the target (`written` until there is one): what the target holds
    // then was put there, not written there since.
    std::uint64_t putBack;
};

// What a temporary's name says.
struct TemporaryName {
    std::string_view stem;      // the target, or the stem that stands for a long one
    std::string_view random;    // what sets it apart from the other temporaries of that target
    std::uint64_t written = 0;  // the code of what the writer wrote to it
    std::optional<SwapRecord> swap;  // none until the temporary was about to be swapped
};

// The stem and swap record of a temporary's entry name; nullopt for a name of any other shape. Whether its tag passes
// is the recovery's to judge (names::tagPasses).
std::optional<TemporaryName> parseTemporaryName(std::string_view entryName);

}  // namespace files

namespace files::names {

inline constexpr std::string_view kMarker = ".tmp-";
inline constexpr std::string_view kSetAsideMarker = ".kept-";
inline constexpr std::size_t kRandomLength = 12;
inline constexpr std::size_t kCodeLength = 13;  // 64 bits, five to a character
inline constexpr std::size_t kNameMax = 255;    // NAME_MAX of the file systems the store runs on
inline constexpr std::size_t kUnswappedSuffix = kRandomLength + kCodeLength;  // random written
inline constexpr std::size_t kArmedSuffix = kRandomLength + 1 + 4 * kCodeLength;
// The longest stem: the one that leaves room for an armed name.
inline constexpr std::size_t kStemMax = kNameMax - 1 - kMarker.size() - kArmedSuffix;
// The longest extension a cut stem keeps.
inline constexpr std::size_t kExtensionMax = 8;

// `value`'s low 5 * `length` bits in the characters [0-9a-v], least significant first.
std::string code(std::uint64_t value, std::size_t length);
std::optional<std::uint64_t> decode(std::string_view text);
// What sets a new temporary's name apart: kRandomLength random characters. Throws IoError when the system gives no
// random bytes.
std::string randomCode();

// The stem of `target` in the names of its temporaries.
std::string stem(const CodeKey& key, std::string_view target);
// The target a cut stem stands for is the name that `matches`: its head and extension, and the code of the whole name.
bool isCut(std::string_view stem);
bool cutStemMatches(const CodeKey& key, std::string_view stem, std::string_view name);

// The name of a temporary of `stem` whose contents have the code `written`.
std::string unswapped(std::string_view stem, std::string_view random, std::uint64_t written);
// The name of the temporary `name` (unswapped, or armed with another record) carrying `record`.
std::string withSwapRecord(const CodeKey& key, std::string_view name, SwapRecord record);
std::string setAside(std::string_view stem, std::string_view random);
// The stem of a set-aside name; nullopt for a name of any other shape.
std::optional<std::string_view> setAsideStem(std::string_view entryName);

// Whether the armed name `entryName` (one parse reads with a swap record) carries the key's tag; false for any other
// name.
bool tagPasses(const CodeKey& key, std::string_view entryName);

}  // namespace files::names

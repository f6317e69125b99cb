#pragma once
// Where a system call of the files layer acts, told from the call alone, whatever its kind: the
// path it names (its entry, relative to its directory's descriptor) or the file its descriptor is
// open on. The sweep counts the calls that act in the address book, and those that name no place
// at all (a pause, random bytes), as the steps of a run; a call on another file (the log) is not
// one of them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "system_call_hook.hpp"

namespace sweep {

// The path `call` acts on: its name joined to the path of its directory's descriptor, else the
// path its descriptor is open on; nothing for a call that names neither.
std::optional<std::filesystem::path> placeOf(const testenv::SystemCall& call);

// Whether `call` is a step of a run over the address book in the folder `book` (its path with
// every link resolved, as the system names a descriptor's path).
bool isStepIn(const testenv::SystemCall& call, const std::filesystem::path& book);

// The item file of `book` a path in it is about: the file itself ("X.vcf"), or the file a hidden
// temporary beside it is for (".X.vcf.tmp-...", or for a long name, whose temporaries carry a
// cut stem, the file in the book that stem stands for); nothing for any other path.
std::optional<std::string> contactFileOf(const std::filesystem::path& path, const std::filesystem::path& book);

// The item files `call` is about, in the order it names them (its name, then its second name,
// then its descriptor's file).
std::vector<std::string> contactFilesOf(const testenv::SystemCall& call, const std::filesystem::path& book);

// The kind's name as the seam spells it; a kind this file does not know yet is named by number.
std::string kindName(testenv::SystemCall::Kind kind);

// Whether a call of `kind` can fail with `error`: a full disk (ENOSPC) fails only what writes or
// makes an entry; any call that reaches the disk may meet an I/O error.
bool canFailWith(testenv::SystemCall::Kind kind, int error);

}  // namespace sweep

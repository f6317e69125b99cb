#include "files/recovery.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "files/file_stamp.hpp"
#include "files/open.hpp"
#include "files/system_calls.hpp"
#include "files/temporary.hpp"
#include "rename_no_replace.hpp"
#include "temporary_names.hpp"

namespace files {
namespace {

// The regular file `name` in `dir`, not following a link; nullopt with errno set otherwise
// (0 for an entry that is not a regular file).
std::optional<FileStamp> regularFile(int dir, const char* name) {
    struct stat st {};
    if (sys().fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode)) {
        errno = 0;
        return std::nullopt;
    }
    return FileStamp::of(st);
}

std::string inQuotes(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Puts back the file another program had at `target`, parked as `name` (`parked` its stamp) by a
// writer killed between two swaps, or one that gave up. Returns the reason it could not, or
// nothing.
std::optional<std::string> putBack(int dir, const std::string& name, const FileStamp& parked, const std::string& target,
                                   std::uint64_t savedCode) {
    const std::optional<FileStamp> atTarget = regularFile(dir, target.c_str());
    if (!atTarget && errno == ENOENT) {
        const int error = renameNoReplace(dir, name.c_str(), target.c_str());
        if (error == 0) return std::nullopt;
        if (error != EEXIST) return "it could not be put back: " + errorText(error);
        return inQuotes(target) + " was made again meanwhile and stays as it is";
    }
    if (!atTarget) return inQuotes(target) + " is no file now, and stays as it is";
    if (swapCode(*atTarget) != savedCode) {
        if (parked.modified <= atTarget->modified) return inQuotes(target) + " has been changed since and stays as it is";
        // Another program's file, older than this one (the writer gave up on a name that kept
        // changing): the newer takes the name, and the older stays here.
        if (sys().renameat2(dir, name.c_str(), dir, target.c_str(), RENAME_EXCHANGE) != 0) {
            return "a newer version than " + inQuotes(target) + ", which could not be put back: " + errorText(errno);
        }
        const std::optional<FileStamp> older = regularFile(dir, name.c_str());
        if (older && older->sameButMoved(*atTarget)) {
            return "an older version of " + inQuotes(target) + ", which a newer one superseded";
        }
        sys().renameat2(dir, name.c_str(), dir, target.c_str(), RENAME_EXCHANGE);  // changed meanwhile: as it was
        return inQuotes(target) + " has been changed since and stays as it is";
    }
    // The target holds the killed writer's save, built without this file: swapped back, as the
    // writer would have done.
    if (sys().renameat2(dir, name.c_str(), dir, target.c_str(), RENAME_EXCHANGE) != 0) {
        return "it could not be put back: " + errorText(errno);
    }
    const std::optional<FileStamp> swappedOut = regularFile(dir, name.c_str());
    if (swappedOut && swapCode(*swappedOut) == savedCode) {
        sys().unlinkat(dir, name.c_str(), 0);
        return std::nullopt;
    }
    // What came out was written at the target between the look and the swap: newer, so it goes
    // back and this file stays aside.
    if (sys().renameat2(dir, name.c_str(), dir, target.c_str(), RENAME_EXCHANGE) != 0) {
        return "another program's file came out of " + inQuotes(target) + " instead and could not go back (" +
               errorText(errno) + "); it is this file now";
    }
    return inQuotes(target) + " has been changed since and stays as it is";
}

}  // namespace

Recovery recoverStaleTemporaries(int dirFd, const std::function<bool(std::string_view target)>& wanted) noexcept {
    Recovery out;
    try {
        // A descriptor of its own, so that listing never moves a position another listing uses.
        UniqueFd listFd = openDirectory(dirFd, ".");
        if (!listFd) return out;
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listFd.get()), &::closedir);
        if (!dir) return out;
        listFd.release();  // the stream owns it now
        while (const dirent* e = ::readdir(dir.get())) {
            if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
            const std::string name = e->d_name;
            const std::optional<TemporaryName> parsed = names::parse(name);
            if (!parsed || !wanted(parsed->target)) continue;
            const std::optional<FileStamp> held = regularFile(dirFd, name.c_str());
            if (!held) continue;
            const bool writersOwn = !parsed->swap || swapCode(*held) == parsed->swap->written ||
                                    swapCode(*held) == parsed->swap->basis;
            if (writersOwn) {
                if (sys().unlinkat(dirFd, name.c_str(), 0) == 0) ++out.removed;
                continue;
            }
            const std::string target(parsed->target);
            if (std::optional<std::string> reason = putBack(dirFd, name, *held, target, parsed->swap->written)) {
                out.keptAside.push_back({name, target, std::move(*reason)});
            } else {
                out.restored.push_back(target);
            }
        }
    } catch (...) {
        // Out of memory part-way: the rest stays for the next time.
    }
    return out;
}

}  // namespace files

// recoverStaleTemporaries (recovery.hpp): what a killed writer left in one folder, proven entry by
// entry under the keys this user has, and put right by the rules of recovery.cpp.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_set>

#include "files/open.hpp"
#include "files/read_file.hpp"
#include "files/recovery.hpp"
#include "files/system_calls.hpp"
#include "files/temporary_key.hpp"
#include "set_aside.hpp"
#include "temporary_names.hpp"

namespace files {
namespace {

// Why an entry is not what a temporary of this writer's holds: it is no regular file, or it
// could not be read.
std::string whyUnread(int error) {
    switch (error) {
        case ELOOP: return "it is a symbolic link";
        case kNotRegularFile: return "it is not a regular file";
        case EFBIG: return "it is larger than any file this writer makes";
        default: return "it could not be read: " + errorText(error);
    }
}

class Recoverer {
public:
    Recoverer(int dir, const Listing& listing, const RecoveryRules& rules, std::vector<CodeKey> keys)
        : dir_(dir), listing_(listing), rules_(rules), keys_(std::move(keys)) {
        for (const ListedEntry& e : listing.entries) names_.insert(e.name);
    }

    void recover(const ListedEntry& entry) {
        const std::optional<TemporaryName> parsed = names::parse(entry.name);
        if (!parsed || !rules_.wanted(parsed->stem)) return;
        if (parsed->swap) {
            recoverArmed(entry.name, *parsed);
        } else {
            recoverUnswapped(entry.name, *parsed);
        }
    }

    Recovery out;

private:
    // A temporary never swapped holds the writer's own contents, whose code its name carries.
    void recoverUnswapped(const std::string& name, const TemporaryName& parsed) {
        const FileContents read = readRegularFile(dir_, name.c_str(), rules_.largestOwn);
        if (read.error == ENOENT) return;
        if (read.error != 0) return unproven(name, whyUnread(read.error));
        for (const CodeKey& key : keys_) {
            if (key.code(read.text) == parsed.written) return removeIfStill(name, read.stamp);
        }
        unproven(name, "its contents are not those its name was made for under any key of this user's: another user's or "
                       "a lost key's, cut short, or another file moved under its name");
    }

    // An armed temporary holds what its swap left there, which its record tells.
    void recoverArmed(const std::string& name, const TemporaryName& parsed) {
        const CodeKey* key = keyTagging(name);
        if (!key) {
            return unproven(name, "no key of this user's made its name: another user's, one of a key since lost, or of an "
                                  "older version of this program");
        }
        const std::string target = targetOf(parsed.stem, *key);
        const DisplacedVersion displaced = judgeDisplaced(*key, dir_, name, *parsed.swap, rules_.largestOwn);
        switch (displaced.what) {
            case Displaced::Unknown:
                if (displaced.version.error == ENOENT) return;
                out.unreturned.push_back({name, target, "it could not be looked at (" + errorText(displaced.version.error) +
                                                            "), and stays as it is"});
                return;
            case Displaced::WritersOwn:
            case Displaced::Basis:
                if (sys().unlinkat(dir_, name.c_str(), 0) == 0) ++out.removed;
                return;
            case Displaced::Theirs: break;
        }
        const std::string home = rules_.belongsAt ? rules_.belongsAt(name, target) : target;
        if (home.empty()) {
            const std::string belonged = target.empty() ? std::string(parsed.stem) : target;
            out.unreturned.push_back({setAside(dir_, name, parsed.stem), belonged,
                                      "another program's version of \"" + belonged + "\", whose contact is gone"});
            return;
        }
        PutBack put = putBackParked(*key, dir_, name, home, *parsed.swap, rules_.largestOwn);
        if (put.restored()) out.restored.push_back(home);
        if (!put.entry.empty()) out.unreturned.push_back({std::move(put.entry), home, std::move(put.reason)});
    }

    // The key whose tag the armed name `name` carries; null when none of this user's does.
    const CodeKey* keyTagging(const std::string& name) const {
        for (const CodeKey& key : keys_) {
            if (names::tagPasses(key, name)) return &key;
        }
        return nullptr;
    }

    // The target a stem stands for: itself, or for a cut stem the name in the folder it was cut
    // from (by `key`'s code); "" when that name is gone.
    std::string targetOf(std::string_view stem, const CodeKey& key) const {
        const std::string plain(stem);
        if (names_.contains(plain) || !names::isCut(stem)) return plain;
        for (const ListedEntry& e : listing_.entries) {
            if (names::cutStemMatches(key, stem, e.name)) return e.name;
        }
        return {};
    }

    // Removes `name` while it is still the file read (`read`, stamped after the read): any change
    // since, in place too, shows in its stamp and leaves it for the next recovery.
    void removeIfStill(const std::string& name, const FileStamp& read) {
        struct stat st {};
        if (sys().fstatat(dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || FileStamp::of(st) != read) return;
        if (sys().unlinkat(dir_, name.c_str(), 0) == 0) ++out.removed;
    }

    void unproven(const std::string& name, const std::string& why) {
        out.unproven.push_back({name, "named like a temporary of this program's but not proven its own (" + why + "); left as it is"});
    }

    const int dir_;
    const Listing& listing_;
    const RecoveryRules& rules_;
    const std::vector<CodeKey> keys_;
    std::unordered_set<std::string> names_;
};

// The user's own key, when there is one, and the keys recorded in the folder's tree, each once.
std::vector<CodeKey> keysToTry(const RecoveryRules& rules) {
    std::vector<CodeKey> keys;
    if (const CodeKey* own = existingTemporaryKey()) keys.push_back(*own);
    for (const CodeKey& recorded : rules.recordedKeys) {
        const bool known = std::any_of(keys.begin(), keys.end(),
                                       [&](const CodeKey& k) { return k.secret() == recorded.secret(); });
        if (!known) keys.push_back(recorded);
    }
    return keys;
}

}  // namespace

Recovery recoverStaleTemporaries(int dirFd, const Listing& listing, const RecoveryRules& rules) noexcept {
    try {
        Recoverer recoverer(dirFd, listing, rules, keysToTry(rules));
        for (const ListedEntry& entry : listing.entries) {
            try {
                recoverer.recover(entry);
            } catch (...) {
                // The caller's answer failed, or no memory: this one stays for the next time.
            }
        }
        return std::move(recoverer.out);
    } catch (...) {
        return {};
    }
}

}  // namespace files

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
#include "files/replace.hpp"
#include "files/version.hpp"
#include "files/system_calls.hpp"
#include "files/temporary_key.hpp"
#include "files/set_aside.hpp"
#include "files/temporary_names.hpp"

namespace files {
namespace {

class Recoverer {
public:
    Recoverer(int dir, const Listing& listing, const RecoveryRules& rules, std::vector<CodeKey> keys)
        : dir_(dir), listing_(listing), rules_(rules), keys_(std::move(keys)) {
        for (const ListedEntry& e : listing.entries) names_.insert(e.name);
    }

    // What a temporary holds decides what becomes of it (ownership.hpp, recovery.hpp).
    void recover(const ListedEntry& entry) {
        const std::string& name = entry.name;
        if (const std::optional<std::string_view> stem = names::setAsideStem(name); stem && rules_.wanted(*stem)) {
            out.setAsideEarlier.push_back(name);
            return;
        }
        const std::optional<TemporaryName> parsed = parseTemporaryName(name);
        if (!parsed || !rules_.wanted(parsed->stem)) return;
        // An armed name is proven by its tag, an unswapped one by its contents under any key.
        const CodeKey* key = parsed->swap ? keyTagging(name) : nullptr;
        if (parsed->swap && !key) {
            return unproven(name, "no key of this user's made its name: another user's, one of a key since lost, or of an "
                                  "older version of this program");
        }
        const std::string target = key ? targetOf(parsed->stem, *key) : std::string(parsed->stem);
        const auto holdsHere = [&](const std::string& at) { return holds(*key, *parsed, versionAt(*key, dir_, at, rules_.largestOwn)); };
        if (key && !target.empty() && namesOf(dir_, name).value_or(1) >= 2 && holdsHere(name) == Holds::Basis) {
            // The anchor of a rename over the target (replace.hpp), a second name of the file, goes, losing nothing; where the
            // target holds the writer's save instead, the file had moved away: the save is taken back off the name first.
            const bool takeOff = holdsHere(target) == Holds::Own;
            if (settleMovedAway(*key, dir_, target, name, parsed->written, rules_.largestOwn, takeOff).error == 0) ++out.removed;
            return;
        }
        Holds held = Holds::Theirs;
        const Removal removal = removeHolding(key ? std::span(key, 1) : std::span(keys_), dir_, name, rules_.largestOwn,
                                              Holds::Basis, &held);
        switch (removal.outcome) {
            case Removal::Outcome::Removed: ++out.removed; return;
            case Removal::Outcome::Gone: return;
            case Removal::Outcome::Failed:
                if (!key) return unproven(name, removal.reason);
                out.notPutBack.push_back({name, target, removal.reason + ", and it stays as it is"});
                return;
            case Removal::Outcome::MayBeWritten:
                // Its own save is no one's version: kept. The file a save was built on is the
                // contact, which a process may still write: put back as another program's is.
                if (held != Holds::Own) break;
                out.notPutBack.push_back({name, target, kKeptForTheNextRecovery + removal.reason});
                return;
            case Removal::Outcome::Unproven: break;
        }
        if (!key) {
            return unproven(name, !removal.reason.empty() ? removal.reason
                                                          : "its contents are not those its name was made for under any key of "
                                                            "this user's: another user's or a lost key's, cut short, or another "
                                                            "file moved under its name");
        }
        const std::string home = rules_.belongsAt ? rules_.belongsAt(name, target) : target;
        if (home.empty()) {
            const std::string belonged = target.empty() ? std::string(parsed->stem) : target;
            out.notPutBack.push_back({setAside(dir_, name, parsed->stem), belonged,
                                      "another program's version of \"" + belonged + "\", whose contact is gone"});
            return;
        }
        PutBack put = putBackParked(*key, dir_, name, home, *parsed->swap, rules_.largestOwn);
        if (put.atItsName()) out.putBack.push_back(home);
        if (!put.entry.empty()) out.notPutBack.push_back({std::move(put.entry), home, std::move(put.reason)});
    }

    Recovery out;

private:
    // The key whose tag the armed name `name` carries; null when none of this user's does.
    const CodeKey* keyTagging(const std::string& name) const {
        const auto key = std::find_if(keys_.begin(), keys_.end(), [&](const CodeKey& k) { return names::tagPasses(k, name); });
        return key == keys_.end() ? nullptr : &*key;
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
    for (const CodeKey& recorded : rules.keys) {
        if (std::find(keys.begin(), keys.end(), recorded) == keys.end()) keys.push_back(recorded);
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

#include "files/recovery.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <unordered_set>

#include "files/file_stamp.hpp"
#include "files/keyed_code.hpp"
#include "files/open.hpp"
#include "files/random.hpp"
#include "files/read_file.hpp"
#include "files/system_calls.hpp"
#include "files/temporary.hpp"
#include "files/temporary_key.hpp"
#include "rename_no_replace.hpp"
#include "temporary_names.hpp"

namespace files {
namespace {

std::string inQuotes(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Moves the file `name` to a kept-aside name of `stem`'s; its entry name then, which stays
// `name` when no kept-aside name could be had.
std::string keepAside(int dir, const std::string& name, std::string_view stem) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string kept;
        try {
            kept = names::keptAside(stem, names::code(randomValue<std::uint64_t>(), names::kRandomLength));
        } catch (...) {
            break;
        }
        const int error = renameNoReplace(dir, name.c_str(), kept.c_str());
        if (error == 0) return kept;
        if (error != EEXIST) break;
    }
    return name;
}

// The ways a put-back ends.
PutBack restored() { return {PutBack::Outcome::Restored, {}, {}}; }
PutBack staysParked(const std::string& parked, std::string reason) {
    return {PutBack::Outcome::StaysParked, parked, std::move(reason)};
}
// `name` kept aside: the parked version itself (Superseded), or an older one it took the name from.
PutBack keptAside(int dir, const std::string& name, std::string_view stem, std::string reason, PutBack::Outcome outcome) {
    return {outcome, keepAside(dir, name, stem), std::move(reason)};
}

// The code of an entry's identity, for a version that is not told by its contents.
std::uint64_t identityCode(const CodeKey& key, const struct stat& st) {
    return key.code("\n(entry " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ")");
}

class Recoverer {
public:
    Recoverer(int dir, const Listing& listing, const RecoveryRules& rules, const CodeKey& key)
        : dir_(dir), listing_(listing), rules_(rules), key_(key) {
        for (const ListedEntry& e : listing.entries) names_.insert(e.name);
    }

    void recover(const ListedEntry& entry) {
        if (entry.kind != ListedEntry::Kind::Regular) return;
        const std::string& name = entry.name;
        const std::optional<TemporaryName> parsed = names::parse(name);
        if (!parsed || !names::isSigned(key_, name)) return;
        struct stat st {};
        if (sys().fstatat(dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid()) {
            return;
        }
        const std::string target = targetOf(parsed->stem);
        if (!rules_.wanted(target.empty() ? parsed->stem : std::string_view(target))) return;
        if (!parsed->swap) {
            remove(name);
            return;
        }
        const DisplacedVersion displaced = judgeDisplaced(key_, dir_, name, *parsed->swap, rules_.largestOwn);
        if (displaced.what == Displaced::Unknown) {
            out.keptAside.push_back({name, target, "it could not be looked at (" + errorText(displaced.version.error) +
                                                       "), and stays as it is"});
            return;
        }
        if (displaced.what != Displaced::Theirs) {
            remove(name);
            return;
        }
        const std::string home = rules_.belongsAt ? rules_.belongsAt(name, target) : target;
        if (home.empty()) {
            const std::string belonged = target.empty() ? std::string(parsed->stem) : target;
            out.keptAside.push_back({keepAside(dir_, name, parsed->stem), belonged,
                                     "another program's version of " + inQuotes(belonged) + ", whose contact is gone"});
            return;
        }
        PutBack put = putBackParked(key_, dir_, name, home, *parsed->swap, rules_.largestOwn);
        if (put.restored()) out.restored.push_back(home);
        if (!put.entry.empty()) out.keptAside.push_back({std::move(put.entry), home, std::move(put.reason)});
    }

    Recovery out;

private:
    // The target a stem stands for: itself, or for a cut stem the name in the folder it was cut
    // from; "" when that name is gone.
    std::string targetOf(std::string_view stem) const {
        const std::string plain(stem);
        if (names_.contains(plain) || !names::isCut(stem)) return plain;
        for (const ListedEntry& e : listing_.entries) {
            if (names::cutStemMatches(key_, stem, e.name)) return e.name;
        }
        return {};
    }

    void remove(const std::string& name) {
        if (sys().unlinkat(dir_, name.c_str(), 0) == 0) ++out.removed;
    }

    const int dir_;
    const Listing& listing_;
    const RecoveryRules& rules_;
    const CodeKey& key_;
    std::unordered_set<std::string> names_;
};

}  // namespace

Version versionAt(const CodeKey& key, int dir, const std::string& name, std::size_t largestOwn) {
    Version v;
    const FileContents read = readRegularFile(dir, name.c_str(), largestOwn);
    if (read.error == 0) {
        v.regular = true;
        v.code = key.code(read.text);
        return v;
    }
    if (read.error == ENOENT) {
        v.error = ENOENT;
        return v;
    }
    // Not a regular file, too large to be a writer's own, or unreadable: told by its identity.
    struct stat st {};
    if (sys().fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        v.error = errno;
        return v;
    }
    v.regular = S_ISREG(st.st_mode);
    if (v.regular) v.readError = read.error;
    v.code = identityCode(key, st);
    return v;
}

DisplacedVersion judgeDisplaced(const CodeKey& key, int dir, const std::string& name,
                                const TemporaryName::SwapRecord& record, std::size_t largestOwn) {
    const Version v = versionAt(key, dir, name, largestOwn);
    if (v.error != 0) return {Displaced::Unknown, v};
    if (v.regular && v.readError == 0) {
        if (v.code == record.written) return {Displaced::WritersOwn, v};
        if (v.code == record.basis) return {Displaced::Basis, v};
    }
    return {Displaced::Theirs, v};
}

PutBack putBackParked(const CodeKey& key, int dir, const std::string& parked, const std::string& home,
                      const TemporaryName::SwapRecord& record, std::size_t largestOwn) noexcept {
    try {
        const std::optional<TemporaryName> parsed = names::parse(parked);
        if (!parsed) return staysParked(parked, "it is no temporary of this user's");
        const std::string_view stem = parsed->stem;
        const std::string superseded = "an older version of " + inQuotes(home) + ", which a newer one superseded";
        const auto versionOf = [&](const std::string& name) { return versionAt(key, dir, name, largestOwn); };
        // What the writer put at the name itself: its save, or a version its swap back returned there.
        const auto putThereByTheWriter = [&](const Version& v) {
            return v.error == 0 && v.regular && v.readError == 0 && (v.code == record.written || v.code == record.putBack);
        };
        // The parked version has lost the name to a newer one, which the writer's last swap took out
        // of the name: the record is made to say what that swap put there instead, so that the
        // next recovery tells it for the writer's and puts the newer one back.
        const auto leaveForTheNextRecovery = [&](std::uint64_t putThere, std::string reason) {
            std::string name = parked;
            const std::string rearmed = names::withSwapRecord(key, parked, {record.written, record.basis, putThere});
            if (sys().renameat(dir, parked.c_str(), dir, rearmed.c_str()) == 0) name = rearmed;
            return staysParked(name, std::move(reason));
        };

        const Version theirs = versionOf(parked);
        if (theirs.error != 0) return staysParked(parked, "it could not be looked at: " + errorText(theirs.error));
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Version atHome = versionOf(home);
            if (atHome.error == ENOENT) {
                const int error = renameNoReplace(dir, parked.c_str(), home.c_str());
                if (error == 0) return restored();
                if (error == EEXIST) continue;  // made again meanwhile: looked at again
                return staysParked(parked, "it could not be put back: " + errorText(error));
            }
            if (atHome.error != 0) return staysParked(parked, "it could not be put back: " + errorText(atHome.error));
            // Whatever has the name that the writer did not put there arrived after the parked
            // version: it is the newer.
            if (!putThereByTheWriter(atHome)) return keptAside(dir, parked, stem, superseded, PutBack::Outcome::Superseded);
            if (sys().renameat2(dir, parked.c_str(), dir, home.c_str(), RENAME_EXCHANGE) != 0) {
                const int error = errno;
                if (error == ENOENT) continue;  // the name went free meanwhile
                return staysParked(parked, "it could not be put back: " + errorText(error));
            }
            const Version out = versionOf(parked);
            if (putThereByTheWriter(out) && out.code == record.written) {
                sys().unlinkat(dir, parked.c_str(), 0);  // the writer's own save
                return restored();
            }
            if (putThereByTheWriter(out)) {
                return keptAside(dir, parked, stem, superseded, PutBack::Outcome::RestoredOlderKept);
            }
            // What came out was written at the name between the look and the swap: newer, so it
            // goes back, and the parked version is kept aside.
            if (out.error != 0) {
                return leaveForTheNextRecovery(theirs.code, "another program's newer version of " + inQuotes(home) +
                                                                " could not be looked at: " + errorText(out.error));
            }
            if (sys().renameat2(dir, parked.c_str(), dir, home.c_str(), RENAME_EXCHANGE) != 0) {
                const int error = errno;
                return leaveForTheNextRecovery(theirs.code, "another program's newer version of " + inQuotes(home) +
                                                                " could not go back: " + errorText(error));
            }
            if (versionOf(parked).code == theirs.code) {
                return keptAside(dir, parked, stem, superseded, PutBack::Outcome::Superseded);
            }
            return leaveForTheNextRecovery(out.code, inQuotes(home) + " kept changing while another program's version of it was put back");
        }
        return staysParked(parked, inQuotes(home) + " kept changing while another program's version of it was put back");
    } catch (...) {
        return staysParked(parked, "it could not be put back: out of memory");
    }
}

Recovery recoverStaleTemporaries(int dirFd, const Listing& listing, const RecoveryRules& rules) noexcept {
    const CodeKey* key = existingTemporaryKey();
    if (!key) return {};
    try {
        Recoverer recoverer(dirFd, listing, rules, *key);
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

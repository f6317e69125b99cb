#include "files/recovery.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "files/keyed_code.hpp"
#include "files/open.hpp"
#include "files/removal.hpp"
#include "files/set_aside.hpp"
#include "files/system_calls.hpp"
#include "files/temporary_names.hpp"
#include "files/version.hpp"
#include "rename_no_replace.hpp"

namespace files {
namespace {

std::string inQuotes(std::string_view name) { return "\"" + std::string(name) + "\""; }

// A put-back that ends with the parked version still parked, under `parked`.
PutBack staysParked(const std::string& parked, std::string reason) {
    return {PutBack::Outcome::Parked, parked, std::move(reason)};
}

}  // namespace

PutBack putBackParked(const CodeKey& key, int dir, const std::string& parked, const std::string& home,
                      const SwapRecord& record, std::size_t largestOwn) noexcept {
    try {
        const std::optional<TemporaryName> parsed = parseTemporaryName(parked);
        if (!parsed) return staysParked(parked, "it is no temporary of this user's");
        const TemporaryName named{.stem = parsed->stem, .written = record.written, .swap = record};
        const auto versionOf = [&](const std::string& name) { return versionAt(key, dir, name, largestOwn); };
        const auto swapWithHome = [&] {
            return sys().renameat2(dir, parked.c_str(), dir, home.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
        };
        // The parked version set aside (SetAside), or an older one it took the name from.
        const auto supersededAs = [&](PutBack::Outcome outcome) {
            return PutBack{outcome, setAside(dir, parked, parsed->stem),
                           "an older version of " + inQuotes(home) + ", which a newer one superseded"};
        };
        // What the writer put at the name itself: its save, or a version its swap back returned there.
        const auto putThereByTheWriter = [&](const Version& v) {
            const Holds h = holds(key, named, v);
            return h == Holds::Own || h == Holds::Returned;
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
        const std::string notBack = "it could not be put back: ";
        const std::string newer = "another program's newer version of " + inQuotes(home);
        const std::string keptChanging =
            inQuotes(home) + " kept changing while another program's version of it was put back";

        const Version theirs = versionOf(parked);
        if (theirs.error != 0) return staysParked(parked, "it could not be looked at: " + errorText(theirs.error));
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Version atHome = versionOf(home);
            if (atHome.error == ENOENT) {
                const int error = renameNoReplace(dir, parked.c_str(), home.c_str());
                if (error == 0) return {};      // at its name
                if (error == EEXIST) continue;  // made again meanwhile: looked at again
                return staysParked(parked, notBack + errorText(error));
            }
            if (atHome.error != 0) return staysParked(parked, notBack + errorText(atHome.error));
            // By arrival (recovery.hpp), what the writer did not put at the name is the newer.
            if (!putThereByTheWriter(atHome)) return supersededAs(PutBack::Outcome::SetAside);
            if (const int error = swapWithHome()) {
                if (error == ENOENT) continue;  // the name went free meanwhile
                return staysParked(parked, notBack + errorText(error));
            }
            const Version out = versionOf(parked);
            if (holds(key, named, out) == Holds::Own) {
                // The writer's own save, which a process that opened it at the name may still write.
                const Removal removal = removeHolding({&key, 1}, dir, parked, largestOwn, Holds::Own);
                if (removal.outcome == Removal::Outcome::Removed || removal.outcome == Removal::Outcome::Gone)
                    return {};
                // Still its own, it is no one's version to look at: kept for the next recovery.
                if (removal.outcome == Removal::Outcome::MayBeWritten) {
                    return {PutBack::Outcome::PutBackOlderSetAside, parked, kKeptForTheNextRecovery + removal.reason};
                }
                const std::string why = removal.reason.empty() ? "another program has written it since" : removal.reason;
                return {PutBack::Outcome::PutBackOlderSetAside, setAside(dir, parked, parsed->stem),
                        "this program's save of " + inQuotes(home) + ", kept: " + why};
            }
            if (putThereByTheWriter(out)) return supersededAs(PutBack::Outcome::PutBackOlderSetAside);
            // What came out was written at the name between the look and the swap: newer, so it
            // goes back, and the parked version is set aside.
            if (out.error != 0) {
                return leaveForTheNextRecovery(theirs.code, newer + " could not be looked at: " + errorText(out.error));
            }
            if (const int error = swapWithHome()) {
                return leaveForTheNextRecovery(theirs.code, newer + " could not go back: " + errorText(error));
            }
            if (versionOf(parked).code == theirs.code) return supersededAs(PutBack::Outcome::SetAside);
            return leaveForTheNextRecovery(out.code, keptChanging);
        }
        return staysParked(parked, keptChanging);
    } catch (...) {
        return staysParked(parked, "it could not be put back: out of memory");
    }
}

}  // namespace files

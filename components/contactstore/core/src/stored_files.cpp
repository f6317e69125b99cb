/*
 * Reads a directory of stored card files, and single card files, retrying each read until what it
 * sees has settled. lookUntilSettled drives both paths: each look returns nothing when it is done,
 * or a Caught holding how long to wait before the next look, and the final look is told it is the
 * last so it takes what it finds. readOnce sorts a file into a card, missing, unsettled or
 * unusable, and remembers in metUnwhole_ when each cut-short file was first met, passing that time
 * to mayComeBack. readSettled repeats readOnce until it stops answering Unsettled.
 */
#include "contactstore/stored_files.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "contactstore/errors.hpp"
#include "files/writers.hpp"

namespace contactstore {

StoredFiles::StoredFiles(const Directory& directory, bool fresh,
                         std::function<void(const std::string& fileName, std::string reason)> noteSkipped)
    : directory_(directory), fresh_(fresh), noteSkipped_(std::move(noteSkipped)) {}

std::vector<std::string> StoredFiles::listItemFiles() {
    files::Listing listing;
    lookUntilSettled(
        std::vector<int>{0},
        [&](int, bool lastLook) -> std::optional<Caught> {
            listing = directory_.list();
            // fresh_ is used up by the first look only: that listing is taken as it stands even
            // when unsettled, and every later call waits for settling as usual.
            const bool fresh = std::exchange(fresh_, false);
            if (listing.settled || lastLook || fresh) return std::nullopt;
            const std::optional<std::int64_t> now = directory_.timeReference();
            // The wait is settleDelay of the listing's stamp against the reference time, or one
            // tick of the stamp when the directory gives no reference time.
            return Caught{now ? files::settleDelay(listing.stamp, *now) : listing.stamp.tick(), false};
        },
        [this] { directory_.fileSystemNow(); });
    std::vector<std::string> names;
    for (DirectoryEntry& e : listing.entries) {
        // Folders, links and other odd entries under an item's name are met, and named, by readOnce.
        if (isItemFileName(e.name)) names.push_back(std::move(e.name));
    }
    // Sorted so callers get names in byte order whatever order the directory listed them in.
    std::sort(names.begin(), names.end());
    return names;
}

StoredFiles::Read StoredFiles::readOnce(const std::string& fileName, const std::string& stored, Mode mode) {
    FileRead file = directory_.readFile(stored, vcard::kMaxCardBytes);
    auto result = vcard::readCard(file.text);
    // The card is parsed before the file outcome is checked; the parse only matters when the read
    // succeeded.
    if (!std::holds_alternative<vcard::ReadCard>(result) && file.mayBeMidRewrite()) {
        // No usable card, perhaps only for the moment: when the file changed after the time last asked, the time now
        // may vouch for a second read (a file spoiled for good, long enough ago).
        const std::optional<std::int64_t> asked = directory_.timeReference();
        // The file is read again once, and only when its change time is at most one tick before
        // the reference time and fileSystemNow yields a time.
        if (asked && file.stamp.changed >= *asked - file.stamp.tick() && directory_.fileSystemNow()) {
            file = directory_.readFile(stored, vcard::kMaxCardBytes);
            result = vcard::readCard(file.text);
        }
    }
    Read out;
    const auto unusable = [&](std::string problem, bool cutShort) {
        using Damage = Read::Damage;
        files::WriterVerdict writers;
        if (cutShort) {
            // Emptied or cut short: perhaps a writer pausing between truncating and writing, or gone and coming back.
            const std::optional<std::int64_t> now = directory_.fileSystemNow();
            // try_emplace keeps the time a file was first met cut short, across calls; without a
            // current time, 0 is passed instead.
            const std::int64_t firstMet = now ? metUnwhole_.try_emplace(stored, *now).first->second : 0;
            writers = files::mayComeBack(directory_.fd(), stored.c_str(), file.stamp, now, firstMet);
        }
        out.damage = !cutShort              ? (file.mayBeMidRewrite() ? Damage::MayBeTorn : Damage::ForGood)
                     : writers.mayBeWritten ? Damage::BeingWritten
                                            : Damage::CutShort;
        // On the last look nothing counts as unsettled, so the file is reported unusable rather
        // than waited on.
        if (!mode.lastLook && (writers.mayBeWritten || file.mayBeMidRewrite())) {
            out.outcome = Read::Unsettled;
            const std::optional<std::int64_t> now = directory_.timeReference();
            out.caught = Caught{now ? files::settleDelay(file.stamp, *now) : file.stamp.tick(), writers.mayBeWritten};
            return std::move(out);
        }
        out.outcome = Read::Unusable;
        out.problem = writers.mayBeWritten ? "may still be being written by another program (" + writers.why + ", and it is not whole yet)"
                                           : std::move(problem);
        // A file already known to hold a card is not reported as skipped.
        if (!mode.knownCard) {
            noteSkipped_(fileName, writers.mayBeWritten ? out.problem + "; no new contact is added to its folder in this transfer, "
                                                                        "as it may hold any card's"
                                                        : "not a usable contact: " + out.problem);
        }
        return std::move(out);
    };
    switch (file.outcome) {
        case FileRead::Outcome::Read: break;
        case FileRead::Outcome::Missing: return out;
        case FileRead::Outcome::Unusable:
            out.otherKind = file.stamp.inode == 0;  // a link, folder, FIFO or device; not one too large
            return unusable(std::move(file.problem), false);
        case FileRead::Outcome::Failed: fail(err::FileAccess, file.problem);
    }
    if (auto* invalid = std::get_if<vcard::InvalidCard>(&result)) return unusable(std::move(invalid->reason), invalid->cutShort);
    // A whole card clears the first-met time, so a later truncation of the same file starts its
    // clock anew.
    metUnwhole_.erase(stored);
    out.outcome = Read::Card;
    out.card = StoredCard{std::move(static_cast<files::TextAsRead&>(file)), std::move(std::get<vcard::ReadCard>(result))};
    return out;
}

StoredFiles::Read StoredFiles::readSettled(const std::string& fileName, const std::string& stored) {
    Read result;
    lookUntilSettled(
        std::vector{0},
        [&](int, bool lastLook) -> std::optional<Caught> {
            // lastLook is passed on, so the final readOnce answers Unusable instead of Unsettled
            // and result is filled by some look.
            Read read = readOnce(fileName, stored, {.lastLook = lastLook});
            if (read.outcome == Read::Unsettled) return read.caught;
            result = std::move(read);
            return std::nullopt;
        },
        [this] { directory_.fileSystemNow(); });
    return result;
}

}  // namespace contactstore

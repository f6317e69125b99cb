// Putting a folder's pending saves in place once their batch is on disk (folder.hpp): a new item
// where no file has its name; a replacement swapped with the file it was built on, or, when
// another program changed that file since, built again on the file as it is now. What a swap
// displaces is removed only once known to be that file; another program's file is swapped back,
// or kept and named, never removed.

#include <algorithm>
#include <variant>

#include "contactstore/errors.hpp"
#include "contactstore/folder.hpp"
#include "contactstore/settling.hpp"
#include "contactstore/uid.hpp"
#include "files/io_error.hpp"

namespace fs = std::filesystem;

namespace contactstore {
namespace {

// A file other programs keep changing is given up on after this many tries.
constexpr int kAttempts = 8;

// Makes one temporary durable, as its batch was.
void syncOne(const files::Temporary& temporary) {
    const files::Temporary* const written[] = {&temporary};
    try {
        files::syncContents(written);
    } catch (const files::IoError& e) {
        failIo(e);
    }
}

// Sets on `values` what the saves of a batch assigned.
void applyAssigned(vcard::PropertyValues& values, const std::vector<std::pair<Property, std::string>>& assigned) {
    for (const auto& [property, value] : assigned) values[indexOf(property)] = value;
}

}  // namespace

void Folder::failKeptChanging(const std::string& fileName) const {
    fail(err::FileAccess, "\"" + (path() / fileName).string() +
                              "\" kept changing while the contact store saved it; the save was not stored");
}

void Folder::collectPending(std::vector<const files::Temporary*>& out) const {
    for (const auto& [fileName, save] : pending_) out.push_back(&save.temporary);
}

void Folder::notePlaced(const std::string& fileName, const files::FileStamp& written) {
    // The file is still the save's own when it agrees with what was written, but for the change
    // time its rename moved.
    const std::optional<files::FileStamp> now = directory_.stampOf(fileName);
    const auto entry = entries_.find(fileName);
    if (entry != entries_.end()) entry->second.stamp = now && written.sameButMoved(*now) ? now : std::nullopt;
}

Folder::Rebuilt Folder::rebuildOnCurrentFile(const std::string& fileName, PendingSave& save, bool lastLook) {
    FileRead now = directory_.readFile(fileName, vcard::kMaxCardBytes);
    // A file that changed within the tick before the read may be caught in the middle of a
    // rewrite: read again once the tick has passed, before it is taken for unusable.
    const bool mayBeMidRewrite = now.mayBeMidRewrite() && !lastLook;
    const Rebuilt unsettled{Rebuilt::Unsettled, SaveBasis{now.stamp, std::nullopt}, {}};
    switch (now.outcome) {
        case FileRead::Outcome::Missing: return {Rebuilt::Missing, {}, {}};
        case FileRead::Outcome::Failed: fail(err::FileAccess, now.problem);
        case FileRead::Outcome::Unusable:
            if (mayBeMidRewrite) return unsettled;
            return {Rebuilt::Unusable, {}, std::move(now.problem)};
        case FileRead::Outcome::Read: break;
    }
    auto current = vcard::readCard(now.text);
    if (auto* invalid = std::get_if<vcard::InvalidCard>(&current)) {
        if (mayBeMidRewrite) return unsettled;
        return {Rebuilt::Unusable, {}, std::move(invalid->reason)};
    }
    vcard::ReadCard& card = std::get<vcard::ReadCard>(current);
    applyAssigned(card.values, save.assigned);
    vcard::WrittenCard merged = vcard::writeCard(card.document, card.values, save.uid);
    if (merged.text == now.text) {
        indexFile(fileName, card.values, now.validator(), card.document.uid);
        save.temporary.discard();
        return {Rebuilt::AlreadySaid, {}, {}};
    }
    files::Temporary temporary = directory_.writeTemporary(fileName, merged.text, files::Placement::Replace);
    syncOne(temporary);
    save.temporary = std::move(temporary);
    indexFile(fileName, card.values, std::nullopt, card.document.uid);
    return {Rebuilt::Built, SaveBasis{now.stamp, now.settled ? std::nullopt : std::optional(std::move(now.text))}, {}};
}

bool Folder::displacedTheBasis(const PendingSave& save) {
    const std::optional<files::FileStamp> displaced = directory_.stampOf(save.temporary.name());
    if (!displaced || !save.basis->stamp.sameButMoved(*displaced)) return false;
    if (!save.basis->unsettledText) return true;
    // Changed within a tick of the read: the stamp cannot tell a later rewrite, the bytes can.
    // Only this process writes the temporary's name, so what it holds stays as it is looked at.
    const FileRead read = directory_.readFile(save.temporary.name(), vcard::kMaxCardBytes);
    return read.outcome == FileRead::Outcome::Read && read.text == *save.basis->unsettledText;
}

bool Folder::swapBack(const std::string& fileName, PendingSave& save) {
    const fs::path target = path() / fileName;
    const auto keepAndFail = [&](const std::string& cause) {
        const fs::path kept = save.temporary.keep();
        fail(err::FileAccess, "Could not put back \"" + target.string() +
                                  "\", which another program changed while it was being saved (" + cause +
                                  "); its version is kept as \"" + kept.string() + "\" and the next transfer puts it back");
    };
    const std::optional<files::FileStamp> theirs = directory_.stampOf(save.temporary.name());
    const files::FileStamp ours = save.temporary.written();
    files::Exchanged swapped = files::Exchanged::Unsupported;
    try {
        swapped = files::exchange(save.temporary, save.basis->stamp);
    } catch (const files::IoError& e) {
        keepAndFail(e.what());
    }
    if (swapped == files::Exchanged::NoTarget) {
        // The save was removed from the name meanwhile: their file goes back to the free name.
        bool placed = false;
        try {
            placed = files::place(save.temporary, files::Placement::CreateNew);
        } catch (const files::IoError& e) {
            keepAndFail(e.what());
        }
        if (!placed) keepAndFail("its name was taken again meanwhile");
        return false;
    }
    if (swapped != files::Exchanged::Swapped) keepAndFail("the file system no longer swaps two files");
    const std::optional<files::FileStamp> back = directory_.stampOf(save.temporary.name());
    if (back && ours.sameButMoved(*back)) return true;
    // A third program renamed a file over the save between the two swaps: that file is the
    // newest, and has just been swapped out of the name. It goes back, and the file the first
    // swap displaced, which it superseded, is set aside.
    try {
        swapped = files::exchange(save.temporary, save.basis->stamp);
    } catch (const files::IoError& e) {
        keepAndFail(e.what());
    }
    const std::optional<files::FileStamp> superseded = directory_.stampOf(save.temporary.name());
    if (swapped != files::Exchanged::Swapped || !theirs || !superseded || !theirs->sameButMoved(*superseded)) {
        keepAndFail("it kept changing");
    }
    const fs::path kept = save.temporary.keep();
    noteSkipped(kept.filename().string(),
                "another program's version of \"" + fileName + "\", superseded by a newer one while a save was under way");
    return false;
}

void Folder::storeAsOwnContact(const std::string& fileName, PendingSave& save, const std::string& problem) {
    // The card the save would have written: its own contents, else the values it assigned.
    vcard::ReadCard card{{}, vcard::defaultValues()};
    if (save.temporary) {
        if (const FileRead ours = directory_.readFile(save.temporary.name(), vcard::kMaxCardBytes);
            ours.outcome == FileRead::Outcome::Read) {
            auto read = vcard::readCard(ours.text);
            if (auto* valid = std::get_if<vcard::ReadCard>(&read)) card = std::move(*valid);
        }
    }
    applyAssigned(card.values, save.assigned);
    // A new UID, so that the file left as it is never shares one with it should it be a card again.
    std::erase_if(card.document.lines, [](const vcard::CardLine& l) { return l.role == vcard::LineRole::Uid; });
    card.document.uid.clear();
    const std::string uid = newUid();
    const std::string ownName = uid + ".vcf";
    const vcard::WrittenCard written = vcard::writeCard(card.document, card.values, uid);
    files::Temporary temporary = directory_.writeTemporary(ownName, written.text, files::Placement::CreateNew);
    syncOne(temporary);
    const files::FileStamp stamp = temporary.written();
    if (!files::place(temporary, files::Placement::CreateNew)) failKeptChanging(ownName);
    save.temporary.discard();
    unindexFile(fileName);
    indexFile(ownName, card.values, std::nullopt, uid);
    notePlaced(ownName, stamp);
    noteSkipped(fileName, "not a usable contact: " + problem + "; the contact saved to it is stored as \"" + ownName + "\"");
}

std::optional<files::FileStamp> Folder::placeReplacement(const std::string& fileName, PendingSave& save, bool lastLook) {
    std::string target = fileName;
    // The basis vouches for the temporary only while it is the file there now.
    if (save.basis && directory_.stampOf(target) != save.basis->stamp) save.basis.reset();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!save.basis) {
            Rebuilt rebuilt = rebuildOnCurrentFile(target, save, lastLook);
            switch (rebuilt.outcome) {
                case Rebuilt::Unsettled: return rebuilt.basis.stamp;
                case Rebuilt::Unusable: storeAsOwnContact(target, save, rebuilt.problem); return std::nullopt;
                case Rebuilt::AlreadySaid: return std::nullopt;
                case Rebuilt::Built: save.basis = std::move(rebuilt.basis); break;
                case Rebuilt::Missing: {
                    unindexFile(target);
                    if (const std::optional<std::string> renamed = renamedFile(save.uid, target)) {
                        target = *renamed;  // renamed by another program: the save goes there
                        continue;
                    }
                    // Deleted meanwhile: written anew from the save, or from what it assigned when
                    // a third program's file took the save's own place.
                    if (!save.temporary) {
                        vcard::PropertyValues values = vcard::defaultValues();
                        applyAssigned(values, save.assigned);
                        save.temporary = directory_.writeTemporary(
                            target, vcard::writeCard({}, values, save.uid).text, files::Placement::CreateNew);
                        syncOne(save.temporary);
                    }
                    const files::FileStamp written = save.temporary.written();
                    const std::string placedAt = save.temporary.target();  // `target`, unless it was followed to a name since gone too
                    if (!files::place(save.temporary, files::Placement::CreateNew)) continue;  // made again meanwhile
                    reindexFromDisk(placedAt);
                    notePlaced(placedAt, written);
                    return std::nullopt;
                }
            }
        }
        const files::FileStamp ours = save.temporary.written();
        const files::Exchanged exchanged =
            cannotExchange_ ? files::Exchanged::Unsupported : files::exchange(save.temporary, save.basis->stamp);
        switch (exchanged) {
            case files::Exchanged::Unsupported: {
                cannotExchange_ = true;
                // The last look at the file, after the save is on disk and right before the rename:
                // the instant between the two is what a file system that cannot swap leaves open.
                const std::optional<files::FileStamp> now = directory_.stampOf(target);
                const bool unchanged = now == save.basis->stamp &&
                                       (!save.basis->unsettledText ||
                                        directory_.readFile(target, vcard::kMaxCardBytes).text == *save.basis->unsettledText);
                if (!unchanged) {
                    save.basis.reset();
                    continue;
                }
                files::place(save.temporary, files::Placement::Replace);
                notePlaced(target, ours);
                return std::nullopt;
            }
            case files::Exchanged::NoTarget: save.basis.reset(); continue;
            case files::Exchanged::Swapped: break;
        }
        if (displacedTheBasis(save)) {
            save.temporary.discard();
            notePlaced(target, ours);
            return std::nullopt;
        }
        // Another program's file: swapped back, and the save built again on what has the name now.
        swapBack(target, save);
        save.basis.reset();
    }
    save.temporary.discard();  // at the end of a try it holds the save's own contents, or nothing
    failKeptChanging(target);
}

void Folder::placePending() {
    std::string firstFailure;
    std::vector<std::string> failed;
    // Places one save; the stamp of a file caught mid-rewrite, to be tried again.
    const auto placeOne = [&](const std::string& fileName, PendingSave& save, bool lastLook) -> std::optional<files::FileStamp> {
        std::string failure;
        try {
            if (save.placement == files::Placement::Replace) return placeReplacement(fileName, save, lastLook);
            const files::FileStamp written = save.temporary.written();
            if (files::place(save.temporary, files::Placement::CreateNew)) {
                notePlaced(fileName, written);
                return std::nullopt;
            }
            failure = "Could not store the new item \"" + (path() / fileName).string() + "\": another file took its name meanwhile";
        } catch (const files::IoError& e) {
            failure = e.what();
        } catch (const vb::Error& e) {
            failure = e.description();
        } catch (const std::exception& e) {
            failure = "Could not put the save of \"" + (path() / fileName).string() + "\" in place: " + e.what();
        }
        // A temporary that carries a swap record may hold what a swap displaced: kept, for the
        // next transfer to put right (files/recovery.hpp), never removed here.
        if (save.temporary && files::parseTemporaryName(save.temporary.name())->swap) save.temporary.keep();
        if (!save.temporary) failed.push_back(fileName);  // one still held is met below
        if (firstFailure.empty()) firstFailure = std::move(failure);
        return std::nullopt;
    };
    // Files caught mid-rewrite are looked at again, together, once their ticks have passed.
    std::vector<std::pair<const std::string, PendingSave>*> saves;
    saves.reserve(pending_.size());
    for (auto& entry : pending_) saves.push_back(&entry);
    lookUntilSettled(std::move(saves), [&](std::pair<const std::string, PendingSave>* entry, bool lastLook) {
        return placeOne(entry->first, entry->second, lastLook);
    });
    // Whatever was not placed goes now, and the index follows the disk again.
    for (const auto& [fileName, save] : pending_) {
        if (save.temporary) failed.push_back(fileName);
    }
    pending_.clear();
    for (const std::string& fileName : failed) {
        try {
            reindexFromDisk(fileName);
        } catch (const vb::Error& e) {
            unindexFile(fileName);
            if (firstFailure.empty()) firstFailure = e.description();
        }
    }
    directoryUnsynced_ = true;
    directory_.sync();
    directoryUnsynced_ = false;
    if (!firstFailure.empty()) fail(err::FileAccess, firstFailure);
}

void Folder::discardPending() noexcept {
    std::vector<std::string> names;
    for (const auto& entry : pending_) names.push_back(entry.first);
    pending_.clear();  // each temporary is removed as it goes
    for (const std::string& fileName : names) {
        try {
            reindexFromDisk(fileName);
        } catch (...) {
            unindexFile(fileName);
        }
    }
}

}  // namespace contactstore

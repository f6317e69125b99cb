// Putting a folder's pending saves in place once their batch is on disk, so that others' edits
// survive a save (folder.hpp).

#include <algorithm>
#include <functional>
#include <variant>

#include "contactstore/errors.hpp"
#include "contactstore/folder.hpp"
#include "contactstore/settling.hpp"
#include "contactstore/uid.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/recovery.hpp"
#include "files/set_aside.hpp"
#include "files/version.hpp"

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
    if (ItemIndex::Entry* entry = index_.entry(fileName)) entry->stamp = now && written.sameButMoved(*now) ? now : std::nullopt;
}

Folder::Rebuilt Folder::rebuildOnCurrentFile(const std::string& fileName, PendingSave& save, bool lastLook) {
    StoredRead now = readOnce(fileName, {.lastLook = lastLook, .knownCard = true, .onDisk = true});
    if (now.outcome != StoredRead::Card) return {Rebuilt::NoCard, {}, std::move(now)};
    StoredCard& current = *now.card;
    vcard::ReadCard& card = current.card;
    applyAssigned(card.values, save.assigned);
    vcard::WrittenCard merged = vcard::writeCard(card.document, card.values, save.uid);
    if (merged.text == current.text) {
        index_.add(fileName, card.values, current.validator(), card.document.uid);
        save.temporary.discard();
        return {Rebuilt::AlreadySaid, {}, {}};
    }
    files::Temporary temporary = directory_.writeTemporary(temporaryKey(), fileName, merged.text, files::Placement::Replace);
    syncOne(temporary);
    save.temporary = std::move(temporary);
    index_.add(fileName, card.values, std::nullopt, card.document.uid);
    return {Rebuilt::Built, SaveBasis{current.stamp, contentCodeOf(current.text)}, {}};
}

void Folder::swapBack(const std::string& fileName, PendingSave& save) {
    const std::string parked = save.temporary.name();
    const auto keepAndFail = [&](const std::string& cause, const std::string& kept) {
        save.temporary.release();
        fail(err::FileAccess, "Could not put back \"" + (path() / fileName).string() +
                                  "\", which another program changed while it was being saved (" + cause +
                                  "); its version is kept as \"" + (path() / kept).string() +
                                  "\" and the next transfer puts it back");
    };
    const files::CodeKey& key = save.temporary.key();
    // What the swap displaced is recorded before it goes back, so that whatever a kill leaves
    // behind tells the version a swap back returned to the name from one written there since.
    try {
        files::prepareToPutBack(save.temporary, files::versionAt(key, directory_.fd(), parked, vcard::kMaxCardBytes).code);
    } catch (const files::IoError& e) {
        keepAndFail(e.what(), parked);
    }
    const files::PutBack put = files::putBackParked(key, directory_.fd(), save.temporary.name(), fileName,
                                                    *save.temporary.swapRecord(), vcard::kMaxCardBytes);
    save.temporary.release();  // its name holds nothing of this save's any more, or is kept
    if (put.outcome == files::PutBack::Outcome::Parked) keepAndFail(put.reason, put.entry);
    if (!put.entry.empty()) noteSkipped(put.entry, put.reason);
}

vcard::ReadCard Folder::cardOfSave(const PendingSave& save) const {
    vcard::ReadCard card{{}, vcard::defaultValues()};
    if (save.temporary) {
        if (const FileRead ours = directory_.readFile(save.temporary.name(), vcard::kMaxCardBytes);
            ours.outcome == FileRead::Outcome::Read) {
            auto read = vcard::readCard(ours.text);
            if (auto* valid = std::get_if<vcard::ReadCard>(&read)) card = std::move(*valid);
        }
    }
    applyAssigned(card.values, save.assigned);
    return card;
}

void Folder::placeNewFile(const std::string& fileName, const vcard::ReadCard& card, const std::string& uid,
                          const std::function<void()>& beforePlacing) {
    const vcard::WrittenCard written = vcard::writeCard(card.document, card.values, uid);
    files::Temporary temporary = directory_.writeTemporary(temporaryKey(), fileName, written.text, files::Placement::CreateNew);
    syncOne(temporary);
    const files::FileStamp stamp = temporary.written();
    if (beforePlacing) beforePlacing();
    if (!files::place(temporary, files::Placement::CreateNew)) failKeptChanging(fileName);
    index_.add(fileName, card.values, std::nullopt, uid);
    notePlaced(fileName, stamp);
}

void Folder::storeAsOwnContact(const std::string& fileName, PendingSave& save, const std::string& problem) {
    vcard::ReadCard card = cardOfSave(save);
    // A new UID, so that the entry left as it is never shares one with it should it be a card again.
    std::erase_if(card.document.lines, [](const vcard::CardLine& l) { return l.role == vcard::LineRole::Uid; });
    card.document.uid.clear();
    const std::string uid = newUid();
    const std::string ownName = uid + ".vcf";
    placeNewFile(ownName, card, uid);
    save.temporary.discard();
    index_.remove(fileName);
    noteSkipped(fileName, "not a usable contact: " + problem + "; the contact saved to it is stored as \"" + ownName + "\"");
}

void Folder::replaceDamaged(const std::string& fileName, PendingSave& save, const std::string& problem) {
    placeNewFile(fileName, cardOfSave(save), save.uid, [&] {
        const std::string aside = files::setAside(directory_.fd(), fileName, files::names::stem(temporaryKey(), fileName));
        if (aside == fileName) {
            fail(err::FileAccess, "Could not set aside \"" + (path() / fileName).string() + "\", which is no usable contact (" +
                                      problem + "); the contact saved to it was not stored");
        }
        noteSkipped(aside, "not a usable contact: " + problem + "; set aside from \"" + fileName +
                               "\", where the contact saved to it is stored");
    });
    save.temporary.discard();
}

std::optional<Caught> Folder::heldOpen(const std::string& fileName, PendingSave& save, const std::string& why, bool lastLook) {
    save.temporary.discard();
    save.basis.reset();
    if (!lastLook) return Caught{files::kFineTick, true};
    fail(err::FileAccess, "\"" + (path() / fileName).string() + "\" is left as it is, as " + why +
                              "; the contact saved to it was not stored (the next transfer saves it)");
}

std::optional<Caught> Folder::placeReplacement(const std::string& fileName, PendingSave& save, bool lastLook) {
    std::string target = fileName;
    // The basis vouches for the temporary only while it is the file there now.
    if (save.basis && directory_.stampOf(target) != save.basis->stamp) save.basis.reset();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!save.basis) {
            Rebuilt rebuilt = rebuildOnCurrentFile(target, save, lastLook);
            if (rebuilt.outcome == Rebuilt::AlreadySaid) return std::nullopt;
            if (rebuilt.outcome == Rebuilt::Built) {
                save.basis = std::move(rebuilt.basis);
            } else if (rebuilt.read.outcome == StoredRead::Unsettled) {
                return rebuilt.read.caught;
            } else if (rebuilt.read.outcome == StoredRead::Unusable && rebuilt.read.damage == StoredRead::Damage::BeingWritten) {
                // Emptied or cut short since the save's card read it whole, and not written whole
                // again in time: a rewrite still under way. No second contact is made for the card;
                // the next transfer saves it again.
                save.temporary.discard();
                fail(err::FileAccess, "\"" + (path() / target).string() + "\" " + rebuilt.read.problem +
                                          " while the contact store saved it; the save was not stored");
            } else if (rebuilt.read.outcome == StoredRead::Unusable && rebuilt.read.otherKind) {
                storeAsOwnContact(target, save, rebuilt.read.problem);
                return std::nullopt;
            } else if (rebuilt.read.outcome == StoredRead::Unusable) {
                replaceDamaged(target, save, rebuilt.read.problem);
                return std::nullopt;
            } else {
                index_.remove(target);
                if (const std::optional<std::string> renamed = renamedFile(save.uid, target)) {
                    target = *renamed;  // renamed by another program: the save goes there
                    continue;
                }
                // Deleted meanwhile: written anew from the save, or from what it assigned when the
                // save's own contents went with a swap back.
                if (!save.temporary) {
                    vcard::PropertyValues values = vcard::defaultValues();
                    applyAssigned(values, save.assigned);
                    save.temporary = directory_.writeTemporary(temporaryKey(), target, vcard::writeCard({}, values, save.uid).text,
                                                               files::Placement::CreateNew);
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
        const files::FileStamp ours = save.temporary.written();
        const files::Exchanged exchanged =
            cannotExchange_ ? files::Exchanged::Unsupported : files::exchange(save.temporary, save.basis->code);
        if (exchanged == files::Exchanged::NoTarget) {
            save.basis.reset();
            continue;
        }
        if (exchanged == files::Exchanged::Unsupported && !cannotExchange_) {
            cannotExchange_ = true;
            book_->noteSkipped(path(), "its file system cannot exchange two names in one step, so a save replaces a contact by a rename "
                             "after a last look at it: an edit another program makes between that look and the rename is "
                             "lost, unless that program holds the file open for writing where leases can tell");
        }
        // The file a save was built on goes only as files::removeProven allows (folder.hpp).
        if (exchanged == files::Exchanged::Unsupported) {
            // The last look at the file, by its content, made once the save is on disk, and the
            // rename over it: the instant between the two is what such a file system leaves open.
            const std::uint64_t basis = save.basis->code;
            const files::Removal replaced = files::removeProven(
                directory_.fd(), target, vcard::kMaxCardBytes,
                [&](std::string_view contents) { return save.temporary.key().code(contents) == basis; },
                [&]() -> int {
                    try {
                        files::place(save.temporary, files::Placement::Replace);
                        return 0;
                    } catch (const files::IoError& e) {
                        return e.error();
                    }
                });
            switch (replaced.outcome) {
                case files::Removal::Outcome::Removed: notePlaced(target, ours); return std::nullopt;
                case files::Removal::Outcome::MayBeWritten: return heldOpen(target, save, replaced.reason, lastLook);
                case files::Removal::Outcome::Failed:
                    fail(err::FileAccess, "Could not replace \"" + (path() / target).string() + "\": " + replaced.reason);
                case files::Removal::Outcome::Gone:
                case files::Removal::Outcome::Unproven: save.basis.reset(); continue;
            }
        }
        // Swapped: what the swap displaced is under the temporary's name.
        const files::Removal displaced = files::removeDisplaced(save.temporary.key(), directory_.fd(), save.temporary.name(),
                                                                *save.temporary.swapRecord(), vcard::kMaxCardBytes);
        switch (displaced.outcome) {
            case files::Removal::Outcome::Removed:
            case files::Removal::Outcome::Gone:
                save.temporary.release();  // its name holds nothing now
                notePlaced(target, ours);
                return std::nullopt;
            case files::Removal::Outcome::Failed:
                save.temporary.release();
                fail(err::FileAccess, "Could not look at what the save of \"" + (path() / target).string() + "\" displaced (" +
                                          displaced.reason + "); it is kept as \"" + save.temporary.path().string() +
                                          "\" and the next transfer puts it right");
            case files::Removal::Outcome::MayBeWritten:
                swapBack(target, save);
                return heldOpen(target, save, displaced.reason, lastLook);
            case files::Removal::Outcome::Unproven: break;
        }
        // Another program's version, of whatever kind: back to the name at once, by arrival, and
        // the save built again on what has the name then.
        swapBack(target, save);
        save.basis.reset();
    }
    save.temporary.discard();  // at the end of a try it holds the save's own contents, or nothing
    failKeptChanging(target);
}

void Folder::placePending() {
    std::string firstFailure;
    std::size_t refusedAdds = 0;  // new items not added while a file of the folder is undecided
    std::vector<std::string> failed;
    // Places one save; what it caught of a file caught mid-rewrite, to be tried again.
    const auto placeOne = [&](const std::string& fileName, PendingSave& save, bool lastLook) -> std::optional<Caught> {
        std::string failure;
        try {
            if (save.placement == files::Placement::Replace) return placeReplacement(fileName, save, lastLook);
            const files::FileStamp written = save.temporary.written();
            if (!undecided_.empty()) {
                save.temporary.discard();
                ++refusedAdds;
                return std::nullopt;
            } else if (files::place(save.temporary, files::Placement::CreateNew)) {
                notePlaced(fileName, written);
                return std::nullopt;
            } else {
                failure = "Could not store the new item \"" + (path() / fileName).string() +
                          "\": another file took its name meanwhile";
            }
        } catch (const files::IoError& e) {
            failure = e.what();
        } catch (const vb::Error& e) {
            failure = e.description();
        } catch (const std::exception& e) {
            failure = "Could not put the save of \"" + (path() / fileName).string() + "\" in place: " + e.what();
        }
        // A temporary that carries a swap record may hold what a swap displaced: kept, for the
        // next transfer to put right (files/recovery.hpp), never removed here.
        if (save.temporary && save.temporary.armed()) save.temporary.release();
        if (!save.temporary) failed.push_back(fileName);  // one still held is met below
        if (firstFailure.empty()) firstFailure = std::move(failure);
        return std::nullopt;
    };
    // The batch is this call's own from here: the message loop turns while files settle, and a
    // save made meanwhile is pending for the next flush, never met half placed here.
    std::map<std::string, PendingSave> batch = std::exchange(pending_, {});
    std::vector<std::string> names;
    names.reserve(batch.size());
    for (const auto& entry : batch) names.push_back(entry.first);
    placing_ = std::set<std::string>(names.begin(), names.end());
    // Files caught mid-rewrite are looked at again, together, once their ticks have passed.
    lookUntilSettled(
        std::move(names),
        [&](const std::string& fileName, bool lastLook) { return placeOne(fileName, batch.at(fileName), lastLook); },
        [this] { directory_.fileSystemNow(); });
    placing_.clear();
    // Whatever was not placed goes now, and the index follows the disk again.
    for (const auto& [fileName, save] : batch) {
        if (save.temporary) failed.push_back(fileName);
    }
    batch.clear();
    for (const std::string& fileName : failed) {
        try {
            reindexFromDisk(fileName);
        } catch (const vb::Error& e) {
            index_.remove(fileName);
            if (firstFailure.empty()) firstFailure = e.description();
        }
    }
    directoryUnsynced_ = true;
    directory_.sync();
    directoryUnsynced_ = false;
    if (refusedAdds > 0) {
        const auto& [undecided, why] = *undecided_.begin();
        const std::string of = " of \"" + path().string() + "\"";
        firstFailure = "\"" + (path() / undecided).string() + "\" " + why + ", and it may hold any card's contact: " +
                       (refusedAdds == 1 ? "a new contact" + of + " was not added (it is added"
                                         : std::to_string(refusedAdds) + " new contacts" + of + " were not added (they are added") +
                       " once that file is whole)" + (firstFailure.empty() ? "" : "; also: " + firstFailure);
    }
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
            index_.remove(fileName);
        }
    }
}

}  // namespace contactstore
